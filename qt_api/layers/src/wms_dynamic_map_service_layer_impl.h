// The private side of the WMS layer: the service's capabilities, the
// codes and formats it offers, and the layer tree read from them.
#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>

#include "dynamic_layer_impl.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/wms_layer_info.h"
#include "wms_capabilities_reader.h"

namespace Gavlin {

class Wms_dynamic_map_service_layer_impl : public Dynamic_layer_impl {
  Q_OBJECT
public:
  explicit Wms_dynamic_map_service_layer_impl(QObject* parent = nullptr)
      : Dynamic_layer_impl(LayerTypeWmsDynamicMapService, parent)
  {
  }
  ~Wms_dynamic_map_service_layer_impl() override
  {
    destroyed_ = true;
    wait_for_background_tasks();
  }

  LayerLegendInfoCollection legend() override;
  QStringList visible_layers() const;
  QList<WmsLayerInfo*> layer_infos() const;

  QStringList visible_layer_names;
  QStringList supported_crs_codes;
  QString crs_code;
  bool transparent = true;
  QString image_format = QStringLiteral("image/png");
  QString version;
  bool check_supported_srs = true;
  bool spatial_reference_given = false;
  QStringList supported_image_formats;
  QList<SpatialReference> supported_spatial_references;

public slots:
  void on_spatial_reference_status(Wexo_ostrel::Map_renderer::Layer::Spatial_reference_status status) override;
  void on_receive_connect_response(Connect_message message) override;

protected slots:
  void on_request_image(int width, int height, double minx, double miny, double maxx, double maxy) override;

protected:
  void internal_init() override;
  void initialize_native_layer() override;

private:
  WmsLayerInfo* build_(const Wms_layer_ptr& layer, int& counter);

  QList<QPointer<WmsLayerInfo>> layer_infos_;
  Wms_capabilities capabilities_;
};

} // namespace Gavlin
