// The military grid's labels: values within their 100 km square by format
// and level, label strides from the lines in view (geodetic metres on a
// geographic map), the label properties, 100 km square names (near the
// 31V/32V boundary and in band X) and lattice labels near that boundary and
// across the antimeridian against GeographicLib, screen labels on their
// axes, and labels redone from the kept lattices.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "grid_test_support.h"
#include "map_renderer/grids/grid_layer.h"
#include "map_renderer/grids/mgrs_grid_renderer.h"
#include "map_renderer/grids/ups_grid.h"
#include "map_renderer/grids/utm_grid.h"
#include "map_renderer/grids/utm_series.h"
#include "grids/mgrs_labels.h"
#include "map_renderer/renderer_settings.h"
#include "platform/system_log.h"
#include "test_data_dir.h"

namespace {

using Wexo_ostrel::Geometry::Point_2D;
namespace mr = Wexo_ostrel::Map_renderer;
using Level = std::shared_ptr<mr::MGRS_grid_renderer>;

using grid_test::inverse_mercator;
using grid_test::mercator;

mr::Grid_renderer::Style shown(const char* name)
{
  auto style = mr::Grid_layer::default_style(name);
  style.line_min_scale = style.line_max_scale = 0;
  style.label_min_scale = style.label_max_scale = 0;
  return style;
}

// The levels from 100 km down to `spacing`, the last returned.
Level chain_to(int spacing, std::shared_ptr<mr::UPS_grid> ups = mr::UPS_grid::create(),
               mr::Grid_renderer::Style last_style = shown("100M"))
{
  auto zones = mr::UTM_grid::create();
  const char* names[] = {"100KM", "10KM", "1KM", "100M"};
  Level level;
  int s = 100000;
  for (const char* name : names) {
    const bool last = s == spacing;
    level =
        mr::MGRS_grid_renderer::create(name, zones, ups, last ? last_style : shown(name), s, level);
    if (last)
      break;
    s /= 10;
  }
  return level;
}

TEST(MGRS_labels, values_read_within_their_100km_square)
{
  struct Case {
    int spacing, format;
    long long value;
    const char* text;
  };
  const Case cases[] = {
      {100, 1, 12345, "12345n"},  {1000, 1, 12345, "12n"},    {10000, 1, 112345, "12n"},
      {1000, 0, 12345, "12345n"}, {100, 1, 100000, "00000n"}, {1000, 1, 6650000, "50n"},
      {1000, 1, -1000, "99n"},    {100, 0, 7, "00007n"},
  };
  for (const Case& c : cases) {
    auto level = chain_to(c.spacing);
    level->apply_properties({{mr::Grid_property_tag::mgrs_label_format, mr::Variant(c.format)}});
    EXPECT_EQ(level->modulo_100km_label(c.value, 'n'), c.text) << c.spacing << " " << c.value;
  }
}

TEST(MGRS_labels, strides_follow_the_lines_in_view)
{
  // Views of width x height metres on Web Mercator (map units), and of
  // degrees at the equator on WGS 84, where metres on the ground count.
  struct Case {
    int wkid, spacing;
    double width, height;
    int stride; // 0: no strides (the 100 km level)
  };
  const Case cases[] = {
      {3857, 1000, 30000, 20000, 10},                         // 0.8 x 30 = 24, 0.8 x 20 = 16
      {3857, 1000, 8000, 20000, 5},                           // 6.4 and 16: the smaller
      {3857, 1000, 6000, 6000, 1},                            // 4.8
      {3857, 100000, 3e6, 3e6, 0},    {4326, 10000, 1, 1, 5}, // 111 km and 111 km: 8.9
      {4326, 10000, 2, 2, 10},                                // 17.8
      {4326, 10000, 0.5, 2, 1},                               // 4.5 across
  };
  for (const Case& c : cases) {
    auto level = chain_to(c.spacing);
    grid_test::Bound_level bound(level, c.wkid);
    const bool degrees = c.wkid == 4326;
    const int pixels = 500;
    const auto d = grid_test::view(Point_2D(degrees ? 10 : 1e6, 0), c.width / pixels, pixels,
                                   int(std::lround(c.height / (c.width / pixels))), 0,
                                   degrees ? 4382657.0 : grid_test::inches_per_metre);
    std::int32_t sx = -1, sy = -1;
    EXPECT_EQ(level->calc_geographic_labelling_parameters(*d, sx, sy), c.stride != 0);
    if (c.stride != 0) {
      EXPECT_EQ(sx, c.stride) << c.wkid << " " << c.width;
      EXPECT_EQ(sy, c.stride) << c.wkid << " " << c.width;
    }
  }
}

TEST(MGRS_labels, properties_set_the_label_mode_inset_and_format)
{
  const mr::Grid_properties properties{{mr::Grid_property_tag::mgrs_label_mode, mr::Variant(10)},
                                       {mr::Grid_property_tag::mgrs_label_inset, mr::Variant(8.5f)},
                                       {mr::Grid_property_tag::mgrs_label_format, mr::Variant(0)}};
  for (const int wkid : {3857, 32661}) {
    auto ups = mr::UPS_grid::create();
    ups->initialize(grid_test::sr(wkid));
    auto level = chain_to(10000, ups);
    level->apply_properties(properties);
    // A polar grid labels its lattice points only.
    const bool polar = wkid == 32661;
    EXPECT_EQ(level->label_mode(), polar ? 1 : 10) << wkid;
    EXPECT_FLOAT_EQ(level->label_inset(), polar ? 20.0f : 8.5f) << wkid;
    EXPECT_EQ(level->label_format(), 0) << wkid;
  }
}

// GeographicLib's square names by zone and 100 km square.
std::map<std::tuple<int, int, int>, std::string> square_names()
{
  std::map<std::tuple<int, int, int>, std::string> names;
  for (const auto& p : grid_test::lattice_points())
    if (p.kind == "square")
      names[{p.zone, int(p.easting / 100000), int(p.northing / 100000)}] = p.name;
  return names;
}

// The zone of a longitude in band V (31V reaches 0° to 3° E).
int zone_of(double lon)
{
  return lon < 0 ? 30 : lon < 3 ? 31 : 32;
}

// The conversion of a call's probes fails as a whole on a probe without a
// position: a geographic map hands degrees to the notation as they are and
// the notation refuses them; a projected map's probe outside the
// projection's area has no geographic position, which the projection code
// refuses with its own exception; a local reference has no notation at all.
// Each failure is logged, none of that call's labels are added, and the
// next call of the same pass labels again. References as GeoConvert -m
// -p -5 gives them ("60 3" 32VJM, "-85 10" BAT).
TEST(MGRS_labels, a_failing_conversion_is_logged_and_adds_none_of_its_labels)
{
  struct Case {
    const char* name;
    std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference> reference;
    std::vector<Point_2D> probes;
    const char* logged;
  };
  const Case cases[] = {
      {"a geographic probe without a position",
       grid_test::sr(4326),
       {Point_2D(3, 60), Point_2D(NAN, NAN), Point_2D(10, -85)},
       "Error calculating MGRS labels: error_code=2009 reason=Notation conversion exception."},
      {"a projected probe outside the projection's area",
       grid_test::sr(32632),
       {Point_2D(500000, 6650000), Point_2D(9e7, 6650000)},
       "Error calculating MGRS labels: error_code=3 reason=Invalid argument"},
      {"a local reference",
       Wexo_ostrel::Geometry::Spatial_reference::create_local(),
       {Point_2D(3, 60)},
       "Error calculating MGRS labels: error_code=16 reason=Can not call this method in this "
       "context"},
  };
  const auto style = shown("100KM");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid_test::Bound_level bound(chain_to(100000), 4326);
    const auto sequences = bound.sequences(-1.0, 0.01);
    std::vector<std::string> logged;
    Wexo_ostrel::Platform::set_log_hook(
        [&logged](int priority, const std::string& tag, const std::string& message) {
          if (priority == Wexo_ostrel::Platform::log_error && tag == "Ostrel")
            logged.push_back(message);
        });
    EXPECT_NO_THROW(mr::Mgrs_labels::add_references(*c.reference, c.probes, c.probes, 1, style, 1,
                                                    1, true, *sequences));
    Wexo_ostrel::Platform::set_log_hook(nullptr);
    EXPECT_TRUE(sequences->added_labels().empty());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], c.logged);
  }

  grid_test::Bound_level bound(chain_to(100000), 4326);
  const auto sequences = bound.sequences(-1.0, 0.01);
  const auto geographic = grid_test::sr(4326);
  const auto& reference = *geographic;
  std::vector<std::string> logged;
  Wexo_ostrel::Platform::set_log_hook(
      [&logged](int priority, const std::string& tag, const std::string& message) {
        if (priority == Wexo_ostrel::Platform::log_error && tag == "Ostrel")
          logged.push_back(message);
      });
  const std::vector<Point_2D> failing{Point_2D(3, 60), Point_2D(NAN, NAN), Point_2D(10, -85)};
  mr::Mgrs_labels::add_references(reference, {Point_2D(3, 60), Point_2D(5, 60), Point_2D(10, -85)},
                                  failing, 1, style, 1, 1, true, *sequences);
  const auto& added = sequences->added_labels();
  EXPECT_TRUE(added.empty());
  ASSERT_EQ(logged.size(), 1u);

  const std::vector<Point_2D> probes{Point_2D(3, 60), Point_2D(10, -85)};
  for (const int type : {1, 2, 3})
    mr::Mgrs_labels::add_references(reference, probes, probes, type, style, 1, 1, true, *sequences);
  Wexo_ostrel::Platform::set_log_hook(nullptr);
  EXPECT_EQ(logged.size(), 1u) << "nothing more logged";
  std::vector<std::string> texts;
  for (const auto& label : added)
    texts.push_back(label.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"32VJM", "BAT", "JM", "BAT", "2VJM", "AT"}));
  ASSERT_EQ(added.size(), 6u);
  EXPECT_EQ(added[1].at, probes[1]);
}

TEST(MGRS_labels, squares_are_named_once_in_each_zone_they_reach)
{
  auto level = chain_to(100000);
  grid_test::Bound_level bound(level, 3857);
  auto result = bound.calculate(grid_test::view(mercator(3, 60), 1000, 1024, 1024));
  const auto names = square_names();
  std::set<std::tuple<int, int, int>> named;
  int cut_squares = 0;
  for (const auto& label : result.second->added_labels()) {
    if (label.text.size() != 2)
      continue;
    const Point_2D g = inverse_mercator(label.at);
    ASSERT_GT(g.y, 56.0);
    ASSERT_LT(g.y, 64.0); // band V, where 32V starts at 3° E
    const int zone = zone_of(g.x);
    if (zone == 30)
      continue; // the fixture names zones 31 and 32
    const Point_2D u = mr::Utm_series::lat_lon_to_utm(zone, g.y, g.x);
    const std::tuple<int, int, int> key{zone, int(std::floor((u.x + 500000) / 100000)),
                                        int(std::floor(u.y / 100000))};
    const auto name = names.find(key);
    ASSERT_NE(name, names.end()) << zone << " " << u.x << " " << u.y;
    EXPECT_EQ(label.text, name->second.substr(3)) << name->second;
    EXPECT_TRUE(named.insert(key).second) << "named twice: " << name->second;
    // Zone 32's westmost squares are cut at 3° E: named east of it.
    if (zone == 32 && std::get<1>(key) == 1)
      ++cut_squares;
  }
  EXPECT_GT(cut_squares, 0);
  std::set<int> zones;
  for (const auto& key : named)
    zones.insert(std::get<0>(key));
  EXPECT_EQ(zones, (std::set<int>{31, 32}));
}

TEST(MGRS_labels, squares_in_band_x_are_named_where_their_names_sit)
{
  // Around 81.5° N a zone is only a little over 100 km wide and both its
  // squares are cut at its edges; the chords between lattice points stray
  // from the curved square edges there by over a kilometre. Every name is
  // the name of the square it sits in (GeoConvert's, fixture).
  auto level = chain_to(100000);
  grid_test::Bound_level bound(level, 3857);
  auto result = bound.calculate(grid_test::view(mercator(45, 81.5), 3000, 600, 600));
  const auto names = square_names();
  std::map<int, int> named; // by zone
  for (const auto& label : result.second->added_labels()) {
    if (label.text.size() != 2)
      continue;
    const Point_2D g = inverse_mercator(label.at);
    ASSERT_GT(g.y, 72.0); // band X
    const int zone = g.x >= 42 && g.x < 48 ? 38 : g.x >= 48 && g.x < 54 ? 39 : 0;
    if (zone == 0)
      continue; // the fixture names zones 38 and 39 (west of 42° E lies the wide 37X)
    const Point_2D u = mr::Utm_series::lat_lon_to_utm(zone, g.y, g.x);
    const auto name =
        names.find({zone, int(std::floor((u.x + 500000) / 100000)), int(std::floor(u.y / 100000))});
    ASSERT_NE(name, names.end()) << zone << " " << u.x << " " << u.y;
    EXPECT_EQ(label.text, name->second.substr(3)) << name->second << " at " << g.y << " " << g.x;
    ++named[zone];
  }
  for (const int zone : {38, 39})
    EXPECT_GT(named[zone], 3) << zone;
}

TEST(MGRS_labels, lattice_labels_sit_on_their_lattice_points)
{
  // A 10 km level over the 31V/32V boundary at 3° E: every easting and
  // northing label and every full reference at one of GeographicLib's
  // lattice points of its zone, on the right side of the boundary.
  auto level = chain_to(10000);
  grid_test::Bound_level bound(level, 3857);
  auto result = bound.calculate(grid_test::view(mercator(3.2, 60.1), 100, 600, 600));
  const auto names = square_names();
  std::vector<const grid_test::Lattice_point*> points;
  for (const auto& p : grid_test::lattice_points())
    if (p.kind == "utm" && (p.zone == 31 || p.zone == 32) && p.northing > 6500000)
      points.push_back(&p);
  std::map<char, std::set<int>> zones_by_kind;
  for (const auto& label : result.second->added_labels()) {
    const grid_test::Lattice_point* at = nullptr;
    for (const auto* p : points) {
      const Point_2D m = mercator(p->lon, p->lat);
      if (std::hypot(m.x - label.at.x, m.y - label.at.y) < 0.01 &&
          (p->zone == 31 ? p->lon <= 3 + 1e-9 : p->lon >= 3 - 1e-9)) // its zone holds it
        at = p;
    }
    ASSERT_NE(at, nullptr) << label.text << " at " << label.at.x << " " << label.at.y;
    const char kind = label.text.size() == 5 ? 'r' : label.text.back();
    zones_by_kind[kind].insert(at->zone);
    char expected[16];
    if (kind == 'e') {
      std::snprintf(expected, sizeof expected, "%02de", int(std::fmod(at->easting, 100000)) / 1000);
      EXPECT_EQ(label.text, expected);
      EXPECT_FLOAT_EQ(label.angle, 90.0f);
    } else if (kind == 'n') {
      std::snprintf(expected, sizeof expected, "%02dn",
                    int(std::fmod(at->northing, 100000)) / 1000);
      EXPECT_EQ(label.text, expected);
    } else if (std::fabs(at->lon - 3) < 1e-9) {
      // Named for a point just north-east of it, in zone 32.
      EXPECT_EQ(label.text.substr(0, 3), "32V");
    } else {
      EXPECT_EQ(label.text,
                names.at({at->zone, int(at->easting / 100000), int(at->northing / 100000)}));
    }
  }
  for (const char kind : {'e', 'n', 'r'})
    EXPECT_EQ(zones_by_kind[kind], (std::set<int>{31, 32})) << kind;
}

TEST(MGRS_labels, lattice_labels_of_zones_1_and_60_stay_inside_their_zones)
{
  // A 10 km level over the antimeridian at 45° N on a wrap-around map:
  // every easting and northing label and every full reference at one of
  // GeographicLib's lattice points of zone 60 or 1 on its own side of the
  // antimeridian (a world over is the same place), none on a point past
  // it held at the edge.
  auto level = chain_to(10000);
  grid_test::Bound_level bound(level, 3857);
  const double world = grid_test::mercator_world;
  auto result = bound.calculate(
      grid_test::wrapping(grid_test::view(mercator(180, 45), 100, 600, 600), world));
  std::vector<const grid_test::Lattice_point*> points;
  for (const auto& p : grid_test::lattice_points())
    if (p.kind == "utm" && (p.zone == 1 || p.zone == 60) && p.northing >= 4940000 &&
        p.northing <= 5040000)
      points.push_back(&p);
  // The squares' names by zone and 100 km square, as GeoConvert -m -p -5
  // gives them for the squares' centres ("60n 750000 4950000" 60TYQ,
  // "1n 350000 5050000" 01TCL).
  const std::map<std::tuple<int, int, int>, std::string> squares = {
      {{60, 7, 49}, "60TYQ"}, {{60, 7, 50}, "60TYR"}, {{1, 2, 49}, "01TBK"},
      {{1, 2, 50}, "01TBL"},  {{1, 3, 49}, "01TCK"},  {{1, 3, 50}, "01TCL"}};
  std::map<char, std::set<int>> zones_by_kind;
  for (const auto& label : result.second->added_labels()) {
    const grid_test::Lattice_point* at = nullptr;
    for (const auto* p : points) {
      const Point_2D m = grid_test::unwrapped_mercator(*p);
      for (const double shift : {0.0, world, -world})
        if (std::hypot(m.x + shift - label.at.x, m.y - label.at.y) < 0.01)
          at = p;
    }
    ASSERT_NE(at, nullptr) << label.text << " at " << std::fixed << label.at.x << " " << label.at.y;
    // Past the antimeridian the fixture's longitudes wrap to the other sign.
    EXPECT_EQ(at->lon > 0, at->zone == 60) << label.text << " " << at->zone << " " << at->easting;
    const char kind =
        label.text.back() == 'e' || label.text.back() == 'n' ? label.text.back() : 'r';
    zones_by_kind[kind].insert(at->zone);
    char expected[16];
    if (kind == 'e') {
      std::snprintf(expected, sizeof expected, "%02de", int(std::fmod(at->easting, 100000)) / 1000);
      EXPECT_EQ(label.text, expected);
    } else if (kind == 'n') {
      std::snprintf(expected, sizeof expected, "%02dn",
                    int(std::fmod(at->northing, 100000)) / 1000);
      EXPECT_EQ(label.text, expected);
    } else {
      // Named for a point just north-east of the lattice point.
      EXPECT_EQ(label.text,
                squares.at({at->zone, int(at->easting / 100000), int(at->northing / 100000)}));
    }
  }
  for (const char kind : {'e', 'n', 'r'})
    EXPECT_EQ(zones_by_kind[kind], (std::set<int>{1, 60})) << kind;
}

TEST(MGRS_labels, screen_labels_sit_on_the_label_axes)
{
  // Left and right edge axes in the middle of zone 32: northings where the
  // lattice rows cross them, full references inside the four corners.
  auto level = chain_to(10000);
  level->apply_properties({{mr::Grid_property_tag::mgrs_label_mode,
                            mr::Variant(mr::axes_left_edge | mr::axes_right_edge)}});
  grid_test::Bound_level bound(level, 3857);
  const double upp = 100;
  const int size = 600;
  const auto d = grid_test::view(mercator(9, 45), upp, size, size);
  auto result = bound.calculate(d);
  const auto visible = d->north_aligned_visible_envelope();
  const double inset = 20.0 * mr::pixels_per_inch() / mr::points_conversion_factor();
  std::map<std::string, int> northings;
  int corners = 0;
  for (const auto& label : result.second->added_labels()) {
    const double sx = (label.at.x - visible.xmin) / upp, sy = (label.at.y - visible.ymin) / upp;
    if (label.text.size() == 5) {
      EXPECT_EQ(label.text.substr(0, 3), "32T");
      EXPECT_NEAR(std::fmin(sx, size - sx), 2 * inset, 1e-4);
      EXPECT_NEAR(std::fmin(sy, size - sy), 2 * inset, 1e-4);
      ++corners;
      continue;
    }
    ASSERT_EQ(label.text.back(), 'n') << label.text;
    EXPECT_NEAR(std::fmin(sx, size - sx), inset, 1e-4) << label.text;
    // On its northing line, or rather on the chord between two of its
    // lattice points, which bends from it by half a metre here.
    const Point_2D g = inverse_mercator(label.at);
    const double y = mr::Utm_series::lat_lon_to_utm(32, g.y, g.x).y;
    EXPECT_NEAR(y, std::round(y / 10000) * 10000, 1.0);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%02dn",
                  int(std::fmod(std::round(y / 10000) * 10000, 100000)) / 1000);
    EXPECT_EQ(label.text, expected);
    ++northings[label.text];
  }
  EXPECT_EQ(corners, 4);
  // 60 km of Mercator at 45° N: about four rows, each once on each side.
  EXPECT_GE(northings.size(), 3u);
  for (const auto& entry : northings)
    EXPECT_EQ(entry.second, 2) << entry.first;
}

TEST(MGRS_labels, labels_are_computed_when_the_level_hides_its_lines)
{
  auto style = shown("10KM");
  style.lines_visible = false;
  auto level = chain_to(10000, mr::UPS_grid::create(), style);
  grid_test::Bound_level bound(level, 3857);
  auto result = bound.calculate(grid_test::view(mercator(3.2, 60.1), 100, 600, 600));
  EXPECT_TRUE(result.second->added_lines().empty());
  EXPECT_GT(result.second->added_labels().size(), 20u);
}

TEST(MGRS_labels, new_strides_relabel_the_kept_lattices)
{
  // Zooming in from a fifth of the lines labelled to all of them, inside
  // the lines already computed: only the labels are redone, with the new
  // strides.
  auto level = chain_to(10000);
  grid_test::Bound_level bound(level, 3857);
  const Point_2D centre = mercator(9, 45);
  const auto wide = grid_test::view(centre, 120, 600, 600); // 72 km: stride 5
  auto first = bound.calculate(wide);
  level->plan_draw(*wide, first.second.get());
  level->record_drawn_view(*wide);
  const auto near = grid_test::moved(wide, centre, 100); // 60 km: stride 1
  auto second = bound.calculate(near);
  ASSERT_TRUE(second.first);
  EXPECT_FALSE(second.second->rebuild_lines);
  EXPECT_TRUE(second.second->rebuild_labels);
  EXPECT_GT(second.second->added_labels().size(), 2 * first.second->added_labels().size());
}

} // namespace
