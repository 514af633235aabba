// The relational predicates beside GEOS's prepared geometries: intersects
// and contains of 1,000,000 random points against an accelerated polygon of
// 10,000 vertices (GEOSPreparedIntersects, GEOSPreparedContains), and the
// full intersection matrix of pairs of 1,000-vertex polygons (GEOSRelate),
// and the eight named predicates of those pairs (GEOSEquals to
// GEOSOverlaps), which go through the per-pair algorithms of areas.
#include "lobed_ring.h"
#include "relate/relational_operations.h"

#include "geometry/operators/operator_simple_relation.h"
#include "geometry/point.h"
#include "geometry/polygon.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
#include <geos_c.h>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

// The random points, the polygon pairs and the accelerated polygon are function-local statics,
// made on first use from fixed seeds and fetched before the timed loops, so making them is not
// measured. The point benchmarks go through one template per library that takes the predicate,
// while the pair benchmarks walk one shared list. The GEOS half converts the same points and pairs
// to its own geometries before timing, so a new seed or shift reaches both sides. The
// 10,000-vertex ring is the exception: each side makes it with its own call.
constexpr int point_count = 1000000;

const std::vector<Point_2D>& random_points()
{
  static const std::vector<Point_2D> points = [] {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> c(-100.0, 100.0);
    std::vector<Point_2D> v(point_count);
    for (Point_2D& p : v)
      p = Point_2D(c(rng), c(rng));
    return v;
  }();
  return points;
}

// Copies the ring as a single path moved by (dx, dy). No closing point is added, so the path has
// exactly ring.size() points; an empty ring gives a polygon without a path.
Polygon polygon_of(const std::vector<Point_2D>& ring, double dx, double dy)
{
  Polygon p;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    if (i == 0)
      p.start_path(ring[i].x + dx, ring[i].y + dy);
    else
      p.line_to(ring[i].x + dx, ring[i].y + dy);
  }
  return p;
}

// Acceleration happens once, inside the initializer, so neither point benchmark pays for it in its
// loop. Both then share this one polygon, and changing it through the returned reference would
// affect the other.
Polygon& accelerated_polygon()
{
  static Polygon polygon = [] {
    Polygon p = polygon_of(lobed_ring(10000, 5), 0, 0);
    Operator_contains::local()->accelerate_geometry(p, nullptr, Acceleration_high);
    return p;
  }();
  return polygon;
}

template <class Op>
void predicate_over_points(benchmark::State& state, const std::shared_ptr<Op>& op)
{
  const Polygon& polygon = accelerated_polygon();
  const std::vector<Point_2D>& points = random_points();
  // The Point shapes are built ahead of the loop so that only the predicate calls are timed.
  std::vector<Point> shapes(points.begin(), points.end());
  for (auto _ : state) {
    int hits = 0;
    for (const Point& p : shapes)
      hits += op->execute(polygon, p, nullptr, nullptr) ? 1 : 0;
    // Handing over the count keeps the optimizer from dropping the calls whose results it sums.
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * point_count);
}

void BM_intersects_points_ours(benchmark::State& state)
{
  predicate_over_points(state, Operator_intersects::local());
}
void BM_contains_points_ours(benchmark::State& state)
{
  predicate_over_points(state, Operator_contains::local());
}
BENCHMARK(BM_intersects_points_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_contains_points_ours)->Unit(benchmark::kMillisecond);

const std::vector<std::pair<Polygon, Polygon>>& polygon_pairs()
{
  static const std::vector<std::pair<Polygon, Polygon>> pairs = [] {
    std::vector<std::pair<Polygon, Polygon>> v;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> shift(-60.0, 60.0);
    // The ring seeds run from 100 to 107 and from 200 to 207, so no seed is used twice. The first
    // polygon of a pair stays in place and the second is moved by up to 60 units along each axis.
    for (unsigned i = 0; i < 8; ++i)
      v.emplace_back(polygon_of(lobed_ring(1000, 100 + i), 0, 0),
                     polygon_of(lobed_ring(1000, 200 + i), shift(rng), shift(rng)));
    return v;
  }();
  return pairs;
}

void BM_relate_polygons_ours(benchmark::State& state)
{
  const auto& pairs = polygon_pairs();
  for (auto _ : state)
    for (const auto& [a, b] : pairs) {
      // An intersection matrix has nine cells, so its text fits with one char to spare.
      char text[10];
      Relational_operations::compute_matrix(a, b, nullptr, nullptr).to_text(text);
      benchmark::DoNotOptimize(text[0]);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(pairs.size()));
}
BENCHMARK(BM_relate_polygons_ours)->Unit(benchmark::kMillisecond);

void BM_relate_predicates_polygons_ours(benchmark::State& state)
{
  const auto& pairs = polygon_pairs();
  // The operators are fetched before timing. Their order matches the GEOS predicate table below,
  // so both sides do the same eight tests per pair.
  const std::shared_ptr<Operator_simple_relation> ops[] = {
      Operator_equals::local(),   Operator_disjoint::local(), Operator_intersects::local(),
      Operator_touches::local(),  Operator_crosses::local(),  Operator_within::local(),
      Operator_contains::local(), Operator_overlaps::local()};
  for (auto _ : state)
    for (const auto& [a, b] : pairs) {
      int holds = 0;
      for (const auto& op : ops)
        holds += op->execute(a, b, nullptr, nullptr) ? 1 : 0;
      benchmark::DoNotOptimize(holds);
    }
  // An item is a pair, not a predicate call: 8 pairs with 8 predicates make 64 calls per iteration
  // but count as 8 items.
  state.SetItemsProcessed(state.iterations() * static_cast<long>(pairs.size()));
}
BENCHMARK(BM_relate_predicates_polygons_ours)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS_C

// One context, made on first use, serves the GEOS benchmarks here. A GEOS context must not be used
// by two threads at once, so these benchmarks have to stay single-threaded.
GEOSContextHandle_t geos()
{
  static GEOSContextHandle_t h = GEOS_init_r();
  return h;
}

// Expects a non-empty polygon of one path: an empty one would take i % 0, and several paths would
// be strung into one ring. The caller owns the result; the ring takes over the sequence and the
// polygon takes over the ring.
GEOSGeometry* geos_polygon(const Polygon& p)
{
  GEOSCoordSequence* seq =
      GEOSCoordSeq_create_r(geos(), static_cast<unsigned>(p.get_point_count() + 1), 2);
  // GEOS wants the first point repeated at the end of a ring. With 1,000 points, i runs from 0 to
  // 1,000 and the last step reads point 1,000 % 1,000 = 0 again.
  for (int i = 0; i <= p.get_point_count(); ++i) {
    const Point_2D xy = p.get_xy(i % p.get_point_count());
    GEOSCoordSeq_setXY_r(geos(), seq, static_cast<unsigned>(i), xy.x, xy.y);
  }
  return GEOSGeom_createPolygon_r(geos(), GEOSGeom_createLinearRing_r(geos(), seq), nullptr, 0);
}

const std::vector<GEOSGeometry*>& geos_points()
{
  static const std::vector<GEOSGeometry*> points = [] {
    std::vector<GEOSGeometry*> v;
    for (const Point_2D& p : random_points())
      v.push_back(GEOSGeom_createPointFromXY_r(geos(), p.x, p.y));
    return v;
  }();
  return points;
}

template <class F>
void geos_over_points(benchmark::State& state, F predicate)
{
  // These arguments must stay the same as in accelerated_polygon(), or the two sides would test
  // different shapes.
  GEOSGeometry* polygon = geos_polygon(polygon_of(lobed_ring(10000, 5), 0, 0));
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(geos(), polygon);
  const auto& points = geos_points();
  for (auto _ : state) {
    int hits = 0;
    // The GEOS predicates return 1 for true, 0 for false and 2 on an exception, so comparing with
    // 1 keeps a failure from counting as a hit.
    for (GEOSGeometry* p : points)
      hits += predicate(prepared, p) == 1 ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * point_count);
  // The prepared geometry refers to the polygon without owning it, so it has to go first.
  GEOSPreparedGeom_destroy_r(geos(), prepared);
  GEOSGeom_destroy_r(geos(), polygon);
}

void BM_intersects_points_geos_prepared(benchmark::State& state)
{
  geos_over_points(state, [](const GEOSPreparedGeometry* g, GEOSGeometry* p) {
    return GEOSPreparedIntersects_r(geos(), g, p);
  });
}
void BM_contains_points_geos_prepared(benchmark::State& state)
{
  geos_over_points(state, [](const GEOSPreparedGeometry* g, GEOSGeometry* p) {
    return GEOSPreparedContains_r(geos(), g, p);
  });
}
BENCHMARK(BM_intersects_points_geos_prepared)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_contains_points_geos_prepared)->Unit(benchmark::kMillisecond);

void BM_relate_polygons_geos(benchmark::State& state)
{
  std::vector<std::pair<GEOSGeometry*, GEOSGeometry*>> pairs;
  for (const auto& [a, b] : polygon_pairs())
    pairs.emplace_back(geos_polygon(a), geos_polygon(b));
  for (auto _ : state)
    for (const auto& [a, b] : pairs) {
      char* m = GEOSRelate_r(geos(), a, b);
      benchmark::DoNotOptimize(m[0]);
      // GEOSRelate_r allocates the text it returns, so it is released in every pass and that cost
      // is part of the timing.
      GEOSFree_r(geos(), m);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(pairs.size()));
  for (auto& [a, b] : pairs) {
    GEOSGeom_destroy_r(geos(), a);
    GEOSGeom_destroy_r(geos(), b);
  }
}
BENCHMARK(BM_relate_polygons_geos)->Unit(benchmark::kMillisecond);

void BM_relate_predicates_polygons_geos(benchmark::State& state)
{
  std::vector<std::pair<GEOSGeometry*, GEOSGeometry*>> pairs;
  for (const auto& [a, b] : polygon_pairs())
    pairs.emplace_back(geos_polygon(a), geos_polygon(b));
  using Predicate = char (*)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);
  const Predicate predicates[] = {GEOSEquals_r,  GEOSDisjoint_r, GEOSIntersects_r, GEOSTouches_r,
                                  GEOSCrosses_r, GEOSWithin_r,   GEOSContains_r,   GEOSOverlaps_r};
  for (auto _ : state)
    for (const auto& [a, b] : pairs) {
      int holds = 0;
      for (const Predicate f : predicates)
        holds += f(geos(), a, b) == 1 ? 1 : 0;
      benchmark::DoNotOptimize(holds);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(pairs.size()));
  // The vector holds bare pointers, so each polygon converted for this run is destroyed by hand.
  for (auto& [a, b] : pairs) {
    GEOSGeom_destroy_r(geos(), a);
    GEOSGeom_destroy_r(geos(), b);
  }
}
BENCHMARK(BM_relate_predicates_polygons_geos)->Unit(benchmark::kMillisecond);

#endif

} // namespace
