// The length of a polygon of 100,000 cubic Bezier segments or elliptic arcs:
// on curves never seen (Romberg integration of every Bezier piece, elliptic
// integrals of every arc), on a new polygon over curves seen before
// (constants found again in the curve data cache), and asked again of the
// same polygon (its own cached length). No peer library has Bezier or
// elliptic-arc segments.
#include "geometry/cubic_bezier.h"
#include "geometry/elliptic_arc.h"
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

// A ring of elliptic arcs (ratio 0.5, each turned along its chord) between
// the points of the unit circle; offset as for the Bezier ring.
std::unique_ptr<Polygon> arc_ring(double offset)
{
  std::unique_ptr<Polygon> p(new Polygon());
  const double step = 2 * M_PI / curve_count;
  auto at = [&](double a) { return Point_2D(offset + std::cos(a), std::sin(a)); };
  for (int i = 0; i < curve_count; ++i) {
    double a = i * step;
    Point_2D s = at(a), e = at(i + 1 == curve_count ? 0.0 : (i + 1) * step);
    double chord = Point_2D::distance(s, e);
    Elliptic_arc arc(s, e, chord, 0.5, std::atan2(e.y - s.y, e.x - s.x), false, false);
    p->add_segment(arc, i == 0);
  }
  return p;
}

using Ring_builder = std::unique_ptr<Polygon> (*)(double);

// The length of a new ring per iteration, built outside the timing; the
// offset of round r decides whether its curves were seen before.
template <class Offset>
void measure_new_rings(benchmark::State& state, Ring_builder build, Offset offset)
{
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto ring = build(offset(++round));
    state.ResumeTiming();
    benchmark::DoNotOptimize(ring->calculate_length_2D());
    state.PauseTiming();
    ring.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * curve_count);
}

void ring_length_unseen_curves(benchmark::State& state, Ring_builder build)
{
  measure_new_rings(state, build, [](int round) { return 10.0 * round; });
}
BENCHMARK_CAPTURE(ring_length_unseen_curves, bezier, bezier_ring)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(ring_length_unseen_curves, arc, arc_ring)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void ring_length_rebuilt_seen_ring(benchmark::State& state, Ring_builder build)
{
  auto seen = build(0.0);
  benchmark::DoNotOptimize(seen->calculate_length_2D());
  // A polygon of its own (no length of its own yet) over the same curves.
  measure_new_rings(state, build, [](int) { return 0.0; });
}
BENCHMARK_CAPTURE(ring_length_rebuilt_seen_ring, bezier, bezier_ring)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(ring_length_rebuilt_seen_ring, arc, arc_ring)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void ring_length_second_call(benchmark::State& state, Ring_builder build)
{
  auto ring = build(0.0);
  benchmark::DoNotOptimize(ring->calculate_length_2D());
  for (auto _ : state)
    benchmark::DoNotOptimize(ring->calculate_length_2D());
}
BENCHMARK_CAPTURE(ring_length_second_call, bezier, bezier_ring);
BENCHMARK_CAPTURE(ring_length_second_call, arc, arc_ring);

} // namespace
