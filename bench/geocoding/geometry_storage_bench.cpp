// Reading the shapes of a locator index beside the tool a user would reach
// for instead: 1,000,000 ten-vertex polylines decoded from a geometry
// storage, in record order and at random, against GEOS reading the same
// polylines as WKB from memory; and opening the writer's small town index
// whole through the data manager.
//
// The storage is encoded here, in memory: one block of 100 single-part
// records per block stream, coordinates coded through one complete tree
// over the 32 smallest difference symbols.
#include "engine/index/data_manager.h"
#include "engine/index/geometry_storage.h"
#include "engine/index/memory_manager_impl.h"
#include "storage/bit_stream.h"

#include "index_encoding.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
#include <geos_c.h>
#endif

using namespace Wexo_ostrel::Geocoding;
using namespace index_encoding;

namespace {

constexpr std::uint32_t polyline_count = 1000000;
constexpr std::uint32_t vertices = 10;
constexpr std::uint32_t per_block = 100;
constexpr double unit = 0.125;

struct Polylines {
  std::vector<std::int32_t> xy; // record-major, vertices x, y
};

const Polylines& polylines()
{
  static const Polylines all = [] {
    Polylines p;
    p.xy.resize(std::size_t(polyline_count) * vertices * 2);
    std::mt19937 random(104);
    // One long walk cut into polylines, so that consecutive records are
    // near each other as the streets of one block are.
    std::int32_t x = 400000, y = 300000;
    for (std::uint32_t r = 0; r < polyline_count; ++r) {
      for (std::uint32_t v = 0; v < vertices; ++v) {
        x += static_cast<std::int32_t>(random() % 61) - 30;
        y += static_cast<std::int32_t>(random() % 61) - 30;
        x = std::max(0, x);
        y = std::max(0, y);
        p.xy[(std::size_t(r) * vertices + v) * 2] = x;
        p.xy[(std::size_t(r) * vertices + v) * 2 + 1] = y;
      }
    }
    return p;
  }();
  return all;
}

// A number-decoder header (version 1, base 0, direct codes) whose tree is
// complete over the symbols 0..31: symbol s is coded by its five bits.
void complete_tree_header(Bit_writer& w)
{
  w.put(0, 1); // repeat
  w.put(0, 1); // end
  w.put(1, 1); // base
  w.group(0, 5);
  w.put(0, 1); // scale
  w.put(1, 1); // direct
  w.group(32, 5);
  w.group(5, 5);
  for (std::uint32_t node = 0; node < 31; ++node) {
    w.put(2 * node + 1, 6);
    w.put(2 * node + 2, 6);
  }
  for (std::uint32_t s = 0; s < 32; ++s)
    w.put(s, 5);
}

void put_value(Bit_writer& w, std::int32_t v)
{
  const Code c = code_of(static_cast<std::uint32_t>(v));
  for (int bit = 4; bit >= 0; --bit)
    w.put((c.symbol >> bit) & 1u, 1);
  if (c.length >= 2)
    w.put(c.rest, c.length - 1);
}

void put_u32(std::vector<unsigned char>& out, std::uint32_t v)
{
  for (int k = 0; k < 4; ++k)
    out.push_back(static_cast<unsigned char>(v >> (8 * k)));
}

void put_f64(std::vector<unsigned char>& out, double d)
{
  std::uint64_t v;
  std::memcpy(&v, &d, 8);
  put_u32(out, static_cast<std::uint32_t>(v));
  put_u32(out, static_cast<std::uint32_t>(v >> 32));
}

const std::vector<unsigned char>& storage_bytes()
{
  static const std::vector<unsigned char> bytes = [] {
    const auto& p = polylines().xy;
    std::vector<unsigned char> out(4, 0);
    const std::uint32_t blocks = polyline_count / per_block;
    std::vector<std::uint32_t> positions;
    std::vector<std::int32_t> bounds;
    std::int32_t gx = 0, gy = 0;
    for (std::uint32_t b = 0; b < blocks; ++b) {
      positions.push_back(static_cast<std::uint32_t>(out.size()));
      Bit_writer w;
      const std::int32_t* first = &p[std::size_t(b) * per_block * vertices * 2];
      w.put(0, 1); // no nulls
      w.put(0, 1); // first point not repeated
      w.put(0, 1); // carry
      w.put(1, 1); // single part
      w.put(static_cast<std::uint32_t>(first[0]), 32);
      w.put(static_cast<std::uint32_t>(first[1]), 32);
      w.group(0, 5);
      w.group(vertices, 5);
      complete_tree_header(w);
      complete_tree_header(w);
      std::int32_t px = first[0], py = first[1];
      std::int32_t xmin = INT32_MAX, xmax = 0, ymin = INT32_MAX, ymax = 0;
      for (std::uint32_t r = 0; r < per_block; ++r) {
        put_value(w, vertices);
        for (std::uint32_t v = 0; v < vertices; ++v) {
          const std::int32_t x = first[(r * vertices + v) * 2], y = first[(r * vertices + v) * 2 + 1];
          put_value(w, x - px);
          put_value(w, y - py);
          px = x;
          py = y;
          xmin = std::min(xmin, x);
          xmax = std::max(xmax, x);
          ymin = std::min(ymin, y);
          ymax = std::max(ymax, y);
        }
      }
      w.align();
      out.insert(out.end(), w.bytes.begin(), w.bytes.end());
      bounds.insert(bounds.end(), {xmin, xmax, ymin, ymax});
      gx = std::max(gx, xmax);
      gy = std::max(gy, ymax);
    }
    const auto header_position = static_cast<std::uint32_t>(out.size());
    std::memcpy(out.data(), &header_position, 4);
    const std::uint32_t header_size = 4 * 8 + 4 + 5 * 8 + 4 + 4 * 5 + 3 * 8 + 4 * 5;
    const std::uint32_t table = header_position + header_size;
    const std::uint32_t bounds_at = table + blocks * 8;
    const std::uint32_t grid_at = bounds_at + blocks * 16;
    for (std::uint32_t v : {0x10000u, 0u, 0u, 0u, table, bounds_at, grid_at, 0u})
      put_u32(out, v);
    put_u32(out, 0); // no spatial reference text
    for (int k = 0; k < 5; ++k)
      put_f64(out, 0);
    put_u32(out, 0);
    const std::uint32_t block_bytes = per_block * (Geometry_storage_impl::record_header_bytes + 4 + 8 * vertices);
    for (std::uint32_t v : {per_block, block_bytes, polyline_count, 1u, vertices})
      put_u32(out, v);
    put_f64(out, unit);
    put_f64(out, 500000.0);
    put_f64(out, 4000000.0);
    for (std::uint32_t v : {0u, 0u, static_cast<std::uint32_t>(gx), static_cast<std::uint32_t>(gy), blocks})
      put_u32(out, v);
    for (std::uint32_t b = 0; b < blocks; ++b) {
      put_u32(out, (b + 1) * per_block);
      put_u32(out, positions[b]);
    }
    for (std::int32_t v : bounds)
      put_u32(out, static_cast<std::uint32_t>(v));
    // One grid cell listing every block.
    std::vector<std::uint32_t> grid = {1, 1, static_cast<std::uint32_t>(gx) + 1, static_cast<std::uint32_t>(gy) + 1, 0, 6,
                                       blocks};
    for (std::uint32_t b = 0; b < blocks; ++b)
      grid.push_back(b);
    const auto storage = encode_storage(grid, 1024);
    out.insert(out.end(), storage.begin(), storage.end());
    return out;
  }();
  return bytes;
}

std::shared_ptr<Geometry_storage_impl> open_storage()
{
  auto storage = std::make_shared<Geometry_storage_impl>();
  storage->initialize(std::make_shared<Bit_stream>(std::make_shared<Memory_stream>(storage_bytes())), {0});
  return storage;
}

const std::vector<std::uint32_t>& random_order()
{
  static const std::vector<std::uint32_t> order = [] {
    std::vector<std::uint32_t> v(polyline_count);
    for (std::uint32_t i = 0; i < polyline_count; ++i)
      v[i] = i;
    std::shuffle(v.begin(), v.end(), std::mt19937(7));
    return v;
  }();
  return order;
}

void BM_geometry_storage_in_order(benchmark::State& state)
{
  auto storage = open_storage();
  for (auto _ : state)
    for (std::uint32_t i = 0; i < polyline_count; ++i)
      benchmark::DoNotOptimize(storage->get_geometry(i));
  state.SetItemsProcessed(state.iterations() * polyline_count);
}
BENCHMARK(BM_geometry_storage_in_order)->Unit(benchmark::kMillisecond);

void BM_geometry_storage_random(benchmark::State& state)
{
  auto storage = open_storage();
  for (auto _ : state)
    for (std::uint32_t i : random_order())
      benchmark::DoNotOptimize(storage->get_geometry(i));
  state.SetItemsProcessed(state.iterations() * polyline_count);
}
BENCHMARK(BM_geometry_storage_random)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
// The same polylines as WKB line strings, one buffer each, in memory.
const std::vector<std::vector<unsigned char>>& wkb()
{
  static const std::vector<std::vector<unsigned char>> all = [] {
    const auto& p = polylines().xy;
    std::vector<std::vector<unsigned char>> out(polyline_count);
    for (std::uint32_t r = 0; r < polyline_count; ++r) {
      auto& b = out[r];
      b.push_back(1);
      put_u32(b, 2);
      put_u32(b, vertices);
      for (std::uint32_t v = 0; v < vertices; ++v) {
        put_f64(b, 500000.0 + p[(std::size_t(r) * vertices + v) * 2] * unit);
        put_f64(b, 4000000.0 + p[(std::size_t(r) * vertices + v) * 2 + 1] * unit);
      }
    }
    return out;
  }();
  return all;
}

void geos_read(benchmark::State& state, const std::vector<std::uint32_t>* order)
{
  GEOSContextHandle_t context = GEOS_init_r();
  GEOSWKBReader* reader = GEOSWKBReader_create_r(context);
  const auto& all = wkb();
  for (auto _ : state) {
    for (std::uint32_t k = 0; k < polyline_count; ++k) {
      const auto& b = all[order ? (*order)[k] : k];
      GEOSGeometry* g = GEOSWKBReader_read_r(context, reader, b.data(), b.size());
      benchmark::DoNotOptimize(g);
      GEOSGeom_destroy_r(context, g);
    }
  }
  GEOSWKBReader_destroy_r(context, reader);
  GEOS_finish_r(context);
  state.SetItemsProcessed(state.iterations() * polyline_count);
}

void BM_geos_wkb_in_order(benchmark::State& state) { geos_read(state, nullptr); }
BENCHMARK(BM_geos_wkb_in_order)->Unit(benchmark::kMillisecond);
void BM_geos_wkb_random(benchmark::State& state) { geos_read(state, &random_order()); }
BENCHMARK(BM_geos_wkb_random)->Unit(benchmark::kMillisecond);
#endif

#ifdef GAVLIN_GEOCODING_TEST_DATA
void BM_data_manager_open_town(benchmark::State& state)
{
  for (auto _ : state) {
    Data_manager_impl::Parameters p;
    p.memory_manager = std::make_shared<Memory_manager_impl>();
    p.path = std::string(GAVLIN_GEOCODING_TEST_DATA) + "/dm_town.lox";
    p.field_positions = {{"Street", 0}, {"Zip", 1}, {"Shape", 2}, {"City", 3}};
    Data_manager_impl dm;
    dm.initialize(p);
    benchmark::DoNotOptimize(dm.num_geometry_storages());
  }
}
BENCHMARK(BM_data_manager_open_town)->Unit(benchmark::kMillisecond);
#endif

} // namespace
