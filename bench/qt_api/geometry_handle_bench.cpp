// The public geometry handles against what they stand on: copying and
// reading a Point handle beside copying and reading a std::shared_ptr to
// the core point (the handle's use-count block takes an uncontended lock),
// and a 1,000,000-vertex polyline built with the public lineTo beside the
// core Polyline::line_to loop and GEOS building a CoordinateSequence and a
// LineString of the same vertices.
//
// Build with the release preset (target geometry_handle_bench) and run pinned
// to one core, for example:
//   taskset -c 9 build/release/bench/qt_api/geometry_handle_bench --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "qt_api/geometry/point.h"
#include "qt_api/geometry/polyline.h"

#include "geometry/point.h"
#include "geometry/polyline.h"

#include <benchmark/benchmark.h>

#include <memory>

#ifdef GAVLIN_BENCH_HAVE_GEOS
#include <geos/geom/CoordinateArraySequence.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LineString.h>
#endif

namespace {

constexpr int vertices_ = 1000000;

void BM_point_handle_copy_and_read(benchmark::State& state)
{
  const Gavlin::Point source(1.5, 2.5);
  for (auto _ : state) {
    const Gavlin::Point copy = source;
    benchmark::DoNotOptimize(copy.x() + copy.y());
  }
}
BENCHMARK(BM_point_handle_copy_and_read);

void BM_core_point_shared_ptr_copy_and_read(benchmark::State& state)
{
  const auto source = std::make_shared<Wexo_ostrel::Geometry::Point>(1.5, 2.5);
  for (auto _ : state) {
    const std::shared_ptr<Wexo_ostrel::Geometry::Point> copy = source;
    benchmark::DoNotOptimize(copy->get_x() + copy->get_y());
  }
}
BENCHMARK(BM_core_point_shared_ptr_copy_and_read);

void BM_public_polyline_line_to(benchmark::State& state)
{
  for (auto _ : state) {
    Gavlin::Polyline line;
    line.startPath(0, 0);
    for (int i = 1; i < vertices_; ++i)
      line.lineTo(i, i & 1023);
    benchmark::DoNotOptimize(line.pointCount());
  }
}
BENCHMARK(BM_public_polyline_line_to)->Unit(benchmark::kMillisecond);

void BM_core_polyline_line_to(benchmark::State& state)
{
  for (auto _ : state) {
    Wexo_ostrel::Geometry::Polyline line;
    line.start_path(0, 0);
    for (int i = 1; i < vertices_; ++i)
      line.line_to(i, i & 1023);
    benchmark::DoNotOptimize(line.get_point_count());
  }
}
BENCHMARK(BM_core_polyline_line_to)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS
void BM_geos_coordinate_sequence_line_string(benchmark::State& state)
{
  const auto factory = geos::geom::GeometryFactory::create();
  for (auto _ : state) {
    auto sequence = std::make_unique<geos::geom::CoordinateArraySequence>();
    sequence->add(geos::geom::Coordinate(0, 0));
    for (int i = 1; i < vertices_; ++i)
      sequence->add(geos::geom::Coordinate(i, i & 1023));
    auto line = factory->createLineString(std::move(sequence));
    benchmark::DoNotOptimize(line->getNumPoints());
  }
}
BENCHMARK(BM_geos_coordinate_sequence_line_string)->Unit(benchmark::kMillisecond);
#endif

} // namespace
