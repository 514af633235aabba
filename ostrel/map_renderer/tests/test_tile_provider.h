// Tile providers for map tests that need a provider-based tiled layer but
// none of its tiles: a scheme of the given resolutions and nothing ready.
#pragma once

#include <memory>
#include <vector>

#include "map_renderer/tile_layer_2d.h"

namespace map_renderer_test {

class Empty_tile_provider : public Wexo_ostrel::Map_renderer::Tile_provider {
public:
  std::vector<std::shared_ptr<Wexo_ostrel::Map_renderer::Tile>>
  retrieve_ready_tiles(const std::shared_ptr<Wexo_ostrel::HAL::Device>&) override
  {
    return {};
  }
};

// A provider whose scheme has the given resolutions (none: no scheme).
inline std::shared_ptr<Empty_tile_provider>
tile_provider(std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference> sr = nullptr,
              const std::vector<double>& resolutions = {})
{
  auto p = std::make_shared<Empty_tile_provider>();
  if (sr && !resolutions.empty()) {
    auto scheme = Wexo_ostrel::Map_renderer::Tiling_scheme::create();
    scheme->initialize(sr, {-20037508.342789244, 20037508.342789244},
                       Wexo_ostrel::Geometry::Envelope_2D(-20037508.342789244, -20037508.342789244,
                                                          20037508.342789244, 20037508.342789244),
                       resolutions, resolutions, 96, 256, 256);
    p->set_tiling_scheme(scheme);
  }
  return p;
}

inline std::shared_ptr<Wexo_ostrel::Map_renderer::Tile_layer_2D> empty_tile_layer_2d()
{
  return Wexo_ostrel::Map_renderer::Tile_layer_2D::create(tile_provider());
}

} // namespace map_renderer_test
