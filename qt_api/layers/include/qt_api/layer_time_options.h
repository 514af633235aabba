// How a time-aware map service applies the request's time to each of its
// sub-layers: one entry per sub-layer, and the collection a layer sends.
// The collection holds guarded pointers: an entry deleted elsewhere reads
// as none.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

#include "qt_api/dynamic_layer_info.h"
#include "qt_api/time_info.h"

namespace Gavlin {

struct Layer_time_options_collection_impl;

class Layer_time_options_impl;

class LayerTimeOptions : public LayerInfo {
  Q_OBJECT
public:
  explicit LayerTimeOptions(QObject* parent = nullptr);
  LayerTimeOptions(int layer_id, QObject* parent);
  LayerTimeOptions(int layer_id, TimeOptions* options, QObject* parent);
  // Adopts the private object as a Qt child.
  LayerTimeOptions(Layer_time_options_impl* impl, QObject* parent);

  TimeOptions* timeOptions() const;
  void setTimeOptions(TimeOptions* options);

  LayerTimeOptions* clone(QObject* parent) const override;
  // {"<id>": options}, or a null text without options.
  QString toJson() const override;
  // The first member in name order gives the id and the options.
  void fromJson(const QString& json) override;

  Layer_time_options_impl* castImpl() const;

private:
  Layer_time_options_impl* d() const { return castImpl(); }
};

class LayerTimeOptionsCollection {
public:
  LayerTimeOptionsCollection();
  explicit LayerTimeOptionsCollection(const QList<int>& layer_ids);
  // Copies get a private record of their own, with the same entries.
  LayerTimeOptionsCollection(const LayerTimeOptionsCollection& other);
  LayerTimeOptionsCollection& operator=(const LayerTimeOptionsCollection& other);
  LayerTimeOptionsCollection(LayerTimeOptionsCollection&& other) noexcept;
  LayerTimeOptionsCollection& operator=(LayerTimeOptionsCollection&& other) noexcept;
  ~LayerTimeOptionsCollection();

  void setLayerIds(const QList<int>& ids);
  QList<int> layerIds() const;

  bool add(LayerTimeOptions* options);
  bool addAll(const QList<LayerTimeOptions*>& list);
  bool remove(LayerTimeOptions* options);
  bool removeAll(const QList<LayerTimeOptions*>& list);
  bool retainAll(const QList<LayerTimeOptions*>& list);
  bool contains(LayerTimeOptions* options) const;
  bool containsAll(const QList<LayerTimeOptions*>& list) const;
  LayerTimeOptions* get(const int& layer_id) const;
  LayerTimeOptions* operator[](const int& layer_id);
  int size() const;
  bool isEmpty() const;
  void clear();
  QList<LayerTimeOptions*> timeOptionsList() const;

private:
  Layer_time_options_collection_impl* d() const { return impl_.get(); }
  std::shared_ptr<Layer_time_options_collection_impl> impl_;
};

} // namespace Gavlin
