// Spatial references and projection transformations: the cached paths every
// reprojection takes, the first choice of datum steps for a pair, and geohash
// encoding, each beside the library a user would pick instead.
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_PROJ
#include <proj.h>
#endif
#ifdef GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
#include <GeographicLib/Geohash.hpp>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {
// Each benchmark prepares its references, contexts and points before the loop and times only the
// call under study. The transformation benchmarks differ in what the cache holds when the loop
// asks: a pair that is already there, or one pushed out by other inputs. The geohash pair runs
// both encoders over equal point sets, since random_points() starts from the same seed at each
// call.
constexpr int geohash_points = 1000000;

// Points are in degrees with longitude in x and latitude in y, an order the callers rely on.
std::vector<Point_2D> random_points()
{
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> lon(-180.0, 180.0), lat(-90.0, 90.0);
  std::vector<Point_2D> points(geohash_points);
  for (auto& p : points)
    p = Point_2D(lon(rng), lat(rng));
  return points;
}
} // namespace

static void BM_cached_spatial_reference_create_4326(benchmark::State& state)
{
  auto keep = Spatial_reference::create(4326); // keeps the shared value alive
  for (auto _ : state)
    benchmark::DoNotOptimize(Spatial_reference::create(4326));
}
BENCHMARK(BM_cached_spatial_reference_create_4326);

static void BM_cached_projection_transformation_4326_to_3857(benchmark::State& state)
{
  auto in = Spatial_reference::create(4326);
  auto out = Spatial_reference::create(3857);
  for (auto _ : state)
    benchmark::DoNotOptimize(Projection_transformation::create(in, out));
}
BENCHMARK(BM_cached_projection_transformation_4326_to_3857);

static void BM_cached_projection_transformation_4267_to_4326(benchmark::State& state)
{
  auto in = Spatial_reference::create(4267);
  auto out = Spatial_reference::create(4326);
  // This call makes the datum choice for the pair before timing starts, so the loop measures the
  // lookup alone.
  Projection_transformation::create(in, out);
  for (auto _ : state)
    benchmark::DoNotOptimize(Projection_transformation::create(in, out));
}
BENCHMARK(BM_cached_projection_transformation_4267_to_4326);

// A first request for the pair each time: eleven spatial references that
// differ only in precision cycle through the ten-entry cache, so every call
// chooses its datum steps again.
static void BM_first_projection_transformation_4267_to_4326(benchmark::State& state)
{
  auto nad27 = Spatial_reference::create(4267);
  auto out = Spatial_reference::create(4326);
  std::vector<std::shared_ptr<Spatial_reference>> inputs;
  // The tolerances run from 1.0 to 11.0, one per input, which makes the eleven references
  // distinct. The count has to stay above the cache size, or later rounds would find their pair
  // still cached.
  for (int i = 0; i < 11; i++) {
    Spatial_reference_precision_descriptor d;
    nad27->query_precision_descriptor(d);
    d.set_tolerance(Vertex_description::enum_m, 1.0 + i);
    inputs.push_back(Spatial_reference::create_with_new_precision(*nad27, d));
  }
  size_t i = 0;
  // Input 0 returns at the twelfth call, after inputs 1 to 10 have each asked for their own pair.
  for (auto _ : state)
    benchmark::DoNotOptimize(Projection_transformation::create(inputs[i++ % inputs.size()], out));
}
BENCHMARK(BM_first_projection_transformation_4267_to_4326);

#ifdef GAVLIN_BENCH_HAVE_PROJ
static void BM_peer_proj_create_crs_to_crs_4267_to_4326(benchmark::State& state)
{
  // The context is made once, so an iteration covers creating and destroying the transformation
  // but not setting up PROJ.
  PJ_CONTEXT* ctx = proj_context_create();
  for (auto _ : state) {
    PJ* p = proj_create_crs_to_crs(ctx, "EPSG:4267", "EPSG:4326", nullptr);
    benchmark::DoNotOptimize(p);
    proj_destroy(p);
  }
  proj_context_destroy(ctx);
}
BENCHMARK(BM_peer_proj_create_crs_to_crs_4267_to_4326);
#endif

static void BM_to_geohash_12(benchmark::State& state)
{
  auto sr = Spatial_reference::create(4326);
  const auto points = random_points();
  for (auto _ : state)
    for (const auto& p : points)
      benchmark::DoNotOptimize(sr->to_geohash(p, 12));
  state.SetItemsProcessed(state.iterations() * geohash_points);
}
BENCHMARK(BM_to_geohash_12)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
static void BM_peer_geographiclib_geohash_forward_12(benchmark::State& state)
{
  const auto points = random_points();
  // One string is reused for all the points, so its storage can be kept between calls.
  std::string hash;
  for (auto _ : state)
    for (const auto& p : points) {
      // Forward takes latitude first, hence y before x.
      GeographicLib::Geohash::Forward(p.y, p.x, 12, hash);
      benchmark::DoNotOptimize(hash);
    }
  state.SetItemsProcessed(state.iterations() * geohash_points);
}
BENCHMARK(BM_peer_geographiclib_geohash_forward_12)->Unit(benchmark::kMillisecond);
#endif
