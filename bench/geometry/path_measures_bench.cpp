// Measures of a fresh polygon (area and length of a 1,000,000-vertex ring,
// caches dropped before every run) and a batch of 100,000 points classified
// against an accelerated 10,000-vertex polygon, beside GEOS doing the same
// through its C API (GEOSArea_r, GEOSLength_r, GEOSPreparedContains_r on the
// same rings and points), so that one run prints both.
#include "geometry/polygon.h"
#include "lobed_ring.h"
#include "model/multi_path_impl.h"
#include "topology/polygon_utils.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
#include <geos_c.h>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

// Times the area and length of a 1,000,000-vertex ring and the classification of 100,000 points
// against a 10,000-vertex ring, with the library and, when GAVLIN_BENCH_HAVE_GEOS_C is defined,
// with GEOS. Rings and points are function-local statics built on first use, so both sides read
// the same coordinates and later benchmarks don't build them again. Rates count vertices for the
// measures and points for the classification.
const std::vector<Point_2D>& big_ring()
{
  static const std::vector<Point_2D> v = lobed_ring(1000000, 1);
  return v;
}

const std::vector<Point_2D>& medium_ring()
{
  static const std::vector<Point_2D> v = lobed_ring(10000, 2);
  return v;
}

// Spreads the points evenly over a square from -105 to 105 on both axes. The fixed seed gives the
// same set to both sides.
const std::vector<Point_2D>& query_points()
{
  static const std::vector<Point_2D> v = [] {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> u(-105.0, 105.0);
    std::vector<Point_2D> p(100000);
    for (auto& q : p)
      q = Point_2D(u(rng), u(rng));
    return p;
  }();
  return v;
}

Polygon polygon_of(const std::vector<Point_2D>& ring)
{
  Polygon g;
  g.add_path(ring.data(), static_cast<int>(ring.size()), true);
  return g;
}

// One measure of the big ring, its caches dropped before every run.
template <class Measure>
void fresh_measure(benchmark::State& state, Measure measure)
{
  Polygon g = polygon_of(big_ring());
  for (auto _ : state) {
    // Without this, runs after the first could return the value cached by the one before and time
    // next to nothing.
    g.notify_modified();
    benchmark::DoNotOptimize(measure(g));
  }
  // The factor is the vertex count of big_ring and has to change with it, here and in
  // geos_measure.
  state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_fresh_polygon_area(benchmark::State& state)
{
  fresh_measure(state, [](const Polygon& g) { return g.calculate_area_2D(); });
}
BENCHMARK(BM_fresh_polygon_area)->Unit(benchmark::kMillisecond);

void BM_fresh_polygon_length(benchmark::State& state)
{
  fresh_measure(state, [](const Polygon& g) { return g.calculate_length_2D(); });
}
BENCHMARK(BM_fresh_polygon_length)->Unit(benchmark::kMillisecond);

void BM_points_in_accelerated_polygon(benchmark::State& state)
{
  Polygon g = polygon_of(medium_ring());
  // Built once ahead of the loop, so the time covers the queries and not the index, just as
  // GEOSPrepare_r stands outside the loop in the GEOS case. The cast is unchecked and relies on a
  // polygon's implementation being a Multi_path_impl.
  static_cast<Multi_path_impl&>(*g.get_impl_()).build_quad_tree_accelerator_(Acceleration_high);
  const std::vector<Point_2D>& points = query_points();
  std::vector<Polygon_utils::Pi_p_result> results(points.size());
  for (auto _ : state) {
    // One call classifies the whole batch and writes one result per point, so results must be as
    // long as points. The buffer is reused by every run.
    Polygon_utils::test_points_in_polygon_2D(g, points.data(), static_cast<int>(points.size()), 0.0,
                                             results.data());
    benchmark::DoNotOptimize(results.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(points.size()));
}
BENCHMARK(BM_points_in_accelerated_polygon)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS_C

// Owns the GEOS context for a scope; whatever is made with the handle must be destroyed before
// this object goes.
struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  ~Geos() { GEOS_finish_r(h); }
};

// Writes n + 1 points, the last a copy of the first because i % n is 0 at i = n, as GEOS requires
// of a linear ring. The ring must not be empty. Ownership passes from sequence to ring to polygon,
// leaving the caller one object to destroy.
GEOSGeometry* geos_polygon(GEOSContextHandle_t h, const std::vector<Point_2D>& ring)
{
  const unsigned n = static_cast<unsigned>(ring.size());
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, n + 1, 2);
  for (unsigned i = 0; i <= n; ++i)
    GEOSCoordSeq_setXY_r(h, seq, i, ring[i % n].x, ring[i % n].y);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

// One GEOS measure of the big ring, as the fresh-polygon cases above.
void geos_measure(benchmark::State& state,
                  int (*measure)(GEOSContextHandle_t, const GEOSGeometry*, double*))
{
  Geos geos;
  GEOSGeometry* g = geos_polygon(geos.h, big_ring());
  for (auto _ : state) {
    double v = 0;
    // GEOS delivers the measure through the pointer; the returned int is a status, not the value.
    measure(geos.h, g, &v);
    benchmark::DoNotOptimize(v);
  }
  GEOSGeom_destroy_r(geos.h, g);
  state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_geos_polygon_area(benchmark::State& state)
{
  geos_measure(state, &GEOSArea_r);
}
BENCHMARK(BM_geos_polygon_area)->Unit(benchmark::kMillisecond);

void BM_geos_polygon_length(benchmark::State& state)
{
  geos_measure(state, &GEOSLength_r);
}
BENCHMARK(BM_geos_polygon_length)->Unit(benchmark::kMillisecond);

void BM_geos_prepared_contains(benchmark::State& state)
{
  Geos geos;
  GEOSGeometry* g = geos_polygon(geos.h, medium_ring());
  // The prepared geometry refers to g without owning it, so g must outlive it and is destroyed
  // after it below.
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(geos.h, g);
  const std::vector<Point_2D>& points = query_points();
  // GEOS tests geometries rather than bare coordinates, so the points are converted ahead of the
  // loop to keep their allocation out of the time.
  std::vector<GEOSGeometry*> geos_points;
  for (const Point_2D& p : points)
    geos_points.push_back(GEOSGeom_createPointFromXY_r(geos.h, p.x, p.y));
  std::vector<char> results(points.size());
  for (auto _ : state) {
    // One call through the C API for each point, where the library's case makes one call for the
    // batch.
    for (std::size_t i = 0; i < geos_points.size(); ++i)
      results[i] = GEOSPreparedContains_r(geos.h, prepared, geos_points[i]);
    benchmark::DoNotOptimize(results.data());
  }
  for (GEOSGeometry* p : geos_points)
    GEOSGeom_destroy_r(geos.h, p);
  GEOSPreparedGeom_destroy_r(geos.h, prepared);
  GEOSGeom_destroy_r(geos.h, g);
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(points.size()));
}
BENCHMARK(BM_geos_prepared_contains)->Unit(benchmark::kMillisecond);

#endif // GAVLIN_BENCH_HAVE_GEOS_C

} // namespace
