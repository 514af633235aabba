// Fixtures shared by service_tile_layer_test.cpp and service_tile_layer_concurrency_test.cpp.
#pragma once

#include "map_renderer/service_tile_layer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <limits>
#include <string>
#include <vector>

#include "../fake_spatial_reference.h"
#include "../map_test_support.h"
#include "common/exception.h"
#include "platform/sk_bitmap.h"
#include "scratch_dir.h"
#include "service_tile_host.h"
#include "test_http_server.h"
#include "test_map_service.h"
#include "wait_until.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

using mr::Service_tile_layer;

using mr::Tile_key;

using Request = mr::Tile_layer::Tile_request;

using map_renderer_test::Rgb8;

using map_renderer_test::Service_tile_host;

using map_renderer_test::Test_http_server;

using map_renderer_test::Test_map_service;

// Side of a square tile in pixels. The map service draws at this size and initialize() passes it
// for both width and height, so the images and the tiling scheme agree.
constexpr int tile_pixels = 16;

// A 1024-unit world of 16-pixel tiles, 4 columns at level 0 and 128 at 5.
const double resolutions[] = {16, 8, 4, 2, 1, 0.5};

// One entry per level, in step with resolutions. Each is half the one before, with the fraction
// cut: 7559 / 2 gives 3779.
const double scales[] = {60472, 30236, 15118, 7559, 3779, 1889};

// Length of both arrays above. Cache_reader::total_rows loops to it as well, so a longer scheme
// has to raise it or the rows of the added levels go uncounted.
constexpr int levels = 6;

// Each call makes a new object, so a test can compare pointers to see which reference a layer
// kept. The pannable extent equals the tiling extent, 1024 units from -512 to 512.
inline std::shared_ptr<mr::Spatial_reference> world_reference()
{
  auto sr = std::make_shared<map_renderer_test::Fake_spatial_reference>(3857, "world", 3857);
  sr->pannable = true;
  sr->pannable_extent = Wexo_ostrel::Geometry::Envelope_2D(-512, -512, 512, 512);
  return sr;
}

using map_renderer_test::file_exists;

// A second connection on the cache file, as any other reader would open it.
class Cache_reader {
public:
  // Read-only opening does not create a file, so a missing cache shows as a failed open and not as
  // an empty database. SQLite can hand back a handle even on failure, which is why it is closed
  // before db_ becomes null.
  explicit Cache_reader(const std::string& path)
  {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~Cache_reader() { sqlite3_close(db_); }
  bool is_open() const { return db_ != nullptr; }

  // The rowid order follows the schema entries, so the result can be compared with a list built
  // level by level.
  std::vector<std::string> table_sql() const
  {
    std::vector<std::string> v;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid", -1,
                       &s, nullptr);
    // If the statement could not be prepared, s stays null: the loop is skipped, finalizing null
    // does nothing and the list comes back empty.
    while (s && sqlite3_step(s) == SQLITE_ROW)
      v.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return v;
  }
  // (rowid, bytes) of every row of a level, by rowid.
  std::vector<std::pair<std::int64_t, std::vector<unsigned char>>> rows(int level) const
  {
    std::vector<std::pair<std::int64_t, std::vector<unsigned char>>> v;
    sqlite3_stmt* s = nullptr;
    const std::string sql =
        "SELECT rowid, data FROM lod_" + std::to_string(level) + " ORDER BY rowid";
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
    while (s && sqlite3_step(s) == SQLITE_ROW) {
      // The blob pointer is valid only until the next step, so the bytes are copied into a vector
      // here. A zero-length blob gives a null pointer and a size of 0, which makes an empty
      // vector.
      const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(s, 1));
      v.emplace_back(sqlite3_column_int64(s, 0),
                     std::vector<unsigned char>(b, b + sqlite3_column_bytes(s, 1)));
    }
    sqlite3_finalize(s);
    return v;
  }
  // Sums lod_0 to lod_5. A table that is not there counts as 0, the same as an empty one.
  std::size_t total_rows() const
  {
    std::size_t n = 0;
    for (int l = 0; l < levels; ++l)
      n += rows(l).size();
    return n;
  }

private:
  sqlite3* db_ = nullptr;
};

// Layer and host know each other: the layer is created with the host, then attached to it so that
// answers find their way back. Tests call ready() for a layer with a cache, or initialize() alone
// for one without.
class Service_tile_test : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir_.ok());
    host = std::make_shared<Service_tile_host>(server.base_url());
    layer = Service_tile_layer::create(nullptr, host);
    host->attach(layer);
  }
  // The order matters: the host finishes its fetches while the layer still exists to take the
  // answers, then the layer goes, and the server stops last.
  void TearDown() override
  {
    host->wait_idle();
    layer.reset();
    server.stop();
  }
  std::string cache_file(const char* name = "cache.db") const { return dir_.file(name); }
  // The origin (-512, 512) is the upper left corner of the extent, so rows count downwards and
  // columns to the right.
  bool initialize(const std::shared_ptr<Service_tile_layer>& l)
  {
    return l->initialize(world_reference(), {-512, 512},
                         Wexo_ostrel::Geometry::Envelope_2D(-512, -512, 512, 512), scales,
                         resolutions, levels, 96, tile_pixels, tile_pixels);
  }
  void ready()
  {
    ASSERT_TRUE(initialize(layer));
    layer->set_cache_path(cache_file());
    ASSERT_TRUE(layer->has_cache());
  }
  // One request for a key, answered by the host (or the cache) before it
  // returns. The layer is on no map, so the answer stays in the request.
  std::shared_ptr<Request> ask(int level, int row, int column)
  {
    // The third number is the column where the tile is drawn and the fourth the source column
    // asked of the service. They are equal here because nothing is wrapped around the world.
    auto request = Request::create(Tile_key(level, row, column, column));
    layer->process_tile_request_(request);
    host->wait_idle();
    return request;
  }
  // Counts what reached the server, so a tile served from the cache adds nothing.
  int fetches(int level, int row, int column) const
  {
    return server.request_count(Test_map_service::tile_path(level, row, column));
  }

  // Declared first and so destroyed last, after the layer that keeps its cache file in this
  // directory. The server's handler calls service, so service has to stand before server.
  map_renderer_test::Scratch_dir dir_;
  Test_map_service service{tile_pixels};
  Test_http_server server{[this](const std::string& t) { return service(t); }};
  std::shared_ptr<Service_tile_host> host;
  std::shared_ptr<Service_tile_layer> layer;
};

} // namespace
