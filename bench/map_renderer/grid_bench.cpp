// The latitude-longitude grid's pulse computation for a 1920 x 1080 view,
// on web Mercator (straight lines) and on a south polar map (densified
// lines), beside the same lines projected by hand with PROJ: the view
// unprojected to degrees, each meridian and parallel at the grid's interval
// projected, and on the polar map halved until every chord's midpoint lies
// on it; both sides' point counts are checked equal. Labels are off on both
// sides: the peer lays out no text. A third row times the background
// grid's prepare and draw on the software rasteriser. The paired row times
// the grid and PROJ turn about in one loop.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "../paired_timing.h"
#include "gl_host.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"
#include "geometry/spatial_reference.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/grids/lat_lon_grid_renderer.h"
#include "map_renderer/grids/projection_cache.h"
#include "map_renderer/grids/simple_grid.h"
#include "map_test_support.h"

#if GAVLIN_BENCH_HAVE_PROJ
#include <proj.h>
#endif

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
using geo::Point_2D;

constexpr double inches_per_metre = 39.37;

struct Grid_view {
  int wkid;
  Point_2D centre;
  double scale;
};
// 1:1000000 near the equator (0.5 degree lines); 1:20000000 over the pole.
const Grid_view views[] = {{3857, Point_2D(0, 0), 1000000}, {3031, Point_2D(0, 0), 20000000}};

std::shared_ptr<mr::Display_properties> view_of(const Grid_view& v)
{
  return mr::Display_properties::create(inches_per_metre, v.centre, v.scale, 0, 1920, 1080, 96);
}

struct Bound {
  explicit Bound(const Grid_view& v)
      : map(map_renderer_test::make_map()),
        level(mr::Lat_lon_grid_renderer::create("Grid",
                                                [] {
                                                  mr::Grid_renderer::Style s;
                                                  s.labels_visible = false;
                                                  return s;
                                                }())),
        d(view_of(v))
  {
    level->init(map, mr::Projection_cache::create(geo::Spatial_reference::create(v.wkid)));
  }
  ~Bound() { level->uninitialize(nullptr); }
  // Points of every line one computation adds.
  long calculate()
  {
    level->apply_properties({}); // forgets what was computed
    mr::Grid_renderer::Grid_sequences q(level->lines_buffer()->create_sequence_factory(
        mr::Sequence_factory_mode::all, -1, d->units_per_pixel()));
    level->calculate(d, q);
    long points = 0;
    for (const auto& line : q.added_lines())
      points += line.points;
    return points;
  }
  std::shared_ptr<mr::Map> map;
  std::shared_ptr<mr::Lat_lon_grid_renderer> level;
  std::shared_ptr<mr::Display_properties> d;
};

void BM_grid_lat_lon_calculate(benchmark::State& state)
{
  Bound bound(views[state.range(0)]);
  long points = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(points = bound.calculate());
  state.counters["points"] = double(points);
}
BENCHMARK(BM_grid_lat_lon_calculate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

#if GAVLIN_BENCH_HAVE_PROJ
// The same lines with PROJ: degrees in, map metres out.
class Proj_grid {
public:
  explicit Proj_grid(int wkid)
  {
    context_ = proj_context_create();
    char target[32];
    std::snprintf(target, sizeof target, "EPSG:%d", wkid);
    PJ* raw = proj_create_crs_to_crs(context_, "EPSG:4326", target, nullptr);
    to_map_ = proj_normalize_for_visualization(context_, raw);
    proj_destroy(raw);
    pannable_ = wkid == 3857;
  }
  ~Proj_grid()
  {
    proj_destroy(to_map_);
    proj_context_destroy(context_);
  }
  Point_2D forward(double lon, double lat) const
  {
    const PJ_COORD c = proj_trans(to_map_, PJ_FWD, proj_coord(lon, lat, 0, 0));
    return std::isfinite(c.xy.x) && std::isfinite(c.xy.y) ? Point_2D(c.xy.x, c.xy.y)
                                                          : Point_2D(NAN, NAN);
  }
  Point_2D inverse(const Point_2D& p) const
  {
    const PJ_COORD c = proj_trans(to_map_, PJ_INV, proj_coord(p.x, p.y, 0, 0));
    return Point_2D(c.xy.x, c.xy.y);
  }
  long lines(const mr::Display_properties& d, double interval) const
  {
    geo::Envelope_2D e = d.north_aligned_visible_envelope();
    e.zoom(1.3, 1.3);
    double west = 180, east = -180, south = 90, north = -90;
    if (pannable_) {
      const Point_2D a = inverse(Point_2D(e.xmin, e.ymin)), b = inverse(Point_2D(e.xmax, e.ymax));
      west = a.x, south = a.y, east = b.x, north = b.y;
    } else {
      const double cx = (e.xmin + e.xmax) / 2, cy = (e.ymin + e.ymax) / 2;
      for (const Point_2D& p :
           {Point_2D(e.xmin, e.ymin), Point_2D(e.xmin, cy), Point_2D(e.xmin, e.ymax),
            Point_2D(cx, e.ymax), Point_2D(e.xmax, e.ymax), Point_2D(e.xmax, cy),
            Point_2D(e.xmax, e.ymin), Point_2D(cx, e.ymin)}) {
        const Point_2D g = inverse(p);
        west = std::min(west, g.x), east = std::max(east, g.x);
        south = std::min(south, g.y), north = std::max(north, g.y);
      }
      // A view over the pole reaches every longitude down to the pole.
      if (e.contains(forward(0, -90)))
        west = -180, east = 180, south = -90;
      west = std::max(west, -179.9999), east = std::min(east, 179.9999);
      south = std::max(south, -87.0);
    }
    long points = 0;
    const auto line = [&](Point_2D a, Point_2D b) {
      const Point_2D pa = forward(a.x, a.y), pb = forward(b.x, b.y);
      if (pa.is_NAN() || pb.is_NAN())
        return;
      long n = 1;
      if (pannable_)
        n = 2;
      else
        halve(a, b, pa, pb, n);
      if (n >= 2)
        points += n;
    };
    double lon0 = interval * std::ceil(west / interval),
           lat0 = interval * std::ceil(south / interval);
    for (int k = 0; lon0 + k * interval < east; ++k)
      line(Point_2D(lon0 + k * interval, south), Point_2D(lon0 + k * interval, north));
    for (int k = 0; lat0 + k * interval < north; ++k)
      line(Point_2D(west, lat0 + k * interval), Point_2D(east, lat0 + k * interval));
    // The outline's sides.
    line(Point_2D(west, south), Point_2D(west, north));
    line(Point_2D(west, north), Point_2D(east, north));
    line(Point_2D(east, north), Point_2D(east, south));
    line(Point_2D(east, south), Point_2D(west, south));
    return points;
  }

private:
  void halve(const Point_2D& a, const Point_2D& b, const Point_2D& pa, const Point_2D& pb,
             long& n) const
  {
    const Point_2D m((a.x + b.x) / 2, (a.y + b.y) / 2);
    const Point_2D pm = forward(m.x, m.y);
    if (pm.is_NAN())
      return;
    const double cx = pa.x - pb.x, cy = pa.y - pb.y, chord = cx * cx + cy * cy;
    if (chord > 2.220446049250313e-16 &&
        std::fabs(cx * (pa.y - pm.y) - cy * (pa.x - pm.x)) / chord > 0.001) {
      halve(a, m, pa, pm, n);
      halve(m, b, pm, pb, n);
      return;
    }
    ++n;
  }

  PJ_CONTEXT* context_;
  PJ* to_map_;
  bool pannable_;
};

void BM_grid_lat_lon_peer_proj(benchmark::State& state)
{
  const Grid_view& v = views[state.range(0)];
  const auto d = view_of(v);
  const double interval = mr::Lat_lon_grid_renderer::choose_interval(d->scale(), 0);
  Proj_grid peer(v.wkid);
  long points = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(points = peer.lines(*d, interval));
  Bound bound(v);
  const long ours = bound.calculate();
  state.counters["grid_points"] = double(ours);
  if (std::labs(ours - points) > std::max(4L, points / 50))
    state.SkipWithError("the grid and PROJ made different lines");
  state.counters["points"] = double(points);
}
BENCHMARK(BM_grid_lat_lon_peer_proj)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Both sides in one loop, turn about, so that both meet the same machine:
// `speedup` is PROJ's time over the grid's.
void BM_grid_lat_lon_paired(benchmark::State& state)
{
  const Grid_view& v = views[state.range(0)];
  Bound bound(v);
  const double interval = mr::Lat_lon_grid_renderer::choose_interval(bound.d->scale(), 0);
  Proj_grid peer(v.wkid);
  long ours = 0, points = 0;
  bench_pair::Paired_clock clock;
  for (auto _ : state)
    clock.turn(
        state, [&] { benchmark::DoNotOptimize(ours = bound.calculate()); },
        [&] { benchmark::DoNotOptimize(points = peer.lines(*bound.d, interval)); });
  clock.report(state);
  if (std::labs(ours - points) > std::max(4L, points / 50))
    state.SkipWithError("the grid and PROJ made different lines");
  state.counters["points"] = double(points);
}
BENCHMARK(BM_grid_lat_lon_paired)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
#endif

// The background grid's share of a frame: prepare and draw of a 1920 x 1080
// view (drawn into the test host's small target; the quad's fill is the
// same size whatever the view).
void BM_grid_background_prepare_and_draw(benchmark::State& state)
{
  std::string why;
  const auto device = map_renderer_test::bind_gl_host(why);
  if (!device) {
    state.SkipWithError(why.c_str());
    return;
  }
  mr::Simple_grid grid;
  grid.set_grid_size(32);
  grid.set_line_size(1);
  grid.set_color({255, 255, 255, 128});
  auto d = view_of(views[0]);
  double upp = d->units_per_pixel();
  for (auto _ : state) {
    // A slow zoom: a new level now and then, fading while it lasts.
    upp *= 1.01;
    if (upp > 4 * d->units_per_pixel())
      upp = d->units_per_pixel();
    auto v = d->copy();
    v->set_units_per_pixel(upp);
    v->set_view_changed(true);
    grid.prepare(v);
    grid.draw(device, v);
    glFinish(); // the rasteriser's work, not only its queue
  }
  grid.release_graphics_hardware_resources();
  device->unbind_objects();
}
BENCHMARK(BM_grid_background_prepare_and_draw)->Unit(benchmark::kMicrosecond);

} // namespace
