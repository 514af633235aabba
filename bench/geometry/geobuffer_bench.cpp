// The geodesic buffer of a WGS84 point at 1000 km beside the cost of as
// many direct geodesic problems as the buffer has vertices, solved by
// GeographicLib: the circle itself is that many direct problems, so the
// ratio shows what the rest of the buffer (pole test, fold, projection)
// adds. Both count one buffer per iteration.
#include "geodesy/geodesic_bufferer.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/spatial_reference.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <memory>

#ifdef GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
#include <GeographicLib/Geodesic.hpp>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr double buffer_distance = 1000000.0;

std::shared_ptr<Geometry> point_buffer()
{
  static const std::shared_ptr<Spatial_reference> wgs84 = Spatial_reference::create(4326);
  static const std::shared_ptr<Geometry> centre = std::make_shared<Point>(10.0, 45.0);
  return Geodesic_bufferer::buffer(centre, wgs84, Geodetic_curve::geodesic, buffer_distance,
                                   std::numeric_limits<double>::quiet_NaN(), nullptr);
}

int buffer_vertex_count()
{
  static const int n = static_cast<Polygon&>(*point_buffer()).get_point_count();
  return n;
}

void BM_geodesic_buffer_point_1000km(benchmark::State& state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(point_buffer());
  state.SetItemsProcessed(state.iterations());
  state.counters["vertices"] = buffer_vertex_count();
}
BENCHMARK(BM_geodesic_buffer_point_1000km);

#ifdef GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
void BM_geographiclib_direct_per_buffer_vertex(benchmark::State& state)
{
  const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
  const int n = buffer_vertex_count();
  const double step = 360.0 / n;
  for (auto _ : state) {
    double lat = 0.0, lon = 0.0, sum = 0.0;
    for (int i = 0; i < n; ++i) {
      g.Direct(45.0, 10.0, i * step, buffer_distance, lat, lon);
      sum += lat + lon;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["vertices"] = n;
}
BENCHMARK(BM_geographiclib_direct_per_buffer_vertex);
#endif

} // namespace
