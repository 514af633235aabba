// The geodetic area of a 10,000-vertex polygon on WGS 84 beside
// GeographicLib's PolygonArea on the same vertices.
#include "geometry/operators/operator_geodetic_area.h"
#include "geometry/polygon.h"
#include "geometry/spatial_reference.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

// A star-shaped ring around (10°E, 50°N) about 1,000 km across, clockwise,
// its radius jittered so that edges are of every length.
const std::vector<Point_2D>& ring()
{
  static const std::vector<Point_2D> v = [] {
    const int n = 10000;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0.7, 1.0);
    std::vector<Point_2D> pts;
    pts.reserve(n);
    for (int i = 0; i < n; ++i) {
      const double t = -2.0 * 3.14159265358979323846 * i / n;
      const double r = 5.0 * u(rng);
      pts.emplace_back(10.0 + r * std::cos(t) / std::cos(50.0 * 3.14159265358979323846 / 180),
                       50.0 + r * std::sin(t));
    }
    return pts;
  }();
  return v;
}

void BM_geodetic_area_10k(benchmark::State& state)
{
  Polygon polygon;
  polygon.add_path(ring().data(), static_cast<int>(ring().size()), true);
  const auto sr = Spatial_reference::create(4326);
  const auto op = Operator_geodetic_area::local();
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(polygon, sr, Geodetic_curve::geodesic, nullptr));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_geodetic_area_10k)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
void BM_geographiclib_polygon_area_10k(benchmark::State& state)
{
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  for (auto _ : state) {
    GeographicLib::PolygonArea polygon(wgs84);
    for (const Point_2D& p : ring())
      polygon.AddPoint(p.y, p.x);
    double perimeter = 0, area = 0;
    polygon.Compute(false, true, perimeter, area);
    benchmark::DoNotOptimize(area);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_geographiclib_polygon_area_10k)->Unit(benchmark::kMillisecond);
#endif

} // namespace
