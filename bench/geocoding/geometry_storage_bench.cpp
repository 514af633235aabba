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
#include "geometry/multi_path.h"
#include "geometry/polyline.h"
#include "storage/bit_stream.h"

#include "index_encoding.h"

#include "../paired_timing.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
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

const std::vector<unsigned char>& storage_bytes()
{
  static const std::vector<unsigned char> bytes = geometry_storage_bytes(
      {polylines().xy, polyline_count, vertices, per_block, unit, 500000.0, 4000000.0, 5});
  return bytes;
}

std::shared_ptr<Geometry_storage_impl> open_storage()
{
  auto storage = std::make_shared<Geometry_storage_impl>();
  storage->initialize(
      std::make_shared<Bit_stream>(std::make_shared<Memory_stream>(storage_bytes())), {0});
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

// The part of a read that makes the geometry: the same polylines built
// from their world coordinates already decoded, as the storage builds
// each record it returns (a polyline reserved for its points, one whole
// path added). What the storage's reads cost beyond this is decoding.
void BM_geometry_model_polylines_from_decoded_points(benchmark::State& state)
{
  const auto& p = polylines().xy;
  std::vector<Wexo_ostrel::Geometry::Point_2D> world(std::size_t(polyline_count) * vertices);
  for (std::size_t k = 0; k < world.size(); ++k)
    world[k] = Wexo_ostrel::Geometry::Point_2D(500000.0 + p[k * 2] * unit,
                                               4000000.0 + p[k * 2 + 1] * unit);
  for (auto _ : state)
    for (std::uint32_t r = 0; r < polyline_count; ++r) {
      auto line = std::make_shared<Wexo_ostrel::Geometry::Polyline>();
      line->reserve(static_cast<int>(vertices));
      line->add_path(world.data() + std::size_t(r) * vertices, static_cast<int>(vertices), true);
      std::shared_ptr<Wexo_ostrel::Geometry::Geometry> geometry = std::move(line);
      benchmark::DoNotOptimize(geometry);
    }
  state.SetItemsProcessed(state.iterations() * polyline_count);
}
BENCHMARK(BM_geometry_model_polylines_from_decoded_points)->Unit(benchmark::kMillisecond);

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

void BM_geos_wkb_in_order(benchmark::State& state)
{
  geos_read(state, nullptr);
}
BENCHMARK(BM_geos_wkb_in_order)->Unit(benchmark::kMillisecond);
void BM_geos_wkb_random(benchmark::State& state)
{
  geos_read(state, &random_order());
}
BENCHMARK(BM_geos_wkb_random)->Unit(benchmark::kMillisecond);

// The storage's polylines beside GEOS reading the same polylines as WKB,
// in record order (argument 0) or at random (1), in one loop: each round
// reads all 1,000,000 on both sides. Every 997th record's vertices are
// then compared, ours against GEOS's, coordinate for coordinate.
void BM_paired_geometry_storage(benchmark::State& state)
{
  const std::vector<std::uint32_t>* order = state.range(0) == 1 ? &random_order() : nullptr;
  auto storage = open_storage();
  GEOSContextHandle_t context = GEOS_init_r();
  GEOSWKBReader* reader = GEOSWKBReader_create_r(context);
  const auto& all = wkb();
  bench_pair::Paired_timing pair;
  for (auto _ : state) {
    pair.run(
        [&] {
          for (std::uint32_t k = 0; k < polyline_count; ++k)
            benchmark::DoNotOptimize(storage->get_geometry(order ? (*order)[k] : k));
        },
        [&] {
          for (std::uint32_t k = 0; k < polyline_count; ++k) {
            const auto& b = all[order ? (*order)[k] : k];
            GEOSGeometry* g = GEOSWKBReader_read_r(context, reader, b.data(), b.size());
            benchmark::DoNotOptimize(g);
            GEOSGeom_destroy_r(context, g);
          }
        });
  }
  for (std::uint32_t r = 0; r < polyline_count; r += 997) {
    const auto line =
        std::dynamic_pointer_cast<Wexo_ostrel::Geometry::Multi_path>(storage->get_geometry(r));
    GEOSGeometry* g = GEOSWKBReader_read_r(context, reader, all[r].data(), all[r].size());
    const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(context, g);
    unsigned int size = 0;
    GEOSCoordSeq_getSize_r(context, sequence, &size);
    bool same = line && line->get_point_count() == static_cast<int>(size);
    for (unsigned int v = 0; same && v < size; ++v) {
      double x = 0, y = 0;
      GEOSCoordSeq_getX_r(context, sequence, v, &x);
      GEOSCoordSeq_getY_r(context, sequence, v, &y);
      const auto xy = line->get_xy(static_cast<int>(v));
      same = xy.x == x && xy.y == y;
    }
    GEOSGeom_destroy_r(context, g);
    if (!same) {
      state.SkipWithError(("record " + std::to_string(r) + " reads differently").c_str());
      break;
    }
  }
  GEOSWKBReader_destroy_r(context, reader);
  GEOS_finish_r(context);
  pair.report(state, polyline_count);
}
BENCHMARK(BM_paired_geometry_storage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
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
