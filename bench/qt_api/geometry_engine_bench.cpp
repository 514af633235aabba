// The public geometry engine beside the core operators it calls, on the
// same 1,000-vertex polygons (buffer, intersection, relate), with GEOS's
// figure for the same work through its C API; and geodesic lengths of
// 10,000-vertex lines beside GeographicLib's PolygonArea in polyline mode;
// MGRS texts of 100,000 points beside GeographicLib's UTMUPS and MGRS.
// The engine's share is its checks, the handles and the error text.
#include "qt_api/geometry/coordinate_conversion.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/geometry/polygon.h"
#include "qt_api/geometry/polyline.h"

#include "geometry/operators/operator_buffer.h"
#include "geometry/operators/operator_geodetic_length.h"
#include "geometry/operators/operator_intersection.h"
#include "geometry/operators/operator_simple_relation.h"

#include <benchmark/benchmark.h>

#if defined(GAVLIN_BENCH_HAVE_GEOS_C)
#include <geos_c.h>
#endif
#if defined(GAVLIN_BENCH_HAVE_GEOGRAPHICLIB)
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>
#include <GeographicLib/PolygonArea.hpp>
#endif

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Gavlin;
namespace core = Wexo_ostrel::Geometry;

// A lobed ring of n vertices about (cx, cy), clockwise.
std::vector<std::pair<double, double>> lobed_ring(int n, double cx, double cy, double radius)
{
  std::vector<std::pair<double, double>> ring;
  for (int i = 0; i < n; ++i) {
    // The minus sign makes the vertices run clockwise. Since i stops at n - 1, the starting vertex
    // is not repeated, and whoever builds a geometry from the ring must close it.
    const double a = -2.0 * M_PI * i / n;
    // The factor stays between 0.8 and 1.2, so a radius of 1000 gives vertices 800 to 1200 from
    // the centre, with seven lobes. It never reaches zero, so the outline does not cross itself.
    const double r = radius * (1.0 + 0.2 * std::sin(7.0 * a));
    ring.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return ring;
}

const SpatialReference& web()
{
  // Built on first use and kept until the program ends, so the reference can be shared by the
  // polygons and the core calls.
  static const SpatialReference sr(3857);
  return sr;
}

Polygon polygon_of(const std::vector<std::pair<double, double>>& ring)
{
  Polygon p(web());
  // Needs a ring with at least one vertex, as ring[0] is read unchecked. The loop below therefore
  // starts at 1, and closePathWithLine supplies the edge back to the start.
  p.startPath(ring[0].first, ring[0].second);
  for (std::size_t i = 1; i < ring.size(); ++i)
    p.lineTo(ring[i].first, ring[i].second);
  p.closePathWithLine();
  return p;
}

const Polygon& polygon_a()
{
  static const Polygon p = polygon_of(lobed_ring(1000, 0, 0, 1000));
  return p;
}

const Polygon& polygon_b()
{
  // The shift makes the two polygons overlap without containment: vertex 0 lies at (1300, 200),
  // while no vertex of polygon_a is more than 1200 from the origin.
  static const Polygon p = polygon_of(lobed_ring(1000, 300, 200, 1000));
  return p;
}

void BM_engine_buffer_1k(benchmark::State& state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(GeometryEngine::buffer(polygon_a(), 50.0, nullptr));
}
BENCHMARK(BM_engine_buffer_1k)->Unit(benchmark::kMicrosecond);

void BM_core_buffer_1k(benchmark::State& state)
{
  // The operator is fetched before the loop, so an iteration times execute alone. The spatial
  // reference is handed over separately here, while the engine call gets only the polygon.
  const auto op = core::Operator_buffer::local();
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(polygon_a().core(), web().core(), 50.0, nullptr));
}
BENCHMARK(BM_core_buffer_1k)->Unit(benchmark::kMicrosecond);

void BM_engine_intersect_1k(benchmark::State& state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(GeometryEngine::intersect(polygon_a(), polygon_b()));
}
BENCHMARK(BM_engine_intersect_1k)->Unit(benchmark::kMicrosecond);

void BM_core_intersect_1k(benchmark::State& state)
{
  const auto op = core::Operator_intersection::local();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        op->execute(polygon_a().core(), polygon_b().core(), web().core(), nullptr));
}
BENCHMARK(BM_core_intersect_1k)->Unit(benchmark::kMicrosecond);

void BM_engine_contains_1k(benchmark::State& state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(GeometryEngine::contains(polygon_a(), polygon_b()));
}
BENCHMARK(BM_engine_contains_1k)->Unit(benchmark::kMicrosecond);

void BM_core_contains_1k(benchmark::State& state)
{
  // This operator takes the geometries themselves, hence the dereferenced core() results, where
  // buffer and intersection take what core() returns. The order of operands matters: the question
  // is whether the first contains the second.
  const auto op = core::Operator_contains::local();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        op->execute(*polygon_a().core(), *polygon_b().core(), web().core(), nullptr));
}
BENCHMARK(BM_core_contains_1k)->Unit(benchmark::kMicrosecond);

// A pair the relation has to walk: the second ring lies inside the first
// (the pair above is refused on the envelopes alone).
const Polygon& polygon_inner()
{
  // The farthest vertex is at most 720 from (50, 30), which is about 58 from the origin, so at
  // most about 778 in all. That is below the 800 that polygon_a keeps as its smallest vertex
  // radius, so containment holds.
  static const Polygon p = polygon_of(lobed_ring(1000, 50, 30, 600));
  return p;
}

void BM_engine_contains_inner_1k(benchmark::State& state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(GeometryEngine::contains(polygon_a(), polygon_inner()));
}
BENCHMARK(BM_engine_contains_inner_1k)->Unit(benchmark::kMicrosecond);

void BM_core_contains_inner_1k(benchmark::State& state)
{
  const auto op = core::Operator_contains::local();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        op->execute(*polygon_a().core(), *polygon_inner().core(), web().core(), nullptr));
}
BENCHMARK(BM_core_contains_inner_1k)->Unit(benchmark::kMicrosecond);

#if defined(GAVLIN_BENCH_HAVE_GEOS_C)
struct Geos_pair {
  // Initialised before the constructor body runs, which matters because make needs a live context
  // for both geometries.
  GEOSContextHandle_t context = GEOS_init_r();
  GEOSGeometry* a = nullptr;
  GEOSGeometry* b = nullptr;
  // Static, so that a benchmark can build a further polygon in an existing pair's context. The
  // caller owns the result and must destroy it with the same context.
  static GEOSGeometry* make(GEOSContextHandle_t c,
                            const std::vector<std::pair<double, double>>& ring)
  {
    // GEOS wants a linear ring whose last coordinate equals its first, hence one extra place. With
    // 1000 vertices the loop runs to i = 1000, and 1000 % 1000 picks vertex 0 again.
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(c, static_cast<unsigned>(ring.size() + 1), 2);
    for (std::size_t i = 0; i <= ring.size(); ++i) {
      const auto& p = ring[i % ring.size()];
      GEOSCoordSeq_setXY_r(c, s, static_cast<unsigned>(i), p.first, p.second);
    }
    // The ring takes over the sequence and the polygon takes over the ring, so only the polygon is
    // left to destroy. The null pointer and 0 mean no holes.
    return GEOSGeom_createPolygon_r(c, GEOSGeom_createLinearRing_r(c, s), nullptr, 0);
  }
  Geos_pair()
  {
    a = make(context, lobed_ring(1000, 0, 0, 1000));
    b = make(context, lobed_ring(1000, 300, 200, 1000));
  }
  ~Geos_pair()
  {
    // Both geometries must go before the context they were made with is finished.
    GEOSGeom_destroy_r(context, a);
    GEOSGeom_destroy_r(context, b);
    GEOS_finish_r(context);
  }
};

void BM_geos_buffer_1k(benchmark::State& state)
{
  Geos_pair g;
  // The buffer is a new geometry owned by the caller, so each iteration destroys it and the timing
  // includes that. The 24 is the number of segments per quarter circle, 96 for a full round.
  for (auto _ : state)
    GEOSGeom_destroy_r(g.context, GEOSBuffer_r(g.context, g.a, 50.0, 24));
}
BENCHMARK(BM_geos_buffer_1k)->Unit(benchmark::kMicrosecond);

void BM_geos_intersect_1k(benchmark::State& state)
{
  Geos_pair g;
  for (auto _ : state)
    GEOSGeom_destroy_r(g.context, GEOSIntersection_r(g.context, g.a, g.b));
}
BENCHMARK(BM_geos_intersect_1k)->Unit(benchmark::kMicrosecond);

void BM_geos_contains_1k(benchmark::State& state)
{
  Geos_pair g;
  for (auto _ : state)
    benchmark::DoNotOptimize(GEOSContains_r(g.context, g.a, g.b));
}
BENCHMARK(BM_geos_contains_1k)->Unit(benchmark::kMicrosecond);

void BM_geos_contains_inner_1k(benchmark::State& state)
{
  Geos_pair g;
  GEOSGeometry* inner = Geos_pair::make(g.context, lobed_ring(1000, 50, 30, 600));
  for (auto _ : state)
    benchmark::DoNotOptimize(GEOSContains_r(g.context, g.a, inner));
  // Runs before g leaves scope, while its context is still alive; the pair's destructor knows only
  // a and b.
  GEOSGeom_destroy_r(g.context, inner);
}
BENCHMARK(BM_geos_contains_inner_1k)->Unit(benchmark::kMicrosecond);
#endif

// A 10,000-vertex walk in WGS 84 (longitude, latitude).
const std::vector<std::pair<double, double>>& walk()
{
  static const std::vector<std::pair<double, double>> points = [] {
    // The fixed seed repeats the same walk from run to run, so timings stay comparable.
    std::mt19937 random(25);
    std::uniform_real_distribution<double> step(-0.05, 0.05);
    std::vector<std::pair<double, double>> out;
    double lon = 10, lat = 45;
    for (int i = 0; i < 10000; ++i) {
      // The point is stored before the step is taken, so the walk begins exactly at (10, 45).
      out.emplace_back(lon, lat);
      lon += step(random);
      lat += step(random);
    }
    return out;
  }();
  return points;
}

void BM_engine_geodesic_length_10k(benchmark::State& state)
{
  // The line is filled before the loop, so only the length calculation is timed.
  Polyline line(SpatialReference(4326));
  line.startPath(walk()[0].first, walk()[0].second);
  for (std::size_t i = 1; i < walk().size(); ++i)
    line.lineTo(walk()[i].first, walk()[i].second);
  for (auto _ : state)
    benchmark::DoNotOptimize(GeometryEngine::geodesicLength(line, nullptr));
}
BENCHMARK(BM_engine_geodesic_length_10k)->Unit(benchmark::kMicrosecond);

#if defined(GAVLIN_BENCH_HAVE_GEOGRAPHICLIB)
void BM_geographiclib_polyline_length_10k(benchmark::State& state)
{
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  for (auto _ : state) {
    // True selects polyline mode, in which the path is not closed. A new accumulator is needed
    // each time, since points added to an old one would lengthen it; the adding is timed because
    // the distances are summed there.
    GeographicLib::PolygonArea line(wgs84, true);
    // The pairs hold longitude first, while AddPoint takes latitude first, hence the swap.
    for (const auto& p : walk())
      line.AddPoint(p.second, p.first);
    double perimeter = 0, area = 0;
    // The two flags concern only the sign and range of an area, which polyline mode does not
    // compute; perimeter receives the length.
    line.Compute(false, true, perimeter, area);
    benchmark::DoNotOptimize(perimeter);
  }
}
BENCHMARK(BM_geographiclib_polyline_length_10k)->Unit(benchmark::kMicrosecond);
#endif

} // namespace

namespace {

// 100,000 points spread over the UTM range, in WGS 84.
const QList<Gavlin::Point>& grid_points()
{
  static const QList<Gavlin::Point> points = [] {
    std::mt19937 random(143);
    // The latitudes stay just inside the UTM limits of 80 south and 84 north, so no point falls
    // into the polar grid.
    std::uniform_real_distribution<double> lon(-179.9, 179.9), lat(-79.9, 83.9);
    QList<Gavlin::Point> out;
    const Gavlin::SpatialReference wgs84(4326);
    for (int i = 0; i < 100000; ++i)
      out.append(Gavlin::Point(lon(random), lat(random), wgs84));
    return out;
  }();
  return points;
}

void BM_conversion_points_to_mgrs_100k(benchmark::State& state)
{
  // The whole list goes through one call, so the time covers building the full list of results.
  for (auto _ : state)
    benchmark::DoNotOptimize(Gavlin::CoordinateConversion::PointsToMgrs(
        grid_points(), Gavlin::MgrsConversionMode::Automatic, 5, false, false));
}
BENCHMARK(BM_conversion_points_to_mgrs_100k)->Unit(benchmark::kMillisecond);

#if defined(GAVLIN_BENCH_HAVE_GEOGRAPHICLIB)
void BM_geographiclib_mgrs_100k(benchmark::State& state)
{
  for (auto _ : state) {
    std::vector<std::string> texts;
    // Reserving up front keeps regrowth of the vector out of the timing.
    texts.reserve(static_cast<std::size_t>(grid_points().size()));
    for (const Gavlin::Point& p : grid_points()) {
      int zone;
      bool northp;
      double x, y;
      // Latitude comes first, so y precedes x. The zone, hemisphere and grid coordinates it fills
      // in are the input of the MGRS step.
      GeographicLib::UTMUPS::Forward(p.y(), p.x(), zone, northp, x, y);
      std::string mgrs;
      // Precision 5 writes five digits each for easting and northing, which is one metre. Passing
      // the latitude spares the library from deriving the band letter from the northing.
      GeographicLib::MGRS::Forward(zone, northp, x, y, p.y(), 5, mgrs);
      texts.push_back(std::move(mgrs));
    }
    benchmark::DoNotOptimize(texts);
  }
}
BENCHMARK(BM_geographiclib_mgrs_100k)->Unit(benchmark::kMillisecond);
#endif

} // namespace
