// The geodetic area of a 10,000-vertex polygon on WGS 84 beside
// GeographicLib's PolygonArea on the same vertices; argument 0 the smooth
// ring, 1 the spiky one.
#include "geometry/operators/operator_geodetic_area.h"
#include "geometry/polygon.h"
#include "geometry/spatial_reference.h"

#include <benchmark/benchmark.h>

#include "../paired_timing.h"

#include <cmath>
#include <random>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr double pi = 3.14159265358979323846;

// A clockwise ring of 10,000 vertices around (10°E, 50°N), about 1,000 km
// across. Smooth: a wavy outline of edges a few hundred metres long, as a
// boundary traced from a map has. Spiky: every vertex at a random radius,
// so that the edges zig-zag over up to 150 km and every one is refined.
std::vector<Point_2D> ring(bool spiky)
{
  const int n = 10000;
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(0.7, 1.0), jitter(-1.0, 1.0);
  std::vector<Point_2D> pts;
  pts.reserve(n);
  for (int i = 0; i < n; ++i) {
    const double t = -2.0 * pi * i / n;
    const double r = spiky ? 5.0 * u(rng)
                           : 5.0 * (1.0 + 0.15 * std::sin(5 * t) + 0.05 * std::sin(23 * t)) +
                                 0.002 * jitter(rng);
    pts.emplace_back(10.0 + r * std::cos(t) / std::cos(50.0 * pi / 180), 50.0 + r * std::sin(t));
  }
  return pts;
}

const std::vector<Point_2D>& smooth_ring()
{
  static const std::vector<Point_2D> v = ring(false);
  return v;
}

const std::vector<Point_2D>& spiky_ring()
{
  static const std::vector<Point_2D> v = ring(true);
  return v;
}

const std::vector<Point_2D>& ring_of(const benchmark::State& state)
{
  return state.range(0) ? spiky_ring() : smooth_ring();
}

void BM_geodetic_area_10k(benchmark::State& state)
{
  Polygon polygon;
  const std::vector<Point_2D>& pts = ring_of(state);
  polygon.add_path(pts.data(), static_cast<int>(pts.size()), true);
  const auto sr = Spatial_reference::create(4326);
  const auto op = Operator_geodetic_area::local();
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(polygon, sr, Geodetic_curve::geodesic, nullptr));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_geodetic_area_10k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
void BM_geographiclib_polygon_area_10k(benchmark::State& state)
{
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  for (auto _ : state) {
    GeographicLib::PolygonArea polygon(wgs84);
    for (const Point_2D& p : ring_of(state))
      polygon.AddPoint(p.y, p.x);
    double perimeter = 0, area = 0;
    polygon.Compute(false, true, perimeter, area);
    benchmark::DoNotOptimize(area);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_geographiclib_polygon_area_10k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Both in one loop on the same ring; the areas must agree to 1e-7 of
// their size (ours refines until two levels part by 1e-8).
void BM_paired_geodetic_area_10k(benchmark::State& state)
{
  Polygon polygon;
  const std::vector<Point_2D>& pts = ring_of(state);
  polygon.add_path(pts.data(), static_cast<int>(pts.size()), true);
  const auto sr = Spatial_reference::create(4326);
  const auto op = Operator_geodetic_area::local();
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  double ours = 0, theirs = 0;
  bench_pair::Paired_timing pair;
  for (auto _ : state)
    pair.run([&] { ours = op->execute(polygon, sr, Geodetic_curve::geodesic, nullptr); },
             [&] {
               GeographicLib::PolygonArea peer(wgs84);
               for (const Point_2D& p : pts)
                 peer.AddPoint(p.y, p.x);
               double perimeter = 0;
               peer.Compute(false, true, perimeter, theirs);
             });
  // The ring runs clockwise, which GeographicLib signs negative.
  if (!(std::fabs(ours - std::fabs(theirs)) <= 1e-7 * std::fabs(theirs)))
    state.SkipWithError("the two areas differ");
  pair.report(state, 1.0);
}
BENCHMARK(BM_paired_geodetic_area_10k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

} // namespace
