// The tiled layer over a local tile cache on the device: a cache folder or
// a tile package. It takes its tiling scheme, extents, scale range, legend
// and thumbnail from the cache's own files and answers every tile request
// from the compact bundle that holds the tile. Tiles are read where they
// lie, so the layer also asks for them while the map moves.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "map_renderer/tile_layer.h"
#include "map_renderer/tiles/stream_provider.h"
#include "map_renderer/tiles/tile_reader.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Cache_tile_layer : public Tile_layer {
  struct Private_key {};

public:
  static std::shared_ptr<Cache_tile_layer>
  create(std::shared_ptr<Spatial_reference_status_callback> callback);
  Cache_tile_layer(Private_key, std::shared_ptr<Spatial_reference_status_callback> callback);
  ~Cache_tile_layer() override;

  // Opens the cache folder or package at path (UTF-8) and reads its
  // description. Throws Invalid_call_exception on a second call,
  // Invalid_argument_exception "Path is empty!", the stream provider's
  // errors for a package that cannot be used, and Internal_error_exception
  // "Error reading cache configuration!" or "Error reading cache extent!".
  // After a failure the layer stays uninitialised and delivers no tiles.
  void initialize(const std::string& path);

  // Answers from the bundles, on the request tasks' threads.
  void process_tile_request_(const std::shared_ptr<Tile_request>& request) override;

protected:
  void on_unbind_from_map_() override;

private:
  // The bundle reader keeps one read position: one read at a time.
  std::mutex m_reader_mutex;
  std::unique_ptr<Tile_reader> m_tile_reader;
  std::unique_ptr<Tile_cache_stream_provider> m_stream_provider;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
