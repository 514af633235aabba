// Tile reads from compact bundles, in a cache folder and in a tile package,
// beside SQLite reading the same tiles from an MBTiles file with a prepared
// SELECT, in bundle order and in random order; also the time to open a
// package of 10,000 entries and Bit_set's counting up to a bit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "map_renderer/tiles/bit_set.h"
#include "map_renderer/tiles/stream_provider.h"
#include "map_renderer/tiles/tile_reader.h"
#include "map_renderer/tiles/uncompressed_zip_reader.h"

#ifdef GAVLIN_BENCH_HAVE_SQLITE3
#include <sqlite3.h>
#endif

namespace {

using Wexo_ostrel::Map_renderer::Bit_set;
using Wexo_ostrel::Map_renderer::Tile_cache_stream_provider;
using Wexo_ostrel::Map_renderer::Tile_reader;
using Wexo_ostrel::Map_renderer::Uncompressed_zip_reader;

// Every cache and the key list are read from this one folder. It is initialised before main runs,
// and here it is used only inside functions.
const std::string bench_dir = GAVLIN_TILE_CACHE_BENCH_DIR;

using Keys = std::vector<std::pair<int, int>>; // row, column

// The generator's order: bundle by bundle, records in file order.
const Keys& bundle_order()
{
  // Read on the first call and kept for the whole run. A missing keys.txt fails the stream at once
  // and leaves the list empty, which caches_written() takes as no caches.
  static const Keys keys = [] {
    Keys k;
    std::ifstream in(bench_dir + "/keys.txt");
    // Stops at the end of the file or at the first text that is not a number; a row without its
    // column is dropped.
    for (int r, c; in >> r >> c;)
      k.emplace_back(r, c);
    return k;
  }();
  return keys;
}

const Keys& random_order()
{
  static const Keys keys = [] {
    // Shuffles a copy, so the file order stays intact. The fixed seed gives repeated runs with the
    // same standard library the same order.
    Keys k = bundle_order();
    std::shuffle(k.begin(), k.end(), std::mt19937(22));
    return k;
  }();
  return keys;
}

// False, and the benchmark skipped, when the caches were never written.
bool caches_written(benchmark::State& state)
{
  if (!bundle_order().empty())
    return true;
  state.SkipWithError("no benchmark caches: cmake --build --preset release --target "
                      "bench_map_renderer_tile_caches");
  return false;
}

const Keys& keys_for(int order)
{
  return order == 0 ? bundle_order() : random_order();
}

// Each iteration is one pass over all the keys. The reader is built before the timed loop, so its
// construction is not counted and one reader serves all passes.
void read_bundles(benchmark::State& state, const std::string& cache)
{
  if (!caches_written(state))
    return;
  const Keys& keys = keys_for(static_cast<int>(state.range(0)));
  Tile_reader reader(Tile_cache_stream_provider(cache).append_path("_alllayers"), 128);
  std::vector<std::uint8_t> tile;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (const auto& k : keys) {
      if (!reader.get_tile(tile, 0, k.first, k.second)) {
        state.SkipWithError("tile missing");
        // SkipWithError does not leave a range-based loop by itself, so the function has to return
        // here.
        return;
      }
      bytes += static_cast<std::int64_t>(tile.size());
    }
  }
  // Items are multiplied by the iterations, while bytes were already summed over all of them: 3
  // passes over 1,000 keys make 3,000 items.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
  state.SetBytesProcessed(bytes);
}

void BM_tile_reader_folder(benchmark::State& state)
{
  read_bundles(state, bench_dir + "/Layers");
}
BENCHMARK(BM_tile_reader_folder)->ArgName("random")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_tile_reader_package(benchmark::State& state)
{
  read_bundles(state, bench_dir + "/bench.tpk");
}
BENCHMARK(BM_tile_reader_package)->ArgName("random")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_SQLITE3
void BM_sqlite_mbtiles(benchmark::State& state)
{
  if (!caches_written(state))
    return;
  const Keys& keys = keys_for(static_cast<int>(state.range(0)));
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((bench_dir + "/bench.mbtiles").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK) {
    state.SkipWithError("no MBTiles file");
    return;
  }
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(
      db, "SELECT tile_data FROM tiles WHERE zoom_level = ? AND tile_column = ? AND tile_row = ?",
      -1, &select, nullptr);
  std::vector<std::uint8_t> tile;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (const auto& k : keys) {
      // Parameters count from 1 and follow the SELECT, so the column (second) is bound before the
      // row (first).
      sqlite3_bind_int(select, 1, 0);
      sqlite3_bind_int(select, 2, k.second);
      sqlite3_bind_int(select, 3, k.first);
      if (sqlite3_step(select) != SQLITE_ROW) {
        state.SkipWithError("tile missing");
        break;
      }
      const auto* blob = static_cast<const std::uint8_t*>(sqlite3_column_blob(select, 0));
      // The blob belongs to the statement and lasts only until the next step or reset, so it is
      // copied before the reset below. assign() reuses the vector's capacity.
      tile.assign(blob, blob + sqlite3_column_bytes(select, 0));
      bytes += static_cast<std::int64_t>(tile.size());
      // A stepped statement must be reset before its parameters can be bound again.
      sqlite3_reset(select);
    }
  }
  // The statement goes first: sqlite3_close refuses to close a connection that still has one.
  sqlite3_finalize(select);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_sqlite_mbtiles)->ArgName("random")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

void BM_package_open_10000_entries(benchmark::State& state)
{
  if (!caches_written(state))
    return;
  const std::string path = bench_dir + "/many_entries.tpk";
  for (auto _ : state) {
    // A new reader for each iteration, so its creation and destruction are timed along with
    // open().
    auto zip = Uncompressed_zip_reader::create();
    if (!zip->open(path)) {
      state.SkipWithError("package not readable");
      return;
    }
    benchmark::DoNotOptimize(zip.get());
  }
  // The rate is in entries, not opens; the number must match the entries in many_entries.tpk.
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_package_open_10000_entries)->Unit(benchmark::kMillisecond);

// count(i) over a presence set of 16,384 blocks, half of them stored; arg 1
// is the all-on set, answered without touching words.
void BM_bit_set_count(benchmark::State& state)
{
  constexpr int size = 16384;
  std::mt19937 rng(5);
  std::vector<std::uint32_t> words(size / 32);
  // Each draw gives 32 random bits, so about 8,192 of the 16,384 bits are set across 512 words.
  for (auto& w : words)
    w = static_cast<std::uint32_t>(rng());
  const Bit_set set = state.range(0) == 1 ? Bit_set(nullptr, 0, size, size, 0)
                                          : Bit_set(words.data(), size / 32, size, 0, size / 32);
  // Positions are drawn before timing, which keeps the generator out of the loop. Both args fill
  // the words first, so they query the same 1,024 positions, each in 0..16383.
  std::vector<int> at(1024);
  for (int& i : at)
    i = static_cast<int>(rng() % size);
  for (auto _ : state)
    for (const int i : at)
      benchmark::DoNotOptimize(set.count(i));
  // One item is one count() call, 1,024 per iteration.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(at.size()));
}
BENCHMARK(BM_bit_set_count)->ArgName("all_on")->Arg(0)->Arg(1);

} // namespace
