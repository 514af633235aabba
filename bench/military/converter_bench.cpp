// The tactical graphics' geometry: the projection cache carrying 100,000
// ten-point polylines from 4326 to 3857 beside PROJ's proj_trans_generic
// over the same coordinates, and 10,000 circular areas made by the
// converter (ring, simplify, recorded radius) beside GEOS building the same
// 18-vertex ring and making it valid. Each side's output is checked equal
// before timing.
#include "cim_rule_engine_plugin/geometry_converter.h"

#include "geometry/multi_vertex_geometry.h"
#include "geometry/polyline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_PROJ
#include <proj.h>
#endif
#ifdef GAVLIN_BENCH_HAVE_GEOS
#include <geos_c.h>
#endif

namespace {

namespace geo = Wexo_ostrel::Geometry;
namespace plugin = Wexo_ostrel::Cim_rule_engine_plugin;

// The counts fix the layout both sides share: 100,000 lines of 10 points make one flat array of
// 1,000,000 coordinates, with circle_count separate from it.
constexpr int line_count = 100000;
constexpr int points_per_line = 10;
constexpr int circle_count = 10000;

const std::vector<geo::Point_2D>& lon_lat()
{
  static const std::vector<geo::Point_2D> points = [] {
    std::mt19937 random(207);
    std::uniform_real_distribution<double> lon(-179.0, 179.0), lat(-80.0, 80.0), step(-0.01, 0.01);
    std::vector<geo::Point_2D> out;
    for (int i = 0; i < line_count; ++i) {
      geo::Point_2D p(lon(random), lat(random));
      for (int j = 0; j < points_per_line;
           ++j, p = geo::Point_2D(p.x + step(random), p.y + step(random)))
        out.push_back(p);
    }
    return out;
  }();
  return points;
}

// Vertex j of line i is entry i * 10 + j of lon_lat(); the comparison with PROJ relies on that
// order. Each call builds new geometries.
std::vector<std::shared_ptr<geo::Geometry>> polylines()
{
  std::vector<std::shared_ptr<geo::Geometry>> lines;
  const auto& points = lon_lat();
  for (int i = 0; i < line_count; ++i) {
    auto line = std::make_shared<geo::Polyline>();
    line->start_path(points[i * points_per_line]);
    for (int j = 1; j < points_per_line; ++j)
      line->line_to(points[i * points_per_line + j]);
    lines.push_back(line);
  }
  return lines;
}

// Aborting ends the whole process, so no time is reported for a peer whose output differs.
void fail(const char* what)
{
  std::fprintf(stderr, "outputs differ: %s\n", what);
  std::abort();
}

void BM_cache_project_to_4326_to_3857(benchmark::State& state)
{
  const auto cache = plugin::Projection_cache::create(geo::Spatial_reference::create(3857));
  const auto wgs84 = geo::Spatial_reference::create(4326);
  const auto lines = polylines();
  for (auto _ : state) {
    for (const auto& line : lines)
      benchmark::DoNotOptimize(cache->project_to(wgs84, line));
  }
  // Items are polylines, not points: an iteration counts 100,000 on both sides, so the rates
  // compare directly.
  state.SetItemsProcessed(state.iterations() * line_count);
}
BENCHMARK(BM_cache_project_to_4326_to_3857)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_PROJ
void BM_peer_proj_trans_generic_4326_to_3857(benchmark::State& state)
{
  PJ_CONTEXT* context = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(context, "EPSG:4326", "EPSG:3857", nullptr);
  // EPSG:4326 puts latitude first, while the points hold longitude in x. The normalized
  // transformation takes longitude first. It is a new object, so the raw one is destroyed on its
  // own.
  PJ* p = proj_normalize_for_visualization(context, raw);
  proj_destroy(raw);
  std::vector<geo::Point_2D> buffer;
  {
    // Both sides give the same coordinates.
    const auto cache = plugin::Projection_cache::create(geo::Spatial_reference::create(3857));
    const auto lines = polylines();
    buffer = lon_lat();
    // Transforms in place: x and y are interleaved in the points, so the stride of one whole point
    // steps from each x to the next, and likewise for y. Height and time are absent, hence null
    // with a count of 0.
    proj_trans_generic(p, PJ_FWD, &buffer[0].x, sizeof(geo::Point_2D), buffer.size(), &buffer[0].y,
                       sizeof(geo::Point_2D), buffer.size(), nullptr, 0, 0, nullptr, 0, 0);
    // Samples every 97th line, from 0 to 99,910: 1,031 lines, each point compared to within 1e-6
    // metres per axis.
    for (int i = 0; i < line_count; i += 97) {
      const auto projected = std::dynamic_pointer_cast<geo::Multi_vertex_geometry>(
          cache->project_to(geo::Spatial_reference::create(4326), lines[i]));
      for (int j = 0; j < points_per_line; ++j) {
        const auto q = projected->get_xy(j);
        const auto& r = buffer[i * points_per_line + j];
        if (std::abs(q.x - r.x) > 1e-6 || std::abs(q.y - r.y) > 1e-6)
          fail("project_to");
      }
    }
  }
  for (auto _ : state) {
    // The call below overwrites its input, so each iteration needs fresh degrees; otherwise the
    // second would read metres as degrees. This copy is part of the measured time.
    buffer = lon_lat();
    proj_trans_generic(p, PJ_FWD, &buffer[0].x, sizeof(geo::Point_2D), buffer.size(), &buffer[0].y,
                       sizeof(geo::Point_2D), buffer.size(), nullptr, 0, 0, nullptr, 0, 0);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * line_count);
  proj_destroy(p);
  proj_context_destroy(context);
}
BENCHMARK(BM_peer_proj_trans_generic_4326_to_3857)->Unit(benchmark::kMillisecond);
#endif

// The fixed seed gives both circle benchmarks the same centres, up to 1,000 km from the origin
// along each axis.
std::vector<std::string> circle_centres()
{
  std::vector<std::string> texts;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-1e6, 1e6);
  for (int i = 0; i < circle_count; ++i)
    texts.push_back(plugin::Geometry_converter::points_to_control_points_string(
        {geo::Point_2D(coordinate(random), coordinate(random))}));
  return texts;
}

void BM_converter_circular(benchmark::State& state)
{
  const auto reference = geo::Spatial_reference::create(3857);
  const auto cache = plugin::Projection_cache::create(reference);
  const auto converter = plugin::Geometry_converter::create(cache);
  const auto centres = circle_centres();
  for (auto _ : state) {
    for (const auto& centre : centres)
      benchmark::DoNotOptimize(
          converter->control_points_to_geometry(centre, reference, {}, "GCT_Circular"));
  }
  state.SetItemsProcessed(state.iterations() * circle_count);
}
BENCHMARK(BM_converter_circular)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS
// The ring takes over the coordinate sequence and the polygon takes over the ring, so only the
// polygon is freed here. GEOSMakeValid_r returns a separate geometry, which the caller must
// destroy.
GEOSGeometry* geos_circle(GEOSContextHandle_t handle, const geo::Point_2D& c)
{
  GEOSCoordSequence* ring = GEOSCoordSeq_create_r(handle, 19, 2);
  for (int k = 0; k <= 18; ++k) {
    // A ring must end exactly where it began. With k % 18, the nineteenth point reuses angle 0
    // instead of computing 360 degrees, whose sine is not exactly 0 in floating point. Point 0
    // lies 200 north of the centre, and point 1, at 20 degrees, is about 68.4 east and 187.9
    // north.
    const double a = 20.0 * (k % 18) * 0.017453292519943295;
    GEOSCoordSeq_setXY_r(handle, ring, k, c.x + 200 * std::sin(a), c.y + 200 * std::cos(a));
  }
  GEOSGeometry* polygon =
      GEOSGeom_createPolygon_r(handle, GEOSGeom_createLinearRing_r(handle, ring), nullptr, 0);
  GEOSGeometry* valid = GEOSMakeValid_r(handle, polygon);
  GEOSGeom_destroy_r(handle, polygon);
  return valid;
}

void BM_peer_geos_ring_made_valid(benchmark::State& state)
{
  GEOSContextHandle_t handle = GEOS_init_r();
  const auto centres = circle_centres();
  std::vector<geo::Point_2D> points;
  for (const auto& text : centres) {
    std::vector<geo::Point_2D> one;
    // Reading the centres back from the text gives GEOS the values the converter is handed,
    // including any rounding in the text.
    plugin::Geometry_converter::control_points_string_to_points(text, one);
    points.push_back(one[0]);
  }
  {
    // Every circle: the same area and the same 18 vertices (the simplified
    // ring may start at another one).
    const auto reference = geo::Spatial_reference::create(3857);
    const auto cache = plugin::Projection_cache::create(reference);
    const auto converter = plugin::Geometry_converter::create(cache);
    for (std::size_t i = 0; i < centres.size(); ++i) {
      const auto ours = std::dynamic_pointer_cast<geo::Multi_vertex_geometry>(
          converter->control_points_to_geometry(centres[i], reference, {}, "GCT_Circular"));
      GEOSGeometry* theirs = geos_circle(handle, points[i]);
      double area = 0;
      GEOSArea_r(handle, theirs, &area);
      // GEOS counts the closing point, hence 19 against 18. The absolute area lets either ring
      // direction pass. The area is about 123,127 square metres, so the tolerance is about 0.12.
      if (!ours || std::abs(std::abs(ours->calculate_area_2D()) - area) > 1e-6 * area ||
          GEOSGetNumCoordinates_r(handle, theirs) != 19 || ours->get_point_count() != 18)
        fail("circular");
      // Both the exterior ring and its sequence belong to the polygon: they are not freed here and
      // must not be used once it is destroyed.
      const GEOSCoordSequence* ring =
          GEOSGeom_getCoordSeq_r(handle, GEOSGetExteriorRing_r(handle, theirs));
      for (int j = 0; j < 18; ++j) {
        const auto q = ours->get_xy(j);
        bool found = false;
        for (unsigned k = 0; k < 18 && !found; ++k) {
          double x = 0, y = 0;
          GEOSCoordSeq_getXY_r(handle, ring, k, &x, &y);
          found = std::abs(q.x - x) <= 1e-6 && std::abs(q.y - y) <= 1e-6;
        }
        if (!found)
          fail("circular vertices");
      }
      GEOSGeom_destroy_r(handle, theirs);
    }
  }
  // The centres are already parsed, so this times building, validating and freeing each circle.
  for (auto _ : state) {
    for (const auto& c : points) {
      GEOSGeometry* circle = geos_circle(handle, c);
      benchmark::DoNotOptimize(circle);
      GEOSGeom_destroy_r(handle, circle);
    }
  }
  state.SetItemsProcessed(state.iterations() * circle_count);
  GEOS_finish_r(handle);
}
BENCHMARK(BM_peer_geos_ring_made_valid)->Unit(benchmark::kMillisecond);
#endif

} // namespace
