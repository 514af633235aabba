// The private side of group layers: the public children beside the core
// group that draws their core layers, and the count of children whose
// initialisation the group still waits for.
#pragma once

#include <QMutex>
#include <QPointer>

#include <memory>

#include "qt_api/internal/add_graphics_layer_request_callback.h"
#include "qt_api/internal/layer_impl.h"
#include "qt_api/symbols/message_processor.h"

namespace Wexo_ostrel {
namespace Map_renderer {
class Group_layer_2D;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class MessageGroupLayer;

class Group_layer_base_impl : public Layer_impl {
  Q_OBJECT
public:
  explicit Group_layer_base_impl(QObject* parent = nullptr);
  ~Group_layer_base_impl() override;

  std::shared_ptr<Wexo_ostrel::Map_renderer::Group_layer_2D> core_group() const;

  int add(Layer* layer);
  int add_layer_at(Layer* layer, int index);
  void remove(int index);
  void remove(const QString& name);
  bool contains(Layer* layer) const;
  int size() const;
  Layer* get(int index) const;
  QList<Layer*> layers() const;

  SpatialReference default_spatial_reference() const override;
  double max_scale() const override;
  double min_scale() const override;
  void initialize() override;
  void init(bool, const QList<int>&, const QString&, double) override {}

  int pending_children() const { return pending_children_; }

protected slots:
  void on_graphics_layer_add_request(const QString& layer_name, int index);

private slots:
  void on_layer_create_complete_internal();
  void on_layer_create_error_internal(const QString& error);

protected:
  void internal_init() override;
  void initialize_native_layer() override {}
  void create_core_layer() override;

private:
  struct Child {
    QPointer<Layer> layer;
    // Identity of the object, still comparable once it is being destroyed.
    const QObject* identity;
    std::weak_ptr<Wexo_ostrel::Map_renderer::Layer> core;
  };

  bool holds_child_(const Layer* layer) const;
  // The application deleted a child: it leaves both lists.
  void on_child_destroyed_(const QObject* child);
  void disconnect_child_(Layer* layer);

  QList<Child> children_;
  int pending_children_ = 0;
  QMutex group_mutex_;
};

class Group_layer_impl : public Group_layer_base_impl {
  Q_OBJECT
public:
  explicit Group_layer_impl(QObject* parent = nullptr) : Group_layer_base_impl(parent) { layer_type_ = LayerTypeGroup; }

protected slots:
  // A plain group layer makes its graphics layers like any group.
  void on_graphics_layer_add_request(const QString& layer_name, int index)
  {
    Group_layer_base_impl::on_graphics_layer_add_request(layer_name, index);
  }
};

class Message_group_layer_impl : public Group_layer_base_impl {
  Q_OBJECT
public:
  Message_group_layer_impl(int symbol_dictionary_type, const QString& path, double scale_factor, QObject* parent);

  int symbol_dictionary_type() const { return symbol_dictionary_type_; }
  QString path() const { return path_; }
  double scale_factor() const { return scale_factor_; }

  // Made on first use, its requests connected to this group's maker of
  // graphics layers; shared with the message processor.
  std::shared_ptr<Wexo_ostrel::Map_renderer::Message_processor::Add_graphics_layer_request_callback>
  graphics_layer_add_request_callback();
  // Made on first use for the public layer, a child of this object.
  MessageProcessor* message_processor(MessageGroupLayer* layer);

private:
  std::shared_ptr<Add_graphics_layer_request_callback> request_callback_;
  QPointer<MessageProcessor> message_processor_;
  int symbol_dictionary_type_;
  QString path_;
  double scale_factor_;
};

} // namespace Gavlin
