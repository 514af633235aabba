// The named parallels and the prime meridian: which are in view, where
// their names go, the 180° meridian on polar maps, one name per circle
// across the antimeridian and on any wrapping view that comes as several
// envelopes, the whole world's circles on a view taller than
// it, none round the world from a sliver of view past the map's own edge,
// and new lines after a zoom in of five times.
#include "map_renderer/grids/lat_lon_circle_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "grid_test_support.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using Wexo_ostrel::Geometry::Point_2D;

constexpr double radius = 6378137.0;
double mercator_y(double lat)
{
  return radius * std::log(std::tan(M_PI / 4 + lat * M_PI / 360));
}

std::shared_ptr<mr::Lat_lon_circle_renderer> circles()
{
  return mr::Lat_lon_circle_renderer::create("Circles", mr::Grid_renderer::Style());
}

std::vector<std::string> names(const mr::Grid_renderer::Grid_sequences& q)
{
  std::vector<std::string> out;
  for (const auto& label : q.added_labels())
    out.push_back(label.text);
  std::sort(out.begin(), out.end());
  return out;
}

// A view from one latitude to another around longitude 100 on web Mercator
// (the prime meridian out of it).
std::shared_ptr<mr::Display_properties> band(double south, double north)
{
  const double y0 = mercator_y(south), y1 = mercator_y(north);
  const double upp = (y1 - y0) / 600;
  return grid_test::view(Point_2D(100 * radius * M_PI / 180, (y0 + y1) / 2), upp, 800, 600);
}

TEST(Lat_lon_circle_renderer, only_the_circles_in_view_are_drawn_and_named)
{
  struct Case {
    double south, north;
    std::vector<std::string> named;
    std::size_t lines;
  };
  for (const Case& c : {Case{30, 60, {}, 0}, Case{20, 70, {"Arctic Circle", "Tropic of Cancer"}, 2},
                        Case{-5, 5, {"Equator"}, 1}}) {
    auto level = circles();
    grid_test::Bound_level bound(level, 3857);
    auto result = bound.calculate(band(c.south, c.north));
    EXPECT_EQ(names(*result.second), c.named) << c.south << " " << c.north;
    EXPECT_EQ(result.second->added_lines().size(), c.lines) << c.south << " " << c.north;
  }
}

TEST(Lat_lon_circle_renderer, names_sit_along_the_screen_on_a_wrapping_map)
{
  auto level = circles();
  grid_test::Bound_level bound(level, 3857);
  const double w = grid_test::mercator_world;
  auto d = grid_test::wrapping(grid_test::view(Point_2D(0, mercator_y(45)), 20000, 800, 600), w);
  auto result = bound.calculate(d);
  const Point_2D at70 = d->display_to_map(Point_2D(560, 420));
  bool arctic = false, prime = false;
  for (const auto& label : result.second->added_labels()) {
    if (label.text == "Arctic Circle") {
      arctic = true;
      EXPECT_NEAR(label.at.x, 0, 1e-6) << "half the screen width";
      EXPECT_NEAR(label.at.y, mercator_y(66.56222222222222), 1);
    }
    if (label.text == "Prime Meridian") {
      prime = true;
      EXPECT_NEAR(label.at.y, at70.y, 1e-6) << "70 % of the screen height";
      EXPECT_NEAR(label.at.x, 0, 1e-6);
    }
  }
  EXPECT_TRUE(arctic);
  EXPECT_TRUE(prime);
}

TEST(Lat_lon_circle_renderer, a_polar_map_draws_the_meridian_across_the_pole)
{
  auto level = circles();
  grid_test::Bound_level bound(level, 32661);
  // UPS north: the pole at (2000000, 2000000), the prime meridian below it.
  auto result = bound.calculate(grid_test::view(Point_2D(2000000, 2000000), 2000, 800, 600));
  int below = 0, above = 0;
  for (const auto& line : result.second->added_lines())
    // 180 is drawn at 179.9999, a few metres off the vertical.
    if (std::fabs(line.first.x - 2000000) < 10 && std::fabs(line.last.x - 2000000) < 10) {
      const double mid = (line.first.y + line.last.y) / 2;
      (mid < 2000000 ? below : above) += 1;
    }
  EXPECT_EQ(below, 1) << "the prime meridian";
  EXPECT_EQ(above, 1) << "the 180 degree meridian";
}

TEST(Lat_lon_circle_renderer, a_view_across_the_antimeridian_names_each_parallel_once)
{
  auto level = circles();
  grid_test::Bound_level bound(level, 3857);
  const double w = grid_test::mercator_world;
  const double y0 = mercator_y(20), y1 = mercator_y(70);
  auto d = grid_test::wrapping(
      grid_test::view(Point_2D(w / 2, (y0 + y1) / 2), (y1 - y0) / 600, 800, 600), w);
  auto result = bound.calculate(d);
  ASSERT_TRUE(result.second->split_extent);
  EXPECT_EQ(names(*result.second), (std::vector<std::string>{"Arctic Circle", "Tropic of Cancer"}));
  EXPECT_EQ(result.second->added_lines().size(), 4u) << "each parallel on both sides";
}

TEST(Lat_lon_circle_renderer,
     a_wrapping_view_that_comes_as_several_envelopes_names_each_circle_once)
{
  // A wrapping map names its circles at a fixed place on the screen,
  // whichever envelope's piece of the line carries it: on EPSG:3832, whose
  // edge at 30° W cuts every parallel, a view across that edge or a world
  // wide had each parallel named once for each piece, and so had a web
  // Mercator view just short of a world wide whose western part starts
  // west of Greenwich.
  struct Case {
    int wkid;
    double centre; // in worlds from the map's centre
    double worlds; // the view's width
    int pixels;
  };
  for (const Case& c : {Case{3832, 0.5, 0.25, 800}, Case{3832, 0, 1, 1024}, Case{3832, 0, 2, 1024},
                        Case{3857, 0.036, 1023.0 / 1024, 1023}}) {
    SCOPED_TRACE(std::to_string(c.wkid) + " " + std::to_string(c.centre) + " " +
                 std::to_string(c.worlds));
    auto level = circles();
    grid_test::Bound_level bound(level, c.wkid);
    const double w = bound.cache->spatial_reference()->get_pannable_extent().get_width();
    // Tall enough for the polar circles.
    const double upp = c.worlds * w / c.pixels;
    auto d = grid_test::wrapping(
        grid_test::view(Point_2D(c.centre * w, 0), upp, c.pixels, int(2.4e7 / upp)), w);
    auto result = bound.calculate(d);
    ASSERT_TRUE(result.first);
    EXPECT_EQ(
        names(*result.second),
        (std::vector<std::string>{"Antarctic Circle", "Arctic Circle", "Equator", "Prime Meridian",
                                  "Tropic of Cancer", "Tropic of Capricorn"}));
  }
}

TEST(Lat_lon_circle_renderer, lines_are_computed_again_after_a_zoom_in_of_five_times)
{
  struct Case {
    double zoom;
    bool lines;
  };
  for (const Case& c : {Case{4, false}, Case{5, true}}) {
    auto level = circles();
    grid_test::Bound_level bound(level, 3031);
    auto d = grid_test::view(Point_2D(0, 2000000), 10000, 800, 600);
    auto first = bound.calculate(d);
    ASSERT_FALSE(first.second->added_lines().empty());
    level->plan_draw(*d, first.second.get());
    auto closer = bound.calculate(grid_test::moved(d, Point_2D(0, 2000000), 10000 / c.zoom));
    EXPECT_EQ(!closer.second->added_lines().empty(), c.lines) << c.zoom;
  }
}

TEST(Lat_lon_circle_renderer, a_view_taller_than_the_world_draws_every_circle_across_it)
{
  // Zoomed out past the poles, a view a world wide and twice as tall: the
  // prime meridian runs from the world's south edge to its north edge, and
  // each named parallel across its width. Web Mercator's south edge had
  // unprojected a rounding past 89° S, where nothing projects, losing the
  // meridian; on EPSG:3832 the parallels ending on the map's own edge at
  // 30° W had all been lost.
  for (const int wkid : {3857, 3832})
    for (const bool wrap : {false, true}) {
      SCOPED_TRACE(std::to_string(wkid) + (wrap ? " wrapping" : " not wrapping"));
      auto level = circles();
      grid_test::Bound_level bound(level, wkid);
      const auto world = bound.cache->spatial_reference()->get_pannable_extent();
      auto d = grid_test::view(Point_2D(0, 0), world.get_width() / 1024, 1024, 2048);
      if (wrap)
        grid_test::wrapping(d, world.get_width());
      auto result = bound.calculate(d);
      ASSERT_TRUE(result.first);
      const auto& lines = result.second->added_lines();
      Point_2D greenwich;
      ASSERT_TRUE(bound.cache->project_to(4326, Point_2D(0, 0), greenwich));
      int meridians = 0;
      for (const auto& line : lines)
        meridians += std::fabs(line.first.x - greenwich.x) < 1e-6 &&
                     std::fabs(line.last.x - greenwich.x) < 1e-6 &&
                     std::fabs(std::fabs(line.last.y - line.first.y) - world.get_height()) < 1;
      EXPECT_EQ(meridians, 1);
      // Ends 0.0001° short of the antimeridian and of the map's own edge.
      const double end_gap = world.get_width() / 360 * 0.0001;
      for (const double lat :
           {66.56222222222222, 23.43777777777778, 0.0, -23.43777777777778, -66.56222222222222}) {
        Point_2D at;
        ASSERT_TRUE(bound.cache->project_to(4326, Point_2D(0, lat), at));
        double across = 0; // in pieces either side of an edge
        for (const auto& line : lines)
          if (std::fabs(line.first.y - at.y) < 1e-6 && std::fabs(line.last.y - at.y) < 1e-6)
            across += std::fabs(line.last.x - line.first.x);
        EXPECT_NEAR(across, world.get_width(), 4 * end_gap + 1) << lat;
      }
    }
}

TEST(Lat_lon_circle_renderer, a_sliver_of_view_past_the_maps_own_edge_draws_nothing_round_the_world)
{
  // A wrapping EPSG:3832 view over the Antarctic Circle a metre past the
  // world's east edge (30° W): the metre's longitudes had both been moved
  // off the edge, past each other, and the circle ran round the world.
  auto level = circles();
  grid_test::Bound_level bound(level, 3832);
  const auto world = bound.cache->spatial_reference()->get_pannable_extent();
  Point_2D circle;
  ASSERT_TRUE(bound.cache->project_to(4326, Point_2D(0, -66.56222222222222), circle));
  const double upp = 13.36, width = 800 * upp;
  auto d = grid_test::wrapping(
      grid_test::view(Point_2D(world.xmax + 1 - width / 2, circle.y), upp, 800, 600),
      world.get_width());
  auto result = bound.calculate(d);
  ASSERT_TRUE(result.first);
  ASSERT_TRUE(result.second->split_extent);
  int along = 0;
  for (const auto& line : result.second->added_lines()) {
    EXPECT_LT(std::fabs(line.last.x - line.first.x), width)
        << line.first.x << " " << line.first.y << " to " << line.last.x << " " << line.last.y;
    along += std::fabs(line.first.y - circle.y) < 1e-6 && std::fabs(line.last.y - circle.y) < 1e-6;
  }
  EXPECT_EQ(along, 1);
  EXPECT_EQ(names(*result.second), std::vector<std::string>{"Antarctic Circle"});
}

} // namespace
