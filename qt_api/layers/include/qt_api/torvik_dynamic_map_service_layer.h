// A map service drawn through its "/export" operation: one image per
// view, with the service's sub-layers shown or hidden, per-sub-layer
// drawing overrides where the service supports them, and the map's time
// interval for a time-aware service.
#pragma once

#include <QList>

#include "qt_api/dynamic_layer.h"
#include "qt_api/dynamic_layer_info.h"
#include "qt_api/layer_time_options.h"
#include "qt_api/map_service_layer_info.h"
#include "qt_api/time_info.h"

namespace Gavlin {

class GPJobResource;
class Torvik_dynamic_map_service_impl;
class UserCredentials;

class TorvikDynamicMapServiceLayer : public DynamicLayer {
  Q_OBJECT
public:
  explicit TorvikDynamicMapServiceLayer(QObject* parent = nullptr);
  TorvikDynamicMapServiceLayer(const QString& url, QObject* parent = nullptr);
  TorvikDynamicMapServiceLayer(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  // The result map of a geoprocessing job: with index -1 the job's map
  // service next to the task's "GPServer", else output parameter `index`
  // of the job under the task URL.
  TorvikDynamicMapServiceLayer(const QString& url, const GPJobResource& jobResource, const int& index,
                               QObject* parent = nullptr);
  ~TorvikDynamicMapServiceLayer() override;

  LayerLegendInfoCollection legend() override;
  void initialize() override;
  // Sends the drawing overrides again, then asks for a new image.
  void refresh() override;
  // Only while uninitialised.
  virtual void setUrl(const QString& url);

  QList<MapServiceLayerInfo*> layers() const;
  MapServiceLayerInfo* subLayer(const int& id) const;
  MapServiceLayerInfo* subLayer(const QString& name) const;

  bool isDynamicLayersSupported() const;
  // Filled with one entry per sub-layer on first use.
  DynamicLayerInfoCollection& dynamicLayerInfos();
  void setDynamicLayerInfos(const DynamicLayerInfoCollection& infos);

  bool isTimeAware() const;
  TimeInfo* timeInfo() const;
  TimeExtent* timeExtent() const;
  TimeExtent* timeInterval() const;
  // Not owned; a deleted interval reads as none.
  void setTimeInterval(TimeExtent* interval);
  LayerTimeOptionsCollection& layerTimeOptionsCollection();
  void setLayerTimeOptionsCollection(const LayerTimeOptionsCollection& options);

private:
  Torvik_dynamic_map_service_impl* service_impl() const;
};

} // namespace Gavlin
