// The tiled layer whose tiles come from the host application (an online
// tiled map service). A request is first looked up in the layer's scratch
// SQLite cache, one table per level; on a miss the host is asked once per
// key and answers later, on any thread, through set_tile. Delivered tiles
// that decode are cached, so a tile seen once is not fetched again while
// the cache lives. The cache file is deleted when it is dropped: on a new
// path, when the layer clears its tiles, and with the layer.
//
// Locks: the tiling mutex before the cache mutex (initialize,
// set_cache_path); the cache and pending mutexes are never held together,
// and the host is called with neither held.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"
#include "map_renderer/tile_layer.h"
#include "map_renderer/tiles/database.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Service_tile_layer : public Tile_layer {
  struct Private_key {
    explicit Private_key() = default;
  };

public:
  // Implemented by the host; it owns the object through its shared pointer.
  class Tile_request_callback {
  public:
    // Fetch the tile and deliver it through set_tile with the same numbers.
    virtual void request_tile(std::int32_t level, std::int32_t column, std::int32_t row) = 0;
    // The tile is no longer needed; a delivery that still comes is ignored.
    virtual void cancel_tile(std::int32_t level, std::int32_t column, std::int32_t row) = 0;

  protected:
    ~Tile_request_callback() = default;
  };

  // Throws Out_of_range_exception when the layer cannot be made.
  static std::shared_ptr<Service_tile_layer>
  create(std::shared_ptr<Spatial_reference_status_callback> status,
         std::shared_ptr<Tile_request_callback> callback);
  Service_tile_layer(Private_key, std::shared_ptr<Spatial_reference_status_callback> status,
                     std::shared_ptr<Tile_request_callback> callback);
  ~Service_tile_layer() override;

  // The service's tiling scheme, one scale and resolution (map units per
  // pixel) per level, level 0 first. False for an empty reference, missing
  // arrays, counts or sizes of 0 or less, and resolutions that are not
  // finite and positive; the reference stays set once it is not empty.
  // Throws Invalid_call_exception on a second call.
  bool initialize(std::shared_ptr<Spatial_reference> spatial_reference,
                  const Geometry::Point_2D& origin, const Geometry::Envelope_2D& full_extent,
                  const double* scales, const double* resolutions, std::int32_t level_count,
                  std::int32_t dpi, std::int32_t tile_width, std::int32_t tile_height);

  // The cache file; a different path drops the old cache (deleting its
  // file) and starts an empty one there, replacing any file at the path.
  void set_cache_path(const std::string& path);
  std::string cache_path() const;
  bool has_cache() const;
  // The cache keeps at most this many bytes of tiles: storing one more
  // drops the tiles stored first until the rest fit. 256 MiB at first;
  // 0 or less is ignored.
  void set_cache_size_limit(std::int64_t bytes);
  std::int64_t cache_size_limit() const;
  // Bytes of the tiles the cache holds now.
  std::int64_t cached_bytes() const;

  // The host's answer, on any thread. A negative length: the service has
  // no tile there, which shows as a transparent tile and is not cached.
  void set_tile(std::int32_t level, std::int32_t column, std::int32_t row, const void* bytes,
                std::int32_t length);

  // Cache first, then the host.
  void process_tile_request_(const std::shared_ptr<Tile_request>& request) override;

  // Keys whose answer is awaited from the host.
  std::size_t pending_count() const;

  // Row id of a tile in its level's table: the row in the high half, the
  // column as an unsigned 32-bit value in the low half.
  static std::int64_t row_id(std::int32_t row, std::int32_t column)
  {
    return std::int64_t(std::uint64_t(std::uint32_t(row)) << 32 | std::uint32_t(column));
  }

  // The cache alone, as requests and answers use it (diagnostics and
  // measurement); false without a cache or on any SQLite failure.
  bool store_tile_in_cache_(std::int32_t level, std::int32_t column, std::int32_t row,
                            const void* bytes, std::int32_t length);
  bool get_tile_from_cache_(std::vector<std::uint8_t>& out, std::int32_t level, std::int32_t column,
                            std::int32_t row);

protected:
  void on_cancel_requests_(const std::list<Tile_key>& keys, bool all) override;

private:
  bool initialize_cache_();
  void send_tile_request_(const std::shared_ptr<Tile_request>& request);
  void cancel_tile_request_(const Tile_key& key);
  // The request when it is still the one pending under its key; it leaves
  // the table.
  bool take_pending_(const std::shared_ptr<Tile_request>& request);

  // Caller holds the cache mutex: drops the oldest stored tiles while the
  // cache holds more than its limit.
  void trim_cache_();

  std::string m_cache_path;
  mutable std::mutex m_cache_mutex;
  std::shared_ptr<Database::Connection> m_cache;
  // What the cache holds, for its bound: the size and store number of each
  // tile by (level, row id), and the tiles in the order they were stored
  // (an entry whose number is no longer the tile's was replaced since).
  struct Cached_tile {
    std::uint64_t stored = 0;
    std::int32_t size = 0;
  };
  std::int64_t m_cache_limit = std::int64_t(256) * 1024 * 1024;
  std::int64_t m_cached_bytes = 0;
  std::uint64_t m_store_count = 0;
  std::map<std::pair<std::int32_t, std::int64_t>, Cached_tile> m_cached_tiles;
  std::deque<std::pair<std::pair<std::int32_t, std::int64_t>, std::uint64_t>> m_store_order;
  std::shared_ptr<Tile_request_callback> m_tile_request_callback;
  mutable std::mutex m_pending_mutex;
  std::map<Tile_key, std::shared_ptr<Tile_request>> m_pending_requests;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
