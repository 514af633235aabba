// The constructive operators beside GEOS on the same inputs: the offset of
// a 1,000-vertex polyline with round joins (GEOSOffsetCurve), of random
// walks of 1,000, 10,000 and 40,000 vertices that cross themselves all
// over (the loop cutting's search), densify of a
// polyline to 1,000,000 points (GEOSDensify), generalize of a
// 100,000-vertex polyline (GEOSSimplify), the distance between two
// 10,000-vertex polylines (GEOSDistance) and the convex hull of 1,000,000
// random points (GEOSConvexHull).
#include "geometry/multi_point.h"
#include "geometry/operators/operator_convex_hull.h"
#include "geometry/operators/operator_densify.h"
#include "geometry/operators/operator_distance.h"
#include "geometry/operators/operator_generalize.h"
#include "geometry/operators/operator_offset.h"
#include "geometry/polyline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
#include <geos_c.h>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

// A random walk eastwards: no self-overlap to speak of, every vertex kept
// by a small deviation now and then. Without the eastward step and with
// sideways steps as long as the upward ones, a walk in every direction.
std::vector<Point_2D> walk(int n, unsigned seed, double y0, double east = 1.0,
                           double sideways = 0.5)
{
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Point_2D> v;
  v.reserve(n);
  Point_2D p(0.0, y0);
  for (int i = 0; i < n; ++i) {
    v.push_back(p);
    // Drawn in a fixed order, so that the walk is the same on every compiler.
    const double dy = u(rng);
    const double dx = east + sideways * u(rng);
    p = Point_2D(p.x + dx, p.y + dy);
  }
  return v;
}

std::shared_ptr<Polyline> polyline_of(const std::vector<Point_2D>& pts)
{
  auto g = std::make_shared<Polyline>();
  g->add_path(pts.data(), static_cast<int>(pts.size()), true);
  return g;
}

// 1,000 vertices densified to 1,000,000 points: each segment of length
// about 1.2 gets about a thousand pieces.
const std::vector<Point_2D>& densify_input()
{
  static const std::vector<Point_2D> v = walk(1000, 1, 0.0);
  return v;
}
double densify_step()
{
  static const double step = polyline_of(densify_input())->calculate_length_2D() / 1000000.0;
  return step;
}

const std::vector<Point_2D>& generalize_input()
{
  static const std::vector<Point_2D> v = walk(100000, 2, 0.0);
  return v;
}

const std::vector<Point_2D>& distance_a()
{
  static const std::vector<Point_2D> v = walk(10000, 3, 0.0);
  return v;
}
const std::vector<Point_2D>& distance_b()
{
  static const std::vector<Point_2D> v = walk(10000, 4, 200.0);
  return v;
}

const std::vector<Point_2D>& hull_points()
{
  static const std::vector<Point_2D> v = [] {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(-1000.0, 1000.0);
    std::vector<Point_2D> p(1000000);
    for (auto& q : p)
      q = Point_2D(u(rng), u(rng));
    return p;
  }();
  return v;
}

const std::vector<Point_2D>& offset_input()
{
  static const std::vector<Point_2D> v = walk(1000, 6, 0.0);
  return v;
}

// Round joins flattened within 1e-3 of a distance of 0.25.
constexpr double offset_distance = 0.25;
constexpr double offset_flatten = 1e-3;

// A walk in every direction crosses itself all over, so its offset makes
// loops of every size for the loop cutting to find.
const std::vector<Point_2D>& rough_walk_of(int n)
{
  static const std::vector<Point_2D> v1k = walk(1000, 21, 0.0, 0.0, 1.0),
                                     v10k = walk(10000, 22, 0.0, 0.0, 1.0),
                                     v40k = walk(40000, 23, 0.0, 0.0, 1.0);
  return n == 1000 ? v1k : n == 10000 ? v10k : v40k;
}

// The length of a result beside its vertex count: with equal flattening the
// peer's curve should come out about as long where both keep the same loops.
void offset_counters(benchmark::State& state, const Multi_path& r)
{
  state.counters["vertices"] = r.get_point_count();
  state.counters["length"] = r.calculate_length_2D();
}

void BM_offset_1k_round(benchmark::State& state)
{
  auto g = polyline_of(offset_input());
  auto op = Operator_offset::local();
  for (auto _ : state) {
    auto r = op->execute(g, nullptr, offset_distance, Operator_offset::Round, 0.0, offset_flatten,
                         nullptr);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_offset_1k_round)->Unit(benchmark::kMillisecond);

void BM_offset_rough_walk(benchmark::State& state)
{
  auto g = polyline_of(rough_walk_of(static_cast<int>(state.range(0))));
  auto op = Operator_offset::local();
  std::shared_ptr<Geometry> r;
  for (auto _ : state) {
    r = op->execute(g, nullptr, offset_distance, Operator_offset::Round, 0.0, offset_flatten,
                    nullptr);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
  offset_counters(state, static_cast<const Multi_path&>(*r));
}
BENCHMARK(BM_offset_rough_walk)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_densify_to_1M(benchmark::State& state)
{
  auto g = polyline_of(densify_input());
  auto op = Operator_densify_by_length::local();
  for (auto _ : state) {
    auto r = op->execute(g, densify_step(), nullptr);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_densify_to_1M)->Unit(benchmark::kMillisecond);

void BM_generalize_100k(benchmark::State& state)
{
  auto g = polyline_of(generalize_input());
  auto op = Operator_generalize::local();
  for (auto _ : state) {
    auto r = op->execute(g, 0.5, false, nullptr);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_generalize_100k)->Unit(benchmark::kMillisecond);

void BM_distance_10k_10k(benchmark::State& state)
{
  auto a = polyline_of(distance_a());
  auto b = polyline_of(distance_b());
  auto op = Operator_distance::local();
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(*a, *b, nullptr));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_distance_10k_10k)->Unit(benchmark::kMillisecond);

void BM_convex_hull_1M(benchmark::State& state)
{
  auto mp = std::make_shared<Multi_point>();
  for (const Point_2D& p : hull_points())
    mp->add(p.x, p.y);
  auto op = Operator_convex_hull::local();
  for (auto _ : state) {
    auto r = op->execute(mp, nullptr);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_convex_hull_1M)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  ~Geos() { GEOS_finish_r(h); }
  GEOSGeometry* line(const std::vector<Point_2D>& pts) const
  {
    GEOSCoordSequence* s =
        GEOSCoordSeq_copyFromBuffer_r(h, &pts[0].x, static_cast<unsigned>(pts.size()), 0, 0);
    return GEOSGeom_createLineString_r(h, s);
  }
  GEOSGeometry* points(const std::vector<Point_2D>& pts) const
  {
    std::vector<GEOSGeometry*> parts;
    parts.reserve(pts.size());
    for (const Point_2D& p : pts)
      parts.push_back(GEOSGeom_createPointFromXY_r(h, p.x, p.y));
    return GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, parts.data(),
                                       static_cast<unsigned>(parts.size()));
  }
};

// Runs one GEOS operation on the input per iteration, dropping each result;
// the input is dropped at the end.
template <class Op>
void geos_each(benchmark::State& state, const Geos& g, GEOSGeometry* input, Op op)
{
  for (auto _ : state) {
    GEOSGeometry* r = op(input);
    benchmark::DoNotOptimize(r);
    GEOSGeom_destroy_r(g.h, r);
  }
  GEOSGeom_destroy_r(g.h, input);
  state.SetItemsProcessed(state.iterations());
}

// GEOS's offset curve with our flattening: quadrant segments for an error
// of 1e-3 at 0.25, on the side ours takes.
GEOSGeometry* geos_round_offset(const Geos& g, const GEOSGeometry* line)
{
  const int quadsegs = static_cast<int>(
      std::ceil(1.5707963267948966 / (2.0 * std::acos(1.0 - offset_flatten / offset_distance))));
  return GEOSOffsetCurve_r(g.h, line, -offset_distance, quadsegs, GEOSBUF_JOIN_ROUND, 5.0);
}

void BM_geos_offset_1k_round(benchmark::State& state)
{
  Geos g;
  geos_each(state, g, g.line(offset_input()),
            [&](GEOSGeometry* line) { return geos_round_offset(g, line); });
}
BENCHMARK(BM_geos_offset_1k_round)->Unit(benchmark::kMillisecond);

// The answers differ: on a walk crossing itself all over GEOS keeps a few
// short pieces where ours keeps the near side, and on the 40,000-vertex walk
// ours comes back empty, as it always has, against GEOS's 5
// vertices, so that row times different work.
void BM_geos_offset_rough_walk(benchmark::State& state)
{
  Geos g;
  int vertices = 0;
  double length = 0.0;
  geos_each(state, g, g.line(rough_walk_of(static_cast<int>(state.range(0)))),
            [&](GEOSGeometry* line) {
              GEOSGeometry* r = geos_round_offset(g, line);
              vertices = GEOSGetNumCoordinates_r(g.h, r);
              GEOSLength_r(g.h, r, &length);
              return r;
            });
  state.counters["vertices"] = vertices;
  state.counters["length"] = length;
}
BENCHMARK(BM_geos_offset_rough_walk)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

void BM_geos_densify_to_1M(benchmark::State& state)
{
  Geos g;
  geos_each(state, g, g.line(densify_input()),
            [&](GEOSGeometry* line) { return GEOSDensify_r(g.h, line, densify_step()); });
}
BENCHMARK(BM_geos_densify_to_1M)->Unit(benchmark::kMillisecond);

void BM_geos_simplify_100k(benchmark::State& state)
{
  Geos g;
  geos_each(state, g, g.line(generalize_input()),
            [&](GEOSGeometry* line) { return GEOSSimplify_r(g.h, line, 0.5); });
}
BENCHMARK(BM_geos_simplify_100k)->Unit(benchmark::kMillisecond);

void BM_geos_distance_10k_10k(benchmark::State& state)
{
  Geos g;
  GEOSGeometry* a = g.line(distance_a());
  GEOSGeometry* b = g.line(distance_b());
  for (auto _ : state) {
    double d = 0.0;
    GEOSDistance_r(g.h, a, b, &d);
    benchmark::DoNotOptimize(d);
  }
  GEOSGeom_destroy_r(g.h, a);
  GEOSGeom_destroy_r(g.h, b);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_geos_distance_10k_10k)->Unit(benchmark::kMillisecond);

void BM_geos_convex_hull_1M(benchmark::State& state)
{
  Geos g;
  geos_each(state, g, g.points(hull_points()),
            [&](GEOSGeometry* pts) { return GEOSConvexHull_r(g.h, pts); });
}
BENCHMARK(BM_geos_convex_hull_1M)->Unit(benchmark::kMillisecond);
#endif

} // namespace
