// Extend: 1,000 free path ends (500 two-vertex paths) against an extender
// of 1,000 segments, every end reaching a segment; the rate is counted in
// end-segment pairs per second, since the search tries every pair. Beside
// it GEOS does the same search the way a caller of GEOS would: the
// extension ray of each end intersected with the extender
// (GEOSIntersection), the nearest crossing kept.
#include "geometry/operators/operator_extend.h"
#include "geometry/polyline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
#include <geos_c.h>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr int path_count = 500;
constexpr int wall_count = 1000;
constexpr double pairs = 2.0 * path_count * wall_count;

struct Segment_ends {
  Point_2D a, b;
};

// Short slanted paths stacked in y, between walls on both sides.
std::vector<Segment_ends> paths()
{
  std::vector<Segment_ends> v;
  for (int i = 0; i < path_count; ++i)
    v.push_back({Point_2D(0.0, i), Point_2D(1.0, i + 0.01 * (i % 7))});
  return v;
}

// Vertical walls spanning every path: half left of them, half right.
std::vector<Segment_ends> walls()
{
  std::vector<Segment_ends> v;
  for (int j = 0; j < wall_count; ++j) {
    const double x = j % 2 == 0 ? -1.0 - 0.01 * j : 2.0 + 0.01 * j;
    v.push_back({Point_2D(x, -10.0), Point_2D(x, path_count + 10.0)});
  }
  return v;
}

Polyline polyline_of(const std::vector<Segment_ends>& segments)
{
  Polyline g;
  for (const Segment_ends& s : segments) {
    g.start_path(s.a);
    g.line_to(s.b);
  }
  return g;
}

void BM_extend_1k_ends_1k_segments(benchmark::State& state)
{
  const Polyline lines = polyline_of(paths());
  const Polyline extender = polyline_of(walls());
  const auto op = Operator_extend::local();
  for (auto _ : state) {
    auto r = op->execute(lines, extender, nullptr, 0, nullptr);
    benchmark::DoNotOptimize(r);
    if (!r || r->get_point_count() != 4 * path_count)
      state.SkipWithError("not every end was extended");
  }
  state.counters["pairs_per_s"] =
      benchmark::Counter(pairs * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_extend_1k_ends_1k_segments)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
GEOSGeometry* geos_line(GEOSContextHandle_t h, const Point_2D& a, const Point_2D& b)
{
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, 2, 2);
  GEOSCoordSeq_setXY_r(h, s, 0, a.x, a.y);
  GEOSCoordSeq_setXY_r(h, s, 1, b.x, b.y);
  return GEOSGeom_createLineString_r(h, s);
}

// The nearest crossing of the ray from p away along d, or NaN.
double nearest_crossing(GEOSContextHandle_t h, const GEOSGeometry* extender, const Point_2D& p,
                        const Point_2D& d)
{
  const double reach = 1e4 / std::sqrt(d.x * d.x + d.y * d.y);
  GEOSGeometry* ray = geos_line(h, p, Point_2D(p.x + reach * d.x, p.y + reach * d.y));
  GEOSGeometry* hits = GEOSIntersection_r(h, ray, extender);
  double best = std::numeric_limits<double>::quiet_NaN();
  const int n = GEOSGetNumGeometries_r(h, hits);
  for (int i = 0; i < n; ++i) {
    const GEOSGeometry* g = GEOSGetGeometryN_r(h, hits, i);
    double x = 0, y = 0;
    if (GEOSGeomGetX_r(h, g, &x) == 1 && GEOSGeomGetY_r(h, g, &y) == 1) {
      const double dist = std::hypot(x - p.x, y - p.y);
      if (!(dist >= best))
        best = dist;
    }
  }
  GEOSGeom_destroy_r(h, hits);
  GEOSGeom_destroy_r(h, ray);
  return best;
}

void BM_geos_extend_rays_1k_ends_1k_segments(benchmark::State& state)
{
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> parts;
  for (const Segment_ends& w : walls())
    parts.push_back(geos_line(h, w.a, w.b));
  GEOSGeometry* extender = GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, parts.data(),
                                                       static_cast<unsigned>(parts.size()));
  const std::vector<Segment_ends> ends = paths();
  for (auto _ : state) {
    int found = 0;
    for (const Segment_ends& s : ends) {
      const Point_2D d(s.b.x - s.a.x, s.b.y - s.a.y);
      found += !std::isnan(nearest_crossing(h, extender, s.a, Point_2D(-d.x, -d.y)));
      found += !std::isnan(nearest_crossing(h, extender, s.b, d));
    }
    benchmark::DoNotOptimize(found);
    if (found != 2 * path_count)
      state.SkipWithError("not every end found a crossing");
  }
  state.counters["pairs_per_s"] =
      benchmark::Counter(pairs * state.iterations(), benchmark::Counter::kIsRate);
  GEOSGeom_destroy_r(h, extender);
  GEOS_finish_r(h);
}
BENCHMARK(BM_geos_extend_rays_1k_ends_1k_segments)->Unit(benchmark::kMillisecond);
#endif

} // namespace
