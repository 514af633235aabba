// The projection operator on large point sets and a long polyline, beside
// PROJ's proj_trans_generic on the same coordinates: the operator adds
// horizon handling and folding on top of the engine.
#include "geometry/operators/operator_project.h"
#include "geometry/polyline.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_PROJ
#include <proj.h>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

// Times the projection of longitude and latitude in degrees from EPSG:4326 to 3857 and 32632, with
// Operator_project and, when GAVLIN_BENCH_HAVE_PROJ is defined, with PROJ. Each benchmark makes
// its own input, but the generators restart from the same seed, so equal area and count give both
// sides equal coordinates. The operator reads one array and writes another, while PROJ overwrites
// its buffer and needs it refilled before each run. An item is one point or vertex.
constexpr int point_count = 1000000;
constexpr int path_count = 100000;

// Bounds in degrees, low before high on each axis. The order of the fields matters, because the
// constants below fill them by position.
struct Area {
  double lon0, lon1, lat0, lat1;
};
// Stops short of the poles, where the Mercator northing grows without bound, and just short of the
// 180 degree meridian on both sides.
constexpr Area world_area{-179.9, 179.9, -84.0, 84.0};
// UTM zone 32 runs from 6 to 12 degrees east about a central meridian of 9, so this area reaches 3
// degrees past the zone on either side. It stays north of the equator, as 32632 is the northern
// variant.
constexpr Area zone_32{3.0, 15.0, 0.0, 84.0};

std::vector<Point_2D> random_points(const Area& a, int n)
{
  std::mt19937_64 rng(41);
  std::uniform_real_distribution<double> lon(a.lon0, a.lon1), lat(a.lat0, a.lat1);
  std::vector<Point_2D> points(static_cast<size_t>(n));
  for (auto& p : points)
    p = Point_2D(lon(rng), lat(rng));
  return points;
}

// A wandering line that stays inside the area.
std::vector<Point_2D> random_walk(const Area& a, int n)
{
  std::mt19937_64 rng(41);
  std::normal_distribution<double> step(0.0, 0.05);
  std::vector<Point_2D> points(static_cast<size_t>(n));
  // Starts at the middle of the area, which for world_area is (0, 0).
  Point_2D p(0.5 * (a.lon0 + a.lon1), 0.5 * (a.lat0 + a.lat1));
  for (auto& q : points) {
    // Clamps instead of wrapping, so the line never jumps from one edge to the other: from 179.88
    // a step of 0.05 gives 179.93, which is cut to 179.9.
    p.x = std::min(a.lon1, std::max(a.lon0, p.x + step(rng)));
    p.y = std::min(a.lat1, std::max(a.lat0, p.y + step(rng)));
    q = p;
  }
  return points;
}

void project_points(benchmark::State& state, int to, const Area& area)
{
  // The transformation is created once, so its setup stays out of the time.
  auto t = Projection_transformation::create(Spatial_reference::create(4326),
                                             Spatial_reference::create(to));
  auto op = Operator_project::local();
  const auto src = random_points(area, point_count);
  std::vector<Point_2D> dst(src.size());
  // The source is const and the output goes to dst, so every run projects the same degrees with no
  // copy in between.
  for (auto _ : state)
    benchmark::DoNotOptimize(op->transform(t, src.data(), point_count, dst.data()));
  state.SetItemsProcessed(state.iterations() * point_count);
}

void project_polyline(benchmark::State& state)
{
  auto t = Projection_transformation::create(Spatial_reference::create(4326),
                                             Spatial_reference::create(3857));
  auto op = Operator_project::local();
  const auto pts = random_walk(world_area, path_count);
  auto line = std::make_shared<Polyline>();
  line->add_path(pts.data(), path_count, true);
  // Goes through execute on a whole geometry, where project_points calls transform on a bare
  // coordinate array.
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(line, t, nullptr));
  state.SetItemsProcessed(state.iterations() * path_count);
}

} // namespace

static void BM_project_points_4326_to_3857(benchmark::State& state)
{
  project_points(state, 3857, world_area);
}
BENCHMARK(BM_project_points_4326_to_3857)->Unit(benchmark::kMillisecond);

static void BM_project_points_4326_to_32632(benchmark::State& state)
{
  project_points(state, 32632, zone_32);
}
BENCHMARK(BM_project_points_4326_to_32632)->Unit(benchmark::kMillisecond);

static void BM_project_polyline_4326_to_3857(benchmark::State& state)
{
  project_polyline(state);
}
BENCHMARK(BM_project_polyline_4326_to_3857)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_PROJ
namespace {

// proj_trans_generic works in place: each run starts from a fresh copy,
// made outside the timed part.
void peer_points(benchmark::State& state, const char* to, const std::vector<Point_2D>& src)
{
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:4326", to, nullptr);
  // EPSG:4326 puts latitude first by definition. The call returns a new PJ, so raw is destroyed
  // separately.
  PJ* p = proj_normalize_for_visualization(ctx, raw); // longitude first, as ours
  proj_destroy(raw);
  std::vector<Point_2D> buf(src.size());
  const size_t n = src.size();
  for (auto _ : state) {
    state.PauseTiming();
    // Without the refill the second run would take the projected metres of the first as degrees.
    std::memcpy(buf.data(), src.data(), n * sizeof(Point_2D));
    state.ResumeTiming();
    // x and y are interleaved in one array, so both start in buf[0] and advance by
    // sizeof(Point_2D). The null pointers with zero counts leave out height and time. src must not
    // be empty, since buf[0] is read for its address.
    benchmark::DoNotOptimize(proj_trans_generic(p, PJ_FWD, &buf[0].x, sizeof(Point_2D), n,
                                                &buf[0].y, sizeof(Point_2D), n, nullptr, 0, 0,
                                                nullptr, 0, 0));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  // The transformation goes before the context it was created in.
  proj_destroy(p);
  proj_context_destroy(ctx);
}

} // namespace

static void BM_peer_proj_trans_generic_points_4326_to_3857(benchmark::State& state)
{
  peer_points(state, "EPSG:3857", random_points(world_area, point_count));
}
BENCHMARK(BM_peer_proj_trans_generic_points_4326_to_3857)->Unit(benchmark::kMillisecond);

static void BM_peer_proj_trans_generic_points_4326_to_32632(benchmark::State& state)
{
  peer_points(state, "EPSG:32632", random_points(zone_32, point_count));
}
BENCHMARK(BM_peer_proj_trans_generic_points_4326_to_32632)->Unit(benchmark::kMillisecond);

static void BM_peer_proj_trans_generic_polyline_4326_to_3857(benchmark::State& state)
{
  // PROJ gets the walk's vertices as plain points; the arguments match those in project_polyline,
  // so the coordinates do too.
  peer_points(state, "EPSG:3857", random_walk(world_area, path_count));
}
BENCHMARK(BM_peer_proj_trans_generic_polyline_4326_to_3857)->Unit(benchmark::kMillisecond);
#endif
