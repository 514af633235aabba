// Layers shown as one layer of the map. The group holds its children's
// core layers in one core group and the public children in a list beside
// it; it does not own them, and forgets a child the application deletes.
// Initialising the group initialises the children and reports once: one
// completion when all have completed, or one error at the first failure.
#pragma once

#include <QList>
#include <QString>

#include "qt_api/layer.h"

namespace Gavlin {

class Group_layer_base_impl;
class Group_layer_impl;
class Message_group_layer_impl;
class MessageProcessor;

class GroupLayerBase : public Layer {
  Q_OBJECT
public:
  explicit GroupLayerBase(QObject* parent = nullptr);

  // The core group's index of the new child; −1 when refused or when the
  // group already holds the layer.
  int add(Layer* layer);
  // The number of layers added.
  int addAll(const QList<Layer*>& layers);
  // Non-zero when inserted; 0 when refused.
  int addLayerAt(Layer* layer, const int& index);
  void remove(const int& index);
  // Every child of that name, the later ones first.
  void remove(const QString& name);
  void removeAllLayers();
  bool contains(Layer* layer) const;
  // −1 without core group.
  int size() const;
  Layer* get(const int& index) const;
  Layer* getLayer(const QString& name) const;
  QList<Layer*> getLayers() const;
  int groupLayerId() const;
  void setOpacity(const float& opacity);
  Envelope fullExtent() const;

  SpatialReference defaultSpatialReference() const override;
  double maxScale() const override;
  double minScale() const override;
  void initialize() override;

protected:
  GroupLayerBase(Group_layer_base_impl* impl, QObject* parent);
  Group_layer_base_impl* group_impl() const;
};

class GroupLayer : public GroupLayerBase {
  Q_OBJECT
public:
  explicit GroupLayer(QObject* parent = nullptr);

protected:
  GroupLayer(Group_layer_impl* impl, QObject* parent);
};

// The group that receives the graphics layers a message processor asks
// for by name and position.
class MessageGroupLayer : public GroupLayerBase {
  Q_OBJECT
public:
  explicit MessageGroupLayer(QObject* parent = nullptr);
  MessageGroupLayer(int symbolDictionaryType, const QString& path, double scaleFactor, QObject* parent = nullptr);

  int symbolDictionaryType() const;
  QString path() const;
  double scaleFactor() const;
  // Made on first call with this layer's settings, a child of its private
  // object; later calls answer the same processor.
  MessageProcessor* messageProcessor();

protected:
  MessageGroupLayer(Message_group_layer_impl* impl, QObject* parent);
};

} // namespace Gavlin
