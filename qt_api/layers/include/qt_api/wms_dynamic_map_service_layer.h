// A service of the OGC Web Map Service standard (versions 1.0.0 to 1.3.0)
// drawn through GetMap: one image per view, of the layers the application
// shows, in the code the service supports for the map's spatial reference.
#pragma once

#include <QStringList>

#include "qt_api/dynamic_layer.h"
#include "qt_api/wms_layer_info.h"

namespace Gavlin {

class Wms_dynamic_map_service_layer_impl;
class UserCredentials;

class WmsDynamicMapServiceLayer : public DynamicLayer {
  Q_OBJECT
public:
  explicit WmsDynamicMapServiceLayer(QObject* parent = nullptr);
  WmsDynamicMapServiceLayer(const QString& url, QObject* parent = nullptr);
  WmsDynamicMapServiceLayer(const QString& url, const bool& checkSupportedSRs, QObject* parent = nullptr);
  WmsDynamicMapServiceLayer(const QString& url, const SpatialReference& spatialReference, QObject* parent = nullptr);
  WmsDynamicMapServiceLayer(const QString& url, const SpatialReference& spatialReference, const bool& checkSupportedSRs,
                            const QStringList& visibleLayers, UserCredentials* credentials, QObject* parent = nullptr);
  WmsDynamicMapServiceLayer(const QString& url, const QStringList& visibleLayers, QObject* parent = nullptr);
  ~WmsDynamicMapServiceLayer() override;

  // Only while uninitialised.
  void setUrl(const QString& url);
  QString version() const;
  QString imageFormat() const;
  void setImageFormat(const QString& format);
  QStringList supportedImageFormats() const;
  QList<WmsLayerInfo*> layers() const;
  // A top-level layer or a direct child of one.
  WmsLayerInfo* layer(const QString& name) const;
  // Named visible layers in document order, the drawing order.
  QStringList visibleLayers() const;
  bool isCheckSupportedSRs() const;
  QList<SpatialReference> supportedSpatialReferences() const;
  bool isTransparent() const;
  void setTransparent(const bool& transparent);
  // From the capabilities' legend images; no request is made.
  LayerLegendInfoCollection legend() override;

  // The code GetMap requests carry (for the tests and diagnostics).
  QString crsCode() const;

private:
  Wms_dynamic_map_service_layer_impl* wms_impl() const;
};

} // namespace Gavlin
