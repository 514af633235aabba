// The carto effects that lean on the geometry engine, beside GEOS doing
// the same: parallel copies of lines (the offset-curve effect, one copy,
// round joins) against GEOSOffsetCurve with the same distance and join,
// and the polygon-centre placement's label point against
// GEOSPointOnSurface. The sinus wave is timed per vertex it makes.
#include "cim_rasterizer/carto_operator_factory.h"
#include "cim_rasterizer/property_set.h"
#include "cim_rasterizer/transformation_cursor.h"

#include "geometry/geometry_cursor.h"
#include "geometry/polygon.h"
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
using Geometry::Point_2D;
using Geometries = std::vector<std::shared_ptr<Geometry::Geometry>>;

constexpr double offset_distance = 0.5;

// 10,000 gently turning walks of 100 vertices, steps of about one unit.
const std::vector<std::vector<Point_2D>>& lines()
{
  static const auto out = [] {
    std::mt19937 random(21);
    std::uniform_real_distribution<double> turn(-0.5, 0.5), step(0.5, 1.5);
    std::vector<std::vector<Point_2D>> w(10000);
    for (auto& l : w) {
      double x = 0, y = 0, a = 0;
      for (int i = 0; i < 100; ++i) {
        l.emplace_back(x, y);
        a += turn(random);
        const double s = step(random);
        x += s * std::cos(a);
        y += s * std::sin(a);
      }
    }
    return w;
  }();
  return out;
}

// 10,000 star-shaped rings of 24 vertices (concave, so the label point
// has work to do), spread over a grid.
const std::vector<std::vector<Point_2D>>& rings()
{
  static const auto out = [] {
    std::mt19937 random(22);
    std::uniform_real_distribution<double> radius(2, 10);
    std::vector<std::vector<Point_2D>> w(10000);
    for (size_t k = 0; k < w.size(); ++k) {
      const double cx = 30.0 * (k % 100), cy = 30.0 * (k / 100);
      for (int i = 0; i < 24; ++i) {
        const double a = -6.283185307179586 * i / 24, r = i % 2 ? 3 : radius(random);
        w[k].emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
      }
    }
    return w;
  }();
  return out;
}

template <class Kind>
Geometries geometries(const std::vector<std::vector<Point_2D>>& ws)
{
  Geometries out;
  for (const auto& w : ws) {
    auto g = std::make_shared<Kind>();
    g->start_path(w[0]);
    for (size_t i = 1; i < w.size(); ++i)
      g->line_to(w[i]);
    out.push_back(g);
  }
  return out;
}

void BM_offset_curve_effect(benchmark::State& state)
{
  const auto input = geometries<Geometry::Polyline>(lines());
  const auto op = std::static_pointer_cast<Geometric_effect_operator>(
      Carto_operator_factory::get_instance()->get_operator(Carto_operator::offset_curve));
  Property_set p;
  p.set_as_double(0, offset_distance);
  p.set_as_integer(1, 2); // rounded
  p.set_as_integer(4, 1);
  for (auto _ : state) {
    const auto cursor =
        op->execute(std::make_shared<Geometry::Simple_geometry_cursor>(Geometries(input)), &p, 1);
    while (const auto g = cursor->next())
      benchmark::DoNotOptimize(g.get());
  }
}
BENCHMARK(BM_offset_curve_effect)->Unit(benchmark::kMillisecond);

void BM_polygon_center_label_point(benchmark::State& state)
{
  const auto input = geometries<Geometry::Polygon>(rings());
  const auto op = std::static_pointer_cast<Marker_placement_operator>(
      Carto_operator_factory::get_instance()->get_operator(Carto_operator::polygon_center));
  Property_set p;
  p.set_as_integer(2, 1); // label point
  for (auto _ : state) {
    const auto cursor =
        op->execute(std::make_shared<Geometry::Simple_geometry_cursor>(Geometries(input)), &p, 1);
    while (const auto t = cursor->next())
      benchmark::DoNotOptimize(t->xd);
  }
}
BENCHMARK(BM_polygon_center_label_point)->Unit(benchmark::kMillisecond);

void BM_sinus_wave_per_vertex(benchmark::State& state)
{
  const auto input = geometries<Geometry::Polyline>({lines().begin(), lines().begin() + 100});
  const auto op = std::static_pointer_cast<Geometric_effect_operator>(
      Carto_operator_factory::get_instance()->get_operator(Carto_operator::wave));
  Property_set p;
  p.set_as_double(0, 2);   // period
  p.set_as_double(1, 0.5); // amplitude
  std::int64_t vertices = 0;
  for (auto _ : state) {
    const auto cursor =
        op->execute(std::make_shared<Geometry::Simple_geometry_cursor>(Geometries(input)), &p, 1);
    while (const auto g = cursor->next())
      vertices += static_cast<const Geometry::Multi_path&>(*g).get_point_count();
  }
  state.SetItemsProcessed(vertices);
  state.counters["ns_per_vertex"] = benchmark::Counter(
      static_cast<double>(vertices), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_sinus_wave_per_vertex)->Unit(benchmark::kMillisecond);

#if defined(GAVLIN_BENCH_HAVE_GEOS_C)
struct Geos_geometries {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> items;
  Geos_geometries(const std::vector<std::vector<Point_2D>>& ws, bool closed)
  {
    for (const auto& w : ws) {
      const unsigned n = static_cast<unsigned>(w.size()) + (closed ? 1 : 0);
      GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, n, 2);
      for (unsigned i = 0; i < n; ++i)
        GEOSCoordSeq_setXY_r(h, seq, i, w[i % w.size()].x, w[i % w.size()].y);
      items.push_back(
          closed ? GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0)
                 : GEOSGeom_createLineString_r(h, seq));
    }
  }
  ~Geos_geometries()
  {
    for (GEOSGeometry* g : items)
      GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
  }
};

void BM_offset_curve_GEOS(benchmark::State& state)
{
  const Geos_geometries g(lines(), false);
  for (auto _ : state)
    for (GEOSGeometry* l : g.items) {
      // GEOS's positive side is the left, as the effect's positive offset.
      GEOSGeometry* out = GEOSOffsetCurve_r(g.h, l, offset_distance, 8, GEOSBUF_JOIN_ROUND, 5.0);
      benchmark::DoNotOptimize(out);
      GEOSGeom_destroy_r(g.h, out);
    }
}
BENCHMARK(BM_offset_curve_GEOS)->Unit(benchmark::kMillisecond);

void BM_point_on_surface_GEOS(benchmark::State& state)
{
  const Geos_geometries g(rings(), true);
  for (auto _ : state)
    for (GEOSGeometry* r : g.items) {
      GEOSGeometry* out = GEOSPointOnSurface_r(g.h, r);
      benchmark::DoNotOptimize(out);
      GEOSGeom_destroy_r(g.h, out);
    }
}
BENCHMARK(BM_point_on_surface_GEOS)->Unit(benchmark::kMillisecond);
#endif

} // namespace
