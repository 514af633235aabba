// The military grid's pulse computation on Web Mercator: the 100 km lines
// of the whole world and the 10 km lines of a strip over ten zones (36 to
// 45 around 60° N), beside GeographicLib laying out the same lattices by
// hand: every lattice point of every zone turned into latitude and
// longitude with UTMUPS::Reverse, projected into Web Mercator, and the
// segments between neighbouring points added to the same kind of pulse
// sequences as the grid's (drawing them costs both sides the same; the
// whole world's 100 km lines are more than one pulse may add, on both
// sides). Before timing, every line end of the grid's that is a lattice
// point (not cut at a zone or band side) is checked to be one of
// GeographicLib's points within 2 cm. Labels are off on both sides: the
// peer lays out no text. A third row times a zone cell read from a warm
// cache.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <vector>

#include "geometry/spatial_reference.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/grids/mgrs_grid_renderer.h"
#include "map_renderer/grids/mgrs_lattice.h"
#include "map_renderer/grids/projection_cache.h"
#include "map_renderer/grids/ups_grid.h"
#include "map_renderer/grids/utm_grid.h"
#include "map_test_support.h"

#if GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
#include <GeographicLib/UTMUPS.hpp>
#endif

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
using geo::Envelope_2D;
using geo::Point_2D;

constexpr double inches_per_metre = 39.37;
constexpr double earth = 6378137.0, rad = M_PI / 180.0;

Point_2D mercator(double lon, double lat)
{
  return Point_2D(earth * lon * rad, earth * std::log(std::tan(M_PI / 4 + lat * rad / 2)));
}

Point_2D inverse_mercator(const Point_2D& p)
{
  return Point_2D(p.x / earth / rad, (2 * std::atan(std::exp(p.y / earth)) - M_PI / 2) / rad);
}

struct Zone_view {
  const char* name;
  int spacing;
  double lon, lat, upp;
  int width, height;
};
const Zone_view views[] = {
    // The world in 1920 pixels.
    {"100KM", 100000, 0, 0, 2 * 20037508.342789244 / 1920, 1920, 1080},
    // 60 degrees of longitude (zones 36 to 45) by about a degree, within
    // the lines one pulse may add.
    {"10KM", 10000, 60, 60, 60 * earth* rad / 1920, 1920, 30},
};

std::shared_ptr<mr::Display_properties> display_of(const Zone_view& v)
{
  return mr::Display_properties::create(inches_per_metre, mercator(v.lon, v.lat),
                                        v.upp * 96.0 * inches_per_metre, 0, v.width, v.height, 96);
}

struct Bound {
  explicit Bound(const Zone_view& v) : map(map_renderer_test::make_map()), d(display_of(v))
  {
    mr::Grid_renderer::Style style;
    style.labels_visible = false;
    level = mr::MGRS_grid_renderer::create(v.name, mr::UTM_grid::create(), mr::UPS_grid::create(),
                                           style, v.spacing, nullptr);
    level->init(map, mr::Projection_cache::create(geo::Spatial_reference::create(3857)));
  }
  ~Bound() { level->uninitialize(nullptr); }
  std::vector<mr::Grid_renderer::Grid_sequences::Added_line> calculate()
  {
    level->apply_properties({}); // forgets what was computed
    mr::Grid_renderer::Grid_sequences q(level->lines_buffer()->create_sequence_factory(
        mr::Sequence_factory_mode::all, -1, d->units_per_pixel()));
    level->calculate(d, q);
    return q.added_lines();
  }
  std::shared_ptr<mr::Map> map;
  std::shared_ptr<mr::MGRS_grid_renderer> level;
  std::shared_ptr<mr::Display_properties> d;
};

void BM_zone_grid_mgrs_lines(benchmark::State& state)
{
  Bound bound(views[state.range(0)]);
  std::size_t lines = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(lines = bound.calculate().size());
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_zone_grid_mgrs_lines)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

#if GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
// The view in degrees as the grid sees it: the visible envelope grown by
// the grid's margin.
Envelope_2D degrees_of(const Zone_view& v)
{
  const auto d = display_of(v);
  Envelope_2D e = d->north_aligned_visible_envelope();
  e.zoom(1.3, 1.3);
  const Point_2D sw = inverse_mercator(Point_2D(e.xmin, e.ymin));
  const Point_2D ne = inverse_mercator(Point_2D(e.xmax, e.ymax));
  return Envelope_2D(std::fmax(sw.x, -179.9999), std::fmax(sw.y, -80.0), std::fmin(ne.x, 179.9999),
                     std::fmin(ne.y, 84.0));
}

// Every zone's lattice over the view, point by point with GeographicLib,
// as segments between neighbouring points like the grid's.
std::vector<Point_2D> peer_lattices(const Zone_view& v, const Envelope_2D& view)
{
  std::vector<Point_2D> segments;
  const int first = int(std::floor((view.xmin + 180) / 6)) + 1;
  const int last = std::min(60, int(std::floor((view.xmax + 180) / 6)) + 1);
  std::vector<Point_2D> row, previous;
  for (int zone = first; zone <= last; ++zone) {
    Envelope_2D rect(6.0 * zone - 186, -80, 6.0 * zone - 180, 84);
    if (!rect.intersect(view))
      continue;
    mr::Mgrs_lattice::Zone_lattice lattice;
    if (!mr::Mgrs_lattice::zone_lattice(zone, rect, v.spacing, lattice))
      continue;
    previous.clear();
    for (int k = lattice.row_first; k <= lattice.row_last; ++k) {
      row.clear();
      for (int m = lattice.column_first; m <= lattice.column_last; ++m) {
        const double x = lattice.base.x + double(m) * v.spacing + 500000;
        const double y = lattice.base.y + double(k) * v.spacing;
        double lat = NAN, lon = NAN;
        try {
          GeographicLib::UTMUPS::Reverse(zone, y >= 0, x, y < 0 ? y + 10000000 : y, lat, lon);
        } catch (const GeographicLib::GeographicErr&) {
          lat = lon = NAN; // beyond what the zone may hold: a gap, as in the grid
        }
        row.push_back(mercator(lon, lat));
      }
      for (std::size_t j = 0; j < row.size(); ++j) {
        if (j + 1 < row.size()) {
          segments.push_back(row[j]);
          segments.push_back(row[j + 1]);
        }
        if (!previous.empty()) {
          segments.push_back(previous[j]);
          segments.push_back(row[j]);
        }
      }
      previous.swap(row);
    }
  }
  return segments;
}

struct Cell_hash {
  std::size_t operator()(const std::pair<long long, long long>& c) const
  {
    return std::hash<long long>()(c.first * 1000003 + c.second);
  }
};

// Every end of the grid's lines inside the view that is a lattice point
// (not on a zone side, a multiple of 3 degrees, or a band side) is one of
// the peer's. The peer lays out the standard zones only: the widened
// Norway and Svalbard zones are left out of the check.
void check_equal(const std::vector<mr::Grid_renderer::Grid_sequences::Added_line>& lines,
                 const std::vector<Point_2D>& peer, const Envelope_2D& visible, const char* name)
{
  const double bucket = 0.01;
  std::unordered_set<std::pair<long long, long long>, Cell_hash> cells;
  for (const Point_2D& p : peer)
    if (std::isfinite(p.x) && std::isfinite(p.y))
      cells.insert({std::llround(p.x / bucket), std::llround(p.y / bucket)});
  const auto on_side = [](double degrees, double step) {
    return std::fabs(degrees / step - std::round(degrees / step)) < 1e-7;
  };
  long checked = 0, missing = 0;
  for (const auto& line : lines)
    for (const Point_2D& end : {line.first, line.last}) {
      const Point_2D g = inverse_mercator(end);
      if (!visible.contains(end) || (g.y >= 56 && g.x >= 0 && g.x <= 42) || on_side(g.x, 3) ||
          on_side(g.y, 8) || on_side(g.y, 84) || on_side(g.y, 72) || std::fabs(g.x) > 179.999)
        continue;
      const long long cx = std::llround(end.x / bucket), cy = std::llround(end.y / bucket);
      bool found = false;
      for (long long dx = -1; dx <= 1 && !found; ++dx)
        for (long long dy = -1; dy <= 1 && !found; ++dy)
          found = cells.count({cx + dx, cy + dy}) != 0;
      ++checked;
      missing += found ? 0 : 1;
      if (!found && missing < 8)
        std::fprintf(stderr, "missing %.6f %.6f\n", g.x, g.y);
    }
  if (checked == 0 || missing != 0) {
    std::fprintf(stderr, "%s: %ld of %ld lattice points differ from GeographicLib's\n", name,
                 missing, checked);
    std::abort();
  }
}

void BM_zone_grid_peer_geographiclib(benchmark::State& state)
{
  const Zone_view& v = views[state.range(0)];
  const Envelope_2D view = degrees_of(v);
  {
    Bound bound(v);
    check_equal(bound.calculate(), peer_lattices(v, view),
                display_of(v)->north_aligned_visible_envelope(), v.name);
  }
  Bound bound(v);
  const mr::Grid_renderer::Style style = bound.level->style();
  std::size_t lines = 0;
  for (auto _ : state) {
    mr::Grid_renderer::Grid_sequences q(bound.level->lines_buffer()->create_sequence_factory(
        mr::Sequence_factory_mode::all, -1, bound.d->units_per_pixel()));
    const std::vector<Point_2D> segments = peer_lattices(v, view);
    for (std::size_t i = 0; i + 1 < segments.size(); i += 2)
      if (!segments[i].is_NAN() && !segments[i + 1].is_NAN())
        q.add_to_buffer(segments[i], segments[i + 1], style);
    benchmark::DoNotOptimize(lines = q.added_lines().size());
  }
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_zone_grid_peer_geographiclib)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
#endif

// A zone cell read from a warm cache: the grid's lock and one lookup.
void BM_zone_grid_projected_cell_warm(benchmark::State& state)
{
  auto grid = mr::UTM_grid::create();
  auto cache = mr::Projection_cache::create(geo::Spatial_reference::create(3857));
  cache->get_or_create_transformation_(geo::Spatial_reference::create(4326));
  grid->use_reference(cache->spatial_reference());
  const mr::Grid_cell* cell = &grid->get_projected_cell(32, 'U', *cache);
  for (auto _ : state)
    benchmark::DoNotOptimize(cell = &grid->get_projected_cell(32, 'U', *cache));
  if (cell->empty())
    state.SkipWithError("zone 32 band U did not project");
}
BENCHMARK(BM_zone_grid_projected_cell_warm)->Unit(benchmark::kNanosecond);

} // namespace
