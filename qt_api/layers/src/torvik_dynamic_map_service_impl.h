// The private side of the map service layer drawn through "/export": the
// service description, its sub-layers, the drawing overrides and time
// options, and the export request built for each view.
#pragma once

#include <QPointer>

#include "dynamic_layer_impl.h"
#include "qt_api/dynamic_layer_info.h"
#include "qt_api/layer_time_options.h"
#include "qt_api/map_service_layer_info.h"
#include "qt_api/time_info.h"

namespace Gavlin {

class Torvik_dynamic_map_service_impl : public Dynamic_layer_impl {
  Q_OBJECT
public:
  explicit Torvik_dynamic_map_service_impl(QObject* parent = nullptr);
  ~Torvik_dynamic_map_service_impl() override;

  void init(bool visible, const QList<int>& ids, const QString& name, double opacity) override;
  LayerLegendInfoCollection legend() override;
  void refresh() override;
  void set_time_interval(TimeExtent* interval) override;

  QList<MapServiceLayerInfo*> sub_layers() const;
  bool dynamic_layers_supported() const;
  bool time_aware() const;
  TimeExtent* time_interval() const { return time_interval_; }
  QString image_format() const { return image_format_; }
  void set_gp_parameter_result(bool result) { gp_parameter_result_ = result; }
  const MapServiceInfo& service_info() const { return service_info_; }

  DynamicLayerInfoCollection& dynamic_layer_infos();
  void set_dynamic_layer_infos(const DynamicLayerInfoCollection& infos);
  LayerTimeOptionsCollection& layer_time_options();
  void set_layer_time_options(const LayerTimeOptionsCollection& options) { layer_time_options_ = options; }

  // The export parameters for a view, from the layer's current state.
  Export_request_state export_state(int width, int height) const;

protected slots:
  void on_receive_connect_response(Connect_message message) override;
  void on_request_image(int width, int height, double minx, double miny, double maxx, double maxy) override;

protected:
  void internal_init() override;

private:
  // "dynamicLayers": the visible overrides as a JSON array, or empty.
  QString dynamic_layers_json_() const;
  // "layerTimeOptions": sub-layer id → options, or empty.
  QString layer_time_options_json_();

  QList<QPointer<MapServiceLayerInfo>> sub_layers_;
  bool gp_parameter_result_ = false;
  QString image_format_ = QStringLiteral("png32");
  QPointer<TimeExtent> time_interval_;
  Envelope initial_extent_;
  DynamicLayerInfoCollection dynamic_layer_infos_;
  LayerTimeOptionsCollection layer_time_options_;
};

} // namespace Gavlin
