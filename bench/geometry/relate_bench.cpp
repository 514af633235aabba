// The relation matrix of two overlapping polygons of 10,000 and 100,000
// vertices, for a string that needs the topology graph ("T*F**F***": the
// interior of the first lies in the second), beside GEOS deciding the same
// pattern through its C API (GEOSRelatePattern_r) on the same rings. The
// two sides run one size after the other, so their growth from 10,000 to
// 100,000 shows side by side; each side's answer is checked against the
// other's before it is timed. The rings keep their vertices off the lobe
// by up to 0.5 at 10,000 vertices and by a tenth of that at 100,000, so
// that the boundaries cross as often at both sizes and the growth is that
// of the vertex count alone (with the full noise at 100,000 vertices the
// steps between neighbours are thirty times shorter than the noise, and
// the crossings grow with the square of the count on both sides).
#include "relate/relational_operations_matrix.h"

#include "geometry/polygon.h"
#include "lobed_ring.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
#include <geos_c.h>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

const char* const pattern = "T*F**F***";

// The second ring is the first kind turned and moved, so the two cross
// everywhere round their lobes.
const std::vector<Point_2D>& relate_ring(int which, int n)
{
  static std::map<std::pair<int, int>, std::vector<Point_2D>> rings;
  std::vector<Point_2D>& r = rings[{which, n}];
  if (r.empty()) {
    r = lobed_ring(n, which == 0 ? 1 : 2, 0.5 * 10000.0 / n);
    if (which == 1) {
      const double c = std::cos(0.3), s = std::sin(0.3);
      for (Point_2D& p : r)
        p = Point_2D(c * p.x - s * p.y + 20, s * p.x + c * p.y + 10);
    }
  }
  return r;
}

bool our_answer(int n)
{
  Polygon a, b;
  a.add_path(relate_ring(0, n).data(), n, true);
  b.add_path(relate_ring(1, n).data(), n, true);
  return Relational_operations_matrix::relate(a, b, nullptr, pattern, nullptr);
}

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
bool geos_answer(int n);
#endif

// Each side skips when the two answers differ.
bool answers_agree(benchmark::State& state, int n)
{
#ifdef GAVLIN_BENCH_HAVE_GEOS_C
  if (our_answer(n) != geos_answer(n)) {
    state.SkipWithError("the two sides answer differently");
    return false;
  }
#else
  (void)state;
  (void)n;
#endif
  return true;
}

void BM_relate_polygons(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  if (!answers_agree(state, n))
    return;
  Polygon a, b;
  a.add_path(relate_ring(0, n).data(), n, true);
  b.add_path(relate_ring(1, n).data(), n, true);
  for (auto _ : state)
    benchmark::DoNotOptimize(Relational_operations_matrix::relate(a, b, nullptr, pattern, nullptr));
  state.SetItemsProcessed(state.iterations());
}

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
GEOSGeometry* geos_ring_polygon(GEOSContextHandle_t h, const std::vector<Point_2D>& r)
{
  const unsigned n = static_cast<unsigned>(r.size());
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, n + 1, 2);
  for (unsigned i = 0; i <= n; ++i)
    GEOSCoordSeq_setXY_r(h, seq, i, r[i % n].x, r[i % n].y);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

bool geos_answer(int n)
{
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* a = geos_ring_polygon(h, relate_ring(0, n));
  GEOSGeometry* b = geos_ring_polygon(h, relate_ring(1, n));
  const bool holds = GEOSRelatePattern_r(h, a, b, pattern) == 1;
  GEOSGeom_destroy_r(h, a);
  GEOSGeom_destroy_r(h, b);
  GEOS_finish_r(h);
  return holds;
}

void BM_geos_relate_pattern(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  if (!answers_agree(state, n))
    return;
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* a = geos_ring_polygon(h, relate_ring(0, n));
  GEOSGeometry* b = geos_ring_polygon(h, relate_ring(1, n));
  for (auto _ : state)
    benchmark::DoNotOptimize(GEOSRelatePattern_r(h, a, b, pattern));
  state.SetItemsProcessed(state.iterations());
  GEOSGeom_destroy_r(h, a);
  GEOSGeom_destroy_r(h, b);
  GEOS_finish_r(h);
}
#endif

BENCHMARK(BM_relate_polygons)->Arg(10000)->Unit(benchmark::kMillisecond);
#ifdef GAVLIN_BENCH_HAVE_GEOS_C
BENCHMARK(BM_geos_relate_pattern)->Arg(10000)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_relate_polygons)->Arg(100000)->Unit(benchmark::kMillisecond);
#ifdef GAVLIN_BENCH_HAVE_GEOS_C
BENCHMARK(BM_geos_relate_pattern)->Arg(100000)->Unit(benchmark::kMillisecond);
#endif

} // namespace
