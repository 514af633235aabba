// The map-unit level: its interval and label digits from the resolution
// and window, the band and box that keep a grid, nothing on a wrap-around
// map, and no grid at all for a resolution that gives no finite interval.
#include "map_renderer/grids/map_grid_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "grid_test_support.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using Wexo_ostrel::Geometry::Point_2D;

std::shared_ptr<mr::Map_grid_renderer> map_level()
{
  return mr::Map_grid_renderer::create("Map", mr::Grid_renderer::Style());
}

TEST(Map_grid_renderer, the_interval_and_digits_follow_the_resolution)
{
  struct Case {
    double upp;
    double interval;
    int decimals;
  };
  for (const Case& c : {Case{10, 2000, 0}, Case{0.001, 0.2, 1}, Case{1, 200, 0}, Case{3, 800, 0},
                        Case{0.00001, 0.002, 3}}) {
    auto level = map_level();
    auto d = grid_test::view(Point_2D(0, 0), c.upp, 800, 600);
    ASSERT_TRUE(level->calculate_new_grid_params_(*d)) << c.upp;
    // The tolerance scales with the interval, 2e-9 for 2000 and 2e-15 for 0.002, so the small
    // intervals are held as tightly as the large ones.
    EXPECT_NEAR(level->interval(), c.interval, c.interval * 1e-12) << c.upp;
    EXPECT_EQ(level->decimals(), c.decimals) << c.upp;
  }
}

TEST(Map_grid_renderer, a_grid_is_kept_inside_its_band_and_box)
{
  auto level = map_level();
  auto d = grid_test::view(Point_2D(0, 0), 10, 800, 600);
  // This call sets the grid that the cases below are compared with, so it has to come first.
  ASSERT_TRUE(level->calculate_new_grid_params_(*d));
  // 2000 units over 300 pixels: the band is 0.896 to 2.17 times 6.667.
  struct Case {
    double x, upp;
    bool recompute;
  };
  // In numbers the band is about 5.973 to 14.467 units per pixel, hence the pairs 5.98 / 5.97 and
  // 14.46 / 14.47. The box ends two intervals, 4000 units, from the node at the origin, hence 3999
  // against 4001.
  for (const Case& c :
       {Case{0, 10, false}, Case{0, 5.98, false}, Case{0, 5.97, true}, Case{0, 14.46, false},
        Case{0, 14.47, true}, Case{3999, 10, false}, Case{4001, 10, true}, Case{-4001, 10, true}})
    EXPECT_EQ(level->need_to_recalculate_grid_(*grid_test::moved(d, Point_2D(c.x, 0), c.upp)),
              c.recompute)
        << c.x << " " << c.upp;
  // Centre and resolution are unchanged here, so only the width of the window can ask for a new
  // grid.
  EXPECT_TRUE(level->need_to_recalculate_grid_(*grid_test::view(Point_2D(0, 0), 10, 640, 600)))
      << "a new window size";
}

TEST(Map_grid_renderer, lines_and_labels_around_the_centre)
{
  auto level = map_level();
  grid_test::Bound_level bound(level, 3857);
  auto result = bound.calculate(grid_test::view(Point_2D(4100, -900), 10, 800, 600));
  ASSERT_TRUE(result.first);
  const auto& q = *result.second;
  // Each direction has 13 lines: the node's own and six on either side, x from 4000 - 12000 =
  // -8000 to 4000 + 12000 = 16000.
  ASSERT_EQ(q.added_lines().size(), 26u);
  // The nearest node to the centre is (4000, 0); lines reach six intervals.
  EXPECT_EQ(q.added_lines().front().first, Point_2D(-8000, -12000));
  EXPECT_EQ(q.added_lines().front().last, Point_2D(16000, -12000));
  EXPECT_EQ(q.added_lines().back().first, Point_2D(16000, -12000));
  ASSERT_EQ(q.added_labels().size(), 144u);
  for (const auto& label : q.added_labels()) {
    // A digit separator would show up here, since stod stops at it: "4,000" would read as 4 and
    // match neither coordinate.
    const double value = std::stod(label.text);
    EXPECT_TRUE(value == label.at.x || value == label.at.y) << label.text;
    EXPECT_EQ(label.text.find('.'), std::string::npos) << "no decimals at 10 units a pixel";
  }
}

TEST(Map_grid_renderer, nothing_on_a_wrap_around_map)
{
  auto level = map_level();
  grid_test::Bound_level bound(level, 3857);
  auto result = bound.calculate(grid_test::wrapping(grid_test::view(Point_2D(0, 0), 10, 800, 600),
                                                    grid_test::mercator_world));
  EXPECT_TRUE(result.first) << "the old contents go";
  EXPECT_TRUE(result.second->added_lines().empty());
  EXPECT_TRUE(result.second->added_labels().empty());
}

TEST(Map_grid_renderer, a_resolution_without_a_finite_interval_gives_no_grid)
{
  // The last value is positive and finite, so a check of the sign or for infinity alone would let
  // it through.
  for (const double upp : {std::numeric_limits<double>::quiet_NaN(), 0.0, -5.0,
                           std::numeric_limits<double>::infinity(), 1e-320}) {
    auto level = map_level();
    auto d = grid_test::view(Point_2D(1e6, 1e6), 10, 800, 600);
    d->set_units_per_pixel(upp);
    EXPECT_FALSE(level->calculate_new_grid_params_(*d)) << upp;
    // The level is new in each pass, so 1 is its value before any successful calculation, not a
    // leftover from the previous resolution.
    EXPECT_EQ(level->interval(), 1) << "the grid stays as it was";
  }
}

} // namespace
