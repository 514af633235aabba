// The carto effects that lean on the geometry engine, beside GEOS doing
// the same: parallel copies of lines (the offset-curve effect, one copy,
// round joins) against GEOSOffsetCurve with the same distance and join,
// and the polygon-centre placement's label point against
// GEOSPointOnSurface (both sides' points checked inside their rings first;
// also on the four-lane walks a processor without AVX-512 takes; and
// beside the floor of its method: the passes over the edges it takes, as
// plain loops). The sinus wave is timed per vertex
// it makes.
#include "cim_rasterizer/carto_operator_factory.h"
#include "cim_rasterizer/property_set.h"
#include "cim_rasterizer/transformation_cursor.h"

#include "geometry/geometry_cursor.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "operators/operator_label_point_local.h"

#include <benchmark/benchmark.h>

#if defined(GAVLIN_BENCH_HAVE_GEOS_C)
#include <geos_c.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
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

// The same with the label point's walks kept to four lanes at a time, as
// on a processor without AVX-512 (the answers are the same).
void BM_polygon_center_label_point_in_four_lanes(benchmark::State& state)
{
  Geometry::Operator_label_point_local::limit_lanes(4);
  BM_polygon_center_label_point(state);
  Geometry::Operator_label_point_local::limit_lanes(8);
}
BENCHMARK(BM_polygon_center_label_point_in_four_lanes)->Unit(benchmark::kMillisecond);

// And kept to two, as on a processor with SSE2 alone.
void BM_polygon_center_label_point_in_two_lanes(benchmark::State& state)
{
  Geometry::Operator_label_point_local::limit_lanes(2);
  BM_polygon_center_label_point(state);
  Geometry::Operator_label_point_local::limit_lanes(8);
}
BENCHMARK(BM_polygon_center_label_point_in_two_lanes)->Unit(benchmark::kMillisecond);

// The floor under any label point found by the polygon-centre method: the
// passes over the ring's edges that method takes for a polygon whose
// probes are all accepted at their first try (as every probe of these
// stars is), each written as the plainest loop: the ring's envelope, its
// centroid, the centroid's inside test and boundary distance, then for
// each of the three vertical probes its lowest crossings, the probe's
// boundary distance and inside test (a point's two in one walk); the
// candidates scored as the method scores them. No tolerance, clipping or
// geometry objects.
namespace label_floor {

struct Ring {
  const Point_2D* p;
  std::size_t n;
  const Point_2D& at(std::size_t i) const { return p[i == n ? 0 : i]; }
};

// One walk of the edges for a point: whether it lies inside (crossings of
// a ray towards smaller x) and its distance to the boundary (a division
// only where an edge's foot could beat the nearest so far).
struct Depth {
  bool in;
  double distance;
};

Depth depth_of(const Ring& r, double x, double y)
{
  bool in = false;
  double best = std::numeric_limits<double>::max();
  for (std::size_t i = 0; i < r.n; ++i) {
    const Point_2D& a = r.at(i);
    const Point_2D& b = r.at(i + 1);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double px = x - a.x, py = y - a.y;
    if ((a.y > y) != (b.y > y) && (dy > 0 ? px * dy > py * dx : px * dy < py * dx))
      in = !in;
    const double along = px * dx + py * dy, len = dx * dx + dy * dy;
    double d;
    if (along <= 0) {
      d = px * px + py * py;
    } else if (along >= len) {
      const double qx = x - b.x, qy = y - b.y;
      d = qx * qx + qy * qy;
    } else {
      const double cross = px * dy - py * dx;
      if (cross * cross >= best * len)
        continue;
      d = cross * cross / len;
    }
    best = std::min(best, d);
  }
  return {in, std::sqrt(best)};
}

double lowest_stretch_middle(const Ring& r, double x)
{
  double y1 = std::numeric_limits<double>::max(), y2 = y1;
  for (std::size_t i = 0; i < r.n; ++i) {
    const Point_2D& a = r.at(i);
    const Point_2D& b = r.at(i + 1);
    if ((a.x < x) == (b.x < x))
      continue;
    const double y = a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
    if (y < y1) {
      y2 = y1;
      y1 = y;
    } else if (y < y2) {
      y2 = y;
    }
  }
  return (y1 + y2) / 2;
}

Point_2D label_point(const Ring& r)
{
  double xmin = r.p[0].x, xmax = xmin, ymin = r.p[0].y, ymax = ymin;
  for (std::size_t i = 1; i < r.n; ++i) {
    xmin = std::min(xmin, r.p[i].x);
    xmax = std::max(xmax, r.p[i].x);
    ymin = std::min(ymin, r.p[i].y);
    ymax = std::max(ymax, r.p[i].y);
  }
  double w = 0, sx = 0, sy = 0;
  for (std::size_t i = 1; i < r.n; ++i) {
    const double ax = r.p[i].x - r.p[0].x, ay = r.p[i].y - r.p[0].y;
    const double bx = i + 1 < r.n ? r.p[i + 1].x - r.p[0].x : 0.0;
    const double by = i + 1 < r.n ? r.p[i + 1].y - r.p[0].y : 0.0;
    const double c = bx * ay - ax * by;
    w += c;
    sx += (ax + bx) * c;
    sy += (ay + by) * c;
  }
  const Point_2D g(r.p[0].x + sx / (3 * w), r.p[0].y + sy / (3 * w));
  Point_2D candidate[4] = {g, g, g, g};
  double depth[4] = {-1, -1, -1, -1};
  if (const Depth d = depth_of(r, g.x, g.y); d.in)
    depth[0] = d.distance;
  const double fractions[3] = {0.25, 0.5, 0.75};
  for (int k = 0; k < 3; ++k) {
    const double x = xmin + fractions[k] * (xmax - xmin);
    const Point_2D q(x, lowest_stretch_middle(r, x));
    if (const Depth d = depth_of(r, q.x, q.y); d.in) {
      candidate[k + 1] = q;
      depth[k + 1] = d.distance;
    }
  }
  // Eligible candidates ordered by their squared distance to the centroid,
  // each scored by its depth and the weight of its place in that order.
  int order[4], count = 0;
  double squared[4];
  for (int k = 0; k < 4; ++k)
    if (depth[k] >= 0) {
      const double dx = candidate[k].x - g.x, dy = candidate[k].y - g.y;
      squared[count] = dx * dx + dy * dy;
      order[count++] = k;
    }
  for (int i = 0; i < count; ++i)
    for (int j = 0; j + 1 < count - i; ++j)
      if (squared[j] > squared[j + 1]) {
        std::swap(squared[j], squared[j + 1]);
        std::swap(order[j], order[j + 1]);
      }
  const double weights[4] = {2, 1.66666666, 1.33333333, 1};
  const int first_place = depth[0] >= 0 ? 0 : 1;
  double best = 0;
  int winner = depth[0] >= 0 ? 0 : 1;
  for (int i = 0; i < count; ++i) {
    const double score = depth[order[i]] * weights[std::min(3, first_place + i)];
    if (score > best) {
      best = score;
      winner = order[i];
    }
  }
  return candidate[winner];
}

} // namespace label_floor

void BM_polygon_center_floor_plain_passes(benchmark::State& state)
{
  const auto& all = rings();
  for (auto _ : state)
    for (const auto& ring : all)
      benchmark::DoNotOptimize(label_floor::label_point({ring.data(), ring.size()}));
}
BENCHMARK(BM_polygon_center_floor_plain_passes)->Unit(benchmark::kMillisecond);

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

// The two methods choose different points, so before timing each side's
// point of every ring is checked to lie inside it (GEOS decides).
bool centre_points_inside(benchmark::State& state, const Geos_geometries& g)
{
  const auto op = std::static_pointer_cast<Marker_placement_operator>(
      Carto_operator_factory::get_instance()->get_operator(Carto_operator::polygon_center));
  Property_set p;
  p.set_as_integer(2, 1); // label point
  const auto cursor = op->execute(
      std::make_shared<Geometry::Simple_geometry_cursor>(geometries<Geometry::Polygon>(rings())),
      &p, 1);
  for (GEOSGeometry* r : g.items) {
    const auto t = cursor->next();
    GEOSGeometry* ours = t ? GEOSGeom_createPointFromXY_r(g.h, t->xd, t->yd) : nullptr;
    GEOSGeometry* theirs = GEOSPointOnSurface_r(g.h, r);
    const bool inside =
        ours && GEOSContains_r(g.h, r, ours) == 1 && GEOSContains_r(g.h, r, theirs) == 1;
    if (ours)
      GEOSGeom_destroy_r(g.h, ours);
    GEOSGeom_destroy_r(g.h, theirs);
    if (!inside) {
      state.SkipWithError("a label point lies outside its ring");
      return false;
    }
  }
  return true;
}

void BM_point_on_surface_GEOS(benchmark::State& state)
{
  const Geos_geometries g(rings(), true);
  if (!centre_points_inside(state, g))
    return;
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
