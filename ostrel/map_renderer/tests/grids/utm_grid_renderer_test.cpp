// The zone level: every cell outlined and labelled once on a whole-world
// view with both completeness flags (also on a map centred off Greenwich), shared sides added once,
// no east side of zone 60 across the antimeridian, and the polar lines and quadrant letters on UPS
// maps (against PROJ's UPS coordinates); every cell, side, pole line and letter once on views that
// come as two envelopes, a side on the edge of a map that does not wrap at both its ends, and the
// side between zones 60 and 1 once where a wrapping map's two edges meet.
#include "map_renderer/grids/utm_grid_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "grid_test_support.h"
#include "map_renderer/grids/grid_layer.h"
#include "map_renderer/grids/ups_grid.h"
#include "map_renderer/grids/usn_grid.h"
#include "map_renderer/grids/utm_grid.h"

namespace {

using grid_test::proj;
using Wexo_ostrel::Geometry::Point_2D;
namespace mr = Wexo_ostrel::Map_renderer;

std::shared_ptr<mr::UTM_grid_renderer> zone_level(std::shared_ptr<mr::UTM_grid> grid,
                                                  bool polar = true)
{
  return mr::UTM_grid_renderer::create("UTM", std::move(grid),
                                       polar ? mr::UPS_grid::create() : nullptr,
                                       mr::Grid_layer::default_style("UTM"));
}

// A web Mercator view of the whole world, 1024 pixels a side.
std::shared_ptr<mr::Display_properties> whole_world()
{
  return grid_test::view(Point_2D(0, 0), grid_test::mercator_world / 1024, 1024, 1024);
}

TEST(UTM_grid_renderer, cells_are_labelled_with_zone_and_band)
{
  EXPECT_EQ(mr::UTM_grid_renderer::cell_label(7, 'W'), "07W");
  EXPECT_EQ(mr::UTM_grid_renderer::cell_label(31, 'U'), "31U");
}

TEST(UTM_grid_renderer, a_whole_world_view_adds_every_cell_once)
{
  // Also on a Mercator map centred on 150° E (EPSG:3832), whose edge is
  // 30° W and whose zones 60 and 1 meet inside the world: there the world
  // is the two sides of the antimeridian, each added on its own, and
  // together they are the whole grid.
  struct Case {
    std::shared_ptr<mr::UTM_grid> grid;
    int cells;
    int wkid;
    bool complete;
  };
  for (const Case& c : {Case{mr::UTM_grid::create(), 1197, 3857, true},
                        Case{mr::USN_grid::create(), 123, 3857, true},
                        Case{mr::UTM_grid::create(), 1197, 3832, true}}) {
    SCOPED_TRACE(c.wkid);
    // The zone labels' scale range ends before the whole world.
    auto level = zone_level(c.grid);
    auto style = level->style();
    style.label_max_scale = 0;
    level->set_style(style);
    grid_test::Bound_level bound(level, c.wkid);
    auto result = bound.calculate(whole_world());
    const auto& q = *result.second;
    std::set<std::string> labels;
    for (const auto& label : q.added_labels())
      labels.insert(label.text);
    EXPECT_EQ(int(labels.size()), c.cells);
    EXPECT_EQ(int(q.added_labels().size()), c.cells);
    EXPECT_TRUE(labels.count("07W") == 1 || c.cells == 123);
    EXPECT_EQ(q.all_lines_added, c.complete) << c.cells;
    EXPECT_EQ(q.all_labels_added, c.complete) << c.cells;
    // Every side once: no two lines with the same ends either way round.
    std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> sides;
    for (const auto& line : q.added_lines()) {
      auto a = std::make_pair(line.first.x, line.first.y);
      auto b = std::make_pair(line.last.x, line.last.y);
      if (b < a)
        std::swap(a, b);
      EXPECT_TRUE(sides.insert({a, b}).second)
          << a.first << " " << a.second << " " << b.first << " " << b.second;
    }
  }
}

TEST(UTM_grid_renderer, a_whole_world_view_is_not_computed_again_when_panned)
{
  // The whole grid drawn, a pan of a wrapping whole-world view needs no
  // new lines. On EPSG:3832 the two sides of the antimeridian had each
  // been short of the whole grid, and every pan computed the world again.
  for (const int wkid : {3857, 3832}) {
    SCOPED_TRACE(wkid);
    auto level = zone_level(mr::UTM_grid::create());
    auto style = level->style();
    style.label_max_scale = 0;
    level->set_style(style);
    grid_test::Bound_level bound(level, wkid);
    const double world = grid_test::sr(wkid)->get_pannable_extent().get_width();
    auto d = grid_test::wrapping(grid_test::view(Point_2D(0, 0), world / 1024, 1024, 1024), world);
    auto first = bound.calculate(d);
    ASSERT_TRUE(first.second->rebuild_lines);
    level->plan_draw(*d, first.second.get());
    for (const double pan : {0.1, 0.35, -0.6}) {
      auto panned = grid_test::moved(d, Point_2D(pan * world, 0), world / 1024);
      auto next = bound.calculate(panned);
      // (A wrapping map's labels follow every pan.)
      EXPECT_FALSE(next.second->rebuild_lines) << pan;
      level->plan_draw(*panned, next.second.get());
    }
  }
}

TEST(UTM_grid_renderer, a_view_a_world_wide_but_not_as_tall_is_whole_and_kept_on_pans)
{
  // A window wider than it is tall zoomed out past the world: the view
  // holds every longitude but not every latitude. The grid is computed for
  // the whole world, so that no pan needs it again; computed for the
  // view's latitudes alone it had been short of whole and computed again
  // on every pan, sideways ones too.
  struct Case {
    int wkid, width, height;
  };
  for (const Case& c : {Case{3857, 2048, 600}, Case{3857, 1024, 300}, Case{3832, 1338, 292},
                        Case{4326, 1024, 300}}) {
    SCOPED_TRACE(std::to_string(c.wkid) + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    auto level = zone_level(mr::UTM_grid::create());
    grid_test::Bound_level bound(level, c.wkid);
    const double world = grid_test::sr(c.wkid)->get_pannable_extent().get_width();
    const double inches = c.wkid == 4326 ? grid_test::inches_per_metre * 111319.49079327357
                                         : grid_test::inches_per_metre;
    auto d = grid_test::wrapping(
        grid_test::view(Point_2D(0, 0), world / 1024, c.width, c.height, 0, inches), world);
    auto first = bound.calculate(d);
    ASSERT_TRUE(first.second->rebuild_lines);
    EXPECT_TRUE(first.second->all_lines_added);
    level->plan_draw(*d, first.second.get());
    for (const Point_2D pan : {Point_2D(0.1, 0), Point_2D(-0.35, 0), Point_2D(0.2, 0.1)}) {
      auto panned = grid_test::moved(d, Point_2D(pan.x * world, pan.y * world), world / 1024);
      auto next = bound.calculate(panned);
      EXPECT_FALSE(next.second->rebuild_lines) << pan.x << " " << pan.y;
      level->plan_draw(*panned, next.second.get());
    }
  }
}

TEST(UTM_grid_renderer, a_view_exactly_a_world_wide_is_whole_wherever_it_is_panned)
{
  // A window 1024 pixels wide at a 1024th of the world a pixel, panned by
  // whole worlds and parts of one: its envelope comes out a rounding
  // (some 1e-8 m) short of a world wide at about one centre in four, where
  // it had been cut to its own latitudes, short of whole and computed
  // again on every pan.
  struct Case {
    int wkid;
    double centre; // in worlds
  };
  for (const Case& c : {Case{3857, 0}, Case{3857, 6.25}, Case{3857, 6.77}, Case{3832, -5},
                        Case{3832, 2}, Case{3832, 3.5}, Case{4326, 1.1}, Case{4326, 5.37}}) {
    SCOPED_TRACE(std::to_string(c.wkid) + " " + std::to_string(c.centre));
    auto level = zone_level(mr::UTM_grid::create());
    grid_test::Bound_level bound(level, c.wkid);
    const double world = grid_test::sr(c.wkid)->get_pannable_extent().get_width();
    const double inches = c.wkid == 4326 ? grid_test::inches_per_metre * 111319.49079327357
                                         : grid_test::inches_per_metre;
    auto d = grid_test::wrapping(
        grid_test::view(Point_2D(c.centre * world, 0), world / 1024, 1024, 400, 0, inches), world);
    auto result = bound.calculate(d);
    ASSERT_TRUE(result.second->rebuild_lines);
    EXPECT_TRUE(result.second->all_lines_added);
  }
}

TEST(UTM_grid_renderer, no_cell_reaches_round_the_world_where_the_maps_edge_runs_through_it)
{
  // A Mercator map centred on 3° E has its edge at 177° W, through zone 1:
  // each of its cells is drawn as its parts either side of the edge, no
  // side wider than a zone, where they had reached round the world.
  const char* const mercator_3_east_wkt =
      "PROJCS[\"Mercator_3_E\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
      "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
      "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Mercator\"],"
      "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
      "PARAMETER[\"Central_Meridian\",3.0],PARAMETER[\"Standard_Parallel_1\",0.0],"
      "UNIT[\"Meter\",1.0]]";
  const auto reference = Wexo_ostrel::Geometry::Spatial_reference::create(mercator_3_east_wkt);
  const double world = reference->get_pannable_extent().get_width();
  // 12° of longitude, the widest zone (31X to 37X).
  const double widest_zone = world / 30;
  for (const bool wrap : {false, true}) {
    SCOPED_TRACE(wrap);
    auto level = zone_level(mr::UTM_grid::create());
    auto style = level->style();
    style.label_max_scale = 0;
    level->set_style(style);
    grid_test::Bound_level bound(level, reference);
    auto d = grid_test::view(Point_2D(0, 0), world / 1024, 1024, 1024);
    if (wrap)
      grid_test::wrapping(d, world);
    auto result = bound.calculate(d);
    const auto& q = *result.second;
    ASSERT_FALSE(q.added_lines().empty());
    for (const auto& line : q.added_lines())
      EXPECT_LE(std::fabs(line.last.x - line.first.x), widest_zone * (1 + 1e-9))
          << line.first.x << " " << line.first.y << " to " << line.last.x;
    std::set<std::string> labels;
    for (const auto& label : q.added_labels())
      labels.insert(label.text);
    EXPECT_EQ(labels.size(), 1197u);
    EXPECT_TRUE(q.all_lines_added);
  }
}

TEST(UTM_grid_renderer, a_cell_the_maps_edge_runs_through_is_whole_once_both_parts_are_drawn)
{
  // On a wrapping Mercator map centred on 3° E, whose edge at 177° W runs
  // through zone 1, a view from 173.9° W east round to 177.05° W holds
  // every cell but the east parts of zone 1's (177° W to 174° W). Their
  // west parts had counted for the whole cells: the grid was taken as
  // whole, and a pan over the east parts drew nothing there.
  const char* const mercator_3_east_wkt =
      "PROJCS[\"Mercator_3_E\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
      "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
      "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Mercator\"],"
      "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
      "PARAMETER[\"Central_Meridian\",3.0],PARAMETER[\"Standard_Parallel_1\",0.0],"
      "UNIT[\"Meter\",1.0]]";
  const auto reference = Wexo_ostrel::Geometry::Spatial_reference::create(mercator_3_east_wkt);
  const auto world = reference->get_pannable_extent();
  const double w = world.get_width();
  // Longitudes run evenly east from the edge.
  const auto x_of = [&](double degrees_from_edge) {
    return world.xmin + degrees_from_edge / 360 * w;
  };
  const double west_x = x_of(3.1), east_x = x_of(359.95);
  const double upp = (east_x - west_x) / 1024;
  auto level = zone_level(mr::UTM_grid::create());
  grid_test::Bound_level bound(level, reference);
  auto d =
      grid_test::wrapping(grid_test::view(Point_2D((west_x + east_x) / 2, 0), upp, 1024, 1024), w);
  const auto east_parts = [&](const mr::Grid_renderer::Grid_sequences& q) {
    int lines = 0; // lines across from the edge to zone 1's east side
    for (const auto& line : q.added_lines())
      lines += std::min(line.first.x, line.last.x) >= world.xmin &&
               std::max(line.first.x, line.last.x) <= x_of(3) + 1 &&
               std::fabs(line.last.x - line.first.x) > 1;
    return lines;
  };
  auto first = bound.calculate(d);
  ASSERT_TRUE(first.second->rebuild_lines);
  EXPECT_EQ(east_parts(*first.second), 0);
  EXPECT_FALSE(first.second->all_lines_added);
  level->plan_draw(*d, first.second.get());
  // Five degrees west the view holds them.
  auto panned = grid_test::moved(d, Point_2D((west_x + east_x) / 2 - 5.0 / 360 * w, 0), upp);
  auto next = bound.calculate(panned);
  ASSERT_TRUE(next.second->rebuild_lines);
  // The band sides across each east part (a south side each, the north
  // side of X) and nothing else inside them.
  EXPECT_EQ(east_parts(*next.second), 21);
  EXPECT_TRUE(next.second->all_lines_added);
}

TEST(UTM_grid_renderer, labels_off_add_no_text_and_leave_the_grid_incomplete)
{
  auto level = zone_level(mr::UTM_grid::create());
  auto style = level->style();
  style.labels_visible = false;
  level->set_style(style);
  grid_test::Bound_level bound(level, 3857);
  auto result = bound.calculate(whole_world());
  EXPECT_TRUE(result.second->added_labels().empty());
  EXPECT_FALSE(result.second->all_labels_added);
  EXPECT_TRUE(result.second->all_lines_added);
}

TEST(UTM_grid_renderer, across_the_antimeridian_zone_60_has_no_east_side)
{
  grid_test::Bound_level bound(zone_level(mr::UTM_grid::create()), 3857);
  const double w = grid_test::mercator_world;
  auto d = grid_test::wrapping(grid_test::view(Point_2D(w / 2, 0), 2000, 1024, 512), w);
  auto result = bound.calculate(d);
  ASSERT_TRUE(result.second->split_extent);
  // Zone 60's east side is the meridian 179.9999° E; zone 1's west side
  // (-179.9999° E) stands for both.
  const double east_of_60 = proj(3857, 179.9999, 0).x;
  const double west_of_1 = proj(3857, -179.9999, 0).x;
  int east = 0, west = 0;
  for (const auto& line : result.second->added_lines()) {
    if (line.first.x == line.last.x && std::fabs(line.first.x - east_of_60) < 1e-3)
      ++east;
    if (line.first.x == line.last.x && std::fabs(line.first.x - west_of_1) < 1e-3)
      ++west;
  }
  EXPECT_EQ(east, 0);
  EXPECT_GT(west, 0);
}

TEST(UTM_grid_renderer, a_polar_map_shows_the_pole_lines_and_quadrant_letters)
{
  struct Case {
    int wkid;
    double lat;
    const char *west, *east;
  };
  for (const Case& c : {Case{32661, 84, "Y", "Z"}, Case{32761, -80, "A", "B"}}) {
    grid_test::Bound_level bound(zone_level(mr::UTM_grid::create()), c.wkid);
    auto result = bound.calculate(grid_test::view(Point_2D(2000000, 2000000), 2000, 1024, 1024));
    const Point_2D p1 = proj(c.wkid, -90, c.lat), p2 = proj(c.wkid, 90, c.lat);
    const Point_2D west(0.75 * p1.x + 0.25 * p2.x, 0.75 * p1.y + 0.25 * p2.y);
    const Point_2D east(0.25 * p1.x + 0.75 * p2.x, 0.25 * p1.y + 0.75 * p2.y);
    int found = 0;
    for (const auto& label : result.second->added_labels()) {
      if (label.text == c.west) {
        EXPECT_NEAR(label.at.x, west.x, 1e-3) << c.wkid;
        EXPECT_NEAR(label.at.y, west.y, 1e-3) << c.wkid;
        ++found;
      }
      if (label.text == c.east) {
        EXPECT_NEAR(label.at.x, east.x, 1e-3) << c.wkid;
        EXPECT_NEAR(label.at.y, east.y, 1e-3) << c.wkid;
        ++found;
      }
    }
    EXPECT_EQ(found, 2) << c.wkid;
    // The 0°-180° line through the pole.
    const Point_2D a = proj(c.wkid, 0, c.lat), b = proj(c.wkid, 180, c.lat);
    bool pole_line = false;
    for (const auto& line : result.second->added_lines())
      pole_line = pole_line ||
                  (line.points == 2 && std::fabs(line.first.x - a.x) < 1e-3 &&
                   std::fabs(line.first.y - a.y) < 1e-3 && std::fabs(line.last.y - b.y) < 1e-3);
    EXPECT_TRUE(pole_line) << c.wkid;
  }
}

TEST(UTM_grid_renderer, a_new_binding_chooses_its_pole_afresh)
{
  auto level = zone_level(mr::UTM_grid::create());
  {
    grid_test::Bound_level south(level, 32761);
  }
  grid_test::Bound_level north(level, 32661);
  auto result = north.calculate(grid_test::view(Point_2D(2000000, 2000000), 2000, 1024, 1024));
  std::set<std::string> letters;
  for (const auto& label : result.second->added_labels())
    if (label.text.size() == 1)
      letters.insert(label.text);
  EXPECT_EQ(letters, (std::set<std::string>{"Y", "Z"}));
}

} // namespace

// How often each line (by its two ends, either way round) and each label
// (by text and place) was added.
struct Added_counts {
  std::map<std::pair<std::pair<double, double>, std::pair<double, double>>, int> lines;
  std::map<std::tuple<std::string, double, double>, int> labels;
};
Added_counts added_counts(const mr::Grid_renderer::Grid_sequences& q)
{
  Added_counts counts;
  for (const auto& line : q.added_lines()) {
    auto a = std::make_pair(line.first.x, line.first.y);
    auto b = std::make_pair(line.last.x, line.last.y);
    if (b < a)
      std::swap(a, b);
    ++counts.lines[{a, b}];
  }
  for (const auto& label : q.added_labels())
    ++counts.labels[{label.text, label.at.x, label.at.y}];
  return counts;
}

TEST(UTM_grid_renderer, the_pole_line_and_quadrant_letters_are_added_once_per_view)
{
  // A view across the antimeridian of a polar map unprojects to two
  // envelopes, one either side of it; the line through the pole and the
  // two letters had been added for each.
  struct Case {
    int wkid;
    Point_2D centre;
    double upp;
  };
  for (const Case& c :
       {Case{3031, Point_2D(0, -2000000), 2000}, Case{3031, Point_2D(300000, -1500000), 1500},
        Case{3031, Point_2D(0, 0), 4000}, Case{3031, Point_2D(0, 2000000), 2000},
        Case{32661, Point_2D(2000000, 3500000), 2000},
        Case{32761, Point_2D(2000000, 2000000), 2000}}) {
    SCOPED_TRACE(std::to_string(c.wkid) + " " + std::to_string(c.centre.x) + " " +
                 std::to_string(c.centre.y));
    auto level = zone_level(mr::UTM_grid::create());
    auto style = level->style();
    style.label_max_scale = 0;
    level->set_style(style);
    grid_test::Bound_level bound(level, c.wkid);
    auto result = bound.calculate(grid_test::view(c.centre, c.upp, 1024, 1024));
    ASSERT_TRUE(result.first);
    const auto counts = added_counts(*result.second);
    int letters = 0;
    for (const auto& label : counts.labels) {
      EXPECT_EQ(label.second, 1) << std::get<0>(label.first);
      letters += std::get<0>(label.first).size() == 1;
    }
    EXPECT_EQ(letters, 2);
    for (const auto& line : counts.lines)
      EXPECT_EQ(line.second, 1) << line.first.first.first << " " << line.first.first.second
                                << " to " << line.first.second.first << " "
                                << line.first.second.second;
  }
}

TEST(UTM_grid_renderer, a_wrapping_view_a_pixel_short_of_the_world_adds_each_cell_once)
{
  // One pixel short of a world wide and off-centre, the view is split at
  // the world's edge into two envelopes that nearly meet again at its
  // other side, both inside one zone there (23 on web Mercator, 48 on
  // EPSG:3832): its cells had been added for each.
  struct Case {
    int wkid;
    double centre; // in worlds from the map's centre
  };
  for (const Case& c : {Case{3857, 0.375}, Case{3857, -0.21}, Case{3832, 0.1}, Case{3832, -0.4}}) {
    SCOPED_TRACE(std::to_string(c.wkid) + " " + std::to_string(c.centre));
    auto level = zone_level(mr::UTM_grid::create());
    auto style = level->style();
    style.label_max_scale = 0;
    level->set_style(style);
    grid_test::Bound_level bound(level, c.wkid);
    const double world = grid_test::sr(c.wkid)->get_pannable_extent().get_width();
    auto d = grid_test::wrapping(
        grid_test::view(Point_2D(c.centre * world, 0), world / 1025, 1024, 512), world);
    auto result = bound.calculate(d);
    ASSERT_TRUE(result.second->split_extent);
    const auto counts = added_counts(*result.second);
    ASSERT_GT(counts.labels.size(), 600u);
    for (const auto& label : counts.labels)
      EXPECT_EQ(label.second, 1) << std::get<0>(label.first);
    for (const auto& line : counts.lines)
      EXPECT_EQ(line.second, 1) << line.first.first.first << " " << line.first.first.second
                                << " to " << line.first.second.first << " "
                                << line.first.second.second;
  }
}

TEST(UTM_grid_renderer, a_zone_side_on_a_wrapping_maps_edge_is_drawn_once)
{
  // EPSG:3832's edge at 30° W is the side between zones 25 and 26: a
  // wrapping view across it is split there, and zone 25's east side at the
  // world's east edge and zone 26's west side at its west edge, one world
  // (and 22 m) apart, are one line on the map. Both had been drawn.
  auto level = zone_level(mr::UTM_grid::create());
  grid_test::Bound_level bound(level, 3832);
  const double world = grid_test::sr(3832)->get_pannable_extent().get_width();
  auto d = grid_test::wrapping(grid_test::view(Point_2D(world / 2, 0), 20000, 1024, 1024), world);
  auto result = bound.calculate(d);
  ASSERT_TRUE(result.second->split_extent);
  // Each band's stretch of the side, by its ends' northings.
  std::map<std::pair<double, double>, int> stretches;
  for (const auto& line : result.second->added_lines())
    if (line.first.x == line.last.x && std::fabs(std::fabs(line.first.x) - world / 2) < 100)
      ++stretches[std::minmax(line.first.y, line.last.y)];
  ASSERT_GE(stretches.size(), 5u);
  for (const auto& stretch : stretches)
    EXPECT_EQ(stretch.second, 1) << stretch.first.first << " to " << stretch.first.second;
}

TEST(UTM_grid_renderer, a_zone_side_on_the_edge_of_a_map_that_does_not_wrap_is_drawn_at_both_edges)
{
  // On a map that does not wrap, EPSG:3832's edge at 30° W lies at both
  // ends of its world, a world apart on the screen: a view of the whole
  // world draws the side between zones 25 and 26 at each. The one at the
  // east edge, zone 25's east side, had been left out as drawn already.
  auto level = zone_level(mr::UTM_grid::create());
  grid_test::Bound_level bound(level, 3832);
  const double world = grid_test::sr(3832)->get_pannable_extent().get_width();
  auto result = bound.calculate(grid_test::view(Point_2D(0, 0), world / 1024, 1024, 1024));
  ASSERT_TRUE(result.first);
  ASSERT_FALSE(result.second->split_extent);
  // Each band's stretch of the side at either edge, by its ends' northings.
  std::map<std::pair<double, double>, int> west, east;
  for (const auto& line : result.second->added_lines())
    if (line.first.x == line.last.x && std::fabs(std::fabs(line.first.x) - world / 2) < 100)
      ++(line.first.x < 0 ? west : east)[std::minmax(line.first.y, line.last.y)];
  EXPECT_GE(west.size(), 5u);
  EXPECT_EQ(east, west);
  for (const auto& stretch : west)
    EXPECT_EQ(stretch.second, 1) << stretch.first.first << " to " << stretch.first.second;
}

TEST(UTM_grid_renderer, the_side_between_zones_60_and_1_is_drawn_once_on_a_wrapping_world)
{
  // On a wrapping map centred on Greenwich the world's two edges are one
  // meridian, the side between zones 60 and 1, and the map draws the world
  // once per copy: like every other zone side it is added once, at one of
  // the edges. A whole-world view had added zone 60's east side at +180°
  // and zone 1's west side at -180° as well. (On EPSG:3832 the edge is the
  // side between zones 25 and 26.)
  struct Case {
    int wkid;
    double centre; // in worlds
  };
  for (const Case& c :
       {Case{3857, 0}, Case{3857, 0.3}, Case{4326, 0}, Case{4326, -0.45}, Case{3832, 0}}) {
    SCOPED_TRACE(std::to_string(c.wkid) + " " + std::to_string(c.centre));
    auto level = zone_level(mr::UTM_grid::create());
    grid_test::Bound_level bound(level, c.wkid);
    const double world = grid_test::sr(c.wkid)->get_pannable_extent().get_width();
    const double inches = c.wkid == 4326 ? grid_test::inches_per_metre * 111319.49079327357
                                         : grid_test::inches_per_metre;
    auto d = grid_test::wrapping(
        grid_test::view(Point_2D(c.centre * world, 0), world / 1024, 1024, 1024, 0, inches), world);
    auto result = bound.calculate(d);
    ASSERT_TRUE(result.second->all_lines_added);
    // Each band's stretch of the edge's side, by its ends' northings, at
    // either edge (within 1e-5 of a world: 22 m of the edge on web
    // Mercator, where the cells keep 11 m off it).
    std::map<std::pair<double, double>, int> stretches;
    int west = 0, east = 0;
    for (const auto& line : result.second->added_lines())
      if (line.first.x == line.last.x &&
          std::fabs(std::fabs(line.first.x) - world / 2) < world * 1e-5) {
        ++stretches[std::minmax(line.first.y, line.last.y)];
        ++(line.first.x < 0 ? west : east);
      }
    ASSERT_GE(stretches.size(), 19u);
    for (const auto& stretch : stretches)
      EXPECT_EQ(stretch.second, 1) << stretch.first.first << " to " << stretch.first.second;
    EXPECT_TRUE(west == 0 || east == 0) << west << " west, " << east << " east";
  }
  // A view that reaches the world's east edge, or a pixel short of it, but
  // not round it still has the side there: zone 1 is not drawn to stand
  // for it.
  for (const double short_of_edge : {0.0, 1.0}) {
    SCOPED_TRACE(short_of_edge);
    grid_test::Bound_level bound(zone_level(mr::UTM_grid::create()), 3857);
    const double world = grid_test::mercator_world, upp = world / 36 / 1024;
    auto d = grid_test::wrapping(
        grid_test::view(Point_2D(world / 2 - (512 + short_of_edge) * upp, 0), upp, 1024, 512),
        world);
    auto result = bound.calculate(d);
    ASSERT_FALSE(result.second->split_extent);
    int east = 0;
    for (const auto& line : result.second->added_lines())
      east += line.first.x == line.last.x && std::fabs(line.first.x - world / 2) < 100;
    EXPECT_GT(east, 0);
  }
}
