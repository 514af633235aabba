// The robust orientation predicate beside GEOS's on the same triples: random
// points, where the filter decides, and the grid of near-equal points against
// a diagonal, where most triples take the exact path. Triples per second.
#include "geometry/point_2d.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOS
#include <geos_c.h>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr int random_count = 10000000;

const std::vector<Point_2D>& random_points()
{
  static const std::vector<Point_2D> points = [] {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> coord(-1000, 1000);
    // Triple i reads points i, i + 1 and i + 2, so the last one, i = 9,999,999, needs index
    // 10,000,001. Without the two extra points the loops would read past the end.
    std::vector<Point_2D> v(random_count + 2);
    for (auto& p : v)
      p = Point_2D(coord(rng), coord(rng));
    return v;
  }();
  return points;
}

// p = (0.5 + i·2⁻⁵³, 0.5 + j·2⁻⁵³), i, j = 0…255, against (12, 12), (24, 24).
const std::vector<Point_2D>& grid_points()
{
  static const std::vector<Point_2D> points = [] {
    // Doubles in [0.5, 1) are 2⁻⁵³ apart, so each sum below is exact and the 65,536 points are
    // distinct. The 256 with i = j lie exactly on the diagonal; i = 0, j = 1 is off it by a single
    // unit in the last place.
    std::vector<Point_2D> v;
    for (int i = 0; i < 256; ++i)
      for (int j = 0; j < 256; ++j)
        v.emplace_back(0.5 + i * 0x1p-53, 0.5 + j * 0x1p-53);
    return v;
  }();
  return points;
}

void BM_orientation_random_ours(benchmark::State& state)
{
  // Fetched ahead of the loop, so that drawing the ten million points on first use is not timed.
  const auto& pts = random_points();
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0; i < random_count; ++i)
      sum += Point_2D::orientation_robust(pts[i], pts[i + 1], pts[i + 2]);
    // Using the sum keeps the compiler from dropping the predicate calls as dead code.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * random_count);
}
BENCHMARK(BM_orientation_random_ours)->Unit(benchmark::kMillisecond);

void BM_orientation_grid_ours(benchmark::State& state)
{
  const auto& pts = grid_points();
  // Both lie on y = x, the diagonal the grid straddles. The GEOS grid case passes the same
  // coordinates as literals, so a change here must be made there too.
  const Point_2D q(12, 12), r(24, 24);
  for (auto _ : state) {
    int sum = 0;
    for (const Point_2D& p : pts)
      sum += Point_2D::orientation_robust(p, q, r);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()));
}
BENCHMARK(BM_orientation_grid_ours)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS
// Ties a GEOS context to a scope. Declared before the timed loop and finished on return, it keeps
// setup and teardown out of the measurement.
struct Geos_handle {
  GEOSContextHandle_t h = GEOS_init_r();
  ~Geos_handle() { GEOS_finish_r(h); }
};

void BM_orientation_random_geos(benchmark::State& state)
{
  const auto& pts = random_points();
  Geos_handle g;
  for (auto _ : state) {
    int sum = 0;
    // The same consecutive triples in the same argument order as in our case, so both predicates
    // answer the same questions.
    for (int i = 0; i < random_count; ++i)
      sum += GEOSOrientationIndex_r(g.h, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y,
                                    pts[i + 2].x, pts[i + 2].y);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * random_count);
}
BENCHMARK(BM_orientation_random_geos)->Unit(benchmark::kMillisecond);

void BM_orientation_grid_geos(benchmark::State& state)
{
  const auto& pts = grid_points();
  Geos_handle g;
  for (auto _ : state) {
    int sum = 0;
    for (const Point_2D& p : pts)
      sum += GEOSOrientationIndex_r(g.h, p.x, p.y, 12, 12, 24, 24);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()));
}
BENCHMARK(BM_orientation_grid_geos)->Unit(benchmark::kMillisecond);
#endif

} // namespace
