// Placement geometry beside GEOS (C API) doing the same work on the same
// shapes, built once before timing: simplifying 10,000 lines of 1,000
// vertices, 1,000,000 positions along lines, label points of 10,000
// polygons with holes (GEOS: a point on the surface, each side's points
// checked inside their polygons; also the label point's stages one by
// one), and 1,000,000 footprint overlap tests (GEOS: the same
// rectangles as polygons).
#include "common/geometry.h"
#include "common/points.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

namespace L = Wexo_ostrel::Labeling;
using Wexo_ostrel::Geometry::Point_2D;
using Pts = std::vector<Point_2D>;

namespace {

const double pi = 3.141592653589793;

// A random walk from the origin with n vertices, moving at most 10 along each axis per step. It
// may cross itself.
Pts random_line(std::mt19937_64& rng, int n)
{
  std::uniform_real_distribution<double> step(-10.0, 10.0);
  Pts pts{{0.0, 0.0}};
  for (int i = 1; i < n; ++i)
    pts.emplace_back(pts.back().x + step(rng), pts.back().y + step(rng));
  return pts;
}

// The angle advances evenly and only the radius varies, between r / 3 and r, so for three or more
// corners the ring cannot cross itself. With n = 24 the corners are 15 degrees apart.
Pts star(std::mt19937_64& rng, int n, double cx, double cy, double r, bool clockwise)
{
  std::uniform_real_distribution<double> radius(r / 3.0, r);
  Pts pts;
  for (int k = 0; k < n; ++k) {
    const double a = 2.0 * pi * k / n * (clockwise ? -1.0 : 1.0);
    const double q = radius(rng);
    pts.emplace_back(cx + q * std::cos(a), cy + q * std::sin(a));
  }
  // Repeats the first corner, giving n + 1 points, because GEOS accepts only closed linear rings.
  pts.push_back(pts.front());
  return pts;
}

// Owns a GEOS context and the geometries registered through keep. Benchmarks declare it before the
// loop, so its cleanup is not timed.
struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> owned;
  ~Geos()
  {
    // Geometries must go before the context handle that is needed to destroy them.
    for (GEOSGeometry* g : owned)
      GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
  }
  // The sequence is not registered in owned: the caller must pass it to a GEOS constructor, which
  // takes it over.
  GEOSCoordSequence* sequence(const Pts& pts)
  {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(pts.size()), 2);
    for (unsigned i = 0; i < pts.size(); ++i)
      GEOSCoordSeq_setXY_r(h, s, i, pts[i].x, pts[i].y);
    return s;
  }
  GEOSGeometry* line(const Pts& pts) { return keep(GEOSGeom_createLineString_r(h, sequence(pts))); }
  // The polygon takes ownership of its shell and holes, so only the polygon is kept; registering
  // the rings too would free them twice. The pointer array remains the vector's.
  GEOSGeometry* polygon(const Pts& outer, const std::vector<Pts>& holes)
  {
    std::vector<GEOSGeometry*> inner;
    for (const Pts& hole : holes)
      inner.push_back(GEOSGeom_createLinearRing_r(h, sequence(hole)));
    return keep(GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, sequence(outer)),
                                         inner.data(), static_cast<unsigned>(inner.size())));
  }
  GEOSGeometry* keep(GEOSGeometry* g)
  {
    owned.push_back(g);
    return g;
  }
};

// Made once from a fixed seed. Both simplify benchmarks call it before their loops and so work on
// identical lines.
const std::vector<Pts>& simplify_lines()
{
  static const std::vector<Pts> lines = [] {
    std::mt19937_64 rng(1261);
    std::vector<Pts> out;
    for (int i = 0; i < 10000; ++i)
      out.push_back(random_line(rng, 1000));
    return out;
  }();
  return lines;
}

constexpr double simplify_tolerance = 4.0;

// The returned line is built and freed within the loop, matching the destroy call on the GEOS
// side.
void simplify_ours(benchmark::State& state)
{
  const auto& lines = simplify_lines();
  for (auto _ : state)
    for (const Pts& line : lines)
      benchmark::DoNotOptimize(L::simplify(line, simplify_tolerance));
}

void simplify_geos(benchmark::State& state)
{
  Geos geos;
  std::vector<GEOSGeometry*> lines;
  for (const Pts& line : simplify_lines())
    lines.push_back(geos.line(line));
  // Results are destroyed at once rather than kept, since owned would otherwise grow with each
  // iteration.
  for (auto _ : state)
    for (GEOSGeometry* g : lines)
      GEOSGeom_destroy_r(geos.h, GEOSSimplify_r(geos.h, g, simplify_tolerance));
}

// 1,000 lines of 100 vertices, 1,000 distances on each.
struct Positions {
  std::vector<Pts> lines;
  // Fractions of a line's length from 0 up to but not including 1; the benchmarks multiply them by
  // the length of each line, so no position lies past its end.
  std::vector<double> distances;
};

const Positions& positions()
{
  static const Positions p = [] {
    std::mt19937_64 rng(1262);
    Positions out;
    for (int i = 0; i < 1000; ++i)
      out.lines.push_back(random_line(rng, 100));
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    for (int i = 0; i < 1000; ++i)
      out.distances.push_back(fraction(rng));
    return out;
  }();
  return p;
}

void positions_ours(benchmark::State& state)
{
  // The conversion to L::Points happens before timing, as does the building of the GEOS lines.
  std::vector<L::Points> lines;
  for (const Pts& line : positions().lines)
    lines.emplace_back(line);
  for (auto _ : state)
    for (const L::Points& line : lines) {
      // The length is fetched once per line inside the timed loop, just as the GEOS side calls
      // GEOSLength_r there.
      const double length = line.length();
      for (double f : positions().distances)
        benchmark::DoNotOptimize(L::position_at_distance_along_line(line, f * length));
    }
}

void positions_geos(benchmark::State& state)
{
  Geos geos;
  std::vector<GEOSGeometry*> lines;
  for (const Pts& line : positions().lines)
    lines.push_back(geos.line(line));
  for (auto _ : state)
    for (GEOSGeometry* g : lines) {
      double length = 0.0;
      GEOSLength_r(geos.h, g, &length);
      for (double f : positions().distances)
        GEOSGeom_destroy_r(geos.h, GEOSInterpolate_r(geos.h, g, f * length));
    }
}

struct Polygon {
  Pts outer;
  std::vector<Pts> holes;
};

// Centres lie on a 100 by 100 grid with spacing 1000, so polygon 250 sits at (50000, 2000), and
// with radii up to 300 neighbours cannot touch. Outer corners are at least 100 from the centre and
// 15 degrees apart, which keeps the edges about 99 away or more, while the hole stays within 60.
// The hole is thus strictly inside. Outer rings run clockwise and holes counter-clockwise.
const std::vector<Polygon>& polygons()
{
  static const std::vector<Polygon> p = [] {
    std::mt19937_64 rng(1263);
    std::vector<Polygon> out;
    for (int i = 0; i < 10000; ++i) {
      const double cx = 1000.0 * (i % 100), cy = 1000.0 * (i / 100);
      out.push_back({star(rng, 24, cx, cy, 300.0, true), {star(rng, 8, cx, cy, 60.0, false)}});
    }
    return out;
  }();
  return p;
}

// The two sides choose different points by different methods, so their
// answers cannot be compared with each other; before timing, each side's
// point of every polygon is checked to lie inside it (GEOS decides).
bool label_points_inside(benchmark::State& state, bool ours)
{
  // A context of its own frees the shapes and points of the check on return, before the caller
  // starts timing.
  Geos geos;
  for (const Polygon& polygon : polygons()) {
    GEOSGeometry* shape = geos.polygon(polygon.outer, polygon.holes);
    GEOSGeometry* point = nullptr;
    if (ours) {
      const Point_2D p = L::calculate_centroid_triangulate_method(polygon.outer, polygon.holes);
      point = geos.keep(GEOSGeom_createPointFromXY_r(geos.h, p.x, p.y));
    } else {
      point = geos.keep(GEOSPointOnSurface_r(geos.h, shape));
    }
    // Containment requires the point to be in the interior, so one on the boundary or in the hole
    // fails. GEOS returns 2 on an error, which comparing with 1 also rejects.
    if (GEOSContains_r(geos.h, shape, point) != 1) {
      // Marks the benchmark as failed; the caller must still return without entering its loop,
      // which is why the result is a bool.
      state.SkipWithError(ours ? "a label point lies outside its polygon"
                               : "a GEOS point on the surface lies outside its polygon");
      return false;
    }
  }
  return true;
}

void label_points_ours(benchmark::State& state)
{
  if (!label_points_inside(state, true))
    return;
  for (auto _ : state)
    for (const Polygon& polygon : polygons())
      benchmark::DoNotOptimize(
          L::calculate_centroid_triangulate_method(polygon.outer, polygon.holes));
}

void label_points_geos(benchmark::State& state)
{
  Geos geos;
  std::vector<GEOSGeometry*> shapes;
  for (const Polygon& polygon : polygons())
    shapes.push_back(geos.polygon(polygon.outer, polygon.holes));
  // The shapes built above belong to geos, so leaving early still frees them.
  if (!label_points_inside(state, false))
    return;
  for (auto _ : state)
    for (GEOSGeometry* g : shapes)
      GEOSGeom_destroy_r(geos.h, GEOSPointOnSurface_r(geos.h, g));
}

// The label point's three stages on the same polygons, each timed alone on
// the previous stage's output made beforehand: the rings simplified for the
// tessellator, their triangles, and the fan, chain and hull search. They
// show which share of the whole call each stage takes.
struct Tessellation_input {
  Pts outer;
  std::vector<Pts> holes;
};

// Holds the output of the ring stage in the order of polygons(), one entry per polygon, so that
// later stages can be matched to their shapes by index.
const std::vector<Tessellation_input>& tessellation_inputs()
{
  static const std::vector<Tessellation_input> inputs = [] {
    std::vector<Tessellation_input> out;
    for (const Polygon& polygon : polygons()) {
      // Each ring is simplified by itself: the outer one here, the holes one after another below.
      Tessellation_input in{L::create_polygon_for_tesselation(polygon.outer), {}};
      for (const Pts& hole : polygon.holes)
        in.holes.push_back(L::create_polygon_for_tesselation(hole));
      out.push_back(std::move(in));
    }
    return out;
  }();
  return inputs;
}

void label_points_stage_rings(benchmark::State& state)
{
  for (auto _ : state)
    for (const Polygon& polygon : polygons()) {
      benchmark::DoNotOptimize(L::create_polygon_for_tesselation(polygon.outer));
      for (const Pts& hole : polygon.holes)
        benchmark::DoNotOptimize(L::create_polygon_for_tesselation(hole));
    }
}

void label_points_stage_tessellation(benchmark::State& state)
{
  // Fetched before the loop so that building the inputs on the first call is not counted as
  // tessellation time.
  const auto& inputs = tessellation_inputs();
  for (auto _ : state)
    for (const Tessellation_input& in : inputs)
      benchmark::DoNotOptimize(L::tesselate_polygon(in.outer, in.holes));
}

void label_points_stage_fan_and_hull(benchmark::State& state)
{
  // triangles[i] must belong to shapes[i], which holds because both follow the order of
  // polygons().
  std::vector<std::vector<L::Triangle>> triangles;
  for (const Tessellation_input& in : tessellation_inputs())
    triangles.push_back(L::tesselate_polygon(in.outer, in.holes));
  const auto& shapes = polygons();
  for (auto _ : state)
    for (std::size_t i = 0; i < shapes.size(); ++i)
      benchmark::DoNotOptimize(L::label_point_of_triangles(shapes[i].outer, triangles[i]));
}

// 1,000 rotated label rectangles, each tested against 1,000 others.
const std::vector<L::Rect>& rects()
{
  static const std::vector<L::Rect> r = [] {
    std::mt19937_64 rng(1264);
    // A field only 200 wide for 1,000 rectangles up to 30 long crowds them, so the tests meet both
    // overlapping and separate pairs.
    std::uniform_real_distribution<double> position(0.0, 200.0), angle(-pi, pi), size(2.0, 30.0);
    std::vector<L::Rect> out;
    for (int i = 0; i < 1000; ++i) {
      const Point_2D p0(position(rng), position(rng));
      const double a = angle(rng);
      // The second point lies 2 to 30 from p0 in direction a: angle 0 and a draw of 20 put it at
      // p0 + (20, 0). A separate draw divided by 3 gives the last argument, from about 0.67 to 10.
      out.emplace_back(p0, p0 + Point_2D(std::cos(a), std::sin(a)) * size(rng), size(rng) / 3.0);
    }
    return out;
  }();
  return r;
}

void overlaps_ours(benchmark::State& state)
{
  std::vector<L::Footprint> footprints;
  for (const L::Rect& r : rects()) {
    L::Footprint f;
    f.rects.push_back(r);
    // Must follow the push_back, so that the envelope is brought up to date with the rectangle
    // just added.
    f.update_envelope();
    footprints.push_back(f);
  }
  for (auto _ : state) {
    // Every footprint is tested against every one, itself included and each pair in both orders,
    // which makes 1000 * 1000 tests per iteration. The GEOS loop does the same.
    int hits = 0;
    for (const L::Footprint& a : footprints)
      for (const L::Footprint& b : footprints)
        hits += a.overlaps(b, 0.0);
    benchmark::DoNotOptimize(hits);
  }
}

void overlaps_geos(benchmark::State& state)
{
  Geos geos;
  std::vector<GEOSGeometry*> shapes;
  // The first corner is repeated to close the ring, and the empty second argument means no holes.
  for (const L::Rect& r : rects())
    shapes.push_back(geos.polygon({r.pts[0], r.pts[1], r.pts[2], r.pts[3], r.pts[0]}, {}));
  for (auto _ : state) {
    // Only a result of 1 counts as a hit, so the error value 2 adds nothing. Rectangles that
    // merely touch do intersect in GEOS.
    int hits = 0;
    for (GEOSGeometry* a : shapes)
      for (GEOSGeometry* b : shapes)
        hits += GEOSIntersects_r(geos.h, a, b) == 1;
    benchmark::DoNotOptimize(hits);
  }
}

} // namespace

BENCHMARK(simplify_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(simplify_geos)->Unit(benchmark::kMillisecond);
BENCHMARK(positions_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(positions_geos)->Unit(benchmark::kMillisecond);
BENCHMARK(label_points_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(label_points_geos)->Unit(benchmark::kMillisecond);
BENCHMARK(label_points_stage_rings)->Unit(benchmark::kMillisecond);
BENCHMARK(label_points_stage_tessellation)->Unit(benchmark::kMillisecond);
BENCHMARK(label_points_stage_fan_and_hull)->Unit(benchmark::kMillisecond);
BENCHMARK(overlaps_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(overlaps_geos)->Unit(benchmark::kMillisecond);
