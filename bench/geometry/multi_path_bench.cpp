// Building polylines (vertex by vertex and from a buffer) and walking their
// segments, beside GEOS doing the same with its C++ API (a coordinate array
// sequence grown by add, a sequence made from a vector of coordinates, and a
// pairwise walk of a line string's coordinates), so that one run shows where
// the multipath storage stands against a line string.
//
// glibc hands freed memory back to the system once the free top of its heap
// passes a threshold it tunes to the largest block freed so far. A polyline
// of known size (a reserve, a buffer) is one allocation that, like GEOS's
// one vector, raises the threshold and is reused; a polyline grown vertex by
// vertex grows in 256 KB blocks, which can fault in anew on every build. To
// compare the code rather than the page faults, run with
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=1073741824
#include "geometry/point_2d.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"

#include <benchmark/benchmark.h>

#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOS
#ifndef USE_UNSTABLE_GEOS_CPP_API
#define USE_UNSTABLE_GEOS_CPP_API // GEOS warns on every use of its C++ API otherwise
#endif
#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateArraySequence.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LineString.h>

#include <memory>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr int vertex_count = 1000000;

double vertex_y(int i)
{
  return static_cast<double>(i & 1023) * 0.25;
}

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
// and of the segment x extents, so that both ends are read. The sums run in
// plain locals and only their totals reach DoNotOptimize: an accumulator
// whose address escapes may alias every double the loop stores (our segment's
// ends), and the compiler then keeps it in memory, so the loop would time a
// store-to-load round trip of the harness rather than the walk.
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
    double y = 0.0;
    double dx = 0.0;
    Multi_path::Segment_iterator it = p.query_segment_iterator();
    while (it.next_path())
      while (it.has_next_segment()) {
        const Segment* seg = it.next_segment();
        y += seg->get_end_xy().y;
        dx += seg->get_end_xy().x - seg->get_start_xy().x;
      }
    Walk_sum sum{y, dx};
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
    p.set_xy(0, 0.0, 0.0); // invalidates the cached length
    benchmark::DoNotOptimize(p.calculate_length_2D());
  }
  state.SetItemsProcessed(state.iterations() * vertex_count);
}
BENCHMARK(BM_polyline_length)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS

using geos::geom::Coordinate;
using geos::geom::CoordinateArraySequence;
using geos::geom::CoordinateSequence;
using geos::geom::GeometryFactory;
using geos::geom::LineString;

const GeometryFactory& geos_factory()
{
  static const GeometryFactory::Ptr factory = GeometryFactory::create();
  return *factory;
}

std::unique_ptr<LineString> geos_line_vertex_by_vertex(int n)
{
  auto seq = std::make_unique<CoordinateArraySequence>();
  for (int i = 0; i < n; ++i)
    seq->add(Coordinate(static_cast<double>(i), vertex_y(i)));
  return geos_factory().createLineString(std::unique_ptr<CoordinateSequence>(std::move(seq)));
}

void BM_geos_build_line_string_vertex_by_vertex(benchmark::State& state)
{
  for (auto _ : state) {
    std::unique_ptr<LineString> line = geos_line_vertex_by_vertex(vertex_count);
    benchmark::DoNotOptimize(line->getNumPoints());
  }
  state.SetItemsProcessed(state.iterations() * vertex_count);
}
BENCHMARK(BM_geos_build_line_string_vertex_by_vertex)->Unit(benchmark::kMillisecond);

void BM_geos_build_line_string_from_buffer(benchmark::State& state)
{
  static const std::vector<Coordinate> coordinates = [] {
    std::vector<Coordinate> v;
    v.reserve(vertex_count);
    for (const Point_2D& p : vertex_buffer())
      v.emplace_back(p.x, p.y);
    return v;
  }();
  for (auto _ : state) {
    std::vector<Coordinate> copy(coordinates);
    auto seq = std::make_unique<CoordinateArraySequence>(std::move(copy), 2);
    std::unique_ptr<LineString> line =
        geos_factory().createLineString(std::unique_ptr<CoordinateSequence>(std::move(seq)));
    benchmark::DoNotOptimize(line->getNumPoints());
  }
  state.SetItemsProcessed(state.iterations() * vertex_count);
}
BENCHMARK(BM_geos_build_line_string_from_buffer)->Unit(benchmark::kMillisecond);

void BM_geos_iterate_line_string_segments(benchmark::State& state)
{
  std::unique_ptr<LineString> line = geos_line_vertex_by_vertex(vertex_count);
  const CoordinateSequence* seq = line->getCoordinatesRO();
  const std::size_t n = seq->getSize();
  for (auto _ : state) {
    double y = 0.0;
    double dx = 0.0;
    const Coordinate* start = &seq->getAt(0);
    for (std::size_t i = 1; i < n; ++i) {
      const Coordinate& end = seq->getAt(i);
      y += end.y;
      dx += end.x - start->x;
      start = &end;
    }
    Walk_sum sum{y, dx};
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (vertex_count - 1));
}
BENCHMARK(BM_geos_iterate_line_string_segments)->Unit(benchmark::kMillisecond);

#endif // GAVLIN_BENCH_HAVE_GEOS

} // namespace
