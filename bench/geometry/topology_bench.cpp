// Making geometries planar and building the topology graph over them, beside
// GEOS's noding (GEOSNode) of the same segments: 100,000 short random
// segments on an integer grid, and the rings of 1,000 overlapping squares as
// one polygon (the input of a union).
#include "topology/crack_and_cluster.h"
#include "topology/edit_shape.h"
#include "topology/topo_graph.h"

#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#ifdef GAVLIN_BENCH_HAVE_GEOS
#include <geos_c.h>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

// Both inputs are built once from fixed seeds and shared by the two libraries, which each have one
// runner that does the timing. The runner for this library makes a fresh edit shape per iteration,
// cracks and clusters it, and can then build a graph on the result. The GEOS runner converts the
// input once and nodes that same geometry again and again. Both report the vertex count of their
// last iteration.
constexpr double tolerance = 1e-9;

const Polyline& grid_segments()
{
  static const Polyline lines = [] {
    Polyline p;
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> start(0, 1000), offset(-10, 10);
    for (int i = 0; i < 100000; ++i) {
      int x = start(rng), y = start(rng);
      int dx = offset(rng), dy = offset(rng);
      // A zero offset would give a segment of no length, so it becomes a unit step: (5, 5) with
      // offset (0, 0) ends at (6, 5).
      if (dx == 0 && dy == 0)
        dx = 1;
      p.start_path(x, y);
      p.line_to(x + dx, y + dy);
    }
    return p;
  }();
  return lines;
}

const Polygon& squares()
{
  static const Polygon polygon = [] {
    Polygon p;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> corner(0.0, 300.0);
    for (int i = 0; i < 1000; ++i) {
      double x = corner(rng), y = corner(rng);
      // Four points going clockwise make a square of side 10; the polygon closes the path itself.
      // The squares cover 1,000 x 100 = 100,000 square units within an area of about 310 x 310, so
      // many overlap.
      p.start_path(x, y);
      p.line_to(x, y + 10);
      p.line_to(x + 10, y + 10);
      p.line_to(x + 10, y);
    }
    return p;
  }();
  return polygon;
}

// The winding flag matters only when with_graph is set.
void run_ours(benchmark::State& state, const Geometry& input, bool with_graph, bool winding)
{
  std::size_t vertices = 0;
  for (auto _ : state) {
    // Cracking works on the shape in place, so a shape kept from the previous iteration would
    // already be noded. Filling a new one is therefore part of the measured time.
    auto shape = std::make_shared<Edit_shape>();
    int g = shape->add_geometry(input);
    Crack_and_cluster::execute(*shape, tolerance, nullptr);
    // Counted before the graph is built, so the figure describes the noding alone.
    vertices = static_cast<std::size_t>(shape->get_total_point_count());
    if (with_graph) {
      Topo_graph graph;
      if (winding)
        graph.set_and_simplify_edit_shape_winding(shape, g, nullptr);
      else
        graph.set_edit_shape(shape, nullptr);
      benchmark::DoNotOptimize(graph.get_first_chain());
    }
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}

void BM_noding_grid_segments_ours(benchmark::State& state)
{
  run_ours(state, grid_segments(), false, false);
}
void BM_noding_and_graph_grid_segments_ours(benchmark::State& state)
{
  run_ours(state, grid_segments(), true, false);
}
void BM_noding_squares_ours(benchmark::State& state)
{
  run_ours(state, squares(), false, false);
}
void BM_noding_and_winding_graph_squares_ours(benchmark::State& state)
{
  run_ours(state, squares(), true, true);
}
BENCHMARK(BM_noding_grid_segments_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_noding_and_graph_grid_segments_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_noding_squares_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_noding_and_winding_graph_squares_ours)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS
// The same segments as a GEOS multilinestring (square rings closed).
GEOSGeometry* to_geos(GEOSContextHandle_t h, const Multi_path& mp)
{
  std::vector<GEOSGeometry*> lines;
  for (int p = 0; p < mp.get_path_count(); ++p) {
    int n = mp.get_path_size(p);
    bool closed = mp.is_closed_path(p);
    GEOSCoordSequence* seq =
        GEOSCoordSeq_create_r(h, static_cast<unsigned>(n + (closed ? 1 : 0)), 2);
    // A closed path of 4 points runs i from 0 to 4 and ends on point 4 % 4 = 0, giving 5
    // coordinates. An open path of 2 points stops at i = 1.
    for (int i = 0; i <= n - (closed ? 0 : 1); ++i) {
      Point_2D q = mp.get_xy(mp.get_path_start(p) + (i % n));
      GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), q.x, q.y);
    }
    lines.push_back(GEOSGeom_createLineString_r(h, seq));
  }
  // The collection takes over the line geometries but not the array, so the vector can go out of
  // scope.
  return GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, lines.data(),
                                     static_cast<unsigned>(lines.size()));
}

void run_geos(benchmark::State& state, const Multi_path& input)
{
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* lines = to_geos(h, input);
  double points = 0;
  for (auto _ : state) {
    GEOSGeometry* noded = GEOSNode_r(h, lines);
    // Counts the coordinates of every resulting line, so a node where several lines meet is
    // counted once for each.
    points = GEOSGetNumCoordinates_r(h, noded);
    GEOSGeom_destroy_r(h, noded);
  }
  state.counters["vertices"] = points;
  // Geometries have to be destroyed while their context still exists, so the context is finished
  // last.
  GEOSGeom_destroy_r(h, lines);
  GEOS_finish_r(h);
}

void BM_noding_grid_segments_geos(benchmark::State& state)
{
  run_geos(state, grid_segments());
}
void BM_noding_squares_geos(benchmark::State& state)
{
  run_geos(state, squares());
}
BENCHMARK(BM_noding_grid_segments_geos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_noding_squares_geos)->Unit(benchmark::kMillisecond);
#endif

} // namespace
