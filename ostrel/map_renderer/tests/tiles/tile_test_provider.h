// A tile provider for tests over the same small world as the test tiled
// layer (1024 units, 16-pixel tiles, levels of 8, 4, 2 and 1 units per
// pixel). On the render thread it answers every submitted request as its
// policy says: a texture of the tile's colour, failed, another status, or
// not yet; without a device the texture is left out.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "../fake_spatial_reference.h"
#include "hal/texture.h"
#include "map_renderer/tile_layer_2d.h"
#include "platform/sk_bitmap.h"
#include "tile_test_source.h"

namespace tile_test {

class Table_tile_provider : public mr::Tile_provider {
public:
  static std::shared_ptr<Table_tile_provider> create()
  {
    auto p = std::shared_ptr<Table_tile_provider>(new Table_tile_provider());
    auto sr = std::make_shared<map_renderer_test::Fake_spatial_reference>(3857, "world", 3857);
    sr->pannable = true;
    sr->pannable_extent = Wexo_ostrel::Geometry::Envelope_2D(-512, -512, 512, 512);
    auto scheme = mr::Tiling_scheme::create();
    std::vector<double> resolutions{8, 4, 2, 1}, scales;
    for (double r : resolutions)
      scales.push_back(r * 96 / 0.0254);
    scheme->initialize(sr, {-512, 512}, Wexo_ostrel::Geometry::Envelope_2D(-512, -512, 512, 512),
                       scales, resolutions, 96, tile_pixels, tile_pixels);
    p->set_tiling_scheme(scheme);
    return p;
  }

  // The status a tile is answered with; 0 keeps it waiting.
  std::function<int(const mr::Tile_key&)> policy;

  std::vector<mr::Tile_key> requested_keys() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<mr::Tile_key> v;
    for (const auto& t : request_list_)
      v.push_back(t->m_key);
    return v;
  }

  std::vector<std::shared_ptr<mr::Tile>>
  retrieve_ready_tiles(const std::shared_ptr<Wexo_ostrel::HAL::Device>& device) override
  {
    std::vector<std::shared_ptr<mr::Tile>> ready;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = request_list_.begin(); it != request_list_.end();) {
      const auto& tile = *it;
      const int status = policy ? policy(tile->m_key) : mr::Tile::texture_ready;
      if (status == 0) {
        ++it;
        continue;
      }
      tile->m_status = status;
      if (status == mr::Tile::texture_ready && device) {
        auto bitmap = std::make_shared<SkBitmap>();
        bitmap->setConfig(SkBitmap::kARGB_8888_Config, tile_pixels, tile_pixels);
        bitmap->allocPixels();
        const Rgb c = tile_color(tile->m_key.m_level, tile->m_key.m_row, tile->m_key.m_wrap_column);
        bitmap->eraseARGB(255, unsigned(c.r), unsigned(c.g), unsigned(c.b));
        tile->m_texture = Wexo_ostrel::HAL::Texture::create(
            device, bitmap,
            Wexo_ostrel::HAL::make_2d_texture_desc(Wexo_ostrel::Graphics_abstraction::b8g8r8a8,
                                                   Wexo_ostrel::HAL::Texture_desc::usage_default,
                                                   true, false, tile_pixels, tile_pixels));
      }
      ready.push_back(tile);
      it = request_list_.erase(it);
    }
    return ready;
  }

  // The cache table, for trim tests.
  void put_in_cache(const mr::Tile_key& key, std::int32_t stamp,
                    std::shared_ptr<Wexo_ostrel::HAL::Texture> texture)
  {
    auto t = mr::Tile::create(Wexo_ostrel::Geometry::Envelope_2D(), key);
    t->m_stamp = stamp;
    t->m_texture = std::move(texture);
    std::lock_guard<std::mutex> lock(mutex_);
    cache_table_.emplace(key, t);
  }
  bool cache_has(const mr::Tile_key& key) const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return cache_table_.count(key) != 0;
  }
  void release_unused()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    release_resources_();
  }

private:
  Table_tile_provider() = default;
};

} // namespace tile_test
