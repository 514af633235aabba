// Building polylines (vertex by vertex and from a buffer) and walking their
// segments, beside GEOS doing the same with its coordinate sequences, so that
// one run shows where the multipath storage stands against a line string.
//
// Debian ships GEOS without its C++ headers, so the peer cases use the GEOS
// C API (a pre-sized coordinate sequence filled point by point, a sequence
// copied from a buffer, and a pairwise walk of the line string's sequence).
//
// glibc hands freed memory back to the system once the free top of its heap
// passes a threshold it tunes to the largest block freed so far: the
// storage's 256 KB blocks then fault in anew on every build, while GEOS's one
// 16–24 MB buffer raises the threshold and is reused. To compare the code
// rather than the page faults, run with
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=1073741824
#include "geometry/point_2d.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"

#include <benchmark/benchmark.h>

#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOS
#include <geos_c.h>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr int vertex_count = 1000000;

double vertex_y(int i) { return static_cast<double>(i & 1023) * 0.25; }

const std::vector<Point_2D>& vertex_buffer()
{
  static const std::vector<Point_2D> points = [] {
    std::vector<Point_2D> v(vertex_count);
    for (int i = 0; i < vertex_count; ++i)
      v[i] = Point_2D(static_cast<double>(i), vertex_y(i));
    return v;
  }();
  return points;
}

void build_polyline(Polyline& p, int n)
{
  p.start_path(0.0, 0.0);
  for (int i = 1; i < n; ++i)
    p.line_to(static_cast<double>(i), vertex_y(i));
}

// The walk every iteration case does: the sum of the segment end points' y,
// and of the segment x extents, so that both ends are read.
struct Walk_sum {
  double y = 0.0;
  double dx = 0.0;
};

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

void BM_build_polyline_from_buffer(benchmark::State& state)
{
  const std::vector<Point_2D>& points = vertex_buffer();
  for (auto _ : state) {
    Polyline p;
    p.add_path(points.data(), vertex_count, true);
    benchmark::DoNotOptimize(p.get_point_count());
  }
  state.SetItemsProcessed(state.iterations() * vertex_count);
}
BENCHMARK(BM_build_polyline_from_buffer)->Unit(benchmark::kMillisecond);

void BM_iterate_polyline_segments(benchmark::State& state)
{
  Polyline p;
  build_polyline(p, vertex_count);
  for (auto _ : state) {
    Walk_sum sum;
    Multi_path::Segment_iterator it = p.query_segment_iterator();
    while (it.next_path())
      while (it.has_next_segment()) {
        const Segment* seg = it.next_segment();
        sum.y += seg->get_end_xy().y;
        sum.dx += seg->get_end_xy().x - seg->get_start_xy().x;
      }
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

#ifdef GAVLIN_BENCH_HAVE_GEOS

// One GEOS context for the whole run, as an application would keep it.
GEOSContextHandle_t geos_context()
{
  static GEOSContextHandle_t ctx = GEOS_init_r();
  return ctx;
}

GEOSGeometry* geos_line_vertex_by_vertex(GEOSContextHandle_t ctx, int n)
{
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(n), 2);
  for (int i = 0; i < n; ++i)
    GEOSCoordSeq_setXY_r(ctx, seq, static_cast<unsigned>(i), static_cast<double>(i), vertex_y(i));
  return GEOSGeom_createLineString_r(ctx, seq);
}

// Times building and destroying one line string per iteration.
template <class Build>
void time_geos_build(benchmark::State& state, Build build)
{
  GEOSContextHandle_t ctx = geos_context();
  for (auto _ : state) {
    GEOSGeometry* line = build(ctx);
    benchmark::DoNotOptimize(line);
    GEOSGeom_destroy_r(ctx, line);
  }
  state.SetItemsProcessed(state.iterations() * vertex_count);
}

void BM_geos_build_line_string_vertex_by_vertex(benchmark::State& state)
{
  time_geos_build(state, [](GEOSContextHandle_t ctx) { return geos_line_vertex_by_vertex(ctx, vertex_count); });
}
BENCHMARK(BM_geos_build_line_string_vertex_by_vertex)->Unit(benchmark::kMillisecond);

void BM_geos_build_line_string_from_buffer(benchmark::State& state)
{
  const std::vector<Point_2D>& points = vertex_buffer();
  static_assert(sizeof(Point_2D) == 2 * sizeof(double), "x, y pairs without padding");
  time_geos_build(state, [&points](GEOSContextHandle_t ctx) {
    GEOSCoordSequence* seq =
        GEOSCoordSeq_copyFromBuffer_r(ctx, &points[0].x, static_cast<unsigned>(vertex_count), 0, 0);
    return GEOSGeom_createLineString_r(ctx, seq);
  });
}
BENCHMARK(BM_geos_build_line_string_from_buffer)->Unit(benchmark::kMillisecond);

void BM_geos_iterate_line_string_segments(benchmark::State& state)
{
  GEOSContextHandle_t ctx = geos_context();
  GEOSGeometry* line = geos_line_vertex_by_vertex(ctx, vertex_count);
  const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(ctx, line);
  unsigned n = 0;
  GEOSCoordSeq_getSize_r(ctx, seq, &n);
  for (auto _ : state) {
    Walk_sum sum;
    double x0, y0;
    GEOSCoordSeq_getXY_r(ctx, seq, 0, &x0, &y0);
    for (unsigned i = 1; i < n; ++i) {
      double x1, y1;
      GEOSCoordSeq_getXY_r(ctx, seq, i, &x1, &y1);
      sum.y += y1;
      sum.dx += x1 - x0;
      x0 = x1;
    }
    benchmark::DoNotOptimize(sum);
  }
  GEOSGeom_destroy_r(ctx, line);
  state.SetItemsProcessed(state.iterations() * (vertex_count - 1));
}
BENCHMARK(BM_geos_iterate_line_string_segments)->Unit(benchmark::kMillisecond);

#endif  // GAVLIN_BENCH_HAVE_GEOS

}  // namespace
