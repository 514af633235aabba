// The private side of the online tiled service layer: service description,
// the "no data" tile and one download per tile key through the layer's
// dispatcher thread.
#pragma once

#include "tiled_map_service_layer_impl.h"

namespace Gavlin {

class Torvik_tiled_map_service_layer_impl : public Tiled_map_service_layer_impl {
  Q_OBJECT
public:
  explicit Torvik_tiled_map_service_layer_impl(QObject* parent = nullptr);
  ~Torvik_tiled_map_service_layer_impl() override;

  SpatialReference default_spatial_reference() const override;
  double resolution() const override;
  LayerLegendInfoCollection legend() override;

public slots:
  void on_receive_connect_response(Connect_message message) override;
  void on_request_tile_async(int level, int col, int row);
  void on_cancel_tile_async(int level, int col, int row);
  void on_no_data_tile_etag_ready();

protected:
  void internal_init() override;
  bool counts_core_requests() const override { return false; }

  // The request record of one tile of this layer.
  Tile_request_message tile_message(int level, int col, int row, int status) const;

private:
  void fail_(const QString& error);
};

} // namespace Gavlin
