// The cracking stage of the two-polygon overlay on its own: the two
// 10,000-vertex lobed rings of the overlay benchmarks, clipped to where
// they meet as the intersection operator clips them, in one edit shape,
// made planar by crack and cluster and, beside it, by one plane sweep; and
// the same rings unclipped, which shows what the clip's cut edges cost the
// cracking. The copy of the shape is timed too, so that the stages can be
// told apart from it.
#include "overlay/clipper.h"
#include "topology/crack_and_cluster.h"
#include "topology/edit_shape.h"
#include "model/internal_utils.h"
#include "lobed_ring.h"
#include "topology/plane_sweep_cracker_helper.h"

#include "geometry/polygon.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr int ring_vertices = 10000;

struct Pair {
  std::shared_ptr<Geometry> a, b;
  std::shared_ptr<Geometry> whole_a, whole_b;
  double tolerance = 0;
};

std::shared_ptr<Geometry> ring_polygon(unsigned seed, bool turned)
{
  std::vector<Point_2D> r = lobed_ring(ring_vertices, seed);
  if (turned) {
    const double c = std::cos(0.3), s = std::sin(0.3);
    for (Point_2D& p : r)
      p = Point_2D(c * p.x - s * p.y + 20, s * p.x + c * p.y + 10);
  }
  auto g = std::make_shared<Polygon>();
  g->add_path(r.data(), ring_vertices, true);
  return g;
}

const Pair& clipped_pair()
{
  static const Pair pair = [] {
    const std::shared_ptr<Geometry> a = ring_polygon(1, false), b = ring_polygon(2, true);
    Envelope_2D ea, eb;
    a->query_envelope(ea);
    b->query_envelope(eb);
    Envelope_2D merged = ea;
    merged.merge(eb);
    Pair p;
    p.tolerance = Internal_utils::calculate_tolerance_from_geometry(nullptr, merged, true);
    Envelope_2D rect = eb;
    rect.inflate(2 * p.tolerance, 2 * p.tolerance);
    rect.intersect(ea);
    rect.inflate(100 * p.tolerance, 100 * p.tolerance);
    p.a = Clipper::clip(a, rect, 0.0, 0.0);
    p.b = Clipper::clip(b, rect, 0.0, 0.0);
    p.whole_a = a;
    p.whole_b = b;
    return p;
  }();
  return pair;
}

std::shared_ptr<Edit_shape> pair_shape(bool clipped = true)
{
  auto shape = std::make_shared<Edit_shape>();
  shape->add_geometry(clipped ? *clipped_pair().a : *clipped_pair().whole_a);
  shape->add_geometry(clipped ? *clipped_pair().b : *clipped_pair().whole_b);
  return shape;
}

void BM_crack_stage_copy(benchmark::State& state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(pair_shape());
}
BENCHMARK(BM_crack_stage_copy)->Unit(benchmark::kMillisecond);

void BM_crack_stage_crack_and_cluster(benchmark::State& state)
{
  for (auto _ : state) {
    const std::shared_ptr<Edit_shape> shape = pair_shape();
    benchmark::DoNotOptimize(Crack_and_cluster::execute(*shape, clipped_pair().tolerance, nullptr));
  }
  state.counters["vertices"] = pair_shape()->get_total_point_count();
}
BENCHMARK(BM_crack_stage_crack_and_cluster)->Unit(benchmark::kMillisecond);

void BM_crack_stage_crack_and_cluster_unclipped(benchmark::State& state)
{
  for (auto _ : state) {
    const std::shared_ptr<Edit_shape> shape = pair_shape(false);
    benchmark::DoNotOptimize(Crack_and_cluster::execute(*shape, clipped_pair().tolerance, nullptr));
  }
  state.counters["vertices"] = pair_shape(false)->get_total_point_count();
}
BENCHMARK(BM_crack_stage_crack_and_cluster_unclipped)->Unit(benchmark::kMillisecond);

void BM_crack_stage_plane_sweep(benchmark::State& state)
{
  for (auto _ : state) {
    const std::shared_ptr<Edit_shape> shape = pair_shape();
    Plane_sweep_cracker_helper sweeper;
    benchmark::DoNotOptimize(sweeper.sweep_vertical(*shape, clipped_pair().tolerance, nullptr));
    if (sweeper.is_recheck_needed())
      state.SkipWithError("the sweep asked for a recheck");
  }
}
BENCHMARK(BM_crack_stage_plane_sweep)->Unit(benchmark::kMillisecond);

} // namespace
