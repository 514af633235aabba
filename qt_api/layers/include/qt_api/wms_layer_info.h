// One layer of a WMS service as its capabilities document lists it: name,
// title, legend image, extent and spatial reference, and its sub-layers.
#pragma once

#include <QList>

#include "qt_api/envelope.h"
#include "qt_api/map_service_layer_info.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

class Wms_layer_info_impl;

class WmsLayerInfo : public MapServiceLayerInfo {
  Q_OBJECT
public:
  explicit WmsLayerInfo(QObject* parent = nullptr);
  // Takes ownership of impl.
  WmsLayerInfo(Map_service_layer_info_impl* impl, QObject* parent);
  ~WmsLayerInfo() override;

  QString name() const override;
  QString title() const;
  QString legendURL() const;
  Envelope extent() const;
  SpatialReference spatialReference() const;
  QList<WmsLayerInfo*> subLayers() const;
  WmsLayerInfo* subLayer(const QString& name) const;
  WmsLayerInfo* clone(QObject* parent) const;
  Wms_layer_info_impl* getImpl() const;
};

} // namespace Gavlin
