// Geodetic and shape-preserving lengths of a 100,000-vertex polyline on
// WGS 84, beside GeographicLib's PolygonArea in polyline mode (the perimeter
// of the same vertices along geodesics).
#include "geometry/operators/operator_geodetic_length.h"
#include "geometry/operators/operator_shape_preserving_length.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr int vertex_count = 100000;

// A random walk of steps of about a kilometre, wandering north-east from
// western Europe: ordinary survey-sized segments.
const std::vector<Point_2D>& walk()
{
  // Built once on the first call from a fixed seed and then shared. Our two cases and the
  // GeographicLib one therefore measure identical vertices, and since each fetches the walk before
  // its timed loop, generating it is not timed.
  static const std::vector<Point_2D> v = [] {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<Point_2D> pts;
    pts.reserve(vertex_count);
    Point_2D p(-10.0, 35.0);
    for (int i = 0; i < vertex_count; ++i) {
      // The point is stored before it is moved, so the first vertex is exactly (-10, 35) and the
      // position computed in the last pass is dropped.
      pts.push_back(p);
      p = Point_2D(p.x + 0.004 + 0.01 * u(rng), p.y + 0.002 + 0.008 * u(rng));
    }
    return pts;
  }();
  return v;
}

Polyline walk_polyline()
{
  Polyline line;
  // The count passed must not exceed the size of the walk's array; both come from vertex_count.
  line.add_path(walk().data(), vertex_count, true);
  return line;
}

} // namespace

static void BM_geodetic_length_100k(benchmark::State& state)
{
  const Polyline line = walk_polyline();
  auto wgs84 = Spatial_reference::create(4326);
  auto op = Operator_geodetic_length::local();
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(line, wgs84, Geodetic_curve::geodesic, nullptr));
  // Items are vertices, not segments: a path of 100,000 vertices has 99,999 segments. All three
  // cases count the same way, so their rates compare directly.
  state.SetItemsProcessed(state.iterations() * vertex_count);
}
BENCHMARK(BM_geodetic_length_100k)->Unit(benchmark::kMillisecond);

static void BM_shape_preserving_length_100k(benchmark::State& state)
{
  const Polyline line = walk_polyline();
  auto wgs84 = Spatial_reference::create(4326);
  auto op = Operator_shape_preserving_length::local();
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(line, wgs84, nullptr));
  state.SetItemsProcessed(state.iterations() * vertex_count);
}
BENCHMARK(BM_shape_preserving_length_100k)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
static void BM_peer_geographiclib_polyline_length_100k(benchmark::State& state)
{
  const std::vector<Point_2D>& pts = walk();
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  for (auto _ : state) {
    // The second argument selects polyline mode, which sums the edges without closing the ring.
    // The object accumulates as points arrive, so it has to be built anew in each iteration.
    GeographicLib::PolygonArea polyline(wgs84, true);
    // AddPoint takes latitude first, hence y before x.
    for (const Point_2D& p : pts)
      polyline.AddPoint(p.y, p.x);
    double perimeter = 0.0, area = 0.0;
    // In polyline mode Compute sets only the perimeter, so area stays 0 and only the perimeter is
    // kept.
    polyline.Compute(false, true, perimeter, area);
    benchmark::DoNotOptimize(perimeter);
  }
  state.SetItemsProcessed(state.iterations() * vertex_count);
}
BENCHMARK(BM_peer_geographiclib_polyline_length_100k)->Unit(benchmark::kMillisecond);
#endif
