// A core map showing one test tiled layer: sized, running, and pulsed by
// hand; views are placed by their centre and units per pixel.
#pragma once

#include <memory>

#include "../map_test_support.h"
#include "map_renderer/map.h"
#include "tile_test_source.h"

namespace tile_test {

struct Tile_map {
  explicit Tile_map(int width = 48, int height = 48,
                    std::shared_ptr<Table_tile_layer> l = std::make_shared<Table_tile_layer>())
      : layer(std::move(l))
  {
    map = map_renderer_test::make_map();
    map->add_layer(layer);
    map->set_size(width, height);
    map->un_pause(nullptr);
  }
  ~Tile_map()
  {
    // The source's worker goes first: it must not answer a layer that is
    // being taken apart. No request task outlives the test either.
    layer->stop();
    layer->on_map_pause_();
  }

  // A view centred on (x, y) at the given units per pixel, then a pulse.
  bool show(double x, double y, double units_per_pixel)
  {
    map->set_units_per_pixel(units_per_pixel);
    map->set_map_anchor(x, y);
    return map->on_pulse_();
  }
  // The centre of tile (row, column) at the level of `units_per_pixel`.
  static std::pair<double, double> tile_centre(int row, int column, double units_per_pixel)
  {
    const double t = tile_pixels * units_per_pixel;
    return {-512 + (column + 0.5) * t, 512 - (row + 0.5) * t};
  }

  std::shared_ptr<Table_tile_layer> layer;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Map> map;
};

} // namespace tile_test
