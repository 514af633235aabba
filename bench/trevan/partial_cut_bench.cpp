// 10,000 cuts of one 200-vertex feature with measures, beside the same
// substrings made through GEOS's C API (the cut points by
// GEOSInterpolate, the vertices between from distances computed once, as
// ours are).
//
//   taskset -c 10 build/release/bench/trevan/bench_trevan
//     --benchmark_filter=Partial_cut --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "partial_edge_geometry.h"

#include "geometry/polyline.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#if defined(GAVLIN_BENCH_HAVE_GEOS)
#include <geos_c.h>
#endif

namespace {

namespace trevan = Wexo_ostrel::Trevan;
using Wexo_ostrel::Geometry::Polyline;

// Times cutting pieces out of one line, through get_partial_edge_geometry and, where the build
// defines GAVLIN_BENCH_HAVE_GEOS, through GEOS calls as well. Each benchmark rebuilds the same
// input from fixed seeds, so the two share no state and can run in either order. The line and the
// ranges are built ahead of the timed loop, and one turn of that loop makes every cut in the list,
// so a reported time covers 10,000 cuts.
constexpr int vertex_count = 200;
constexpr int cut_count = 10000;

// A wandering line and the cut ranges, the same for both sides.
std::vector<std::pair<double, double>> feature_points()
{
  std::mt19937 random(7);
  std::uniform_real_distribution<double> step(-5.0, 10.0);
  std::vector<std::pair<double, double>> points;
  double x = 0, y = 0;
  for (int i = 0; i < vertex_count; ++i) {
    points.emplace_back(x, y);
    // x grows by at least 5 at each step, so no segment has zero length and the line never crosses
    // itself.
    x += 10.0 + step(random);
    y += step(random);
  }
  return points;
}

// Fractions of the line's length from 0 up to but not including 1, in no particular order: the
// first of a pair may be the larger.
std::vector<std::pair<double, double>> cut_ranges()
{
  std::mt19937 random(11);
  std::uniform_real_distribution<double> position(0.0, 1.0);
  std::vector<std::pair<double, double>> ranges;
  for (int i = 0; i < cut_count; ++i)
    ranges.emplace_back(position(random), position(random));
  return ranges;
}

void Partial_cut_ours(benchmark::State& state)
{
  auto line = std::make_shared<Polyline>();
  const auto points = feature_points();
  line->start_path(points[0].first, points[0].second);
  for (std::size_t i = 1; i < points.size(); ++i)
    line->line_to(points[i].first, points[i].second);
  const std::shared_ptr<Wexo_ostrel::Geometry::Geometry> source = line;
  const auto ranges = cut_ranges();
  // The cache and the result outlive the loop, so every cut of every turn is handed the same two
  // objects.
  trevan::Details::Vertex_distances_cache cache;
  auto result = std::make_shared<Polyline>();
  for (auto _ : state) {
    for (const auto& range : ranges) {
      trevan::Details::get_partial_edge_geometry(cache, {{1, 1}, range.first, range.second}, source,
                                                 result, true, 0.0, 100.0);
      benchmark::DoNotOptimize(result->get_point_count());
    }
  }
}
BENCHMARK(Partial_cut_ours)->Unit(benchmark::kMillisecond);

#if defined(GAVLIN_BENCH_HAVE_GEOS)
void Partial_cut_geos(benchmark::State& state)
{
  GEOSContextHandle_t context = GEOS_init_r();
  const auto points = feature_points();
  GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, vertex_count, 3);
  for (int i = 0; i < vertex_count; ++i)
    GEOSCoordSeq_setXYZ_r(context, sequence, static_cast<unsigned>(i),
                          points[static_cast<std::size_t>(i)].first,
                          points[static_cast<std::size_t>(i)].second, 0.0);
  // The line takes ownership of the sequence, which is why only the line is destroyed at the end.
  GEOSGeometry* line = GEOSGeom_createLineString_r(context, sequence);
  // Starting with 0 for the first vertex keeps along[i] the distance to points[i].
  std::vector<double> along(1, 0.0);
  for (int i = 1; i < vertex_count; ++i)
    along.push_back(along.back() + std::hypot(points[static_cast<std::size_t>(i)].first -
                                                  points[static_cast<std::size_t>(i - 1)].first,
                                              points[static_cast<std::size_t>(i)].second -
                                                  points[static_cast<std::size_t>(i - 1)].second));
  double length = 0;
  GEOSLength_r(context, line, &length);
  const auto ranges = cut_ranges();
  // GEOSInterpolate_r returns a new geometry owned by the caller, so each point is freed once its
  // coordinates are read.
  const auto point_at = [&](double d, double& x, double& y) {
    GEOSGeometry* p = GEOSInterpolate_r(context, line, d);
    GEOSGeomGetX_r(context, p, &x);
    GEOSGeomGetY_r(context, p, &y);
    GEOSGeom_destroy_r(context, p);
  };
  for (auto _ : state) {
    for (const auto& range : ranges) {
      const double d0 = std::min(range.first, range.second) * length;
      const double d1 = std::max(range.first, range.second) * length;
      // The range from first up to last holds the vertices strictly between the cut points: with
      // vertices at 0, 10, 20 and 30, a cut from 10 to 30 gives first 2 and last 3, just the
      // vertex at 20.
      const auto first = static_cast<std::size_t>(std::upper_bound(along.begin(), along.end(), d0) -
                                                  along.begin());
      const auto last = static_cast<std::size_t>(std::lower_bound(along.begin(), along.end(), d1) -
                                                 along.begin());
      // When both cut points fall on one vertex, last is below first and the unsigned difference
      // would wrap; the test leaves just the two end points.
      const unsigned n = static_cast<unsigned>(last > first ? last - first : 0) + 2;
      GEOSCoordSequence* cut = GEOSCoordSeq_create_r(context, n, 3);
      double x = 0, y = 0;
      point_at(d0, x, y);
      GEOSCoordSeq_setXYZ_r(context, cut, 0, x, y, 0.0);
      unsigned k = 1;
      // The third coordinate carries the measure: a vertex at 20 in a cut from 10 to 30 gets 50.
      // The division is never by zero, since a vertex strictly between the ends means d1 exceeds
      // d0.
      for (std::size_t v = first; v < last; ++v, ++k)
        GEOSCoordSeq_setXYZ_r(context, cut, k, points[v].first, points[v].second,
                              100.0 * (along[v] - d0) / (d1 - d0));
      point_at(d1, x, y);
      // k has moved past the inner vertices and is now n - 1, the last slot.
      GEOSCoordSeq_setXYZ_r(context, cut, k, x, y, 100.0);
      GEOSGeometry* substring = GEOSGeom_createLineString_r(context, cut);
      benchmark::DoNotOptimize(substring);
      GEOSGeom_destroy_r(context, substring);
    }
  }
  GEOSGeom_destroy_r(context, line);
  GEOS_finish_r(context);
}
BENCHMARK(Partial_cut_geos)->Unit(benchmark::kMillisecond);
#endif

} // namespace
