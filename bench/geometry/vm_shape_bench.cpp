// The compressed shape blob beside the binary shape record of the same
// 100,000-vertex polygon (100 rings of 1,000 vertices) on a 0.1 mm grid:
// write and read each. Throughput is bytes of the stored form per second,
// so the figures also show how much smaller the blob is.
#include "geometry/operators/operator_vm_shape.h"
#include "geometry/operators/operator_wexo_shape.h"
#include "geometry/byte_buffer.h"
#include "geometry/polygon.h"
#include "ring_lattice.h"
#include "geometry/spatial_reference_precision_descriptor.h"

#include <benchmark/benchmark.h>

using namespace Wexo_ostrel::Geometry;

namespace {

// 100 rings on a 10 x 10 lattice.
const Polygon& polygon_100k()
{
  // Built on the first call and then kept for the life of the process, so the callers share one
  // polygon by reference and none of them may assume a private copy.
  static const Polygon polygon = ring_lattice(100, 10);
  return polygon;
}

const Spatial_reference_precision_descriptor& grid()
{
  // The descriptor is filled through setters, so a lambda called on the spot does that once and
  // hands the result to a const static.
  static const Spatial_reference_precision_descriptor d = [] {
    Spatial_reference_precision_descriptor g;
    // At 10,000 steps per unit, one step is 0.0001 of a unit, which is 0.1 mm for the metres of
    // system 3857.
    g.set_grid_params(-100000.0, -100000.0, 10000.0);
    g.set_z_params(0.0, 10000.0);
    g.set_m_params(0.0, 10000.0);
    g.set_precision(Spatial_reference_precision_descriptor::enum_integer_64);
    return g;
  }();
  return d;
}

void BM_vm_shape_write(benchmark::State& state)
{
  auto op = Operator_export_to_vm_shape::local();
  std::int64_t size = 0;
  for (auto _ : state) {
    auto blob = op->execute(&polygon_100k(), 3857, grid(), nullptr, nullptr, nullptr);
    // The size outlives the loop because the byte rate needs it afterwards; the input does not
    // change, so the last blob's size stands for each iteration.
    size = blob->size();
    benchmark::DoNotOptimize(blob->data());
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_vm_shape_write)->Unit(benchmark::kMillisecond);

void BM_vm_shape_read(benchmark::State& state)
{
  // The blob is made before the loop, so the timing covers the import alone.
  auto blob = Operator_export_to_vm_shape::local()->execute(&polygon_100k(), 3857, grid(), nullptr,
                                                            nullptr, nullptr);
  auto op = Operator_import_from_vm_shape::local();
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(grid(), *blob, nullptr));
  state.SetBytesProcessed(state.iterations() * std::int64_t(blob->size()));
}
BENCHMARK(BM_vm_shape_read)->Unit(benchmark::kMillisecond);

void BM_wexo_shape_write(benchmark::State& state)
{
  auto op = Operator_export_to_wexo_shape::local();
  std::int64_t size = 0;
  for (auto _ : state) {
    auto record = op->execute(0, &polygon_100k(), nullptr);
    size = record->size();
    benchmark::DoNotOptimize(record->data());
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_wexo_shape_write)->Unit(benchmark::kMillisecond);

void BM_wexo_shape_read(benchmark::State& state)
{
  // As in the blob's read benchmark, the export happens once outside the timed loop and the same
  // record is parsed on each iteration.
  auto record = Operator_export_to_wexo_shape::local()->execute(0, &polygon_100k(), nullptr);
  auto op = Operator_import_from_wexo_shape::local();
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(0, Geometry::enum_unknown, *record, nullptr));
  state.SetBytesProcessed(state.iterations() * std::int64_t(record->size()));
}
BENCHMARK(BM_wexo_shape_read)->Unit(benchmark::kMillisecond);

} // namespace
