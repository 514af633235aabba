// The latitude-longitude level: its label texts, the interval per scale
// and format, screen-anchored labels along the default axes, intersection
// labels on every n-th line, no parallel near the pole of a polar map, and
// the whole world's lines and their labels on views wider or taller
// than it, turned or not; each line and label once, no line that is a
// point, and none round the world from a sliver of view past a map's own
// edge.
#include "map_renderer/grids/lat_lon_grid_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "grid_test_support.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using Wexo_ostrel::Geometry::Point_2D;
using Renderer = mr::Lat_lon_grid_renderer;

// Spherical web Mercator metres of a degree of longitude.
constexpr double metres_per_degree = 6378137.0 * M_PI / 180.0;
// Metres a pixel at a map scale, at 96 pixels per inch.
double upp_at(double scale)
{
  return scale / (96.0 * grid_test::inches_per_metre);
}

std::shared_ptr<Renderer> grid_level()
{
  return Renderer::create("Grid", mr::Grid_renderer::Style());
}

TEST(Lat_lon_grid_renderer, label_texts)
{
  auto decimal = grid_level();
  auto dms = grid_level();
  dms->apply_properties({{mr::Grid_property_tag::label_format, mr::Variant(1)}});
  struct Case {
    bool latitude;
    double value;
    const char* decimal;
    const char* dms;
  };
  for (const Case& c :
       {Case{true, 0, "0", "0"}, Case{false, 180, "180", "180"}, Case{false, -180, "180w", "180"},
        Case{true, 12.05, "12.05n", "12 3'n"}, Case{true, -45.5, "45.5s", "45 30's"},
        Case{false, 30, "30e", "30e"}, Case{false, 0.5, "0.5e", "0 30'e"},
        Case{false, -0.0125, "0.0125w", "0 0'45\"w"}}) {
    const auto text = [&](const Renderer& r) {
      return c.latitude ? r.lat_label_(c.value) : r.lon_label_(c.value);
    };
    EXPECT_EQ(text(*decimal), c.decimal) << c.value;
    EXPECT_EQ(text(*dms), c.dms) << c.value;
  }
}

TEST(Lat_lon_grid_renderer, degrees_minutes_seconds)
{
  struct Case {
    double value;
    char letter;
    const char* text;
  };
  for (const Case& c :
       {Case{45.5, 'n', "45 30'n"}, Case{10.25, 'e', "10 15'e"}, Case{1.0125, 'e', "1 0'45\"e"},
        Case{90, 'n', "90n"}, Case{0, 'n', "0"}, Case{59.99999, 'e', "60e"}})
    EXPECT_EQ(Renderer::to_dms(c.value, c.letter), c.text) << c.value;
  EXPECT_EQ(Renderer::to_decimal_degree(0.00125, 5, 'n'), "0.00125n");
  EXPECT_EQ(Renderer::to_decimal_degree(2.5, 5, '\0'), "2.5");
}

TEST(Lat_lon_grid_renderer, the_interval_follows_the_scale)
{
  struct Case {
    double scale;
    int format;
    double interval;
  };
  for (const Case& c : {Case{1e9, 0, 15}, Case{50000000, 0, 15}, Case{10000000, 0, 5},
                        Case{1000000, 0, 0.5}, Case{10000, 0, 0.005}, Case{10000, 1, 1.0 / 240},
                        Case{1000000, 1, 0.5}, Case{100, 0, 0.0005}})
    EXPECT_DOUBLE_EQ(Renderer::choose_interval(c.scale, c.format), c.interval)
        << c.scale << " " << c.format;
}

TEST(Lat_lon_grid_renderer, default_labels_line_up_30_points_in_from_two_edges)
{
  auto level = grid_level();
  grid_test::Bound_level bound(level, 3857);
  const double upp = upp_at(1000000);
  auto d = grid_test::view(Point_2D(10000, 20000), upp, 800, 600);
  auto result = bound.calculate(d);
  ASSERT_TRUE(result.first);
  EXPECT_DOUBLE_EQ(level->interval(), 0.5);
  const auto& q = *result.second;
  // Meridians every half degree (and the outline's two sides): two-point
  // lines on a web Mercator map.
  int meridians = 0, sides = 0;
  for (const auto& line : q.added_lines())
    if (line.first.x == line.last.x) {
      EXPECT_EQ(line.points, 2);
      const double degrees = line.first.x / metres_per_degree;
      ++(std::fabs(degrees * 2 - std::round(degrees * 2)) < 1e-6 ? meridians : sides);
    }
  EXPECT_EQ(meridians, 5) << "2.5 degrees wide with the margin";
  EXPECT_EQ(sides, 2);
  ASSERT_FALSE(q.added_labels().empty());
  const double bottom = 20000 - 300 * upp + 40 * upp, left = 10000 - 400 * upp + 40 * upp;
  for (const auto& label : q.added_labels()) {
    const bool on_bottom = std::fabs(label.at.y - bottom) < 1e-6 && label.angle == 90.0f;
    const bool on_left = std::fabs(label.at.x - left) < 1e-6 && label.angle == 0.0f;
    EXPECT_TRUE(on_bottom || on_left) << label.text << " at " << label.at.x << " " << label.at.y;
  }
}

// With intersection labels on, only every n-th meridian carries them: the
// grown view below holds twenty meridians, then four.
TEST(Lat_lon_grid_renderer, intersection_labels_thin_out_on_dense_grids)
{
  struct Case {
    int width;
    int step;
  };
  for (const Case& c : {Case{3236, 10}, Case{647, 2}}) {
    auto level = grid_level();
    level->apply_properties({{mr::Grid_property_tag::axes_label_style, mr::Variant(19)}});
    grid_test::Bound_level bound(level, 3857);
    const double upp = upp_at(1000000);
    auto d = grid_test::view(Point_2D(0.1 * metres_per_degree, 0), upp, c.width, 600);
    auto result = bound.calculate(d);
    ASSERT_TRUE(result.first);
    EXPECT_EQ(level->lon_label_step(), c.step) << c.width;
    const double left = 0.1 * metres_per_degree - (c.width / 2.0 - 40) * upp;
    for (const auto& label : result.second->added_labels()) {
      if (label.angle != 0.0f || std::fabs(label.at.x - left) < 1e-6)
        continue; // meridian crossings of the axes, parallels' axis labels
      const double index = label.at.x / metres_per_degree / 0.5;
      EXPECT_NEAR(std::fmod(std::round(index), c.step), 0.0, 1e-9) << label.text << " " << index;
    }
  }
}

TEST(Lat_lon_grid_renderer, no_parallel_nearer_the_south_pole_than_87_degrees)
{
  auto level = grid_level();
  grid_test::Bound_level bound(level, 3031);
  auto d = grid_test::view(Point_2D(0, 0), upp_at(3000000), 800, 600);
  auto result = bound.calculate(d);
  ASSERT_TRUE(result.first);
  EXPECT_DOUBLE_EQ(level->interval(), 1.0);
  const double r87 = std::hypot(grid_test::proj(3031, 0, -87).x, grid_test::proj(3031, 0, -87).y);
  ASSERT_FALSE(result.second->added_lines().empty());
  for (const auto& line : result.second->added_lines()) {
    EXPECT_GE(std::hypot(line.first.x, line.first.y), r87 * (1 - 1e-9));
    EXPECT_GE(std::hypot(line.last.x, line.last.y), r87 * (1 - 1e-9));
  }
}

TEST(Lat_lon_grid_renderer, a_polar_view_past_the_valid_area_draws_the_cap_it_holds)
{
  // Zoomed out far past what a polar map shows, the view is cut to the
  // valid area's limiting parallel, 46.2 degrees into the other hemisphere.
  // On EPSG:3031 the cut outline made the unprojection throw an internal
  // error; on both maps the envelope's edge on that parallel projected
  // nowhere, and every meridian ending there was lost. The 24 meridians
  // every 15 degrees run from the pole's side out past 45 degrees into the
  // other hemisphere.
  struct Case {
    int wkid;
    double width, off;
  };
  const Case cases[] = {{3031, 1e8, 0}, {3031, 1e8, 0.3}, {3031, 1e9, 0}, {3031, 1e9, 0.3},
                        {3995, 1e8, 0}, {3995, 1e8, 0.3}, {3995, 1e9, 0}, {3995, 1e9, 0.3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wkid << " " << c.width << " off " << c.off);
    auto level = grid_level();
    grid_test::Bound_level bound(level, c.wkid);
    auto d = grid_test::view(Point_2D(c.off * c.width, -0.5 * c.off * c.width), c.width / 1000,
                             1000, 700);
    std::pair<bool, std::unique_ptr<mr::Grid_renderer::Grid_sequences>> result;
    ASSERT_NO_THROW(result = bound.calculate(d));
    ASSERT_TRUE(result.first);
    ASSERT_DOUBLE_EQ(level->interval(), 15.0);
    const double far_lat = c.wkid == 3031 ? 45 : -45;
    int meridians = 0;
    for (int lon = -180; lon < 180; lon += 15) {
      Point_2D far;
      ASSERT_TRUE(bound.cache->project_to(4326, Point_2D(lon, far_lat), far));
      const double reach = std::hypot(far.x, far.y);
      // A meridian is a ray from the pole (the map's origin); the one of 180
      // degrees is the outline's side, a ten-thousandth of a degree off it.
      int found = 0;
      for (const auto& line : result.second->added_lines()) {
        const Point_2D& end =
            std::hypot(line.first.x, line.first.y) > std::hypot(line.last.x, line.last.y)
                ? line.first
                : line.last;
        const double length = std::hypot(end.x, end.y);
        const double across = (end.x * far.y - end.y * far.x) / (length * reach);
        found += line.points == 2 && std::fabs(across) < 1e-5 &&
                 end.x * far.x + end.y * far.y > 0 && length > reach;
      }
      EXPECT_GE(found, 1) << lon;
      meridians += found > 0;
    }
    EXPECT_EQ(meridians, 24);
  }
}

TEST(Lat_lon_grid_renderer, the_antimeridian_inside_the_world_is_drawn_once)
{
  // EPSG:3832 is centred on 150° E: a view over the antimeridian is split
  // into its two sides, whose outlines meet there. Their meeting sides had
  // both been drawn, at 179.9999° and -179.9999°, 22 m apart at 30° N.
  for (const bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "wrapping" : "not wrapping");
    auto level = grid_level();
    grid_test::Bound_level bound(level, 3832);
    auto place = grid_test::cache_over(3832);
    Point_2D centre;
    ASSERT_TRUE(place->project_to(4326, Point_2D(180, 30), centre));
    auto d = grid_test::view(centre, upp_at(3000000), 800, 600);
    if (wrap)
      grid_test::wrapping(d, place->spatial_reference()->get_pannable_extent().get_width());
    auto result = bound.calculate(d);
    ASSERT_TRUE(result.first);
    int near_antimeridian = 0; // lines along it, within 100 m
    for (const auto& line : result.second->added_lines())
      near_antimeridian +=
          std::fabs(line.first.x - centre.x) < 100 && std::fabs(line.last.x - centre.x) < 100;
    EXPECT_EQ(near_antimeridian, 1);
  }
}

TEST(Lat_lon_grid_renderer, a_whole_world_view_has_every_meridian)
{
  // Zoomed out to one world across 1024 pixels, the view's corners both sit
  // on the world's edge: the grid had shrunk to points on the east edge on
  // web Mercator and drawn no meridian at all on EPSG:3832.
  for (const int wkid : {3857, 3832})
    for (const bool wrap : {false, true}) {
      SCOPED_TRACE(std::to_string(wkid) + (wrap ? " wrapping" : " not wrapping"));
      auto level = grid_level();
      grid_test::Bound_level bound(level, wkid);
      const double world = bound.cache->spatial_reference()->get_pannable_extent().get_width();
      auto d = grid_test::view(Point_2D(0, 0), world / 1024, 1024, 800);
      if (wrap)
        grid_test::wrapping(d, world);
      auto result = bound.calculate(d);
      ASSERT_TRUE(result.first);
      EXPECT_DOUBLE_EQ(level->interval(), 15.0);
      // Meridians every 15 degrees, clear of the world's edges.
      int meridians = 0;
      for (const auto& line : result.second->added_lines())
        meridians += line.first.x == line.last.x && std::fabs(line.first.x) < world / 2 - 1000 &&
                     std::fabs(line.first.y - line.last.y) > 1e6;
      EXPECT_EQ(meridians, 23);
    }
}

TEST(Lat_lon_grid_renderer, a_view_past_the_poles_keeps_its_meridians)
{
  // Half a world wide and four worlds tall on web Mercator: the view's
  // envelope runs to the world's top and bottom, 89 degrees, and every
  // meridian in it reaches both. The bottom had unprojected to
  // -89.00000000000001 degrees, past what the map projects, and every
  // meridian, running from there, was lost.
  for (const bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "wrapping" : "not wrapping");
    auto level = grid_level();
    grid_test::Bound_level bound(level, 3857);
    const auto world = bound.cache->spatial_reference()->get_pannable_extent();
    auto d =
        grid_test::view(Point_2D(0.1 * world.get_width(), 0), world.get_width() / 1024, 512, 4000);
    if (wrap)
      grid_test::wrapping(d, world.get_width());
    auto result = bound.calculate(d);
    ASSERT_TRUE(result.first);
    int meridians = 0;
    for (const auto& line : result.second->added_lines())
      if (line.first.x == line.last.x) {
        ++meridians;
        EXPECT_NEAR(std::min(line.first.y, line.last.y), world.ymin, 1);
        EXPECT_NEAR(std::max(line.first.y, line.last.y), world.ymax, 1);
      }
    // 15 degrees apart over 180 degrees, or the grown view's 234.
    EXPECT_GE(meridians, 12);
  }
}

TEST(Lat_lon_grid_renderer, a_world_wide_view_has_no_line_along_its_top_or_bottom)
{
  // A wrapping view one world wide or wider, in a window wider than it is
  // tall: the grid is computed for the world's whole height, whose outline
  // lies beyond the view. Cut to the view's own latitudes, the outline's
  // north and south sides had run along the view's top and bottom edges.
  struct Case {
    int wkid, width, height;
  };
  for (const Case& c : {Case{3857, 1338, 292}, Case{3857, 2048, 600}, Case{4326, 1024, 300},
                        Case{3832, 1024, 300}}) {
    SCOPED_TRACE(std::to_string(c.wkid) + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    auto level = grid_level();
    grid_test::Bound_level bound(level, c.wkid);
    const double world = bound.cache->spatial_reference()->get_pannable_extent().get_width();
    const double inches = c.wkid == 4326 ? grid_test::inches_per_metre * 111319.49079327357
                                         : grid_test::inches_per_metre;
    auto d = grid_test::wrapping(grid_test::view(Point_2D(0.1 * world, 0.05 * world), world / 1024,
                                                 c.width, c.height, 0, inches),
                                 world);
    auto result = bound.calculate(d);
    ASSERT_TRUE(result.first);
    const auto visible = d->north_aligned_visible_envelope();
    const double near = visible.get_height() * 1e-6;
    int parallels = 0;
    for (const auto& line : result.second->added_lines()) {
      if (line.first.y != line.last.y)
        continue;
      ++parallels;
      EXPECT_GT(std::fabs(line.first.y - visible.ymin), near) << line.first.y;
      EXPECT_GT(std::fabs(line.first.y - visible.ymax), near) << line.first.y;
    }
    EXPECT_GE(parallels, 3);
  }
}

TEST(Lat_lon_grid_renderer, a_view_taller_than_the_world_has_every_meridian_and_parallel)
{
  // Zoomed out past the poles, a view a world wide and twice as tall: every
  // meridian every 15 degrees runs from the world's south edge to its north
  // edge, and every parallel across the world's width. Unprojected, web
  // Mercator's south edge had come out a rounding past 89° S, where nothing
  // projects, and every meridian was lost; on EPSG:3832 (centred on 150° E)
  // the lines ending on the world's own edge at 30° W had been lost too,
  // every parallel with them. The meridian of 30° W is that edge.
  struct Case {
    int wkid;
    bool wrap;
    int meridians;
  };
  const Case cases[] = {
      {3857, false, 23}, {3857, true, 23}, {4326, false, 23}, {3832, false, 22}, {3832, true, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.wkid) + (c.wrap ? " wrapping" : " not wrapping"));
    auto level = grid_level();
    grid_test::Bound_level bound(level, c.wkid);
    const auto world = bound.cache->spatial_reference()->get_pannable_extent();
    const double inches_per_unit = c.wkid == 4326 ? grid_test::inches_per_metre * metres_per_degree
                                                  : grid_test::inches_per_metre;
    auto d =
        grid_test::view(Point_2D(0, 0), world.get_width() / 1024, 1024, 2048, 0, inches_per_unit);
    if (c.wrap)
      grid_test::wrapping(d, world.get_width());
    ASSERT_GT(d->north_aligned_visible_envelope().get_height(), 1.3 * world.get_height());
    auto result = bound.calculate(d);
    ASSERT_TRUE(result.first);
    ASSERT_DOUBLE_EQ(level->interval(), 15.0);
    const auto& lines = result.second->added_lines();
    // Lines end 0.0001° short of the antimeridian and of the map's own edge.
    const double end_gap = world.get_width() / 360 * 0.0001;
    int meridians = 0;
    for (int lon = -165; lon <= 165; lon += 15) {
      Point_2D at;
      ASSERT_TRUE(bound.cache->project_to(4326, Point_2D(lon, 0), at));
      int found = 0;
      for (const auto& line : lines)
        found += std::fabs(line.first.x - at.x) < 1e-6 && std::fabs(line.last.x - at.x) < 1e-6 &&
                 std::fabs(std::fabs(line.last.y - line.first.y) - world.get_height()) < 1;
      EXPECT_LE(found, 1) << lon;
      meridians += found;
    }
    EXPECT_EQ(meridians, c.meridians);
    for (int lat = -75; lat <= 75; lat += 15) {
      Point_2D at;
      ASSERT_TRUE(bound.cache->project_to(4326, Point_2D(0, lat), at));
      double across = 0; // the parallel's length, in pieces either side of an edge
      for (const auto& line : lines)
        if (std::fabs(line.first.y - at.y) < 1e-6 && std::fabs(line.last.y - at.y) < 1e-6)
          across += std::fabs(line.last.x - line.first.x);
      EXPECT_NEAR(across, world.get_width(), 4 * end_gap + 1) << lat;
    }
  }
}

TEST(Lat_lon_grid_renderer, meridians_are_labelled_on_views_taller_or_wider_than_the_world)
{
  // The default axes lie 30 points (40 pixels) in from the view's left and
  // bottom edges. A view taller than the world had its bottom axis below
  // the world's south edge, where no meridian runs, and labelled none; it
  // is held 40 pixels inside the world instead. A wrapping view a pixel
  // wider than the world had its bottom axis cut to slivers beside the two
  // world edges its ends lie past, and labelled none of its meridians but
  // the antimeridian (web Mercator) or none at all (EPSG:3832). Each
  // meridian every 15 degrees is labelled once, on one line; the wrapping
  // views label the antimeridian too, and EPSG:3832 has no meridian at its
  // own edge, 30° W.
  struct Case {
    int wkid;
    bool wrap;
    int width, height;
    int labels;
  };
  const Case cases[] = {{3857, true, 1024, 2048, 24}, {3857, false, 1024, 2048, 23},
                        {4326, true, 1024, 2048, 24}, {3832, true, 1024, 2048, 23},
                        {3857, true, 1025, 600, 24},  {3832, true, 1025, 600, 23}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.wkid) + (c.wrap ? " wrapping " : " ") + std::to_string(c.width) +
                 "x" + std::to_string(c.height));
    auto level = grid_level();
    grid_test::Bound_level bound(level, c.wkid);
    const auto world = bound.cache->spatial_reference()->get_pannable_extent();
    const double inches_per_unit = c.wkid == 4326 ? grid_test::inches_per_metre * metres_per_degree
                                                  : grid_test::inches_per_metre;
    const double upp = world.get_width() / 1024;
    auto d = grid_test::view(Point_2D(0, 0), upp, c.width, c.height, 0, inches_per_unit);
    if (c.wrap)
      grid_test::wrapping(d, world.get_width());
    auto result = bound.calculate(d);
    ASSERT_TRUE(result.first);
    ASSERT_DOUBLE_EQ(level->interval(), 15.0);
    // The view's own bottom axis, or 40 pixels in from the world's south
    // edge where that lies inside the view.
    const double axis_y = std::max(-c.height / 2.0 * upp, world.ymin) + 40 * upp;
    std::map<std::string, int> meridians;
    for (const auto& label : result.second->added_labels())
      if (label.angle == 90.0f) {
        ++meridians[label.text];
        EXPECT_NEAR(label.at.y, axis_y, 1e-6 * upp) << label.text;
        EXPECT_LE(std::fabs(label.at.x), world.get_width() / 2) << label.text;
      }
    EXPECT_EQ(int(meridians.size()), c.labels);
    for (const auto& meridian : meridians)
      EXPECT_EQ(meridian.second, 1) << meridian.first;
    EXPECT_EQ(meridians.count("0"), 1u);
    EXPECT_EQ(meridians.count("165w"), 1u);
  }
}

TEST(Lat_lon_grid_renderer, meridians_are_labelled_along_the_axis_of_turned_or_wide_wrapping_views)
{
  // Wrapping views whose bottom axis, 40 pixels in from the view's bottom
  // edge, is wider than half the world and crosses one of its edges, or is
  // turned so that it climbs or falls across the worlds. Moved into their
  // worlds, the ends of such an axis told the wrong way it ran: one part
  // ran back across the whole world at other latitudes, which put labels off
  // the axis (15e to 75e in the middle of a 4326 view turned by 30 degrees
  // that shows the whole world) and dropped the meridians of the rest (150w
  // to 60w of a view 1.3 worlds wide centred at 72 degrees east). Of an axis
  // longer than a world, the first world crossed whole was kept, where a
  // turned axis can lie south of the world while another world's width of
  // it crosses the meridians. Each meridian the axis meets inside the
  // world, in any of the worlds the view shows, is labelled once, where the
  // axis meets it.
  struct Case {
    int wkid;
    double rotation;
    double centre; // in worlds east of Greenwich
    double worlds; // the view's width
    int height;    // pixels, 1024 wide
  };
  const Case cases[] = {{4326, 30, 0, 1.3, 768},     {4326, 30, 0, 2, 768},
                        {4326, -30, 0.5, 1.3, 768},  {4326, 150, 0.2, 1.6, 768},
                        {4326, 10, -0.35, 0.8, 768}, {3857, 30, 0.5, 1.3, 768},
                        {4326, 0, 0.2, 1.3, 360},    {3857, 0, -0.35, 1.6, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wkid << " turned by " << c.rotation << " at " << c.centre
                                    << ", " << c.worlds << " worlds wide");
    auto level = grid_level();
    grid_test::Bound_level bound(level, c.wkid);
    const auto world = bound.cache->spatial_reference()->get_pannable_extent();
    const double w = world.get_width();
    const double inches_per_unit = c.wkid == 4326 ? grid_test::inches_per_metre * metres_per_degree
                                                  : grid_test::inches_per_metre;
    const int width = 1024, height = c.height;
    const double upp = w * c.worlds / width;
    auto d = grid_test::wrapping(
        grid_test::view(Point_2D(c.centre * w, 0), upp, width, height, c.rotation, inches_per_unit),
        w);
    auto result = bound.calculate(d);
    ASSERT_TRUE(result.first);
    ASSERT_DOUBLE_EQ(level->interval(), 15.0);
    // The meridians the axis meets inside the world, by their degrees east
    // in [0, 360).
    const Point_2D s0 = d->display_to_map(Point_2D(0, 40)),
                   s1 = d->display_to_map(Point_2D(width, 40));
    std::set<int> want;
    for (int east = 0; east < 360; east += 15)
      for (int copy = -3; copy <= 3; ++copy) {
        const double x = (east > 180 ? east - 360 : east) / 360.0 * w + copy * w;
        const double t = (x - s0.x) / (s1.x - s0.x);
        const double y = s0.y + t * (s1.y - s0.y);
        if (t > 0 && t < 1 && std::fabs(y) < world.ymax && east != 180)
          want.insert(east);
      }
    ASSERT_FALSE(want.empty());
    std::set<int> got;
    for (const auto& label : result.second->added_labels()) {
      if (label.angle != 90.0f || label.text == "180")
        continue;
      const int east = static_cast<int>(std::lround(label.at.x / w * 360.0 + 360.0)) % 360;
      EXPECT_TRUE(got.insert(east).second) << label.text << " twice";
      EXPECT_LE(std::fabs(label.at.y), world.ymax) << label.text;
      // On the axis in one of the worlds the view shows.
      bool on_axis = false;
      for (int copy = -3; copy <= 3 && !on_axis; ++copy) {
        const Point_2D at = d->map_to_display(Point_2D(label.at.x + copy * w, label.at.y));
        on_axis = std::fabs(at.y - 40) < 1e-6 && at.x > -1e-6 && at.x < width + 1e-6;
      }
      EXPECT_TRUE(on_axis) << label.text << " at " << label.at.x << " " << label.at.y;
    }
    EXPECT_EQ(got, want);
  }
}

TEST(Lat_lon_grid_renderer, a_raised_axis_stays_on_a_view_showing_a_strip_of_the_world)
{
  // A 4326 view a quarter of the world wide, centred 120 degrees south and
  // turned by 10 degrees, shows the world only as a strip along its top:
  // its bottom axis raised until it lay wholly inside the world went above
  // the view, and no meridian label showed. Raised only until it meets the
  // world, it labels the meridians of the strip, on the screen.
  for (const bool wrap : {true, false}) {
    SCOPED_TRACE(wrap ? "wrapping" : "not wrapping");
    auto level = grid_level();
    grid_test::Bound_level bound(level, 4326);
    const auto world = bound.cache->spatial_reference()->get_pannable_extent();
    const double upp = world.get_width() / 4 / 1024;
    auto d = grid_test::view(Point_2D(20, -120), upp, 1024, 768, 10,
                             grid_test::inches_per_metre * metres_per_degree);
    if (wrap)
      grid_test::wrapping(d, world.get_width());
    auto result = bound.calculate(d);
    ASSERT_TRUE(result.first);
    int shown = 0;
    for (const auto& label : result.second->added_labels()) {
      if (label.angle != 90.0f)
        continue;
      const Point_2D at = d->map_to_display(label.at);
      if (at.x >= 0 && at.x <= 1024 && at.y >= 0 && at.y <= 768)
        ++shown;
    }
    EXPECT_GT(shown, 0);
  }
}

TEST(Lat_lon_grid_renderer, a_turned_axis_south_of_the_world_is_raised_to_run_into_it)
{
  // A 4326 view taller than the world and turned by 10 degrees: its bottom
  // axis lies south of the world but for its west end, 2 degrees inside,
  // and climbs 63 degrees of latitude from its east end to there. Raised
  // until its top end stood 40 pixels inside the world's south edge, it met
  // 6 meridians beside that end; raised until its bottom end stands there,
  // it runs across the world and meets every one, each labelled once on one
  // line parallel to the view's bottom edge, inside the world.
  for (const bool wrap : {true, false}) {
    SCOPED_TRACE(wrap ? "wrapping" : "not wrapping");
    auto level = grid_level();
    grid_test::Bound_level bound(level, 4326);
    const auto world = bound.cache->spatial_reference()->get_pannable_extent();
    const double upp = world.get_width() / 1024;
    auto d = grid_test::view(Point_2D(0, 0), upp, 1024, 768, 10,
                             grid_test::inches_per_metre * metres_per_degree);
    if (wrap)
      grid_test::wrapping(d, world.get_width());
    ASSERT_LT(d->display_to_map(Point_2D(0, 40)).y, world.ymin + 40 * upp);
    auto result = bound.calculate(d);
    ASSERT_TRUE(result.first);
    // The axis' direction on the map.
    const Point_2D along =
        d->display_to_map(Point_2D(1024, 40)) - d->display_to_map(Point_2D(0, 40));
    std::map<std::string, int> meridians;
    double lowest = world.ymax;
    Point_2D first(NAN, NAN);
    for (const auto& label : result.second->added_labels()) {
      if (label.angle != 90.0f)
        continue;
      ++meridians[label.text];
      lowest = std::min(lowest, label.at.y);
      EXPECT_LE(std::fabs(label.at.y), world.ymax) << label.text;
      if (first.is_NAN())
        first = label.at;
      // On the line through the first label along the axis, in one of the
      // worlds.
      double off = HUGE_VAL;
      for (int copy = -2; copy <= 2; ++copy) {
        const Point_2D v = Point_2D(label.at.x + copy * world.get_width(), label.at.y) - first;
        off = std::min(off, std::fabs(along.cross_product(v)) / along.length());
      }
      EXPECT_LT(off, 1e-9 * world.get_width()) << label.text;
    }
    // Every meridian but the map's own edge, which only a wrapping map
    // labels, and on a map that does not wrap 165e, whose crossing lies
    // past the world's east edge.
    EXPECT_EQ(int(meridians.size()), wrap ? 24 : 22);
    for (const auto& meridian : meridians)
      EXPECT_EQ(meridian.second, 1) << meridian.first;
    EXPECT_GE(lowest, world.ymin + 40 * upp - 1e-6);
  }
}

TEST(Lat_lon_grid_renderer, parallels_are_labelled_on_views_wider_than_a_world_that_does_not_wrap)
{
  // A view twice the world's width on a map that does not wrap: the
  // parallels end at the world's west and east edges, and the left axis,
  // 40 pixels in from the view's edge, lay west of the world and labelled
  // none. It is held 40 pixels inside the world's west edge. Parallels
  // every 15 degrees up to 72 degrees either side on the Mercator maps,
  // from the south pole to 75° N on EPSG:4326.
  struct Case {
    int wkid;
    int labels;
  };
  for (const Case& c : {Case{3857, 9}, Case{4326, 12}, Case{3832, 9}}) {
    SCOPED_TRACE(c.wkid);
    auto level = grid_level();
    grid_test::Bound_level bound(level, c.wkid);
    const auto world = bound.cache->spatial_reference()->get_pannable_extent();
    const double inches_per_unit = c.wkid == 4326 ? grid_test::inches_per_metre * metres_per_degree
                                                  : grid_test::inches_per_metre;
    const double upp = world.get_width() / 1024;
    auto result =
        bound.calculate(grid_test::view(Point_2D(0, 0), upp, 2048, 600, 0, inches_per_unit));
    ASSERT_TRUE(result.first);
    std::map<std::string, int> parallels;
    for (const auto& label : result.second->added_labels())
      if (label.angle == 0.0f) {
        ++parallels[label.text];
        EXPECT_NEAR(label.at.x, world.xmin + 40 * upp, 1e-6 * upp) << label.text;
      }
    EXPECT_EQ(int(parallels.size()), c.labels);
    for (const auto& parallel : parallels)
      EXPECT_EQ(parallel.second, 1) << parallel.first;
    EXPECT_EQ(parallels.count("0"), 1u);
  }
}

TEST(Lat_lon_grid_renderer, parallels_run_once_across_the_whole_view_up_to_the_worlds_edge)
{
  // Each parallel in view is drawn once at every x of the view inside the
  // world, also where the view reaches the world's edge, which on EPSG:3832
  // (centred on 150° E) is 30° W and on a Mercator map centred on 3° E is
  // 177° W. A view's envelope that ended on the edge's own longitude had it
  // projected to the world's other edge: on EPSG:3832 every parallel of the
  // envelope was lost, on the map centred on 3° E the parallels ran back
  // across the whole world instead of on to the edge.
  const char* const mercator_3_east_wkt =
      "PROJCS[\"Mercator_3_E\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
      "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
      "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Mercator\"],"
      "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
      "PARAMETER[\"Central_Meridian\",3.0],PARAMETER[\"Standard_Parallel_1\",0.0],"
      "UNIT[\"Meter\",1.0]]";
  struct Case {
    const char* name;
    bool centred_3_east; // else EPSG:3832
    double from_edge;    // the view's centre, in worlds east of the world's west edge
    double per_world;    // pixels a world
    int width, height;
    bool wrap;
  };
  for (const Case& c : {Case{"3832 over the west edge", false, 0.02, 1200, 740, 1130, false},
                        Case{"3832 over the edge, wrapping", false, 0.99, 2600, 1860, 860, true},
                        Case{"3832 a whole world", false, 0.5, 1024, 1024, 1024, false},
                        Case{"3832 a whole world, wrapping", false, 0.5, 1024, 1024, 1024, true},
                        Case{"3 E to the east edge, wrapping", true, 0.98, 3600, 800, 600, true},
                        Case{"3 E a whole world", true, 0.5, 1024, 1024, 1024, false}}) {
    SCOPED_TRACE(c.name);
    const auto reference =
        c.centred_3_east ? Wexo_ostrel::Geometry::Spatial_reference::create(mercator_3_east_wkt)
                         : grid_test::sr(3832);
    const auto world = reference->get_pannable_extent();
    const double w = world.get_width(), upp = w / c.per_world;
    auto level = grid_level();
    grid_test::Bound_level bound(level, reference);
    auto d = grid_test::view(Point_2D(world.xmin + c.from_edge * w, 0), upp, c.width, c.height);
    if (c.wrap)
      grid_test::wrapping(d, w);
    auto result = bound.calculate(d);
    ASSERT_TRUE(result.first);
    const double iv = level->interval();
    ASSERT_GT(iv, 0);
    auto place = grid_test::cache_over(reference);
    const auto visible = d->north_aligned_visible_envelope();
    // The antimeridian and the world's edges, where the sides meet.
    std::vector<double> seams = {world.xmin, world.xmax};
    for (const double lon : {179.9999, -179.9999}) {
      Point_2D p;
      ASSERT_TRUE(place->project_to(4326, Point_2D(lon, 0), p));
      seams.push_back(p.x);
    }
    int parallels = 0;
    for (double lat = -75; lat <= 75; lat += iv) {
      Point_2D at;
      ASSERT_TRUE(place->project_to(4326, Point_2D(0, lat), at));
      if (at.y <= visible.ymin || at.y >= visible.ymax)
        continue;
      ++parallels;
      std::string wrong;
      for (int k = 1; k < 200; ++k) {
        double x = visible.xmin + k / 200.0 * visible.get_width();
        if (c.wrap)
          x -= w * std::floor((x - world.xmin) / w);
        else if (x <= world.xmin || x >= world.xmax)
          continue;
        bool near_seam = false;
        for (const double s : seams)
          near_seam = near_seam || std::fabs(x - s) < 100;
        if (near_seam)
          continue;
        int covering = 0;
        for (const auto& line : result.second->added_lines())
          if (std::fabs(line.first.y - at.y) < 1e-3 && std::fabs(line.last.y - at.y) < 1e-3)
            covering +=
                std::min(line.first.x, line.last.x) < x && x < std::max(line.first.x, line.last.x);
        if (covering != 1)
          wrong += " " + std::to_string(x) + " in " + std::to_string(covering);
      }
      EXPECT_EQ(wrong, "") << "the parallel at " << lat;
    }
    EXPECT_GE(parallels, 2);
  }
}

TEST(Lat_lon_grid_renderer, a_sliver_of_view_past_the_maps_own_edge_draws_nothing_round_the_world)
{
  // On EPSG:3832 (edge at 30° W) and a Mercator centred on 3° E (177° W),
  // a view whose part on one side of the edge is narrower than the lines'
  // gap to it: a wrapping view a metre past the east edge, or a view
  // reaching 5 m into the world at its west edge. The sliver's longitudes
  // had both been moved off the edge, past each other: its parallels and
  // outline ran round the whole world, its outline's east side over the
  // other part's and its parallel's label over that part's own.
  const char* const mercator_3_east_wkt =
      "PROJCS[\"Mercator_3_E\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
      "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
      "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Mercator\"],"
      "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
      "PARAMETER[\"Central_Meridian\",3.0],PARAMETER[\"Standard_Parallel_1\",0.0],"
      "UNIT[\"Meter\",1.0]]";
  struct Case {
    const char* name;
    bool centred_3_east; // else EPSG:3832
    bool wrap;           // a metre past the east edge, else 5 m into the west edge
  };
  for (const Case& c : {Case{"3832 wrapping", false, true}, Case{"3832", false, false},
                        Case{"3 E wrapping", true, true}, Case{"3 E", true, false}}) {
    SCOPED_TRACE(c.name);
    const auto reference =
        c.centred_3_east ? Wexo_ostrel::Geometry::Spatial_reference::create(mercator_3_east_wkt)
                         : grid_test::sr(3832);
    const auto world = reference->get_pannable_extent();
    const double upp = 13.36, width = 800 * upp;
    // A view that does not wrap is computed grown by 1.3 times.
    const double centre_x = c.wrap ? world.xmax + 1 - width / 2 : world.xmin + 5 - 1.3 * width / 2;
    auto level = grid_level();
    grid_test::Bound_level bound(level, reference);
    auto d = grid_test::view(Point_2D(centre_x, -12079274), upp, 800, 600);
    if (c.wrap)
      grid_test::wrapping(d, world.get_width());
    auto result = bound.calculate(d);
    ASSERT_TRUE(result.first);
    const auto& q = *result.second;
    EXPECT_EQ(q.split_extent, c.wrap);
    std::map<std::pair<std::pair<double, double>, std::pair<double, double>>, int> lines;
    for (const auto& line : q.added_lines()) {
      EXPECT_LT(std::fabs(line.last.x - line.first.x), 1.3 * width)
          << line.first.x << " " << line.first.y << " to " << line.last.x << " " << line.last.y;
      auto a = std::make_pair(line.first.x, line.first.y);
      auto b = std::make_pair(line.last.x, line.last.y);
      if (b < a)
        std::swap(a, b);
      EXPECT_EQ(++lines[std::make_pair(a, b)], 1)
          << a.first << " " << a.second << " to " << b.first << " " << b.second;
    }
    std::map<std::tuple<std::string, double, double>, int> labels;
    for (const auto& label : q.added_labels())
      EXPECT_EQ(++labels[std::make_tuple(label.text, label.at.x, label.at.y)], 1)
          << label.text << " at " << label.at.x << " " << label.at.y;
  }
}

TEST(Lat_lon_grid_renderer, degree_minute_second_labels_change_the_interval)
{
  auto level = grid_level();
  grid_test::Bound_level bound(level, 3857);
  auto d = grid_test::view(Point_2D(0, 0), upp_at(10000), 800, 600);
  EXPECT_TRUE(bound.calculate(d).first);
  EXPECT_DOUBLE_EQ(level->interval(), 0.005);
  level->apply_properties({{mr::Grid_property_tag::label_format, mr::Variant(1)}});
  auto result = bound.calculate(d);
  EXPECT_TRUE(result.first);
  EXPECT_DOUBLE_EQ(level->interval(), 1.0 / 240);
  ASSERT_FALSE(result.second->added_labels().empty());
  EXPECT_NE(result.second->added_labels().front().text.find('"'), std::string::npos)
      << result.second->added_labels().front().text;
}

} // namespace

TEST(Lat_lon_grid_renderer, every_line_and_label_is_added_once_and_no_line_is_a_point)
{
  // Lines by their two ends either way round, labels by text and place.
  // On EPSG:3031 the outline's south side, held at 87° S, had run over the
  // parallel there, and on EPSG:4326 the side at 90° S over the parallel
  // at 90° S; a view over the north pole of EPSG:3995 had its north side
  // at 90° N, a line of no length at the pole; a wrapping view split at
  // the antimeridian had labelled it once from each side. With labels at
  // the grid's crossings as well as on two edges (axes label style 19),
  // the crossing of the equator and the prime meridian had been labelled
  // "0" both as the meridian's latitude there and as the parallel's
  // longitude.
  struct Case {
    int wkid;
    Point_2D centre;
    double upp;
    int width, height;
    bool wrap;
    int label_style = 0; // 0: the level's own
  };
  const double inches_per_degree = grid_test::inches_per_metre * 111319.49079327357;
  for (const Case& c :
       {Case{3031, Point_2D(0, 0), upp_at(3000000), 800, 600, false},
        Case{3031, Point_2D(150000, -90000), upp_at(1000000), 1000, 700, false},
        Case{3995, Point_2D(0, 0), upp_at(3000000), 800, 600, false},
        Case{3995, Point_2D(-270063, 556298), 15595, 286, 207, false},
        Case{4326, Point_2D(70.42, -80.71), 0.0565, 535, 342, false},
        Case{4326, Point_2D(-48.27, -75.11), 0.384, 751, 511, true},
        Case{4326, Point_2D(-150.28, 79.41), 0.11825, 1063, 236, true},
        Case{3857, Point_2D(19155968.8, 12811761.6), 45723, 588, 583, true},
        Case{3832, Point_2D(12440506.7, 3547993.0), 52280, 415, 970, true},
        Case{3857, Point_2D(11131.9, 11131.9), upp_at(1000000), 500, 400, false, 19},
        Case{4326, Point_2D(0.3, -0.2), 0.004, 800, 600, false, 19},
        Case{3857, Point_2D(-500000, 300000), upp_at(30000000), 1024, 800, true, 19}}) {
    SCOPED_TRACE(std::to_string(c.wkid) + " " + std::to_string(c.centre.x) + " " +
                 std::to_string(c.centre.y));
    auto level = grid_level();
    if (c.label_style != 0)
      level->apply_properties(
          {{mr::Grid_property_tag::axes_label_style, mr::Variant(c.label_style)}});
    grid_test::Bound_level bound(level, c.wkid);
    auto d = grid_test::view(c.centre, c.upp, c.width, c.height, 0,
                             c.wkid == 4326 ? inches_per_degree : grid_test::inches_per_metre);
    if (c.wrap)
      grid_test::wrapping(d, bound.cache->spatial_reference()->get_pannable_extent().get_width());
    auto result = bound.calculate(d);
    ASSERT_TRUE(result.first);
    const auto& q = *result.second;
    ASSERT_FALSE(q.added_lines().empty());
    std::map<std::pair<std::pair<double, double>, std::pair<double, double>>, int> lines;
    for (const auto& line : q.added_lines()) {
      EXPECT_FALSE(line.first.x == line.last.x && line.first.y == line.last.y)
          << "a point at " << line.first.x << " " << line.first.y;
      auto a = std::make_pair(line.first.x, line.first.y);
      auto b = std::make_pair(line.last.x, line.last.y);
      if (b < a)
        std::swap(a, b);
      EXPECT_EQ(++lines[std::make_pair(a, b)], 1)
          << a.first << " " << a.second << " to " << b.first << " " << b.second;
    }
    std::map<std::tuple<std::string, double, double>, int> labels;
    for (const auto& label : q.added_labels())
      EXPECT_EQ(++labels[std::make_tuple(label.text, label.at.x, label.at.y)], 1)
          << label.text << " at " << label.at.x << " " << label.at.y;
    // The crossing views do hold the origin (within the projection's
    // rounding of it), labelled once.
    if (c.label_style == 19) {
      int at_origin = 0;
      for (const auto& label : q.added_labels())
        at_origin += std::fabs(label.at.x) < 1e-6 && std::fabs(label.at.y) < 1e-6;
      EXPECT_EQ(at_origin, 1);
    }
  }
}
