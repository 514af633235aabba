// The overlay operators on their inputs of record, each beside GEOS on the
// same input: the union of 10,000 random overlapping squares (GEOS's
// GEOSUnaryUnion_r), the intersection and difference of two overlapping
// 10,000-vertex polygons (GEOSIntersection_r, GEOSDifference_r), and the clip
// of a 100,000-vertex polyline to a rectangle (GEOSClipByRect_r).
#include "geometry/envelope_2d.h"
#include "geometry/geometry_cursor.h"
#include "geometry/operators/operator_clip.h"
#include "geometry/operators/operator_difference.h"
#include "geometry/operators/operator_intersection.h"
#include "geometry/operators/operator_union.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "lobed_ring.h"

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

// Times union, intersection, difference and clip through the library's operators and, when
// GAVLIN_BENCH_HAVE_GEOS_C is defined, the same four through the GEOS C API. The coordinates come
// from function-local statics built on first use from fixed seeds, so both sides of a pair read
// the same numbers whichever runs first. Each benchmark turns them into its own geometry type
// before its loop, which keeps that conversion out of the time. An item is one whole operation,
// not a square or a vertex.
constexpr int square_count = 10000;
constexpr int polygon_size = 10000;
constexpr int polyline_size = 100000;

// x and y are the lower left corner; the other corners are reached by adding side, which is
// positive.
struct Square {
  double x, y, side;
};

// Squares of side 1 to 4 over a 200 by 200 field: most overlap some others.
const std::vector<Square>& squares()
{
  static const std::vector<Square> s = [] {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> at(0, 200), side(1, 4);
    std::vector<Square> out(square_count);
    // The values in a braced list are evaluated left to right, so the generator gives x, then y,
    // then side for each square.
    for (Square& q : out)
      q = {at(rng), at(rng), side(rng)};
    return out;
  }();
  return s;
}

// The lobed ring, and another turned and moved so that the boundaries
// cross many times.
const std::vector<Point_2D>& polygon_ring(int which)
{
  // The first call builds both rings, whichever index it asks for; which must be 0 or 1.
  static const std::vector<Point_2D> rings[2] = {lobed_ring(polygon_size, 3), [] {
                                                   std::vector<Point_2D> r = lobed_ring(polygon_size, 4);
                                                   // A turn by 0.4 radians about the origin, then a
                                                   // shift by (15, 5). A vertex at (100, 0) would land
                                                   // near (107.1, 43.9).
                                                   const double c = std::cos(0.4), s = std::sin(0.4);
                                                   for (Point_2D& p : r)
                                                     p = Point_2D(c * p.x - s * p.y + 15, s * p.x + c * p.y + 5);
                                                   return r;
                                                 }()};
  return rings[which];
}

// A random walk of 100,000 vertices that wanders in and out of the clip
// rectangle.
const std::vector<Point_2D>& walk()
{
  static const std::vector<Point_2D> w = [] {
    std::mt19937_64 rng(17);
    std::normal_distribution<double> step(0, 1);
    std::vector<Point_2D> out(polyline_size);
    Point_2D p(0, 0);
    for (Point_2D& v : out) {
      // Wraps each coordinate into -100 to 100. Adding 300 keeps the argument of fmod positive,
      // since fmod takes the sign of its first argument. From 99.5 a step of 1 gives 400.5, then
      // 0.5, then -99.5, so a wrap leaves one long segment right across the field.
      p = Point_2D(std::fmod(p.x + step(rng) + 300, 200) - 100, std::fmod(p.y + step(rng) + 300, 200) - 100);
      v = p;
    }
    return out;
  }();
  return w;
}

// Lies wholly inside the walk's field of -100 to 100 and covers a little under a quarter of it,
// 110 by 85 out of 200 by 200.
const Envelope_2D clip_extent(-50, -40, 60, 45);

// The ring is handed over as it is, without repeating its first vertex at the end;
// geos_ring_polygon has to add that vertex itself.
std::shared_ptr<Geometry> polygon_of(const std::vector<Point_2D>& ring)
{
  auto g = std::make_shared<Polygon>();
  g->add_path(ring.data(), static_cast<int>(ring.size()), true);
  return g;
}

void BM_union_operator_squares(benchmark::State& state)
{
  std::vector<std::shared_ptr<Geometry>> inputs;
  for (const Square& q : squares()) {
    // Lower left, upper left, upper right, lower right: clockwise, and the same order as the GEOS
    // case uses.
    const Point_2D r[] = {{q.x, q.y}, {q.x, q.y + q.side}, {q.x + q.side, q.y + q.side}, {q.x + q.side, q.y}};
    auto g = std::make_shared<Polygon>();
    g->add_path(r, 4, true);
    inputs.push_back(g);
  }
  const auto op = Operator_union::local();
  for (auto _ : state) {
    // Each run gets a list of its own for the cursor to work on. The copy duplicates 10,000 shared
    // pointers, not the polygons, and is part of the timed work.
    auto list = std::make_shared<std::vector<std::shared_ptr<Geometry>>>(inputs);
    // execute hands back a cursor, and the union is taken from it by next(), so the call to next()
    // has to stay inside the timed expression.
    benchmark::DoNotOptimize(op->execute(std::make_shared<Simple_geometry_cursor>(list), nullptr, nullptr)->next());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_union_operator_squares)->Unit(benchmark::kMillisecond);

// Op needs a static local() and an execute taking two geometries. The order of a and b matters for
// the difference, which is ring 0 minus ring 1, as in geos_polygon_pair.
template <class Op>
void polygon_pair(benchmark::State& state)
{
  const std::shared_ptr<Geometry> a = polygon_of(polygon_ring(0)), b = polygon_of(polygon_ring(1));
  const auto op = Op::local();
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(a, b, nullptr, nullptr));
  state.SetItemsProcessed(state.iterations());
}

void BM_intersection_operator(benchmark::State& state) { polygon_pair<Operator_intersection>(state); }
BENCHMARK(BM_intersection_operator)->Unit(benchmark::kMillisecond);

void BM_difference_operator(benchmark::State& state) { polygon_pair<Operator_difference>(state); }
BENCHMARK(BM_difference_operator)->Unit(benchmark::kMillisecond);

void BM_clip_operator_polyline(benchmark::State& state)
{
  auto g = std::make_shared<Polyline>();
  g->add_path(walk().data(), polyline_size, false);
  const std::shared_ptr<Geometry> line = g;
  const auto op = Operator_clip::local();
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(line, clip_extent, nullptr, nullptr));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_clip_operator_polyline)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
// Ties the GEOS context to a scope. Declare it before the geometries made with it and destroy
// those by hand before the scope ends, because the destructor finishes the context.
struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  ~Geos() { GEOS_finish_r(h); }
};

// GEOS wants a linear ring whose last point equals its first, so n + 1 points are written and i %
// n brings the last index back to 0: a square is written as 0, 1, 2, 3, 0. r must not be empty, as
// its size is the divisor. The ring takes over the sequence and the polygon takes over the ring,
// so the caller destroys just the polygon.
GEOSGeometry* geos_ring_polygon(GEOSContextHandle_t h, const std::vector<Point_2D>& r)
{
  const unsigned n = static_cast<unsigned>(r.size());
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, n + 1, 2);
  for (unsigned i = 0; i <= n; ++i)
    GEOSCoordSeq_setXY_r(h, seq, i, r[i % n].x, r[i % n].y);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

void BM_geos_unary_union_squares(benchmark::State& state)
{
  Geos geos;
  std::vector<GEOSGeometry*> parts;
  for (const Square& q : squares())
    parts.push_back(geos_ring_polygon(
        geos.h, {{q.x, q.y}, {q.x, q.y + q.side}, {q.x + q.side, q.y + q.side}, {q.x + q.side, q.y}}));
  // The collection takes ownership of the squares but not of the array of pointers, so destroying
  // all frees every part and parts itself needs no cleanup.
  GEOSGeometry* all =
      GEOSGeom_createCollection_r(geos.h, GEOS_MULTIPOLYGON, parts.data(), static_cast<unsigned>(parts.size()));
  for (auto _ : state) {
    GEOSGeometry* out = GEOSUnaryUnion_r(geos.h, all);
    benchmark::DoNotOptimize(out);
    // The result belongs to the caller and is freed in each run, so its release counts in the
    // time.
    GEOSGeom_destroy_r(geos.h, out);
  }
  state.SetItemsProcessed(state.iterations());
  GEOSGeom_destroy_r(geos.h, all);
}
BENCHMARK(BM_geos_unary_union_squares)->Unit(benchmark::kMillisecond);

// The GEOS function is a template argument, so each instantiation calls one fixed function. Any
// function of this signature that returns a new geometry fits, since the loop destroys what it
// gets.
template <GEOSGeometry* (*Op)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*)>
void geos_polygon_pair(benchmark::State& state)
{
  Geos geos;
  GEOSGeometry* a = geos_ring_polygon(geos.h, polygon_ring(0));
  GEOSGeometry* b = geos_ring_polygon(geos.h, polygon_ring(1));
  for (auto _ : state) {
    GEOSGeometry* out = Op(geos.h, a, b);
    benchmark::DoNotOptimize(out);
    GEOSGeom_destroy_r(geos.h, out);
  }
  state.SetItemsProcessed(state.iterations());
  GEOSGeom_destroy_r(geos.h, a);
  GEOSGeom_destroy_r(geos.h, b);
}

void BM_geos_intersection_pair(benchmark::State& state) { geos_polygon_pair<GEOSIntersection_r>(state); }
BENCHMARK(BM_geos_intersection_pair)->Unit(benchmark::kMillisecond);

void BM_geos_difference_pair(benchmark::State& state) { geos_polygon_pair<GEOSDifference_r>(state); }
BENCHMARK(BM_geos_difference_pair)->Unit(benchmark::kMillisecond);

void BM_geos_clip_by_rect_polyline(benchmark::State& state)
{
  Geos geos;
  const std::vector<Point_2D>& w = walk();
  // A line string stays open, so there is no extra closing point here. The line made below takes
  // over the sequence.
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(geos.h, static_cast<unsigned>(w.size()), 2);
  for (unsigned i = 0; i < w.size(); ++i)
    GEOSCoordSeq_setXY_r(geos.h, seq, i, w[i].x, w[i].y);
  GEOSGeometry* line = GEOSGeom_createLineString_r(geos.h, seq);
  for (auto _ : state) {
    GEOSGeometry* out =
        GEOSClipByRect_r(geos.h, line, clip_extent.xmin, clip_extent.ymin, clip_extent.xmax, clip_extent.ymax);
    benchmark::DoNotOptimize(out);
    GEOSGeom_destroy_r(geos.h, out);
  }
  state.SetItemsProcessed(state.iterations());
  GEOSGeom_destroy_r(geos.h, line);
}
BENCHMARK(BM_geos_clip_by_rect_polyline)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
