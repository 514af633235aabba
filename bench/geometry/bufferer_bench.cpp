// The planar buffer beside GEOS's buffer with 24 segments per quarter
// circle (GEOSBuffer), on the same inputs: a 10,000-vertex polyline, a
// 10,000-vertex sine wave, a 10,000-vertex polygon, 10,000 points and a
// 1,000-vertex polyline. Both sides make 96-gon arcs.
#include "geometry/multi_point.h"
#include "geometry/operators/operator_buffer.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "lobed_ring.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
#include <geos_c.h>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr int quadrant_segments = 24;

// A random walk eastwards, crossing itself now and then at the distance.
std::vector<Point_2D> walk(int n, unsigned seed)
{
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Point_2D> v;
  v.reserve(n);
  Point_2D p(0.0, 0.0);
  for (int i = 0; i < n; ++i) {
    v.push_back(p);
    p = Point_2D(p.x + 1.0 + 0.5 * u(rng), p.y + u(rng));
  }
  return v;
}

const std::vector<Point_2D>& line_10k()
{
  static const std::vector<Point_2D> v = walk(10000, 11);
  return v;
}
const std::vector<Point_2D>& line_1k()
{
  static const std::vector<Point_2D> v = walk(1000, 12);
  return v;
}
// 50 periods of 200 vertices each, amplitude 10 over a wavelength of 40:
// the bends are sharper than the distance on the inner side of no crest
// (radius of curvature about 4), so every inner offset shrinks but none
// folds, and each short segment makes its own small corner loop.
const std::vector<Point_2D>& sine_10k()
{
  static const std::vector<Point_2D> v = [] {
    constexpr double pi = 3.14159265358979323846;
    std::vector<Point_2D> p(10000);
    for (int i = 0; i < 10000; ++i)
      p[i] = Point_2D(0.2 * i, 10.0 * std::sin(2.0 * pi * i / 200.0));
    return p;
  }();
  return v;
}
const std::vector<Point_2D>& ring_10k()
{
  static const std::vector<Point_2D> v = lobed_ring(10000, 13);
  return v;
}
const std::vector<Point_2D>& points_10k()
{
  static const std::vector<Point_2D> v = [] {
    std::mt19937_64 rng(14);
    std::uniform_real_distribution<double> u(0.0, 1000.0);
    std::vector<Point_2D> p(10000);
    for (auto& q : p)
      q = Point_2D(u(rng), u(rng));
    return p;
  }();
  return v;
}

// Distances: a few units for the lines (neighbouring stretches overlap), 2
// for the lobed ring, 3 for points 10 apart on average (many overlaps).
constexpr double line_distance = 2.0;
constexpr double ring_distance = 2.0;
constexpr double sine_distance = 2.0;
constexpr double point_distance = 3.0;

std::shared_ptr<Geometry> polyline_of(const std::vector<Point_2D>& pts)
{
  auto g = std::make_shared<Polyline>();
  g->add_path(pts.data(), static_cast<int>(pts.size()), true);
  return g;
}
std::shared_ptr<Geometry> polygon_of(const std::vector<Point_2D>& pts)
{
  auto g = std::make_shared<Polygon>();
  g->add_path(pts.data(), static_cast<int>(pts.size()), true);
  return g;
}
std::shared_ptr<Geometry> multi_point_of(const std::vector<Point_2D>& pts)
{
  auto g = std::make_shared<Multi_point>();
  for (const Point_2D& p : pts)
    g->add(p);
  return g;
}

void ours(benchmark::State& state, const std::shared_ptr<Geometry>& g, double d)
{
  auto op = Operator_buffer::local();
  int vertices = 0;
  double area = 0.0;
  for (auto _ : state) {
    auto r = op->execute(g, nullptr, d, nullptr);
    benchmark::DoNotOptimize(r);
    vertices = static_cast<const Multi_vertex_geometry&>(*r).get_point_count();
    area = r->calculate_area_2D();
  }
  state.SetItemsProcessed(state.iterations());
  // The output size beside the peer's: equal arcs should give about equal
  // counts (the peer also counts each ring's closing vertex), so a gap in
  // speed is not a gap in work done; the areas show both cover the same
  // ground (they differ only by where the arcs' chords fall).
  state.counters["vertices"] = vertices;
  state.counters["area"] = area;
}

void BM_buffer_polyline_10k(benchmark::State& state)
{
  ours(state, polyline_of(line_10k()), line_distance);
}
BENCHMARK(BM_buffer_polyline_10k)->Unit(benchmark::kMillisecond);
void BM_buffer_sine_10k(benchmark::State& state)
{
  ours(state, polyline_of(sine_10k()), sine_distance);
}
BENCHMARK(BM_buffer_sine_10k)->Unit(benchmark::kMillisecond);
void BM_buffer_polygon_10k(benchmark::State& state)
{
  ours(state, polygon_of(ring_10k()), ring_distance);
}
BENCHMARK(BM_buffer_polygon_10k)->Unit(benchmark::kMillisecond);
void BM_buffer_points_10k(benchmark::State& state)
{
  ours(state, multi_point_of(points_10k()), point_distance);
}
BENCHMARK(BM_buffer_points_10k)->Unit(benchmark::kMillisecond);
void BM_buffer_polyline_1k(benchmark::State& state)
{
  ours(state, polyline_of(line_1k()), line_distance);
}
BENCHMARK(BM_buffer_polyline_1k)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  ~Geos() { GEOS_finish_r(h); }
  GEOSCoordSequence* sequence(std::vector<Point_2D> pts, bool close) const
  {
    if (close)
      pts.push_back(pts.front());
    return GEOSCoordSeq_copyFromBuffer_r(h, &pts[0].x, static_cast<unsigned>(pts.size()), 0, 0);
  }
  GEOSGeometry* line(const std::vector<Point_2D>& pts) const
  {
    return GEOSGeom_createLineString_r(h, sequence(pts, false));
  }
  GEOSGeometry* polygon(const std::vector<Point_2D>& pts) const
  {
    return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, sequence(pts, true)), nullptr,
                                    0);
  }
  GEOSGeometry* points(const std::vector<Point_2D>& pts) const
  {
    std::vector<GEOSGeometry*> parts;
    parts.reserve(pts.size());
    for (const Point_2D& p : pts)
      parts.push_back(GEOSGeom_createPointFromXY_r(h, p.x, p.y));
    return GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, parts.data(),
                                       static_cast<unsigned>(parts.size()));
  }
};

void theirs(benchmark::State& state, const Geos& g, GEOSGeometry* input, double d)
{
  int vertices = 0;
  double area = 0.0;
  for (auto _ : state) {
    GEOSGeometry* r = GEOSBuffer_r(g.h, input, d, quadrant_segments);
    benchmark::DoNotOptimize(r);
    vertices = GEOSGetNumCoordinates_r(g.h, r);
    GEOSArea_r(g.h, r, &area);
    GEOSGeom_destroy_r(g.h, r);
  }
  GEOSGeom_destroy_r(g.h, input);
  state.SetItemsProcessed(state.iterations());
  state.counters["vertices"] = vertices;
  state.counters["area"] = area;
}

void BM_geos_buffer_polyline_10k(benchmark::State& state)
{
  Geos g;
  theirs(state, g, g.line(line_10k()), line_distance);
}
BENCHMARK(BM_geos_buffer_polyline_10k)->Unit(benchmark::kMillisecond);
void BM_geos_buffer_sine_10k(benchmark::State& state)
{
  Geos g;
  theirs(state, g, g.line(sine_10k()), sine_distance);
}
BENCHMARK(BM_geos_buffer_sine_10k)->Unit(benchmark::kMillisecond);
void BM_geos_buffer_polygon_10k(benchmark::State& state)
{
  Geos g;
  theirs(state, g, g.polygon(ring_10k()), ring_distance);
}
BENCHMARK(BM_geos_buffer_polygon_10k)->Unit(benchmark::kMillisecond);
void BM_geos_buffer_points_10k(benchmark::State& state)
{
  Geos g;
  theirs(state, g, g.points(points_10k()), point_distance);
}
BENCHMARK(BM_geos_buffer_points_10k)->Unit(benchmark::kMillisecond);
void BM_geos_buffer_polyline_1k(benchmark::State& state)
{
  Geos g;
  theirs(state, g, g.line(line_1k()), line_distance);
}
BENCHMARK(BM_geos_buffer_polyline_1k)->Unit(benchmark::kMillisecond);
#endif

} // namespace
