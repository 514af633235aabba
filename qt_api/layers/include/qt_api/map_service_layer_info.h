// One sub-layer of a map service as the service's "layers" array lists it,
// with its child sub-layers (owned through Qt parentage by its private
// object).
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include "qt_api/geometry.h"
#include "qt_api/object.h"

namespace Gavlin {

class Map_service_layer_info_impl;

class MapServiceLayerInfo : public Object {
  Q_OBJECT
public:
  explicit MapServiceLayerInfo(QObject* parent = nullptr);
  // Adopts impl as a Qt child.
  MapServiceLayerInfo(Map_service_layer_info_impl* impl, QObject* parent = nullptr);
  ~MapServiceLayerInfo() override;

  // A deep copy: fields, parent and children cloned under the new object.
  MapServiceLayerInfo* clone(QObject* parent) const;

  virtual QString name() const;
  int layerId() const;
  bool isVisible() const;
  // Emits propertyChanged("visible", old, new) even when unchanged.
  void setVisible(const bool& visible);
  GeometryType geometryType() const;
  QString url() const;
  void setUrl(const QString& url);
  double minScale() const;
  double maxScale() const;

  QList<int> subLayerIds() const;
  // Null is ignored; the child becomes a Qt child of the private object.
  void addLayer(MapServiceLayerInfo* child);
  MapServiceLayerInfo* parentLayer() const;
  void setParentLayer(MapServiceLayerInfo* parent);
  MapServiceLayerInfo* childLayer(const int& index) const;
  int childLayerIndex(MapServiceLayerInfo* child) const;
  QHash<QString, MapServiceLayerInfo*> subLayerInfosHashByName() const;
  QHash<int, MapServiceLayerInfo*> subLayerInfosHashById() const;
  QList<MapServiceLayerInfo*> subLayerInfosList() const;

  QString toString() const;
  Map_service_layer_info_impl* getImpl() const { return impl_; }

  void initConnections();

signals:
  void propertyChanged(QString propertyName, QVariant oldValue, QVariant newValue);

private:
  Map_service_layer_info_impl* impl_;
};

} // namespace Gavlin
