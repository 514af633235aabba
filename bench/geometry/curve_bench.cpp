// The length of a polygon of 100,000 cubic Bezier segments: on curves never
// seen (Romberg integration of every piece), on a new polygon over curves
// seen before (constants found again in the curve data cache),
// and asked again of the same polygon (its own cached length). No peer
// library has Bezier segments.
#include "geometry/cubic_bezier.h"
#include "geometry/polygon.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr int curve_count = 100000;

// A wavy ring around the unit circle; offset makes the curves unlike any
// built before.
std::unique_ptr<Polygon> bezier_ring(double offset)
{
  std::unique_ptr<Polygon> p(new Polygon());
  const double step = 2 * M_PI / curve_count;
  auto at = [&](double a, double r) { return Point_2D(offset + r * std::cos(a), r * std::sin(a)); };
  for (int i = 0; i < curve_count; ++i) {
    double a = i * step;
    // The end angle exactly as the next curve's start angle.
    Cubic_bezier c(at(a, 1.0), at(a + step / 3, 1.0 + step), at(a + 2 * step / 3, 1.0 - step),
                   at(i + 1 == curve_count ? 0.0 : (i + 1) * step, 1.0));
    p->add_segment(c, i == 0);
  }
  return p;
}

// The length of a new ring per iteration, built outside the timing; the
// offset of round r decides whether its curves were seen before.
template <class Offset>
void measure_new_rings(benchmark::State& state, Offset offset)
{
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto ring = bezier_ring(offset(++round));
    state.ResumeTiming();
    benchmark::DoNotOptimize(ring->calculate_length_2D());
    state.PauseTiming();
    ring.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * curve_count);
}

void BM_bezier_ring_length_unseen_curves(benchmark::State& state)
{
  measure_new_rings(state, [](int round) { return 10.0 * round; });
}
BENCHMARK(BM_bezier_ring_length_unseen_curves)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_bezier_ring_length_rebuilt_seen_ring(benchmark::State& state)
{
  auto seen = bezier_ring(0.0);
  benchmark::DoNotOptimize(seen->calculate_length_2D());
  // A polygon of its own (no length of its own yet) over the same curves.
  measure_new_rings(state, [](int) { return 0.0; });
}
BENCHMARK(BM_bezier_ring_length_rebuilt_seen_ring)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_bezier_ring_length_second_call(benchmark::State& state)
{
  auto ring = bezier_ring(0.0);
  benchmark::DoNotOptimize(ring->calculate_length_2D());
  for (auto _ : state)
    benchmark::DoNotOptimize(ring->calculate_length_2D());
}
BENCHMARK(BM_bezier_ring_length_second_call);

}  // namespace
