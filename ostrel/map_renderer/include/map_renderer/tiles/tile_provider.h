// The tile source of the provider-based tiled layer. The layer submits a
// request per missing tile and cancels those it no longer needs; a
// concrete provider fetches or makes them and hands them back, textured,
// from retrieve_ready_tiles on the render thread. The base keeps the
// request list, a working table and a cache table (trimmed to 100 tiles
// once it passes 110, oldest stamps first) and a list of GPU resources
// waiting to be released on the render thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "hal/graphics_resource_disposer.h"
#include "map_renderer/tiles/tile.h"
#include "map_renderer/tiles/tile_key.h"
#include "map_renderer/tiles/tiling_scheme.h"

namespace Wexo_ostrel {
namespace HAL {
class Graphics_hardware_resource;
class Texture;
} // namespace HAL
namespace Map_renderer {

class Tile_provider : public HAL::Graphics_resource_disposer,
                      public std::enable_shared_from_this<Tile_provider> {
public:
  using Tile_table = std::unordered_map<Tile_key, std::shared_ptr<Tile>, Tile_key_hash>;

  virtual ~Tile_provider();

  // Queued for release; an empty pointer is ignored.
  void
  dispose_gpresource(const std::shared_ptr<HAL::Graphics_hardware_resource>& resource) override;
  // The oldest request with the key's level, row, column and wrap column.
  virtual void cancel_tile_request(const Tile_key& key);
  virtual void cancel_all_tile_requests();
  // Every queued resource and every tile's texture go to the disposer
  // (this provider when empty: bad_weak_ptr unless owned by a shared
  // pointer); the tables and the request list are emptied.
  virtual void dispose_all_graphics_resources_later(
      const std::shared_ptr<HAL::Graphics_resource_disposer>& disposer);
  // Render thread: releases what nothing else holds, empties everything.
  virtual void release_all_graphics_resources_immediately();
  // Trims the cache; always true.
  virtual bool prepare();
  // Render thread: each finished tile once, texture ready (4) with its
  // texture, or failed (6).
  virtual std::vector<std::shared_ptr<Tile>>
  retrieve_ready_tiles(const std::shared_ptr<HAL::Device>& device) = 0;
  virtual void set_tiling_scheme(const std::shared_ptr<Tiling_scheme>& scheme);

  std::shared_ptr<Tiling_scheme> tiling_scheme() const;
  void submit_tile_request(const Tile_key& key);
  // The tile has its texture and its fade-in running already.
  void submit_tile_request(const Tile_key& key, const std::shared_ptr<HAL::Texture>& texture);

  // Observation for tests and diagnostics.
  std::size_t request_count() const;
  std::size_t cache_count() const;
  std::size_t disposal_count() const;

protected:
  Tile_provider() = default;

  // Under mutex_; the caller holds it.
  void trim_cache_to_size_();
  void release_resources_();
  // Appends to the disposal list; the caller holds mutex_.
  void dispose_locked_(const std::shared_ptr<HAL::Graphics_hardware_resource>& resource);

  // Guards the request list, both tables and the disposal list.
  mutable std::mutex mutex_;
  std::int32_t cache_size_ = 100;
  std::int32_t cache_slack_ = 10;
  std::shared_ptr<Tiling_scheme> tiling_scheme_;
  Tile_table working_table_{10};
  Tile_table cache_table_{10};
  std::vector<std::shared_ptr<Tile>> request_list_;
  std::vector<std::shared_ptr<HAL::Graphics_hardware_resource>> disposal_list_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
