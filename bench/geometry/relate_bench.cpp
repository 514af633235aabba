// The relation matrix of two overlapping 10,000-vertex polygons, for a
// string that needs the topology graph ("T*F**F***": the interior of the
// first lies in the second), beside GEOS deciding the same pattern through
// its C API (GEOSRelatePattern_r) on the same rings.
#include "relate/relational_operations_matrix.h"

#include "geometry/polygon.h"
#include "lobed_ring.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
#include <geos_c.h>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr int relate_size = 10000;
const char* const pattern = "T*F**F***";

const std::vector<Point_2D>& relate_ring(int which)
{
  static const std::vector<Point_2D> rings[2] = {lobed_ring(relate_size, 1), [] {
                                                   std::vector<Point_2D> r = lobed_ring(relate_size, 2);
                                                   const double c = std::cos(0.3), s = std::sin(0.3);
                                                   for (Point_2D& p : r)
                                                     p = Point_2D(c * p.x - s * p.y + 20, s * p.x + c * p.y + 10);
                                                   return r;
                                                 }()};
  return rings[which];
}

void BM_relate_polygons(benchmark::State& state)
{
  Polygon a, b;
  a.add_path(relate_ring(0).data(), relate_size, true);
  b.add_path(relate_ring(1).data(), relate_size, true);
  for (auto _ : state)
    benchmark::DoNotOptimize(Relational_operations_matrix::relate(a, b, nullptr, pattern, nullptr));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_relate_polygons)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
GEOSGeometry* geos_ring_polygon(GEOSContextHandle_t h, const std::vector<Point_2D>& r)
{
  const unsigned n = static_cast<unsigned>(r.size());
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, n + 1, 2);
  for (unsigned i = 0; i <= n; ++i)
    GEOSCoordSeq_setXY_r(h, seq, i, r[i % n].x, r[i % n].y);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

void BM_geos_relate_pattern(benchmark::State& state)
{
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* a = geos_ring_polygon(h, relate_ring(0));
  GEOSGeometry* b = geos_ring_polygon(h, relate_ring(1));
  for (auto _ : state)
    benchmark::DoNotOptimize(GEOSRelatePattern_r(h, a, b, pattern));
  state.SetItemsProcessed(state.iterations());
  GEOSGeom_destroy_r(h, a);
  GEOSGeom_destroy_r(h, b);
  GEOS_finish_r(h);
}
BENCHMARK(BM_geos_relate_pattern)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
