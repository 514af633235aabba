// The private side of the OpenStreetMap layer: the built-in Web Mercator
// scheme and tile URLs made from the servers in turn.
#pragma once

#include <QStringList>
#include <atomic>

#include "tiled_map_service_layer_impl.h"

namespace Gavlin {

class Open_street_map_layer_impl : public Tiled_map_service_layer_impl {
  Q_OBJECT
public:
  Open_street_map_layer_impl(const QStringList& servers, int min_zoom, int max_zoom, const QString& attribution);

  // Outside 0..23: 0 and 18; the wrong way round: swapped.
  static void normalize_zoom_range(int& min_zoom, int& max_zoom);

  QStringList servers;
  int min_zoom = 0;
  int max_zoom = 18;
  QString attribution;

  SpatialReference default_spatial_reference() const override { return spatial_reference_; }
  LayerLegendInfoCollection legend() override { return LayerLegendInfoCollection(); }
  void set_url(const QString&) override {}

  // The server for the next request, in turn; empty without servers.
  QString next_server();

public slots:
  void on_request_tile_async(int level, int col, int row);
  void on_cancel_tile_async(int level, int col, int row);

protected:
  void initialize_native_layer() override;
  QString tile_key(int level, int col, int row) const override;
  bool counts_core_requests() const override { return false; }

private:
  Tile_request_message tile_message_(int level, int col, int row, int status, const QString& url) const;

  SpatialReference spatial_reference_{102100};
  std::atomic<quint16> next_server_{0};
};

} // namespace Gavlin
