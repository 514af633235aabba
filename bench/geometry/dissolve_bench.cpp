// The dirty dissolve of 1,000 overlapping polygons (12-vertex stars of
// random size scattered over a square, so that most overlap several others)
// in one cracking pass, beside GEOS merging the same polygons with
// GEOSUnaryUnion_r.
#include "overlay/topological_operations.h"

#include "geometry/polygon.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
#include <geos_c.h>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

// Both benchmarks work on this many rings from stars(), which builds them once, so the engine and
// GEOS merge identical coordinates. The GEOS collection is created with this constant as its
// length, so it must stay equal to the number of parts pushed.
constexpr int polygon_count = 1000;
constexpr int star_points = 6;

const std::vector<std::vector<Point_2D>>& stars()
{
  static const std::vector<std::vector<Point_2D>> rings = [] {
    // The fixed seed makes each run of one build draw the same stars; adding or reordering draws
    // below would change the whole data set.
    std::mt19937 rng(1000);
    std::uniform_real_distribution<double> at(0, 300), size(4, 12), turn(0, 1);
    std::vector<std::vector<Point_2D>> out(polygon_count);
    for (auto& ring : out) {
      const double cx = at(rng), cy = at(rng), r = size(rng), phase = turn(rng);
      // Clockwise, as exterior rings run.
      for (int i = 2 * star_points; i > 0; --i) {
        // Neighbouring vertices are 30 degrees apart, and phase turns the star by less than one
        // such step.
        const double a = (i + phase) * M_PI / star_points;
        // Even i gives a tip and odd i a notch at half the radius: with r = 8 the distances
        // alternate 8, 4, 8. The loop stops at i = 1, since i = 0 would repeat the vertex of i =
        // 12.
        const double d = i % 2 == 0 ? r : r * 0.5;
        ring.emplace_back(cx + d * std::cos(a), cy + d * std::sin(a));
      }
    }
    return out;
  }();
  return rings;
}

void BM_dissolve_dirty_polygons(benchmark::State& state)
{
  std::vector<std::shared_ptr<Geometry>> inputs;
  for (const auto& ring : stars()) {
    auto g = std::make_shared<Polygon>();
    g->add_path(ring.data(), static_cast<int>(ring.size()), true);
    inputs.push_back(g);
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(Topological_operations::dissolve_dirty(
        inputs.data(), static_cast<int>(inputs.size()), nullptr, nullptr));
  // One item is one dissolve of the whole set, so the rate is not polygons per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_dissolve_dirty_polygons)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
void BM_dissolve_geos_unary_union(benchmark::State& state)
{
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> parts;
  for (const auto& ring : stars()) {
    const unsigned n = static_cast<unsigned>(ring.size());
    // GEOS wants a closed ring, so there is one point more than the star has: for n = 12 the last
    // index, 12, wraps to vertex 0.
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, n + 1, 2);
    for (unsigned i = 0; i <= n; ++i)
      GEOSCoordSeq_setXY_r(h, seq, i, ring[i % n].x, ring[i % n].y);
    // The ring takes over the sequence and the polygon takes over the ring, so neither is
    // destroyed here.
    parts.push_back(GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0));
  }
  // The collection now owns the polygons; destroying it after the loop frees them too.
  GEOSGeometry* all =
      GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, parts.data(), polygon_count);
  for (auto _ : state) {
    GEOSGeometry* merged = GEOSUnaryUnion_r(h, all);
    benchmark::DoNotOptimize(merged);
    GEOSGeom_destroy_r(h, merged);
  }
  state.SetItemsProcessed(state.iterations());
  GEOSGeom_destroy_r(h, all);
  GEOS_finish_r(h);
}
BENCHMARK(BM_dissolve_geos_unary_union)->Unit(benchmark::kMillisecond);
#endif

} // namespace
