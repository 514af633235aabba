// The square levels: 100 km lattice lines near 60° N stay inside their zone
// cells (none crosses the 31V/32V boundary at 3° E), a zone's central
// meridian is one of its lines, zones drawn from another zone's lattice keep
// their own lattice points (GeographicLib's), the polar lattice ends at the
// polar limit, and a layer's chain of levels ends with the finest level
// marked; lines of zones 1 and 60 keep to their eastings and northings up
// to the antimeridian, and on across it where a map that does not pan runs
// on there; maps centred off Greenwich draw every zone on its lattice
// points, across the antimeridian and their own edge, and lattice points
// next to the antimeridian go where they lie.
#include "map_renderer/grids/mgrs_grid_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "grid_test_support.h"
#include "map_renderer/grids/grid_layer.h"
#include "map_renderer/grids/ups_grid.h"
#include "map_renderer/grids/utm_grid.h"
#include "map_renderer/grids/utm_grid_renderer.h"
#include "map_renderer/grids/utm_series.h"

namespace {

using Wexo_ostrel::Geometry::Envelope_2D;
using Wexo_ostrel::Geometry::Point_2D;
namespace mr = Wexo_ostrel::Map_renderer;

using grid_test::inverse_mercator;
using grid_test::mercator;

TEST(MGRS_grid_renderer, lattice_lines_stay_inside_their_zone_cells)
{
  auto style = mr::Grid_layer::default_style("100KM");
  style.line_min_scale = style.line_max_scale = 0;
  auto level = mr::MGRS_grid_renderer::create("100KM", mr::UTM_grid::create(),
                                              mr::UPS_grid::create(), style, 100000, nullptr);
  grid_test::Bound_level bound(level, 3857);
  // About 0.4° E to 9.6° E around 60° N.
  auto result = bound.calculate(grid_test::view(mercator(5, 60), 1000, 1024, 1024));
  const auto& lines = result.second->added_lines();
  ASSERT_FALSE(lines.empty());
  const double boundary = mercator(3, 60).x;    // 31V | 32V
  const double meridian_32 = mercator(9, 60).x; // x = 0 of zone 32
  const double eps = 0.01;
  bool meridian_seen = false;
  for (const auto& line : lines) {
    const bool west = line.first.x <= boundary + eps && line.last.x <= boundary + eps;
    const bool east = line.first.x >= boundary - eps && line.last.x >= boundary - eps;
    EXPECT_TRUE(west || east) << line.first.x << " " << line.last.x;
    if (std::fabs(line.first.x - meridian_32) < eps && std::fabs(line.last.x - meridian_32) < eps)
      meridian_seen = true;
  }
  EXPECT_TRUE(meridian_seen);
}

// The distance from `p` to the nearest end of an added line.
double nearest_end(const std::vector<mr::Grid_renderer::Grid_sequences::Added_line>& lines,
                   const Point_2D& p)
{
  double best = INFINITY;
  for (const auto& line : lines)
    for (const Point_2D& end : {line.first, line.last})
      best = std::min(best, std::hypot(end.x - p.x, end.y - p.y));
  return best;
}

std::shared_ptr<mr::MGRS_grid_renderer> level_100km(std::shared_ptr<mr::UPS_grid> ups = nullptr)
{
  auto style = mr::Grid_layer::default_style("100KM");
  style.line_min_scale = style.line_max_scale = 0;
  style.label_min_scale = style.label_max_scale = 0;
  return mr::MGRS_grid_renderer::create("100KM", mr::UTM_grid::create(),
                                        ups ? ups : mr::UPS_grid::create(), style, 100000, nullptr);
}

TEST(MGRS_grid_renderer, zones_drawn_from_an_inner_zones_lattice_keep_their_lattice_points)
{
  // Five zones over bands S to U: straight-sided joined cells, so the
  // lattice of one inner zone is mapped onto the others; zones 1 and 60
  // stop short of the antimeridian and are not that lattice moved.
  struct Case {
    double lon;
    int zone_min, zone_max;
  };
  const Case cases[] = {{9, 30, 34}, {-165, 1, 5}, {165, 57, 60}};
  for (const Case& c : cases) {
    grid_test::Bound_level bound(level_100km(), 3857);
    const auto d = grid_test::view(mercator(c.lon, 45), 3300, 1024, 1024);
    auto result = bound.calculate(d);
    const auto& lines = result.second->added_lines();
    ASSERT_FALSE(lines.empty());
    const auto visible = d->north_aligned_visible_envelope();
    const Point_2D sw = inverse_mercator(Point_2D(visible.xmin, visible.ymin));
    const Point_2D ne = inverse_mercator(Point_2D(visible.xmax, visible.ymax));
    std::map<int, int> checked;
    for (const auto& p : grid_test::lattice_points()) {
      if (p.kind != "utm" || p.zone < c.zone_min || p.zone > c.zone_max ||
          std::fmod(p.easting, 100000) != 0 || std::fmod(p.northing, 100000) != 0 ||
          p.northing < 4600000 || p.northing > 5400000)
        continue;
      const double west = 6.0 * p.zone - 186.0;
      // Away from the zone's sides (where lines are cut) and the view's edges.
      if (p.lon < west + 0.05 || p.lon > west + 5.95 || p.lon < sw.x + 0.5 || p.lon > ne.x - 0.5 ||
          p.lat < sw.y + 0.5 || p.lat > ne.y - 0.5)
        continue;
      // The series is within a millimetre of GeographicLib; Mercator
      // lengthens by at most 1.4 here.
      EXPECT_LT(nearest_end(lines, mercator(p.lon, p.lat)), 0.005)
          << p.zone << " " << p.easting << " " << p.northing;
      ++checked[p.zone];
    }
    for (int zone = c.zone_min; zone <= c.zone_max; ++zone)
      EXPECT_GT(checked[zone], 3) << zone;
  }
}

// How far `p` lies from the segment a-b (from its nearer end when past it).
double distance_to_segment(const Point_2D& p, const Point_2D& a, const Point_2D& b)
{
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t =
      std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

TEST(MGRS_grid_renderer, zones_1_and_60_keep_their_eastings_and_northings_up_to_the_antimeridian)
{
  // The 100 km lattice chords of zones 1 and 60 between GeographicLib's
  // points, those past the antimeridian carried on beyond the world's edge:
  // every line drawn lies on one of them (a world over on a wrap-around
  // map is the same place), and each chord that crosses the antimeridian
  // next to the view is drawn, cut there. Views short of the antimeridian
  // draw those chords too: a zone's lattice reaches a line past the view.
  struct Chord {
    Point_2D a, b;
  };
  std::map<std::tuple<int, int, int>, Point_2D> at;
  for (const auto& p : grid_test::lattice_points())
    if (p.kind == "utm" && (p.zone == 1 || p.zone == 60) && std::fmod(p.easting, 100000) == 0 &&
        std::fmod(p.northing, 100000) == 0)
      at[{p.zone, int(p.easting), int(p.northing)}] = grid_test::unwrapped_mercator(p);
  std::vector<Chord> chords;
  for (const auto& [key, a] : at) {
    const auto [zone, easting, northing] = key;
    for (const auto& next : {std::make_tuple(zone, easting + 100000, northing),
                             std::make_tuple(zone, easting, northing + 100000)}) {
      const auto b = at.find(next);
      if (b != at.end())
        chords.push_back({a, b->second});
    }
  }
  const double world = grid_test::mercator_world, edge = world / 2;
  struct Case {
    const char* name;
    double lon, upp;
    bool wrap;
  };
  const Case cases[] = {{"a wrap-around view over the antimeridian", 180, 600, true},
                        {"zone 60 short of the antimeridian", 178.6, 400, false},
                        {"zone 1 short of the antimeridian, wrapping", -178.6, 400, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid_test::Bound_level bound(level_100km(), 3857);
    auto d = grid_test::view(mercator(c.lon, 45), c.upp, 600, 600);
    if (c.wrap)
      grid_test::wrapping(d, world);
    auto result = bound.calculate(d);
    const auto& lines = result.second->added_lines();
    ASSERT_FALSE(lines.empty());
    std::set<std::size_t> drawn;
    for (const auto& line : lines) {
      bool on_a_chord = false;
      for (std::size_t k = 0; k < chords.size(); ++k) {
        for (const double shift : {0.0, world, -world}) {
          const Point_2D a(chords[k].a.x + shift, chords[k].a.y);
          const Point_2D b(chords[k].b.x + shift, chords[k].b.y);
          // The series is within a millimetre of GeographicLib; Mercator
          // lengthens by 1.4 here.
          if (distance_to_segment(line.first, a, b) < 0.005 &&
              distance_to_segment(line.last, a, b) < 0.005) {
            on_a_chord = true;
            drawn.insert(k);
          }
        }
      }
      EXPECT_TRUE(on_a_chord) << std::fixed << line.first.x << " " << line.first.y << " to "
                              << line.last.x << " " << line.last.y;
    }
    const auto visible = d->north_aligned_visible_envelope();
    int crossing = 0;
    for (std::size_t k = 0; k < chords.size(); ++k) {
      const Point_2D &a = chords[k].a, &b = chords[k].b;
      const bool across = (a.x < edge) != (b.x < edge) || (a.x < -edge) != (b.x < -edge);
      const auto in_rows = [&](const Point_2D& p) {
        return p.y > visible.ymin && p.y < visible.ymax;
      };
      const auto in_view = [&](const Point_2D& p) {
        return in_rows(p) && (visible.contains(p) || visible.contains(Point_2D(p.x + world, p.y)));
      };
      // Its end inside the zone in view, the other within the view's rows.
      const bool a_inside = std::fabs(a.x) <= edge;
      if (!across || !in_view(a_inside ? a : b) || !in_rows(a_inside ? b : a))
        continue;
      ++crossing;
      EXPECT_EQ(drawn.count(k), 1u)
          << std::fixed << a.x << " " << a.y << " to " << b.x << " " << b.y;
    }
    EXPECT_GT(crossing, 0);
  }
}

// A chord between two neighbouring lattice points of the fixture, as a map
// places them, and whether it crosses the antimeridian.
struct Lattice_chord {
  Point_2D a, b;
  int zone;
  bool across;
};

// The chords `step` apart between the fixture's lattice points of `zones`
// that `keep` takes, each placed on the map of `cache` at the longitude
// `lon_of` gives it (a point held at an edge) and its own latitude: on a
// map that pans each in the copy of the world next to its zone's central
// meridian, as the zone's lines run on there.
template <class Keep, class Lon>
std::vector<Lattice_chord> lattice_chords(mr::Projection_cache& cache, const std::set<int>& zones,
                                          int step, Keep keep, Lon lon_of)
{
  const double world =
      cache.is_pannable() ? cache.spatial_reference()->get_pannable_extent().get_width() : 0.0;
  const auto placed = [&](double lon, double lat) {
    Point_2D out;
    EXPECT_TRUE(cache.project_to(4326, Point_2D(lon, lat), out)) << lon << " " << lat;
    return out;
  };
  struct End {
    Point_2D at;
    double lon;
  };
  std::map<std::tuple<int, int, int>, End> at;
  for (const auto& p : grid_test::lattice_points()) {
    if (p.kind != "utm" || zones.count(p.zone) == 0 || !keep(p))
      continue;
    Point_2D here = placed(lon_of(p), p.lat);
    if (world > 0) {
      const double middle = placed(6.0 * p.zone - 183.0, p.lat).x;
      here.x -= world * std::round((here.x - middle) / world);
    }
    at[{p.zone, int(p.easting), int(p.northing)}] = {here, p.lon};
  }
  std::vector<Lattice_chord> chords;
  for (const auto& [key, a] : at) {
    const auto [zone, easting, northing] = key;
    for (const auto& next : {std::make_tuple(zone, easting + step, northing),
                             std::make_tuple(zone, easting, northing + step)}) {
      const auto b = at.find(next);
      if (b != at.end())
        chords.push_back({a.at, b->second.at, zone, (a.lon < 0) != (b->second.lon < 0)});
    }
  }
  return chords;
}

// The same with every point at its own longitude.
template <class Keep>
std::vector<Lattice_chord> lattice_chords(mr::Projection_cache& cache, const std::set<int>& zones,
                                          int step, Keep keep)
{
  return lattice_chords(cache, zones, step, keep, [](const auto& p) { return p.lon; });
}

// The chords (a world over on a map that pans, `world` wide; 0 for one
// that does not) each of `lines` lies on, within `tolerance`; a line on
// none is a failure.
std::vector<std::vector<const Lattice_chord*>>
chords_under(const std::vector<mr::Grid_renderer::Grid_sequences::Added_line>& lines,
             const std::vector<Lattice_chord>& chords, double world, double tolerance)
{
  std::vector<std::vector<const Lattice_chord*>> under;
  for (const auto& line : lines) {
    under.emplace_back();
    const std::vector<double> shifts =
        world > 0 ? std::vector<double>{0.0, world, -world} : std::vector<double>{0.0};
    for (const Lattice_chord& chord : chords)
      for (const double shift : shifts) {
        const Point_2D a(chord.a.x + shift, chord.a.y), b(chord.b.x + shift, chord.b.y);
        if (distance_to_segment(line.first, a, b) < tolerance &&
            distance_to_segment(line.last, a, b) < tolerance)
          under.back().push_back(&chord);
      }
    EXPECT_FALSE(under.back().empty()) << std::fixed << line.first.x << " " << line.first.y
                                       << " to " << line.last.x << " " << line.last.y;
  }
  return under;
}

TEST(MGRS_grid_renderer, maps_that_do_not_pan_carry_zones_1_and_60_on_across_the_antimeridian)
{
  // Views of 400 km around the antimeridian at 45° N. A UTM zone 60 map
  // and an Arctic polar one run on across it: every line drawn lies on a
  // 100 km chord between GeographicLib's lattice points as the map places
  // them, chords across the antimeridian among them. Robinson's edge is
  // the antimeridian: a point past it stays held at the edge, on its own
  // latitude, as before.
  const char* const robinson_wkt =
      "PROJCS[\"World_Robinson\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
      "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
      "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Robinson\"],"
      "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
      "PARAMETER[\"Central_Meridian\",0.0],UNIT[\"Meter\",1.0]]";
  struct Case {
    const char* name;
    std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference> reference;
    bool runs_on;
  };
  const Case cases[] = {
      {"UTM zone 60", grid_test::sr(32660), true},
      {"Arctic polar stereographic", grid_test::sr(3995), true},
      {"Robinson", Wexo_ostrel::Geometry::Spatial_reference::create(robinson_wkt), false}};
  constexpr double edge = 179.9999; // where a held point lies
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto place = grid_test::cache_over(c.reference);
    ASSERT_FALSE(place->is_pannable());
    const auto chords = lattice_chords(
        *place, {1, 60}, 100000,
        [](const auto& p) {
          return std::fmod(p.easting, 100000) == 0 && std::fmod(p.northing, 100000) == 0;
        },
        [&](const auto& p) {
          if (!c.runs_on && p.zone == 60 && p.lon < 0)
            return edge;
          if (!c.runs_on && p.zone == 1 && p.lon > 0)
            return -edge;
          return p.lon;
        });
    Point_2D centre;
    ASSERT_TRUE(place->project_to(4326, Point_2D(edge, 45), centre));
    grid_test::Bound_level bound(level_100km(), c.reference);
    auto result = bound.calculate(grid_test::view(centre, 1000, 400, 400));
    const auto& lines = result.second->added_lines();
    ASSERT_FALSE(lines.empty());
    std::map<int, int> across; // lines on chords across the antimeridian, by zone
    // The series is within a millimetre of GeographicLib; these maps
    // lengthen by at most 1.2 here.
    for (const auto& on : chords_under(lines, chords, 0.0, 0.005))
      for (const Lattice_chord* chord : on)
        across[chord->zone] += chord->across;
    if (c.runs_on) {
      EXPECT_GT(across[60], 0);
      EXPECT_GT(across[1], 0);
    } else {
      // Zone 1 is on the far side of the map; zone 60's lines to its held
      // points are still drawn.
      EXPECT_GT(across[60], 0);
    }
  }
}

TEST(MGRS_grid_renderer, maps_centred_off_greenwich_draw_each_zone_on_its_lattice_points)
{
  // Mercator maps centred on 150° E (EPSG:3832, whose edge is 30° W) and on
  // 90° W, views of 600 km at 45° N: in the middle of the map, across the
  // antimeridian (inside these worlds) and across the map's own edge.
  // Every line drawn lies on a 100 km chord between GeographicLib's lattice
  // points as the map places them, each zone in view draws its lines, and
  // zones 1 and 60 meet across the antimeridian.
  const char* const mercator_90_west_wkt =
      "PROJCS[\"Mercator_90_W\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
      "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
      "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Mercator\"],"
      "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
      "PARAMETER[\"Central_Meridian\",-90.0],PARAMETER[\"Standard_Parallel_1\",0.0],"
      "UNIT[\"Meter\",1.0]]";
  const auto pdc = grid_test::sr(3832);
  const auto west = Wexo_ostrel::Geometry::Spatial_reference::create(mercator_90_west_wkt);
  struct Case {
    const char* name;
    std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference> reference;
    double lon;
    bool wrap;
    std::set<int> zones; // in view
  };
  const Case cases[] = {{"150° E, in the middle", pdc, 6, false, {31, 32}},
                        {"150° E, over the antimeridian", pdc, 180, false, {60, 1}},
                        {"150° E, over the antimeridian, wrapping", pdc, 180, true, {60, 1}},
                        {"150° E, over its edge, wrapping", pdc, -30.001, true, {25, 26}},
                        {"150° E, at its edge", pdc, -30.001, false, {25}},
                        {"90° W, over the antimeridian, wrapping", west, 180, true, {60, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto place = grid_test::cache_over(c.reference);
    ASSERT_TRUE(place->is_pannable());
    const double world = c.reference->get_pannable_extent().get_width();
    const auto chords = lattice_chords(*place, {1, 25, 26, 31, 32, 60}, 100000, [](const auto& p) {
      return std::fmod(p.easting, 100000) == 0 && std::fmod(p.northing, 100000) == 0;
    });
    Point_2D centre;
    ASSERT_TRUE(place->project_to(4326, Point_2D(c.lon, 45), centre));
    grid_test::Bound_level bound(level_100km(), c.reference);
    auto d = grid_test::view(centre, 1000, 600, 600);
    if (c.wrap)
      grid_test::wrapping(d, world);
    auto result = bound.calculate(d);
    const auto& lines = result.second->added_lines();
    ASSERT_FALSE(lines.empty());
    // The series is within a millimetre of GeographicLib; Mercator
    // lengthens by 1.4 here.
    const auto under = chords_under(lines, chords, world, 0.005);
    const auto visible = d->north_aligned_visible_envelope();
    std::map<int, int> drawn, across; // lines in view, and across the antimeridian, by zone
    for (std::size_t i = 0; i < lines.size(); ++i) {
      Point_2D a = lines[i].first, b = lines[i].last;
      bool seen = false;
      for (const double shift : {0.0, world, -world}) {
        Envelope_2D in_view = visible;
        Point_2D sa(a.x + shift, a.y), sb(b.x + shift, b.y);
        seen = seen || in_view.clip_line(sa, sb) != 0;
      }
      if (seen && !under[i].empty()) {
        ++drawn[under[i].front()->zone];
        across[under[i].front()->zone] += under[i].front()->across;
      }
    }
    for (const int zone : c.zones)
      EXPECT_GT(drawn[zone], 3) << zone;
    if (c.zones.count(60) != 0) {
      EXPECT_GT(across[60], 0);
      EXPECT_GT(across[1], 0);
    }
  }
}

TEST(MGRS_grid_renderer, a_zone_the_maps_edge_runs_through_is_drawn_either_side_of_it)
{
  // A Mercator map centred on 3° E has its edge at 177° W, zone 1's central
  // meridian. Wrapping views of 600 km at 45° N over the edge and either
  // side of it: every 100 km chord of zone 1 between GeographicLib's
  // lattice points in view, away from the zone's sides and the edge, is
  // drawn. The zone's cell had reached round the world from its west side
  // to its east side, and its lattice had lain next to one edge only.
  const char* const mercator_3_east_wkt =
      "PROJCS[\"Mercator_3_E\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
      "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
      "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Mercator\"],"
      "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
      "PARAMETER[\"Central_Meridian\",3.0],PARAMETER[\"Standard_Parallel_1\",0.0],"
      "UNIT[\"Meter\",1.0]]";
  const auto reference = Wexo_ostrel::Geometry::Spatial_reference::create(mercator_3_east_wkt);
  auto place = grid_test::cache_over(reference);
  ASSERT_TRUE(place->is_pannable());
  const double world = reference->get_pannable_extent().get_width();
  const auto wgs84 = grid_test::sr(4326);
  // Each point where the map puts it: the chords across the edge are left out.
  std::map<std::pair<int, int>, Point_2D> at;
  for (const auto& p : grid_test::lattice_points())
    if (p.kind == "utm" && p.zone == 1 && std::fmod(p.easting, 100000) == 0 &&
        std::fmod(p.northing, 100000) == 0) {
      Point_2D out;
      ASSERT_TRUE(place->project_to(4326, Point_2D(p.lon, p.lat), out));
      at[{int(p.easting), int(p.northing)}] = out;
    }
  auto style = mr::Grid_layer::default_style("100KM");
  style.line_min_scale = style.line_max_scale = 0;
  style.labels_visible = false;
  for (const double lon : {-177.0, -178.5, -175.5}) {
    SCOPED_TRACE(lon);
    Point_2D centre;
    ASSERT_TRUE(place->project_to(4326, Point_2D(lon, 45), centre));
    grid_test::Bound_level bound(mr::MGRS_grid_renderer::create("100KM", mr::UTM_grid::create(),
                                                                mr::UPS_grid::create(), style,
                                                                100000, nullptr),
                                 reference);
    auto d = grid_test::wrapping(grid_test::view(centre, 1000, 600, 600), world);
    auto result = bound.calculate(d);
    const auto& lines = result.second->added_lines();
    const auto visible = d->north_aligned_visible_envelope();
    int chords = 0;
    for (const auto& [key, a] : at)
      for (const auto& next : {std::make_pair(key.first + 100000, key.second),
                               std::make_pair(key.first, key.second + 100000)}) {
        const auto b = at.find(next);
        if (b == at.end() || std::fabs(b->second.x - a.x) > world / 2)
          continue;
        const Point_2D middle((a.x + b->second.x) / 2, (a.y + b->second.y) / 2);
        Point_2D g;
        ASSERT_TRUE(place->project_from(wgs84, middle, g));
        if (g.x < -179.95 || g.x > -174.05 || std::fabs(g.x + 177) < 0.05)
          continue;
        for (const double shift : {0.0, world, -world}) {
          const Point_2D seen(middle.x + shift, middle.y);
          if (!visible.contains(seen))
            continue;
          ++chords;
          // A world over on the wrapping map is the same place.
          double nearest = INFINITY;
          for (const auto& line : lines)
            for (const double over : {0.0, world, -world})
              nearest = std::min(
                  nearest, distance_to_segment(middle, Point_2D(line.first.x + over, line.first.y),
                                               Point_2D(line.last.x + over, line.last.y)));
          // The series is within a millimetre of GeographicLib; Mercator
          // lengthens by 1.4 here.
          EXPECT_LT(nearest, 0.005) << std::fixed << g.x << " " << g.y;
        }
      }
    EXPECT_GT(chords, 10);
  }
}

TEST(MGRS_grid_renderer, views_towards_the_pole_draw_every_column_of_a_zone_they_reach_into)
{
  // Views of about 1000 km by 1200 km around 61.5° N that reach a degree or
  // so into a zone on its central meridian's side: towards the pole that
  // side comes nearer the meridian, past the column through the view's
  // equator-side corner. Split at the world's edge, the views are computed
  // as they are, without the margin around other views that hid this.
  // Every 100 km chord of that zone between GeographicLib's lattice points,
  // cut to the view and the zone, is drawn: lines from the view's edge
  // towards the meridian had been missing at its corner nearer the pole,
  // pieces of up to 20 km on the map.
  struct Case {
    const char* name;
    int wkid;
    double lon;
    bool wrap;
    int zone;
  };
  const Case cases[] = {
      {"Web Mercator over the antimeridian, wrapping", 3857, 177.5, true, 59},
      {"Web Mercator over the antimeridian", 3857, 177.5, false, 59},
      {"Mercator centred on 150° E over its edge, wrapping", 3832, -33.4, true, 26}};
  auto style = mr::Grid_layer::default_style("100KM");
  style.line_min_scale = style.line_max_scale = 0;
  style.labels_visible = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto place = grid_test::cache_over(c.wkid);
    const double world = place->spatial_reference()->get_pannable_extent().get_width();
    const auto chords = lattice_chords(*place, {c.zone}, 100000, [](const auto& p) {
      return p.northing >= 6400000 && std::fmod(p.easting, 100000) == 0 &&
             std::fmod(p.northing, 100000) == 0;
    });
    ASSERT_FALSE(chords.empty());
    Point_2D centre, meridian, degree_east;
    const double central = 6.0 * c.zone - 183.0;
    ASSERT_TRUE(place->project_to(4326, Point_2D(c.lon, 61.5), centre));
    ASSERT_TRUE(place->project_to(4326, Point_2D(central, 61.5), meridian));
    ASSERT_TRUE(place->project_to(4326, Point_2D(central + 1, 61.5), degree_east));
    // The zone in the copy of the world next to its meridian, as the
    // chords are, short of its sides, where lines are cut (at the map's
    // edge 0.0001° short of it, 11 m).
    const double half_zone = 3 * (degree_east.x - meridian.x) - 20;
    grid_test::Bound_level bound(mr::MGRS_grid_renderer::create("100KM", mr::UTM_grid::create(),
                                                                mr::UPS_grid::create(), style,
                                                                100000, nullptr),
                                 c.wkid);
    auto d = grid_test::view(centre, 1908, 541, 643);
    if (c.wrap)
      grid_test::wrapping(d, world);
    auto result = bound.calculate(d);
    const auto& lines = result.second->added_lines();
    ASSERT_FALSE(lines.empty());
    const auto visible = d->north_aligned_visible_envelope();
    const auto drawn = [&](const Point_2D& p) {
      for (const auto& line : lines)
        for (const double shift : {0.0, world, -world})
          // The series is within a millimetre of GeographicLib; Mercator
          // lengthens by at most 2.3 here.
          if (distance_to_segment(Point_2D(p.x + shift, p.y), line.first, line.last) < 0.01)
            return true;
      return false;
    };
    int pieces = 0;
    for (const Lattice_chord& chord : chords) {
      for (const double shift : {0.0, world, -world}) {
        Envelope_2D cut = visible;
        if (!cut.intersect(Envelope_2D(meridian.x - half_zone + shift, visible.ymin,
                                       meridian.x + half_zone + shift, visible.ymax)))
          continue;
        Point_2D a(chord.a.x + shift, chord.a.y), b(chord.b.x + shift, chord.b.y);
        if (cut.clip_line(a, b) == 0 || std::hypot(b.x - a.x, b.y - a.y) < 1)
          continue;
        ++pieces;
        bool whole = true;
        for (int k = 0; k <= 8; ++k)
          whole = whole &&
                  drawn(Point_2D(a.x + k / 8.0 * (b.x - a.x) - shift, a.y + k / 8.0 * (b.y - a.y)));
        EXPECT_TRUE(whole) << std::fixed << a.x << " " << a.y << " to " << b.x << " " << b.y;
      }
    }
    EXPECT_GT(pieces, 10);
  }
}

TEST(MGRS_grid_renderer, lattice_points_next_to_the_antimeridian_are_placed_where_they_lie)
{
  // A 10 m level over the antimeridian at 45° N, where GeographicLib's
  // 10 m lattice points of zones 60 and 1 come within 0.0001° of it on
  // either side: every line drawn lies on a 10 m chord between them as the
  // map places them, on maps that pan (wrapping or not), on maps that do
  // not but run on across the antimeridian, and on one centred on 150° E.
  // Held 0.0001° short of the antimeridian, such a point was up to 8 m off.
  struct Case {
    const char* name;
    int wkid;
    bool wrap;
  };
  const Case cases[] = {{"Web Mercator", 3857, false},
                        {"Web Mercator, wrapping", 3857, true},
                        {"UTM zone 60", 32660, false},
                        {"Arctic polar stereographic", 3995, false},
                        {"Mercator centred on 150° E", 3832, false}};
  auto style = mr::Grid_layer::default_style("100KM");
  style.line_min_scale = style.line_max_scale = 0;
  style.labels_visible = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto place = grid_test::cache_over(c.wkid);
    const double world =
        place->is_pannable() ? place->spatial_reference()->get_pannable_extent().get_width() : 0.0;
    int near = 0; // chord ends within 0.0001° of the antimeridian
    const auto chords = lattice_chords(*place, {1, 60}, 10, [&](const auto& p) {
      const bool fine =
          std::fmod(p.easting, 1000) != 0 && p.northing > 4987000 && p.northing < 4988000;
      near += fine && std::fabs(std::fabs(p.lon) - 180) < 0.0001;
      return fine;
    });
    ASSERT_GT(near, 0);
    Point_2D centre;
    ASSERT_TRUE(place->project_to(4326, Point_2D(179.99999, 45.000003), centre));
    grid_test::Bound_level bound(mr::MGRS_grid_renderer::create("10M", mr::UTM_grid::create(),
                                                                mr::UPS_grid::create(), style, 10,
                                                                nullptr),
                                 c.wkid);
    auto d = grid_test::view(centre, 1, 30, 30);
    if (c.wrap)
      grid_test::wrapping(d, world);
    auto result = bound.calculate(d);
    const auto& lines = result.second->added_lines();
    ASSERT_FALSE(lines.empty());
    // The series is within a millimetre of GeographicLib; these maps
    // lengthen by at most 1.4 here.
    chords_under(lines, chords, world, 0.005);
  }
}

// Pieces of the 100 km lattice chords inside the view and well inside
// their zone (up to 83.9° N, past the Norway and Svalbard exceptions) that
// no line of `lines` covers, with the first of them; the lattice of each
// zone reaches three lines past the eastings and northings of a dense
// sampling of the view. The chords come from the zone series, which the
// lattice tests hold to GeographicLib: this checks what a view covers.
std::pair<int, std::string>
uncovered_lattice_pieces(mr::Projection_cache& place, const Envelope_2D& visible,
                         const std::vector<mr::Grid_renderer::Grid_sequences::Added_line>& lines)
{
  const auto wgs84 = grid_test::sr(4326);
  const auto geographic = [&](const Point_2D& p, Point_2D& g) {
    return place.project_from(wgs84, p, g) && !g.is_NAN();
  };
  std::map<int, Envelope_2D> reach; // by zone, in its own coordinates
  constexpr int samples = 40;
  for (int i = 0; i <= samples; ++i)
    for (int j = 0; j <= samples; ++j) {
      const Point_2D p(visible.xmin + i * visible.get_width() / samples,
                       visible.ymin + j * visible.get_height() / samples);
      Point_2D g;
      if (!geographic(p, g) || g.y < -80 || g.y > 84)
        continue;
      const int zone = std::clamp(int(std::floor((g.x + 180) / 6)) + 1, 1, 60);
      const Point_2D q = mr::Utm_series::lat_lon_to_utm(zone, g.y, g.x);
      reach[zone].merge(q);
    }
  // The lines by the bins of a 32 x 32 split of the view their boxes reach.
  constexpr int bins = 32;
  const auto bin_of = [&](double v, double low, double width) {
    return std::clamp(int((v - low) / width * bins), 0, bins - 1);
  };
  std::vector<std::vector<std::size_t>> binned(bins * bins);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const auto& line = lines[n];
    const int x0 =
        bin_of(std::min(line.first.x, line.last.x) - 1, visible.xmin, visible.get_width());
    const int x1 =
        bin_of(std::max(line.first.x, line.last.x) + 1, visible.xmin, visible.get_width());
    const int y0 =
        bin_of(std::min(line.first.y, line.last.y) - 1, visible.ymin, visible.get_height());
    const int y1 =
        bin_of(std::max(line.first.y, line.last.y) + 1, visible.ymin, visible.get_height());
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y)
        binned[std::size_t(x * bins + y)].push_back(n);
  }
  const double step = 100000;
  int uncovered = 0;
  std::string first;
  for (const auto& entry : reach) {
    const int zone = entry.first; // (a lambda below takes it)
    const Envelope_2D& r = entry.second;
    const int c0 = int(std::floor(r.xmin / step)) - 3, c1 = int(std::ceil(r.xmax / step)) + 3;
    const int r0 = int(std::floor(r.ymin / step)) - 3, r1 = int(std::ceil(r.ymax / step)) + 3;
    const double west = 6.0 * zone - 186.0;
    const auto placed = [&](int c, int k) {
      double lat = 0, lon = 0;
      mr::Utm_series::utm_to_lat_lon_unbounded(zone, c * step, k * step, lat, lon);
      Point_2D out;
      if (!place.project_to(4326, Point_2D(lon - 360 * std::floor((lon + 180) / 360), lat), out))
        out.set_NAN();
      return out;
    };
    for (int c = c0; c <= c1; ++c)
      for (int k = r0; k <= r1; ++k)
        for (const auto& [dc, dk] : {std::make_pair(1, 0), std::make_pair(0, 1)}) {
          const Point_2D a = placed(c, k), b = placed(c + dc, k + dk);
          for (int t = 0; t <= 8 && !a.is_NAN() && !b.is_NAN(); ++t) {
            const Point_2D p(a.x + t / 8.0 * (b.x - a.x), a.y + t / 8.0 * (b.y - a.y));
            Point_2D g;
            if (!visible.contains(p) || !geographic(p, g))
              continue;
            const double lon = g.x + 360 * std::round((west + 3 - g.x) / 360);
            if (lon < west + 0.05 || lon > west + 5.95 || g.y < -79.9 || g.y > 83.9 ||
                (g.y > 55.9 && zone >= 31 && zone <= 37))
              continue;
            double nearest = INFINITY;
            for (const std::size_t n :
                 binned[std::size_t(bin_of(p.x, visible.xmin, visible.get_width()) * bins +
                                    bin_of(p.y, visible.ymin, visible.get_height()))])
              nearest = std::min(nearest, distance_to_segment(p, lines[n].first, lines[n].last));
            if (nearest > 1 && uncovered++ == 0)
              first = "zone " + std::to_string(zone) + " at " + std::to_string(g.x) + " " +
                      std::to_string(g.y);
          }
        }
  }
  return {uncovered, first};
}

TEST(MGRS_grid_renderer, views_of_maps_that_do_not_pan_draw_the_lattice_across_them)
{
  // The view's geographic envelope is unprojected from its outline: on a
  // polar map a side passes nearer the pole between its corners and
  // middle. The envelope of those eight points alone had left out zone 1's
  // lines up to 83° N at the top of the first view, whole 100 km chords.
  // On a UTM zone 60 map, views centred 35° to 42° of longitude east of its
  // meridian (177° E) reach past where the map still projects: a zone's
  // lattice projected in one batch with points there had come out as
  // map coordinates projected again as degrees, most of them NaN, and
  // zones 6 and 7 had lost nearly all their lines; the widest view had
  // lost some 16000 pieces of lattice lines, zone 2's among them.
  struct Case {
    const char* name;
    int wkid;
    double lon, lat, upp;
    int width, height;
  };
  const Case cases[] = {
      {"Arctic polar stereographic over the antimeridian", 3995, 161.9777, 69.2987, 4009, 600, 727},
      {"Arctic polar stereographic towards the antimeridian", 3995, -156.9358, 65.304, 5748, 600,
       542},
      {"UTM zone 60 at 141.3° W near the equator", 32660, -141.3, 4.0, 2110, 600, 500},
      {"UTM zone 60 at 148° W, 30° N", 32660, -148, 30, 2000, 600, 500},
      {"UTM zone 60 at 145° W, 25° S", 32660, -145, -25, 2000, 600, 500},
      {"UTM zone 60 at 143° W, 60° N", 32660, -143, 60, 2000, 600, 500},
      {"UTM zone 60, 3500 km across at 160.6° E, 58.9° N", 32660, 160.6, 58.9, 7390, 476, 607}};
  auto style = mr::Grid_layer::default_style("100KM");
  style.line_min_scale = style.line_max_scale = 0;
  style.labels_visible = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto place = grid_test::cache_over(c.wkid);
    Point_2D centre;
    ASSERT_TRUE(place->project_to(4326, Point_2D(c.lon, c.lat), centre));
    grid_test::Bound_level bound(mr::MGRS_grid_renderer::create("100KM", mr::UTM_grid::create(),
                                                                mr::UPS_grid::create(), style,
                                                                100000, nullptr),
                                 c.wkid);
    auto d = grid_test::view(centre, c.upp, c.width, c.height);
    auto result = bound.calculate(d);
    ASSERT_FALSE(result.second->capped());
    const auto uncovered = uncovered_lattice_pieces(*place, d->north_aligned_visible_envelope(),
                                                    result.second->added_lines());
    EXPECT_EQ(uncovered.first, 0) << uncovered.second;
  }
}

TEST(MGRS_grid_renderer, lattice_lines_that_only_touch_a_cell_add_nothing)
{
  // Zone 31's central meridian, 3° E, is the east side of 31V (which stops
  // there for 32V): its lattice lines there only touch the cell, and each
  // had been added as a line from a point to itself.
  struct Case {
    int wkid;
    double lon, lat;
  };
  const Case cases[] = {{3857, 3, 59.5}, {3995, 3, 59.5}, {3995, -50, 71.6}};
  auto style = mr::Grid_layer::default_style("100KM");
  style.line_min_scale = style.line_max_scale = 0;
  style.labels_visible = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wkid);
    auto place = grid_test::cache_over(c.wkid);
    Point_2D centre;
    ASSERT_TRUE(place->project_to(4326, Point_2D(c.lon, c.lat), centre));
    grid_test::Bound_level bound(mr::MGRS_grid_renderer::create("100KM", mr::UTM_grid::create(),
                                                                mr::UPS_grid::create(), style,
                                                                100000, nullptr),
                                 c.wkid);
    auto result = bound.calculate(grid_test::view(centre, 4000, 700, 500));
    const auto& lines = result.second->added_lines();
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines)
      EXPECT_TRUE(line.first.x != line.last.x || line.first.y != line.last.y)
          << std::fixed << line.first.x << " " << line.first.y;
  }
}

TEST(MGRS_grid_renderer, the_polar_lattice_ends_at_the_polar_limit)
{
  // A UPS south map: map coordinates are UPS coordinates, so the polar
  // lattice lines are the map's own verticals and horizontals.
  auto ups = mr::UPS_grid::create();
  ups->initialize(grid_test::sr(32761));
  ASSERT_EQ(ups->pole_type(), 3);
  grid_test::Bound_level bound(level_100km(ups), 32761);
  const Point_2D pole(2000000, 2000000);
  auto result = bound.calculate(grid_test::view(pole, 2000, 1024, 1024));
  const auto& lines = result.second->added_lines();
  double radius = 0; // of 80° S, GeographicLib's
  for (const auto& p : grid_test::lattice_points())
    if (p.kind == "ups" && p.lat == -80)
      radius = std::hypot(p.easting - pole.x, p.northing - pole.y);
  ASSERT_GT(radius, 1e6);
  // The limit is followed by the zone cells' densified edges, chords of the
  // circle that lie inside it by at most this much.
  const double chord_sag = 200;
  std::map<int, int> verticals; // by easting offset in 100 km
  for (const auto& line : lines) {
    const bool vertical = std::fabs(line.first.x - line.last.x) < 1e-6;
    const bool horizontal = std::fabs(line.first.y - line.last.y) < 1e-6;
    // Zone lattice lines touching the limit leave points behind.
    const bool point = std::hypot(line.first.x - line.last.x, line.first.y - line.last.y) < 1;
    if ((!vertical && !horizontal) || point)
      continue;
    for (const Point_2D& end : {line.first, line.last})
      EXPECT_LT(std::hypot(end.x - pole.x, end.y - pole.y), radius + 1e-3);
    if (!vertical)
      continue;
    const double k = (line.first.x - pole.x) / 100000;
    EXPECT_NEAR(k, std::round(k), 1e-9);
    // Cut where the circle crosses the line.
    const double half = std::sqrt(radius * radius - std::pow(line.first.x - pole.x, 2));
    EXPECT_NEAR(std::fabs(line.first.y - line.last.y), 2 * half, 2 * chord_sag) << k;
    ++verticals[int(std::lround(k))];
  }
  // Every 100 km easting through the cap once, none beyond it.
  for (int k = -11; k <= 11; ++k)
    EXPECT_EQ(verticals[k], std::abs(k) <= 11 && std::abs(k) * 100000 < radius ? 1 : 0) << k;
  // Inside the cap, square names without the polar band letter at the
  // squares' centres or, where a centre lies beyond the limit, a quarter
  // square nearer the pole.
  int polar_labels = 0;
  for (const auto& label : result.second->added_labels()) {
    if (std::hypot(label.at.x - pole.x, label.at.y - pole.y) >= radius)
      continue; // the zone cells' square names
    EXPECT_EQ(label.text.size(), 2u) << label.text;
    for (const double offset : {label.at.x - pole.x, label.at.y - pole.y}) {
      const double in_square = std::fmod(offset + 5e6, 100000);
      EXPECT_TRUE(in_square == 50000 || in_square == 25000 || in_square == 75000) << in_square;
    }
    ++polar_labels;
  }
  // About the cap's area in squares.
  EXPECT_GT(polar_labels, 300);
  EXPECT_LT(polar_labels, 420);
}

TEST(MGRS_grid_renderer, a_layer_chains_its_square_levels)
{
  const auto layer = mr::Grid_layer::create(3, 5);
  ASSERT_TRUE(layer);
  ASSERT_EQ(layer->level_count(), 5);
  std::shared_ptr<mr::MGRS_grid_renderer> previous;
  int spacing = 100000;
  for (int i = 1; i < 5; ++i, spacing /= 10) {
    auto level = std::dynamic_pointer_cast<mr::MGRS_grid_renderer>(layer->renderer(i));
    ASSERT_TRUE(level) << i;
    EXPECT_EQ(level->spacing(), spacing);
    EXPECT_EQ(level->coarser(), previous);
    EXPECT_EQ(level->finest_level(), i == 4);
    previous = level;
  }
}

TEST(MGRS_grid_renderer, polar_views_draw_on_both_poles)
{
  // The zone level and the square levels on the Antarctic map, over the
  // pole and off it, wider than the hemisphere the map shows and not: each
  // draws, as its mirror on the Arctic map does. A south polar view 1e7 m
  // wide once drew nothing, its envelope's edge on the valid area's limit.
  struct Case {
    double width, offset;
  };
  const Case cases[] = {{1e7, 0}, {1e7, 0.3}, {3e6, 0}, {3e6, 0.3}};
  for (const char* name : {"UTM", "100KM", "10KM"}) {
    for (const Case& c : cases) {
      for (const int wkid : {3031, 3995}) {
        SCOPED_TRACE(std::string(name) + " on " + std::to_string(wkid) + ", " +
                     std::to_string(c.width) + " m wide, off " + std::to_string(c.offset));
        auto style = mr::Grid_layer::default_style(name);
        style.line_min_scale = style.line_max_scale = 0;
        style.labels_visible = false;
        // The zone level sets up the polar grid the square levels share.
        auto ups = mr::UPS_grid::create();
        ups->initialize(grid_test::sr(wkid));
        std::shared_ptr<mr::Grid_renderer> level;
        if (std::string(name) == "UTM")
          level = mr::UTM_grid_renderer::create(name, mr::UTM_grid::create(), ups, style);
        else
          level = mr::MGRS_grid_renderer::create(name, mr::UTM_grid::create(), ups, style,
                                                 name[2] == '0' ? 100000 : 10000, nullptr);
        grid_test::Bound_level bound(level, wkid);
        const double off = c.offset * c.width;
        auto result =
            bound.calculate(grid_test::view(Point_2D(off, off), c.width / 1000, 1000, 1000));
        EXPECT_GT(result.second->added_lines().size(), 100u);
      }
    }
  }
}

} // namespace
