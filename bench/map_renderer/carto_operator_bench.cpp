// Dashing lines and placing markers along them with the carto operators,
// beside GEOS's linear referencing doing the same the way one would with
// it: one GEOSInterpolate per dash end or marker, at the distances the
// template gives. Both sides produce the same ends, so the figures compare
// walking a line once with looking each place up from the line's start.
// The registry lookup that every symbol layer does per drawing is timed too.
#include "cim_rasterizer/carto_operator_factory.h"
#include "cim_rasterizer/property_set.h"
#include "cim_rasterizer/transformation_cursor.h"

#include "geometry/geometry_cursor.h"
#include "geometry/polyline.h"

#include <benchmark/benchmark.h>

#if defined(GAVLIN_BENCH_HAVE_GEOS_C)
#include <geos_c.h>
#endif

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;

// Random walks with steps of about one unit, so a line of n vertices is
// about n long.
std::vector<std::vector<Geometry::Point_2D>> walks(int count, int vertices, unsigned seed)
{
  // The generator is local and seeded from the argument, so the same arguments give the same walks
  // at every call in a run. That is why the effect and its GEOS counterpart can each ask for their
  // lines and still measure equal input.
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> turn(-0.8, 0.8), step(0.5, 1.5);
  std::vector<std::vector<Geometry::Point_2D>> out(count);
  for (auto& w : out) {
    double x = 0, y = 0, a = 0;
    for (int i = 0; i < vertices; ++i) {
      // The vertex is recorded before the step is taken, so a walk starts at the origin and n
      // vertices make n - 1 steps: 1000 vertices give 999 steps averaging one unit, a length near
      // 999.
      w.emplace_back(x, y);
      // The turn adds to the running heading instead of replacing it, so neighbouring segments
      // differ by at most 0.8 radians and the line bends gradually.
      a += turn(random);
      const double s = step(random);
      x += s * std::cos(a);
      y += s * std::sin(a);
    }
  }
  return out;
}

std::vector<std::shared_ptr<Geometry::Geometry>>
polylines(const std::vector<std::vector<Geometry::Point_2D>>& ws)
{
  std::vector<std::shared_ptr<Geometry::Geometry>> out;
  for (const auto& w : ws) {
    auto l = std::make_shared<Geometry::Polyline>();
    // Reading w[0] unchecked needs a walk of at least one vertex; both callers pass walks of 1000.
    l->start_path(w[0]);
    for (size_t i = 1; i < w.size(); ++i)
      l->line_to(w[i]);
    out.push_back(l);
  }
  return out;
}

const std::vector<std::vector<Geometry::Point_2D>>& dash_lines()
{
  // Built on the first call and kept for the whole run, so the returned reference stays valid and
  // both dash benchmarks share one set of lines.
  static const auto w = walks(1000, 1000, 11);
  return w;
}

// 100 lines of about 1,000 with a marker every unit: about 100,000 markers.
const std::vector<std::vector<Geometry::Point_2D>>& marker_lines()
{
  static const auto w = walks(100, 1000, 12);
  return w;
}

void BM_dash_effect(benchmark::State& state)
{
  const auto lines = polylines(dash_lines());
  const auto op = std::static_pointer_cast<Geometric_effect_operator>(
      Carto_operator_factory::get_instance()->get_operator(Carto_operator::dash));
  Property_set properties;
  // Dashes of 10 with gaps of 5, a period of 15. The GEOS dash loop has these lengths written in
  // as 15 and 10, so a change here must be made there too.
  properties.set_as_double_array(0, {10, 5});
  std::int64_t ends = 0;
  for (auto _ : state) {
    // The copy made for each pass is of the vector of shared pointers, not of the polylines, and
    // its small cost is inside the timed loop.
    const auto cursor = op->execute(std::make_shared<Geometry::Simple_geometry_cursor>(
                                        std::vector<std::shared_ptr<Geometry::Geometry>>(lines)),
                                    &properties, 1);
    // Draining the cursor to its null end belongs to the timed work, whether the operator cuts
    // dashes in execute or as they are pulled.
    while (const auto g = cursor->next()) {
      const auto& m = static_cast<const Geometry::Multi_path&>(*g);
      benchmark::DoNotOptimize(m.get_xy(m.get_point_count() - 1));
      // Each geometry pulled counts as one dash with two ends, the same unit the GEOS loop counts
      // in.
      ends += 2;
    }
  }
  // The total is divided by the number of iterations, so the counter shows ends per pass and can
  // be compared between the two sides however many passes each ran.
  state.counters["ends"] =
      benchmark::Counter(static_cast<double>(ends), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_dash_effect)->Unit(benchmark::kMillisecond);

void BM_along_line_placement(benchmark::State& state)
{
  const auto lines = polylines(marker_lines());
  const auto op = std::static_pointer_cast<Marker_placement_operator>(
      Carto_operator_factory::get_instance()->get_operator(Carto_operator::along_line));
  Property_set properties;
  properties.set_as_double_array(0, {1});
  properties.set_as_integer(1, 3); // no constraint
  properties.set_as_boolean(3, true);
  std::int64_t markers = 0;
  for (auto _ : state) {
    const auto cursor = op->execute(std::make_shared<Geometry::Simple_geometry_cursor>(
                                        std::vector<std::shared_ptr<Geometry::Geometry>>(lines)),
                                    &properties, 1);
    while (const auto t = cursor->next()) {
      benchmark::DoNotOptimize(t->xd);
      ++markers;
    }
  }
  state.counters["markers"] =
      benchmark::Counter(static_cast<double>(markers), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_along_line_placement)->Unit(benchmark::kMillisecond);

void BM_registry_lookup(benchmark::State& state)
{
  const Carto_operator::Carto_operator_type types[] = {
      Carto_operator::dash, Carto_operator::along_line, Carto_operator::on_vertices,
      Carto_operator::text_on_line};
  unsigned i = 0;
  for (auto _ : state) {
    // The mask cycles through the four entries of types, so the array's size and the 3 must change
    // together. The unsigned counter may wrap without breaking the cycle, since its range is a
    // multiple of four.
    auto op = Carto_operator_factory::get_instance()->get_operator(types[i++ & 3]);
    benchmark::DoNotOptimize(op);
  }
}
BENCHMARK(BM_registry_lookup);

#if defined(GAVLIN_BENCH_HAVE_GEOS_C)
// Owns the GEOS context and the lines made in it. lengths runs parallel to lines, and h is
// declared first so that it is ready before any geometry is created.
struct Geos_lines {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> lines;
  std::vector<double> lengths;
  explicit Geos_lines(const std::vector<std::vector<Geometry::Point_2D>>& ws)
  {
    for (const auto& w : ws) {
      GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(w.size()), 2);
      for (unsigned i = 0; i < w.size(); ++i)
        GEOSCoordSeq_setXY_r(h, seq, i, w[i].x, w[i].y);
      // The line string takes ownership of the coordinate sequence, so seq is not destroyed
      // separately.
      lines.push_back(GEOSGeom_createLineString_r(h, seq));
      double length = 0;
      // Measured once here, so the timed loops read a stored length and pay only for the
      // interpolation.
      GEOSLength_r(h, lines.back(), &length);
      lengths.push_back(length);
    }
  }
  ~Geos_lines()
  {
    // The geometries must go before the context, because destroying them still needs its handle.
    for (GEOSGeometry* g : lines)
      GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
  }
  void point(const GEOSGeometry* line, double d, double& x, double& y) const
  {
    // GEOS returns a new point geometry that the caller owns, so each lookup also pays for an
    // allocation and a release.
    GEOSGeometry* p = GEOSInterpolate_r(h, line, d);
    GEOSGeomGetX_r(h, p, &x);
    GEOSGeomGetY_r(h, p, &y);
    GEOSGeom_destroy_r(h, p);
  }
};

void BM_dash_ends_GEOS_interpolate(benchmark::State& state)
{
  const Geos_lines g(dash_lines());
  std::int64_t ends = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < g.lines.size(); ++i) {
      // The strict comparison keeps a dash from starting exactly at the line's end. For a length
      // of 37 the starts are 0, 15 and 30.
      for (double start = 0; start < g.lengths[i]; start += 15) {
        double x, y;
        g.point(g.lines[i], start, x, y);
        // The last dash is cut at the line's end: with a length of 37 it runs from 30 to 37, not
        // to 40.
        g.point(g.lines[i], std::min(start + 10, g.lengths[i]), x, y);
        benchmark::DoNotOptimize(x);
        ends += 2;
      }
    }
  }
  state.counters["ends"] =
      benchmark::Counter(static_cast<double>(ends), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_dash_ends_GEOS_interpolate)->Unit(benchmark::kMillisecond);

void BM_along_line_GEOS_interpolate(benchmark::State& state)
{
  const Geos_lines g(marker_lines());
  std::int64_t markers = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < g.lines.size(); ++i) {
      // The template of 1 stretched to a whole number of steps.
      const double count = std::max(1.0, std::floor(g.lengths[i] + 0.5));
      // A length of 999.6 rounds to 1000 steps of 0.9996. The lower bound of one step keeps this
      // division valid for a line shorter than half a unit.
      const double step = g.lengths[i] / count;
      // The bound is inclusive, so both line ends get a marker: 1000 steps place 1001 markers.
      for (double k = 0; k <= count; ++k) {
        double x, y;
        g.point(g.lines[i], k * step, x, y);
        benchmark::DoNotOptimize(x);
        ++markers;
      }
    }
  }
  state.counters["markers"] =
      benchmark::Counter(static_cast<double>(markers), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_along_line_GEOS_interpolate)->Unit(benchmark::kMillisecond);
#endif

} // namespace
