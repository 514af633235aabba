// Building a polyline vertex by vertex and walking its segments.
#include "geometry/polyline.h"
#include "geometry/segment.h"

#include <benchmark/benchmark.h>

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr int vertex_count = 1000000;

void build_polyline(Polyline& p, int n)
{
  p.start_path(0.0, 0.0);
  for (int i = 1; i < n; ++i)
    p.line_to(static_cast<double>(i), static_cast<double>(i & 1023) * 0.25);
}

void BM_build_polyline_vertex_by_vertex(benchmark::State& state)
{
  for (auto _ : state) {
    Polyline p;
    build_polyline(p, vertex_count);
    benchmark::DoNotOptimize(p.get_point_count());
  }
  state.SetItemsProcessed(state.iterations() * vertex_count);
}
BENCHMARK(BM_build_polyline_vertex_by_vertex)->Unit(benchmark::kMillisecond);

void BM_build_polyline_with_reserve(benchmark::State& state)
{
  for (auto _ : state) {
    Polyline p;
    p.reserve(vertex_count);
    build_polyline(p, vertex_count);
    benchmark::DoNotOptimize(p.get_point_count());
  }
  state.SetItemsProcessed(state.iterations() * vertex_count);
}
BENCHMARK(BM_build_polyline_with_reserve)->Unit(benchmark::kMillisecond);

void BM_iterate_polyline_segments(benchmark::State& state)
{
  Polyline p;
  build_polyline(p, vertex_count);
  for (auto _ : state) {
    double sum = 0.0;
    Multi_path::Segment_iterator it = p.query_segment_iterator();
    while (it.next_path())
      while (it.has_next_segment())
        sum += it.next_segment()->get_end_xy().y;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (vertex_count - 1));
}
BENCHMARK(BM_iterate_polyline_segments)->Unit(benchmark::kMillisecond);

void BM_polyline_length(benchmark::State& state)
{
  Polyline p;
  build_polyline(p, vertex_count);
  for (auto _ : state) {
    p.modify_state_flag();
    p.set_xy(0, 0.0, 0.0);  // invalidates the cached length
    benchmark::DoNotOptimize(p.calculate_length_2D());
  }
  state.SetItemsProcessed(state.iterations() * vertex_count);
}
BENCHMARK(BM_polyline_length)->Unit(benchmark::kMillisecond);

}  // namespace
