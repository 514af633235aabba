// The record behind a WmsLayerInfo.
#pragma once

#include <QPointer>

#include "map_service_layer_info_impl.h"
#include "qt_api/envelope.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

class WmsLayerInfo;

class Wms_layer_info_impl : public Map_service_layer_info_impl {
  Q_OBJECT
public:
  explicit Wms_layer_info_impl(QObject* parent = nullptr) : Map_service_layer_info_impl(parent) {}
  // The sub-layers are the same objects, not copies.
  Wms_layer_info_impl* copy() const;

  QString title;
  QString legend_url;
  QList<QPointer<WmsLayerInfo>> sub_layers;
  Envelope extent;
  SpatialReference spatial_reference;
};

} // namespace Gavlin
