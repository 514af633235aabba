// Point in polygon and rectangle clipping on a 100,000-vertex polygon,
// beside GEOS doing the same through its C API on the same ring: a point
// classified by a full scan (GEOSContains_r, no preparation) and through the
// segment quad tree (GEOSPreparedContains_r on a prepared polygon), and the
// polygon clipped to a rectangle over its middle (GEOSClipByRect_r). And the
// intersection and union of two overlapping 10,000-vertex polygons
// (GEOSIntersection_r, GEOSUnion_r).
#include "clipper.h"
#include "geometry/polygon.h"
#include "multi_path_impl.h"
#include "point_in_polygon_helper.h"
#include "topological_operations.h"

#include <benchmark/benchmark.h>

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

// A clockwise ring of n vertices around the origin: seven lobes between
// radii 55 and 95, each vertex off the lobe by up to 0.5.
std::vector<Point_2D> lobed_ring(int n, unsigned seed)
{
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> noise(-0.5, 0.5);
  std::vector<Point_2D> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = -2.0 * 3.141592653589793 * i / n;
    const double radius = 75.0 + 20.0 * std::sin(7.0 * a) + noise(rng);
    v[i] = Point_2D(radius * std::cos(a), radius * std::sin(a));
  }
  return v;
}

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

const Envelope_2D clip_extent(-60, -40, 50, 70);

constexpr int overlay_size = 10000;

// The two overlay operands: the lobed ring, and another turned and moved so
// that their boundaries cross many times.
const std::vector<Point_2D>& overlay_ring(int which)
{
  static const std::vector<Point_2D> rings[2] = {lobed_ring(overlay_size, 1), [] {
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

void BM_overlay_intersection(benchmark::State& state)
{
  const std::shared_ptr<Geometry> a = overlay_polygon(0), b = overlay_polygon(1);
  for (auto _ : state)
    benchmark::DoNotOptimize(Topological_operations::intersection(a, b, nullptr, nullptr));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_overlay_intersection)->Unit(benchmark::kMillisecond);

void BM_overlay_union(benchmark::State& state)
{
  const std::shared_ptr<Geometry> a = overlay_polygon(0), b = overlay_polygon(1);
  for (auto _ : state)
    benchmark::DoNotOptimize(Topological_operations::dissolve(a, b, nullptr, nullptr));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_overlay_union)->Unit(benchmark::kMillisecond);

void BM_point_in_polygon_scan(benchmark::State& state)
{
  const std::shared_ptr<Polygon> g = make_polygon(false);
  const std::vector<Point_2D>& q = queries();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PointInPolygonHelper::IsPointInPolygon(*g, q[i], 0.0));
    i = (i + 1) % q.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_point_in_polygon_scan);

void BM_point_in_polygon_quad_tree(benchmark::State& state)
{
  const std::shared_ptr<Polygon> g = make_polygon(true);
  const std::vector<Point_2D>& q = queries();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PointInPolygonHelper::IsPointInPolygon(*g, q[i], 0.0));
    i = (i + 1) % q.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_point_in_polygon_quad_tree);

void BM_clip_polygon(benchmark::State& state)
{
  const std::shared_ptr<Geometry> g = make_polygon(false);
  for (auto _ : state)
    benchmark::DoNotOptimize(Clipper::clip(g, clip_extent, 0.0, 0.0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_clip_polygon)->Unit(benchmark::kMillisecond);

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

void BM_geos_clip_by_rect(benchmark::State& state)
{
  Geos geos;
  GEOSGeometry* g = geos_polygon(geos.h);
  for (auto _ : state) {
    GEOSGeometry* out =
        GEOSClipByRect_r(geos.h, g, clip_extent.xmin, clip_extent.ymin, clip_extent.xmax, clip_extent.ymax);
    benchmark::DoNotOptimize(out);
    GEOSGeom_destroy_r(geos.h, out);
  }
  state.SetItemsProcessed(state.iterations());
  GEOSGeom_destroy_r(geos.h, g);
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

void BM_geos_intersection(benchmark::State& state) { geos_overlay<GEOSIntersection_r>(state); }
BENCHMARK(BM_geos_intersection)->Unit(benchmark::kMillisecond);

void BM_geos_union(benchmark::State& state) { geos_overlay<GEOSUnion_r>(state); }
BENCHMARK(BM_geos_union)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
