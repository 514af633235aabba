// Point in polygon and rectangle clipping on a 100,000-vertex polygon,
// beside GEOS doing the same through its C API on the same ring: a point
// classified by a full scan (GEOSContains_r, no preparation) and through the
// segment quad tree (GEOSPreparedContains_r on a prepared polygon; ours also
// with the raster and trees the relational operators build), and the
// polygon clipped to a rectangle over its middle (GEOSClipByRect_r). And the
// intersection and union of two overlapping 10,000-vertex polygons
// (GEOSIntersection_r, GEOSUnion_r), and the union operator on such pairs
// of 1,000 and 10,000 vertices (GEOSUnion_r). The overlay operators on the same pair
// (intersection, difference: GEOSDifference_r), the union operator on
// 10,000 random overlapping squares (GEOSUnaryUnion_r), and the clip
// operator on a 100,000-vertex polyline (GEOSClipByRect_r). And the two
// ways a buffer can merge its strips, and the cost of taking the clip
// polygon through an edit shape and back; and the clip of a polygon of
// 40,000 nested rings.
#include "overlay/clipper.h"
#include "topology/edit_shape.h"
#include "geometry/geometry_cursor.h"
#include "geometry/operators/operator_clip.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geometry/operators/operator_difference.h"
#include "geometry/operators/operator_geodesic_buffer.h"
#include "geometry/operators/operator_intersection.h"
#include "geometry/operators/operator_union.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"
#include "model/internal_utils.h"
#include "lobed_ring.h"
#include "model/multi_path_impl.h"
#include "topology/point_in_polygon_helper.h"
#include "overlay/topological_operations.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
#include <geos_c.h>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr int ring_size = 100000;

const std::vector<Point_2D>& ring()
{
  static const std::vector<Point_2D> r = lobed_ring(ring_size, 46);
  return r;
}

// Query points spread over the ring's envelope, cycled through by the loops.
const std::vector<Point_2D>& queries()
{
  static const std::vector<Point_2D> q = [] {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-95, 95);
    std::vector<Point_2D> out(1024);
    for (Point_2D& p : out)
      p = Point_2D(u(rng), u(rng));
    return out;
  }();
  return q;
}

std::shared_ptr<Polygon> make_polygon(bool accelerated)
{
  auto g = std::make_shared<Polygon>();
  g->add_path(ring().data(), static_cast<int>(ring().size()), true);
  if (accelerated)
    static_cast<Multi_path_impl&>(*g->get_impl_()).build_quad_tree_accelerator_(Acceleration_high);
  return g;
}

// The polygon as the relational operators prepare it: raster and trees.
std::shared_ptr<Polygon> make_accelerated_polygon()
{
  auto g = make_polygon(false);
  Operator_contains::local()->accelerate_geometry(*g, nullptr, Acceleration_high);
  return g;
}

const Envelope_2D clip_extent(-60, -40, 50, 70);

constexpr int overlay_size = 10000;

// The two overlay operands of n vertices: the lobed ring, and another turned
// and moved so that their boundaries cross many times.
std::vector<Point_2D> overlay_ring_of(int which, int n)
{
  std::vector<Point_2D> r = lobed_ring(n, which == 0 ? 1 : 2);
  if (which == 1) {
    const double c = std::cos(0.3), s = std::sin(0.3);
    for (Point_2D& p : r)
      p = Point_2D(c * p.x - s * p.y + 20, s * p.x + c * p.y + 10);
  }
  return r;
}

const std::vector<Point_2D>& overlay_ring(int which)
{
  static const std::vector<Point_2D> rings[2] = {
      lobed_ring(overlay_size, 1), [] {
        std::vector<Point_2D> r = lobed_ring(overlay_size, 2);
        const double c = std::cos(0.3), s = std::sin(0.3);
        for (Point_2D& p : r)
          p = Point_2D(c * p.x - s * p.y + 20, s * p.x + c * p.y + 10);
        return r;
      }()};
  return rings[which];
}

std::shared_ptr<Geometry> overlay_polygon(int which)
{
  auto g = std::make_shared<Polygon>();
  g->add_path(overlay_ring(which).data(), overlay_size, true);
  return g;
}

template <std::shared_ptr<Geometry> (*Op)(
    const std::shared_ptr<Geometry>&, const std::shared_ptr<Geometry>&,
    const std::shared_ptr<Spatial_reference>&, Progress_tracker*)>
void overlay(benchmark::State& state)
{
  const std::shared_ptr<Geometry> a = overlay_polygon(0), b = overlay_polygon(1);
  for (auto _ : state)
    benchmark::DoNotOptimize(Op(a, b, nullptr, nullptr));
  state.SetItemsProcessed(state.iterations());
}

void BM_overlay_intersection(benchmark::State& state)
{
  overlay<&Topological_operations::intersection>(state);
}
BENCHMARK(BM_overlay_intersection)->Unit(benchmark::kMillisecond);

void BM_overlay_union(benchmark::State& state)
{
  overlay<&Topological_operations::dissolve>(state);
}
BENCHMARK(BM_overlay_union)->Unit(benchmark::kMillisecond);

// The same pair through the operators, which settle cheap cases first and
// cut both operands to where they meet.
template <class Op>
void overlay_operator(benchmark::State& state)
{
  const std::shared_ptr<Geometry> a = overlay_polygon(0), b = overlay_polygon(1);
  const auto op = Op::local();
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(a, b, nullptr, nullptr));
  state.SetItemsProcessed(state.iterations());
}

void BM_intersection_operator(benchmark::State& state)
{
  overlay_operator<Operator_intersection>(state);
}
BENCHMARK(BM_intersection_operator)->Unit(benchmark::kMillisecond);

void BM_difference_operator(benchmark::State& state)
{
  overlay_operator<Operator_difference>(state);
}
BENCHMARK(BM_difference_operator)->Unit(benchmark::kMillisecond);

void BM_union_operator_pair(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  auto a = std::make_shared<Polygon>(), b = std::make_shared<Polygon>();
  a->add_path(overlay_ring_of(0, n).data(), n, true);
  b->add_path(overlay_ring_of(1, n).data(), n, true);
  const auto op = Operator_union::local();
  double area = 0.0;
  for (auto _ : state) {
    const auto merged = op->execute(a, b, nullptr, nullptr);
    benchmark::DoNotOptimize(merged);
    area = merged->calculate_area_2D();
  }
  state.SetItemsProcessed(state.iterations());
  // Beside the peer's: the same area is the same union.
  state.counters["area"] = area;
}
BENCHMARK(BM_union_operator_pair)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

constexpr int square_count = 10000;

struct Square {
  double x, y, side;
};

// Squares of side 1 to 4 over a 200 by 200 field: most overlap others.
const std::vector<Square>& squares()
{
  static const std::vector<Square> s = [] {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> at(0, 200), side(1, 4);
    std::vector<Square> out(square_count);
    for (Square& q : out)
      q = {at(rng), at(rng), side(rng)};
    return out;
  }();
  return s;
}

std::vector<Point_2D> square_ring(const Square& q)
{
  return {{q.x, q.y}, {q.x, q.y + q.side}, {q.x + q.side, q.y + q.side}, {q.x + q.side, q.y}};
}

void BM_union_operator_squares(benchmark::State& state)
{
  std::vector<std::shared_ptr<Geometry>> inputs;
  for (const Square& q : squares()) {
    auto g = std::make_shared<Polygon>();
    g->add_path(square_ring(q).data(), 4, true);
    inputs.push_back(g);
  }
  const auto op = Operator_union::local();
  for (auto _ : state) {
    auto list = std::make_shared<std::vector<std::shared_ptr<Geometry>>>(inputs);
    benchmark::DoNotOptimize(
        op->execute(std::make_shared<Simple_geometry_cursor>(list), nullptr, nullptr)->next());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_union_operator_squares)->Unit(benchmark::kMillisecond);

// The strips of a geodesic buffer, one per segment of a 200-segment
// zigzag, merged the two ways a buffer can: every strip as a ring of one
// polygon under one winding simplify, or through the union operator. The
// area counter shows that both give the same area.
const std::vector<std::shared_ptr<Geometry>>& zigzag_strips()
{
  static const std::vector<std::shared_ptr<Geometry>> strips = [] {
    const auto wgs84 = Spatial_reference::create(4326);
    std::vector<std::shared_ptr<Geometry>> out;
    for (int i = 0; i < 200; ++i) {
      auto segment = std::make_shared<Polyline>();
      segment->start_path(Point_2D(i * 0.2, (i % 2) * 0.2));
      segment->line_to(Point_2D((i + 1) * 0.2, ((i + 1) % 2) * 0.2));
      out.push_back(Operator_geodesic_buffer::local()->execute(
          segment, wgs84, Geodetic_curve::geodesic, 5000.0, std::nan(""), false, nullptr));
    }
    return out;
  }();
  return strips;
}

void BM_strip_merge_winding(benchmark::State& state)
{
  double area = 0;
  for (auto _ : state) {
    auto all = std::make_shared<Polygon>();
    for (const auto& strip : zigzag_strips())
      all->add(static_cast<const Multi_path&>(*strip), false);
    const double t = Internal_utils::calculate_tolerance_from_geometry(nullptr, *all, true);
    const auto merged = Topological_operations::planar_simplify(all, t, true, false, nullptr);
    area = merged->calculate_area_2D();
    benchmark::DoNotOptimize(merged);
  }
  state.counters["area"] = area;
}
BENCHMARK(BM_strip_merge_winding)->Unit(benchmark::kMillisecond);

void BM_strip_merge_union(benchmark::State& state)
{
  const auto op = Operator_union::local();
  double area = 0;
  for (auto _ : state) {
    auto list = std::make_shared<std::vector<std::shared_ptr<Geometry>>>(zigzag_strips());
    const auto merged =
        op->execute(std::make_shared<Simple_geometry_cursor>(list), nullptr, nullptr)->next();
    area = merged->calculate_area_2D();
    benchmark::DoNotOptimize(merged);
  }
  state.counters["area"] = area;
}
BENCHMARK(BM_strip_merge_union)->Unit(benchmark::kMillisecond);

constexpr int walk_size = 100000;

// A random walk that wanders in and out of the clip rectangle.
const std::vector<Point_2D>& walk()
{
  static const std::vector<Point_2D> w = [] {
    std::mt19937_64 rng(17);
    std::normal_distribution<double> step(0, 1);
    std::vector<Point_2D> out(walk_size);
    Point_2D p(0, 0);
    for (Point_2D& v : out) {
      p = Point_2D(std::fmod(p.x + step(rng) + 300, 200) - 100,
                   std::fmod(p.y + step(rng) + 300, 200) - 100);
      v = p;
    }
    return out;
  }();
  return w;
}

void BM_clip_operator_polyline(benchmark::State& state)
{
  auto g = std::make_shared<Polyline>();
  g->add_path(walk().data(), walk_size, false);
  const std::shared_ptr<Geometry> line = g;
  const auto op = Operator_clip::local();
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(line, clip_extent, nullptr, nullptr));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_clip_operator_polyline)->Unit(benchmark::kMillisecond);

// A point classified by a full scan, through the segment quad tree alone,
// or with the raster and trees the relational operators build.
enum class Pip_form { scan, quad_tree, accelerated };

void BM_point_in_polygon(benchmark::State& state, Pip_form form)
{
  const std::shared_ptr<Polygon> g = form == Pip_form::accelerated
                                         ? make_accelerated_polygon()
                                         : make_polygon(form == Pip_form::quad_tree);
  const std::vector<Point_2D>& q = queries();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PointInPolygonHelper::IsPointInPolygon(*g, q[i], 0.0));
    i = (i + 1) % q.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_point_in_polygon, scan, Pip_form::scan);
BENCHMARK_CAPTURE(BM_point_in_polygon, quad_tree, Pip_form::quad_tree);
BENCHMARK_CAPTURE(BM_point_in_polygon, accelerated, Pip_form::accelerated);

void BM_clip_polygon(benchmark::State& state)
{
  const std::shared_ptr<Geometry> g = make_polygon(false);
  for (auto _ : state)
    benchmark::DoNotOptimize(Clipper::clip(g, clip_extent, 0.0, 0.0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_clip_polygon)->Unit(benchmark::kMillisecond);

// A polygon of 100 by 100 parts, each a square with a lake that holds an
// island with a pond of its own: 40,000 rings. The extent cuts through the
// parts of the first row and column, whose rings the clip walks anew, so
// that it puts each hole after the exterior ring that holds it.
void BM_clip_polygon_holed_parts(benchmark::State& state)
{
  auto g = std::make_shared<Polygon>();
  const auto square = [&](double x0, double y0, double x1, double y1, bool exterior) {
    std::vector<Point_2D> r = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    if (!exterior)
      std::reverse(r.begin(), r.end());
    g->add_path(r.data(), 4, true);
  };
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j) {
      const double x = 10.0 * i, y = 10.0 * j;
      square(x, y, x + 8, y + 8, true);
      square(x + 1, y + 1, x + 7, y + 7, false);
      square(x + 3, y + 3, x + 5, y + 5, true);
      square(x + 3.5, y + 3.5, x + 4.5, y + 4.5, false);
    }
  const Envelope_2D extent(3.2, 3.2, 999, 999);
  const std::shared_ptr<Geometry> polygon = g;
  for (auto _ : state)
    benchmark::DoNotOptimize(Clipper::clip(polygon, extent, 0.0, 0.0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_clip_polygon_holed_parts)->Unit(benchmark::kMillisecond);

// What any clip built on the edit shape pays before cutting a side: the
// clip polygon's ring into an edit shape and a polygon back out of it.
void BM_clip_polygon_edit_shape_round_trip(benchmark::State& state)
{
  const std::shared_ptr<Geometry> g = make_polygon(false);
  for (auto _ : state) {
    Edit_shape shape;
    const int handle = shape.add_geometry(*g);
    benchmark::DoNotOptimize(shape.get_geometry(handle));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_clip_polygon_edit_shape_round_trip)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  ~Geos() { GEOS_finish_r(h); }
};

GEOSGeometry* geos_polygon(GEOSContextHandle_t h, const std::vector<Point_2D>& r = ring())
{
  const unsigned n = static_cast<unsigned>(r.size());
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, n + 1, 2);
  for (unsigned i = 0; i <= n; ++i)
    GEOSCoordSeq_setXY_r(h, seq, i, r[i % n].x, r[i % n].y);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

std::vector<GEOSGeometry*> geos_points(GEOSContextHandle_t h)
{
  std::vector<GEOSGeometry*> out;
  for (const Point_2D& p : queries())
    out.push_back(GEOSGeom_createPointFromXY_r(h, p.x, p.y));
  return out;
}

void BM_geos_contains(benchmark::State& state)
{
  Geos geos;
  GEOSGeometry* g = geos_polygon(geos.h);
  std::vector<GEOSGeometry*> q = geos_points(geos.h);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GEOSContains_r(geos.h, g, q[i]));
    i = (i + 1) % q.size();
  }
  state.SetItemsProcessed(state.iterations());
  for (GEOSGeometry* p : q)
    GEOSGeom_destroy_r(geos.h, p);
  GEOSGeom_destroy_r(geos.h, g);
}
BENCHMARK(BM_geos_contains);

void BM_geos_prepared_contains(benchmark::State& state)
{
  Geos geos;
  GEOSGeometry* g = geos_polygon(geos.h);
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(geos.h, g);
  std::vector<GEOSGeometry*> q = geos_points(geos.h);
  // The first query builds the point locator's index; keep it out of the loop.
  GEOSPreparedContains_r(geos.h, prepared, q[0]);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GEOSPreparedContains_r(geos.h, prepared, q[i]));
    i = (i + 1) % q.size();
  }
  state.SetItemsProcessed(state.iterations());
  for (GEOSGeometry* p : q)
    GEOSGeom_destroy_r(geos.h, p);
  GEOSPreparedGeom_destroy_r(geos.h, prepared);
  GEOSGeom_destroy_r(geos.h, g);
}
BENCHMARK(BM_geos_prepared_contains);

// GEOS's rectangle clip of g per iteration; g is destroyed afterwards.
void time_geos_clip_by_rect(benchmark::State& state, GEOSContextHandle_t h, GEOSGeometry* g)
{
  for (auto _ : state) {
    GEOSGeometry* out = GEOSClipByRect_r(h, g, clip_extent.xmin, clip_extent.ymin, clip_extent.xmax,
                                         clip_extent.ymax);
    benchmark::DoNotOptimize(out);
    GEOSGeom_destroy_r(h, out);
  }
  state.SetItemsProcessed(state.iterations());
  GEOSGeom_destroy_r(h, g);
}

void BM_geos_clip_by_rect(benchmark::State& state)
{
  Geos geos;
  time_geos_clip_by_rect(state, geos.h, geos_polygon(geos.h));
}
BENCHMARK(BM_geos_clip_by_rect)->Unit(benchmark::kMillisecond);

template <GEOSGeometry* (*Op)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*)>
void geos_overlay(benchmark::State& state)
{
  Geos geos;
  GEOSGeometry* a = geos_polygon(geos.h, overlay_ring(0));
  GEOSGeometry* b = geos_polygon(geos.h, overlay_ring(1));
  for (auto _ : state) {
    GEOSGeometry* out = Op(geos.h, a, b);
    benchmark::DoNotOptimize(out);
    GEOSGeom_destroy_r(geos.h, out);
  }
  state.SetItemsProcessed(state.iterations());
  GEOSGeom_destroy_r(geos.h, a);
  GEOSGeom_destroy_r(geos.h, b);
}

void BM_geos_intersection(benchmark::State& state)
{
  geos_overlay<GEOSIntersection_r>(state);
}
BENCHMARK(BM_geos_intersection)->Unit(benchmark::kMillisecond);

void BM_geos_union(benchmark::State& state)
{
  geos_overlay<GEOSUnion_r>(state);
}
BENCHMARK(BM_geos_union)->Unit(benchmark::kMillisecond);

void BM_geos_difference(benchmark::State& state)
{
  geos_overlay<GEOSDifference_r>(state);
}
BENCHMARK(BM_geos_difference)->Unit(benchmark::kMillisecond);

void BM_geos_union_pair(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  Geos geos;
  GEOSGeometry* a = geos_polygon(geos.h, overlay_ring_of(0, n));
  GEOSGeometry* b = geos_polygon(geos.h, overlay_ring_of(1, n));
  double area = 0.0;
  for (auto _ : state) {
    GEOSGeometry* out = GEOSUnion_r(geos.h, a, b);
    benchmark::DoNotOptimize(out);
    GEOSArea_r(geos.h, out, &area);
    GEOSGeom_destroy_r(geos.h, out);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["area"] = area;
  GEOSGeom_destroy_r(geos.h, a);
  GEOSGeom_destroy_r(geos.h, b);
}
BENCHMARK(BM_geos_union_pair)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_geos_unary_union_squares(benchmark::State& state)
{
  Geos geos;
  std::vector<GEOSGeometry*> parts;
  for (const Square& q : squares())
    parts.push_back(geos_polygon(geos.h, square_ring(q)));
  GEOSGeometry* all = GEOSGeom_createCollection_r(geos.h, GEOS_MULTIPOLYGON, parts.data(),
                                                  static_cast<unsigned>(parts.size()));
  for (auto _ : state) {
    GEOSGeometry* out = GEOSUnaryUnion_r(geos.h, all);
    benchmark::DoNotOptimize(out);
    GEOSGeom_destroy_r(geos.h, out);
  }
  state.SetItemsProcessed(state.iterations());
  GEOSGeom_destroy_r(geos.h, all);
}
BENCHMARK(BM_geos_unary_union_squares)->Unit(benchmark::kMillisecond);

void BM_geos_clip_by_rect_polyline(benchmark::State& state)
{
  Geos geos;
  const std::vector<Point_2D>& w = walk();
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(geos.h, static_cast<unsigned>(w.size()), 2);
  for (unsigned i = 0; i < w.size(); ++i)
    GEOSCoordSeq_setXY_r(geos.h, seq, i, w[i].x, w[i].y);
  time_geos_clip_by_rect(state, geos.h, GEOSGeom_createLineString_r(geos.h, seq));
}
BENCHMARK(BM_geos_clip_by_rect_polyline)->Unit(benchmark::kMillisecond);
#endif

} // namespace
