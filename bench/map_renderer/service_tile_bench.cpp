// The service tile layer's cache beside plain SQLite on the same file with
// the same pragmas (hits with a prepared SELECT, stores with INSERT OR
// REPLACE), tiles end to end through the in-process server beside libcurl
// fetching the same URLs with the same parallelism (and, alone, the decode
// and store the layer owes each tile), and the image drawable's set_image
// beside one copy of the image's pixels.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../fake_spatial_reference.h"
#include "curl_fetcher.h"
#include "map_renderer/image_drawable.h"
#include "map_renderer/service_tile_layer.h"
#include "platform/sk_bitmap.h"
#include "service_tile_host.h"
#include "test_http_server.h"
#include "test_map_service.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using mr::Service_tile_layer;

// With 100 columns, tile 4567 becomes row 45, column 67. The 10,000 tiles fill rows and columns 0
// to 99, which fit in the 128 by 128 grid that level 7 has when each level doubles the one above.
constexpr int tile_count = 10000;
constexpr int tile_bytes = 20 * 1024;
constexpr int columns = 100; // keys (row, column) = (i / 100, i % 100) on level 7
constexpr int level = 7;

const std::vector<unsigned char>& payload()
{
  // Built on the first call and then shared. The fixed seed gives the same bytes on each run, and
  // the static lifetime lets callers hand out the pointer without keeping a copy.
  static const std::vector<unsigned char> bytes = [] {
    std::vector<unsigned char> b(tile_bytes);
    std::mt19937 random(7);
    for (auto& c : b)
      c = static_cast<unsigned char>(random());
    return b;
  }();
  return bytes;
}

// The process id keeps two runs at the same time off each other's files, and the name keeps the
// benchmarks of one run apart, so each caller needs a name of its own.
std::string scratch_path(const char* name)
{
  return "/tmp/gavlin_bench_" + std::to_string(getpid()) + "_" + name;
}

// A layer with levels 0..9 and a cache; the cache does not look at the
// spatial reference, any will do.
std::shared_ptr<Service_tile_layer>
make_layer(const std::string& path, std::shared_ptr<Service_tile_layer::Tile_request_callback> host)
{
  // The cache benchmarks pass a null host because they call the cache methods directly and request
  // no tiles.
  auto layer = Service_tile_layer::create(nullptr, std::move(host));
  std::vector<double> scales, resolutions;
  for (int i = 0; i < 10; ++i) {
    // Each level halves the metres per pixel: level 0 has about 156543, level 7 that divided by
    // 128, about 1223. The scale follows from 96 pixels to an inch of 0.0254 m, about 591.66
    // million at level 0.
    resolutions.push_back(156543.03392800014 / (1 << i));
    scales.push_back(resolutions.back() * 96 / 0.0254);
  }
  const double w = 20037508.342787001;
  // The origin is the top left corner of a square reaching w to each side of zero. Its width 2w is
  // 256 pixels at the level 0 resolution, so level 0 is a single tile. The count of 10 must match
  // the length of both arrays.
  layer->initialize(
      std::make_shared<map_renderer_test::Fake_spatial_reference>(3857, "mercator", 3857), {-w, w},
      {-w, -w, w, w}, scales.data(), resolutions.data(), 10, 96, 256, 256);
  layer->set_cache_path(path);
  return layer;
}

// --- cache hits ---

// A layer whose cache holds the 10,000 tiles.
std::shared_ptr<Service_tile_layer> filled_layer(const std::string& path)
{
  auto layer = make_layer(path, nullptr);
  // The store takes the column before the row, while row_id takes the row first. Mixing them up
  // would go unnoticed here, since the key set is a full square, but the 2,000 stores below cover
  // only rows 0 to 19 and would get other keys.
  for (int i = 0; i < tile_count; ++i)
    layer->store_tile_in_cache_(level, i % columns, i / columns, payload().data(), tile_bytes);
  return layer;
}

void BM_cache_hits_layer(benchmark::State& state)
{
  // Filling happens before the loop, so the 10,000 stores are not part of the measured time.
  auto layer = filled_layer(scratch_path("hits.db"));
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    for (int i = 0; i < tile_count; ++i)
      if (!layer->get_tile_from_cache_(out, level, i % columns, i / columns))
        state.SkipWithError("miss");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * tile_count);
}
BENCHMARK(BM_cache_hits_layer)->Unit(benchmark::kMillisecond);

// Opens the peer's connection, which the caller must close. The journal stays in memory and
// nothing waits for a sync to disk, so the comparison is not one of disk flushes.
sqlite3* open_plain(const std::string& path)
{
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA encoding = \"UTF-8\"", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  return db;
}

void BM_cache_hits_sqlite(benchmark::State& state)
{
  // The layer's own file, read by plain SQLite in the same order.
  const std::string path = scratch_path("hits_peer.db");
  auto layer = filled_layer(path);
  sqlite3* db = open_plain(path);
  sqlite3_stmt* s = nullptr;
  // Prepared once and bound again for each tile; preparing inside the loop would add SQL parsing
  // to each hit.
  sqlite3_prepare_v2(db, "SELECT data FROM lod_7 WHERE rowid == ?", -1, &s, nullptr);
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    for (int i = 0; i < tile_count; ++i) {
      sqlite3_bind_int64(s, 1, Service_tile_layer::row_id(i / columns, i % columns));
      if (sqlite3_step(s) != SQLITE_ROW)
        state.SkipWithError("miss");
      const auto* b = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, 0));
      // The blob pointer belongs to SQLite and is good only until the statement is stepped, reset
      // or finalized, so the bytes are copied out before the reset.
      out.assign(b, b + sqlite3_column_bytes(s, 0));
      // A statement that has returned a row refuses new bindings until it is reset, so without
      // this the next tile could not be bound.
      sqlite3_reset(s);
    }
    benchmark::DoNotOptimize(out.data());
  }
  // The statement has to go first: sqlite3_close refuses to close a connection that still has
  // unfinalized statements.
  sqlite3_finalize(s);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * tile_count);
}
BENCHMARK(BM_cache_hits_sqlite)->Unit(benchmark::kMillisecond);

// --- stores ---

constexpr int store_count = 2000;

void BM_cache_stores_layer(benchmark::State& state)
{
  const std::string path = scratch_path("stores.db");
  auto layer = make_layer(path, nullptr);
  // Each pass stores the same 2,000 keys, so passes after the first write over tiles that are
  // already there.
  for (auto _ : state)
    for (int i = 0; i < store_count; ++i)
      layer->store_tile_in_cache_(level, i % columns, i / columns, payload().data(), tile_bytes);
  state.SetItemsProcessed(state.iterations() * store_count);
}
BENCHMARK(BM_cache_stores_layer)->Unit(benchmark::kMillisecond);

void BM_cache_stores_sqlite(benchmark::State& state)
{
  const std::string path = scratch_path("stores_peer.db");
  // A file left under this name would already hold rows, and the first pass would then replace
  // instead of insert.
  std::remove(path.c_str());
  sqlite3* db = open_plain(path);
  // An INTEGER PRIMARY KEY is SQLite's own rowid, so a tile is found in the table's tree without a
  // second index.
  sqlite3_exec(db, "CREATE TABLE lod_7 (rowid INTEGER PRIMARY KEY, data BLOB)", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO lod_7 (rowid, data) VALUES (?, ?)", -1, &s,
                     nullptr);
  for (auto _ : state)
    for (int i = 0; i < store_count; ++i) {
      sqlite3_bind_int64(s, 1, Service_tile_layer::row_id(i / columns, i % columns));
      // SQLITE_STATIC makes SQLite use the bytes in place, which is allowed because payload()
      // lives until the program ends.
      sqlite3_bind_blob(s, 2, payload().data(), tile_bytes, SQLITE_STATIC);
      // No transaction is opened around the loop, so each step commits on its own.
      sqlite3_step(s);
      sqlite3_reset(s);
    }
  sqlite3_finalize(s);
  sqlite3_close(db);
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * store_count);
}
BENCHMARK(BM_cache_stores_sqlite)->Unit(benchmark::kMillisecond);

// --- end to end through the server ---

constexpr int fetch_count = 2000;
// Given to both the layer's host and the curl fetcher; the two end-to-end results compare only
// while they share it.
constexpr int parallel = 8;

map_renderer_test::Test_map_service& service()
{
  static map_renderer_test::Test_map_service s(256);
  return s;
}
map_renderer_test::Test_http_server& server()
{
  // The handler reaches the service by calling service() rather than capturing it, so the service
  // is built when first needed.
  static map_renderer_test::Test_http_server s([](const std::string& t) { return service()(t); });
  return s;
}

void BM_tiles_end_to_end_layer(benchmark::State& state)
{
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto host =
        std::make_shared<map_renderer_test::Service_tile_host>(server().base_url(), parallel);
    // The layer takes the host when it is created, so the host can be told of the layer only
    // afterwards, through attach.
    auto layer = make_layer(scratch_path("e2e.db"), host);
    host->attach(layer);
    std::vector<std::shared_ptr<Service_tile_layer::Tile_request>> requests;
    for (int i = 0; i < fetch_count; ++i) {
      // Rounds lie 100 rows apart and use 20 rows each, so 50 rounds in a row ask for different
      // tiles; round 50 starts again with those of round 0. In round 3, i = 250 gives row 302,
      // column 50.
      const int row = i / columns + 100 * (round % 50), column = i % columns;
      requests.push_back(
          Service_tile_layer::Tile_request::create(mr::Tile_key(level, row, column, column)));
    }
    ++round;
    state.ResumeTiming();
    for (const auto& r : requests)
      layer->process_tile_request_(r);
    // The wait is inside the timed part, since handing over the requests does not mean that they
    // are done. The states are read only after it.
    host->wait_idle();
    state.PauseTiming();
    // Checked with the clock stopped, so a round that lost tiles is reported as an error and not
    // as a fast one.
    for (const auto& r : requests)
      if (r->m_state != Service_tile_layer::Tile_request::delivered)
        state.SkipWithError("tile not delivered");
    host.reset();
    layer.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * fetch_count);
}
// Real time is used because the main thread spends much of a round waiting, which its CPU time
// would not show.
BENCHMARK(BM_tiles_end_to_end_layer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_tiles_end_to_end_curl(benchmark::State& state)
{
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Made anew each round with the clock stopped, like the host in the layer's case, so both
    // start a round from the same position.
    auto fetcher = std::make_unique<map_renderer_test::Curl_fetcher>(parallel);
    std::vector<std::string> urls;
    for (int i = 0; i < fetch_count; ++i)
      urls.push_back(server().base_url() +
                     map_renderer_test::Test_map_service::tile_path(
                         level, i / columns + 100 * (round % 50), i % columns));
    ++round;
    state.ResumeTiming();
    // The strings are moved from, which is fine because each round builds its own list. The bodies
    // are dropped without being decoded or stored.
    for (auto& u : urls)
      fetcher->fetch(std::move(u),
                     [](long, std::vector<unsigned char> body) { benchmark::DoNotOptimize(body); });
    fetcher->wait_idle();
    state.PauseTiming();
    fetcher.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * fetch_count);
}
BENCHMARK(BM_tiles_end_to_end_curl)->Unit(benchmark::kMillisecond)->UseRealTime();

// What set_tile has to do for each tile beyond the transfer: decode the
// served bytes and store them in the cache, for the same 2,000 tiles on one
// thread. The end-to-end cases run on one core too, so this time reads
// directly against the gap between them.
struct Layer_decoder : mr::Layer {
  using mr::Layer::decode_bitmap_;
};

void BM_tiles_decode_and_store_layer(benchmark::State& state)
{
  auto layer = make_layer(scratch_path("decode_store.db"), nullptr);
  std::vector<std::vector<unsigned char>> pngs;
  // The images are made before the loop, so producing them does not count as decoding or storing.
  for (int i = 0; i < fetch_count; ++i)
    pngs.push_back(service().tile_png(level, i / columns, i % columns));
  for (auto _ : state)
    for (int i = 0; i < fetch_count; ++i) {
      const auto& png = pngs[std::size_t(i)];
      // Called without an object; the derived struct is there only to make the name reachable from
      // here.
      auto bitmap = Layer_decoder::decode_bitmap_(png.data(), int(png.size()));
      if (!bitmap)
        state.SkipWithError("tile did not decode");
      layer->store_tile_in_cache_(level, i % columns, i / columns, png.data(),
                                  std::int32_t(png.size()));
    }
  state.SetItemsProcessed(state.iterations() * fetch_count);
}
BENCHMARK(BM_tiles_decode_and_store_layer)->Unit(benchmark::kMillisecond);

// --- set_image ---

class Bench_image_drawable : public mr::Image_drawable {
public:
  // This and the other overrides only make the class concrete. The benchmark calls set_image and
  // never draws.
  bool check_spatial_reference(const std::shared_ptr<mr::Spatial_reference>&) override
  {
    return true;
  }
  bool prepare(std::shared_ptr<Render_properties>&,
               const std::shared_ptr<mr::Display_properties>&) override
  {
    return false;
  }
  void draw(const std::shared_ptr<Wexo_ostrel::HAL::Device>&,
            const std::shared_ptr<Render_properties>&,
            const std::shared_ptr<mr::Display_properties>&) override
  {
  }
  void set_drawable_dirty_() override {}
};

std::shared_ptr<SkBitmap> big_image()
{
  // The config comes before allocPixels, which takes the size to allocate from it: 2048 x 2048 x 4
  // bytes, 16 MiB. Erasing then writes each pixel, so the memory has been touched before any
  // timing starts.
  auto b = std::make_shared<SkBitmap>();
  b->setConfig(SkBitmap::kARGB_8888_Config, 2048, 2048);
  b->allocPixels();
  b->eraseARGB(255, 10, 20, 30);
  return b;
}

void BM_set_image_2048(benchmark::State& state)
{
  Bench_image_drawable d;
  const auto image = big_image();
  for (auto _ : state)
    d.set_image(image, Wexo_ostrel::Geometry::Envelope_2D(0, 0, 2048, 2048), 1.0);
  state.SetBytesProcessed(state.iterations() * 2048LL * 2048 * 4);
}
BENCHMARK(BM_set_image_2048)->Unit(benchmark::kMillisecond);

void BM_copy_pixels_2048(benchmark::State& state)
{
  const auto image = big_image();
  for (auto _ : state) {
    // Allocated inside the loop, and the vector zeroes its 16 MiB before the copy, so the figure
    // covers allocation, zeroing and copying.
    std::vector<unsigned char> copy(2048 * 2048 * 4);
    std::memcpy(copy.data(), image->getPixels(), copy.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * 2048LL * 2048 * 4);
}
BENCHMARK(BM_copy_pixels_2048)->Unit(benchmark::kMillisecond);

} // namespace
