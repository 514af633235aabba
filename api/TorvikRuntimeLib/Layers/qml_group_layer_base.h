// Layers shown as one entry of the map. Membership lives in the public
// group only; member wrappers are found again through the layer lookup, so
// a layer QML added keeps the wrapper QML gave it.
#pragma once

#include "qml_layer.h"

#include <qt_api/group_layer.h>

#include <QQmlListProperty>

class QmlGroupLayerBase : public QmlLayer {
  Q_OBJECT
  Q_CLASSINFO("DefaultProperty", "layers")
  Q_PROPERTY(QQmlListProperty<QmlLayer> layers READ layers NOTIFY layersChanged)
  Q_PROPERTY(float opacity READ groupOpacity WRITE setGroupOpacity NOTIFY opacityChanged)
  Q_PROPERTY(double minScale READ minScale)
  Q_PROPERTY(double maxScale READ maxScale)
  Q_PROPERTY(QmlEnvelope* fullExtent READ groupFullExtent)
  Q_PROPERTY(QmlSpatialReference* defaultSpatialReference READ defaultSpatialReference)
  Q_PROPERTY(int size READ size NOTIFY layersChanged)
  Q_PROPERTY(int groupLayerId READ groupLayerId)

public:
  explicit QmlGroupLayerBase(QObject* parent = nullptr);
  QmlGroupLayerBase(const QVariantMap& properties, QObject* parent);

  virtual const Gavlin::GroupLayerBase* rtGroupLayerBase() const = 0;
  virtual Gavlin::GroupLayerBase* rtGroupLayerBase() = 0;
  const Gavlin::Layer* rtLayer() const override { return rtGroupLayerBase(); }
  Gavlin::Layer* rtLayer() override { return rtGroupLayerBase(); }

  QQmlListProperty<QmlLayer> layers();
  float groupOpacity() const;
  void setGroupOpacity(float opacity);
  QmlEnvelope* groupFullExtent() const;
  int size() const;
  int groupLayerId() const;

  Q_INVOKABLE bool contains(QmlLayer* layer) const;
  Q_INVOKABLE int add(QmlLayer* layer);
  Q_INVOKABLE bool addLayerByIndex(QmlLayer* layer, int index);
  Q_INVOKABLE QmlLayer* layerByIndex(int index) const;
  Q_INVOKABLE QmlLayer* layerByName(const QString& name) const;
  Q_INVOKABLE void removeLayerByIndex(int index);
  Q_INVOKABLE void removeLayerByName(const QString& name);
  Q_INVOKABLE void removeAllLayers();

  // A group on a map element makes the element the parent of the members
  // it adds.
  void setLayerParentToMap(QmlLayer* layer);

signals:
  void layersChanged();
  void opacityChanged();

private:
  static void appendLayer(QQmlListProperty<QmlLayer>* list, QmlLayer* layer);
  static int layersCount(QQmlListProperty<QmlLayer>* list);
  static QmlLayer* layerAt(QQmlListProperty<QmlLayer>* list, int index);
  static void clearLayers(QQmlListProperty<QmlLayer>* list);
};
