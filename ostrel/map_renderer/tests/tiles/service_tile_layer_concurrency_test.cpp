// The service tile layer against the in-process test server: its tiling
// scheme and the arguments it refuses, the cache file as a second SQLite
// connection sees it, requests answered by the host or from the cache, and
// on a map the cancellations, the clears and the coarser stand-ins.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in service_tile_layer_test.cpp.

#include <gtest/gtest.h>

#include "service_tile_layer_fixture.h"

namespace {

using mr::Service_tile_layer;

using mr::Tile_key;

using map_renderer_test::Rgb8;

using map_renderer_test::Service_tile_host;

using map_renderer_test::Test_http_server;

using map_renderer_test::Test_map_service;

using map_renderer_test::file_exists;

// On a map: request tasks, host threads and the pulse all at once.
class Service_tile_layer_concurrency : public Service_tile_test {
protected:
  void show(int width, int height, double x, double y, double units_per_pixel)
  {
    if (!map) {
      map = map_renderer_test::make_map();
      map->add_layer(layer);
      map->set_size(width, height);
      map->un_pause(nullptr);
    }
    map->set_units_per_pixel(units_per_pixel);
    map->set_map_anchor(x, y);
    map->on_pulse_();
  }
  // Pulses until the layer's requests are answered (bounded); a tile that
  // failed stays in the layer's fetch list, so that is not waited for.
  void settle()
  {
    const bool answered = gavlin_test::wait_until("the layer's requests to be answered", [this] {
      host->wait_idle();
      map->on_pulse_();
      return layer->running_task_count() == 0 && layer->pending_count() == 0;
    });
    if (answered)
      return;
    FAIL() << "requests still open: " << layer->fetch_count() << " fetching, "
           << layer->running_task_count() << " tasks, " << layer->pending_count()
           << " with the host";
  }
  void TearDown() override
  {
    server.release_held();
    if (map)
      map->pause_(nullptr, true);
    host->wait_idle();
    map.reset();
    Service_tile_test::TearDown();
  }
  std::shared_ptr<mr::Map> map;
};

TEST_F(Service_tile_layer_concurrency, AViewIsFetchedCachedAndShownAgainWithoutTheHost)
{
  ready();
  show(32, 32, 16, -16, 2.0);
  settle();
  const int fetched = server.total_requests();
  EXPECT_GT(fetched, 0);
  EXPECT_GT(layer->process_count() + layer->render_tile_count(), 0u);
  EXPECT_EQ(Cache_reader(cache_file()).total_rows(), std::size_t(fetched));
  EXPECT_TRUE(host->cancelled().empty());
}

TEST_F(Service_tile_layer_concurrency, TilesLeavingTheViewAreCancelledAndTheirLateAnswersDropped)
{
  ready();
  server.hold([](const std::string&) { return true; });
  show(32, 32, -400, 400, 2.0);
  server.wait_for_held(1);
  // Far away at the same level: the waiting tiles are given up.
  show(32, 32, 400, -400, 2.0);
  const auto cancelled = host->cancelled();
  EXPECT_FALSE(cancelled.empty());
  for (const auto& k : cancelled)
    EXPECT_LE(std::get<1>(k), 5) << "row of a tile near the first view";
  server.release_held();
  settle();
  // Only the second view's tiles reached the cache.
  Cache_reader reader(cache_file());
  for (const auto& row : reader.rows(3))
    EXPECT_GE(row.first >> 32, 20) << "a tile of the first view was cached";
}

TEST_F(Service_tile_layer_concurrency, AClearStartsAnEmptyCacheFile)
{
  ready();
  show(32, 32, 16, -16, 2.0);
  settle();
  ASSERT_GT(Cache_reader(cache_file()).total_rows(), 0u);
  map->pause_(nullptr, true);
  ASSERT_TRUE(file_exists(cache_file()));
  EXPECT_EQ(Cache_reader(cache_file()).total_rows(), 0u);
  EXPECT_TRUE(layer->has_cache());
}

TEST_F(Service_tile_layer_concurrency, AnUndecodableTileBringsItsCoarserStandInFromTheServer)
{
  ready();
  layer->set_keep_render_properties(true);
  // Level 5 (0.5 units per pixel, 8-unit tiles): the tile at the origin's
  // lower right is row 64, column 64; its level-4 stand-in is row 32,
  // column 32.
  service.set_broken({{5, 64, 64}});
  show(16, 16, 4, -4, 0.5);
  settle();
  EXPECT_EQ(fetches(5, 64, 64), 1);
  EXPECT_EQ(fetches(4, 32, 32), 1);
  settle();
  EXPECT_EQ(fetches(5, 64, 64), 1);
}

} // namespace
