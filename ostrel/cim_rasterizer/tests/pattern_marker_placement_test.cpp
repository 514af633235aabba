// Markers repeated along lines: the along-line template with each ending
// and its stretching, and the decoration lists with their flips, on single
// and multi-part lines, and the inputs that must place nothing instead of
// runaway output.
#include "cim_rasterizer/marker_placement.h"

#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "path_fixture.h"
#include "placement_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using cim_test::expect_placed;
using cim_test::line;
using cim_test::pi;
using cim_test::Placed;
using Geometry::Point_2D;

using Geometries = std::vector<std::shared_ptr<Geometry::Geometry>>;

struct Settings {
  Settings(std::vector<double> list, std::vector<std::pair<int, double>> number_values = {},
           std::vector<std::pair<int, int>> flag_values = {})
      : values(std::move(list)), numbers(std::move(number_values)), flags(std::move(flag_values))
  {
  }
  std::vector<double> values;
  std::vector<std::pair<int, double>> numbers; // doubles and enumerations
  std::vector<std::pair<int, int>> flags;      // booleans
};

std::vector<Placed> place(int type, int list_key, const Settings& s, Geometries input,
                          double scale = 1)
{
  Marker_placement placement;
  placement.set_type(type);
  placement.set_as_double_array(list_key, s.values);
  for (auto [k, v] : s.numbers)
    if (type == 100 && k == 1)
      placement.set_as_integer(k, static_cast<int>(v));
    else
      placement.set_as_double(k, v);
  for (auto [k, v] : s.flags)
    placement.set_as_boolean(k, v != 0);
  return cim_test::read_placed(*placement.execute(
      std::make_shared<Geometry::Simple_geometry_cursor>(std::move(input)), scale));
}

std::vector<Placed> along_x(std::vector<double> xs, double angle = 0, double y = 0)
{
  std::vector<Placed> out;
  for (double x : xs)
    out.push_back({{x, y}, angle, 1});
  return out;
}

std::vector<double> range(double from, double to, double step)
{
  std::vector<double> out;
  for (double x = from; x <= to + 1e-9; x += step)
    out.push_back(x);
  return out;
}

std::shared_ptr<Geometry::Polygon> square(double side)
{
  auto ring = std::make_shared<Geometry::Polygon>();
  ring->start_path(0, 0);
  ring->line_to(side, 0);
  ring->line_to(side, side);
  ring->line_to(0, side);
  return ring;
}

enum : int {
  with_markers = 0,
  with_full_gap = 1,
  with_half_gap = 2,
  no_constraint = 3,
  custom = 4
};
enum : int {
  endings = 1,
  angle_to_line = 3,
  offset_along_line = 4,
  custom_ending_offset = 5,
  offset = 6
};

TEST(Along_line_placement, endings_on_a_straight_line)
{
  const auto l100 = line({{0, 0}, {100, 0}});
  const auto l20 = line({{0, 0}, {20, 0}});
  const struct {
    const char* name;
    Settings settings;
    std::shared_ptr<Geometry::Geometry> geometry;
    std::vector<double> xs;
  } cases[] = {
      {"with markers: both ends", {{10}, {{endings, with_markers}}}, l100, range(0, 100, 10)},
      {"full gap: none on the ends", {{10}, {{endings, with_full_gap}}}, l100, range(10, 90, 10)},
      {"half gap", {{10}, {{endings, with_half_gap}}}, l100, range(5, 95, 10)},
      {"unknown ending reads as no constraint", {{10}, {{endings, 9}}}, l100, range(0, 100, 10)},
      // Phase 0.7 of the pattern: the 4 is skipped, the first marker is 3 in.
      {"no constraint, offset along",
       {{4, 6}, {{endings, no_constraint}, {offset_along_line, 3}}},
       l20,
       {3, 7, 13, 17}},
      {"no constraint, no offset", {{4, 6}, {{endings, no_constraint}}}, l20, {0, 4, 10, 14, 20}},
      // Seven steps of 3 stretched to fill 20 exactly; with 2 kept free at
      // each end, five stretched to fill 20 - 4.
      {"no constraint stretches", {{3}, {{endings, no_constraint}}}, l20, range(0, 20, 20.0 / 7)},
      {"custom ending offset",
       {{3}, {{endings, custom}, {custom_ending_offset, 4}}},
       l20,
       range(0, 6 * 60.0 / 19, 60.0 / 19)},
      // 95 does not hold ten steps of 10: they shrink to 9.5.
      {"stretched to the length",
       {{10}, {{endings, with_markers}}},
       line({{0, 0}, {95, 0}}),
       range(0, 95, 9.5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_placed(place(100, 0, c.settings, {c.geometry}), along_x(c.xs));
  }
}

TEST(Along_line_placement, rings_directions_and_scale)
{
  // A ring's end is its start: no second marker there.
  const auto ring_markers = place(100, 0, {{10}, {{endings, with_markers}}}, {square(25)});
  ASSERT_EQ(ring_markers.size(), 10u);
  expect_placed({ring_markers[0], ring_markers[3]}, {{{0, 0}, 0, 1}, {{25, 5}, 0, 1}});
  // A full gap on a ring places as with markers.
  EXPECT_EQ(place(100, 0, {{10}, {{endings, with_full_gap}}}, {square(25)}).size(), 10u);

  const auto up = line({{0, 0}, {0, 20}});
  // Turned to the line and moved to its left; unturned, the left is +y.
  expect_placed(
      place(100, 0, {{10}, {{endings, with_markers}, {offset, 2}}, {{angle_to_line, 1}}}, {up}),
      {{{-2, 0}, pi / 2, 1}, {{-2, 10}, pi / 2, 1}, {{-2, 20}, pi / 2, 1}});
  expect_placed(place(100, 0, {{10}, {{endings, with_markers}, {offset, 2}}}, {up}),
                {{{0, 2}, 0, 1}, {{0, 12}, 0, 1}, {{0, 22}, 0, 1}});
  // Lengths are in points: at 2 units per point a template of 5 steps 10.
  expect_placed(place(100, 0, {{5}, {{endings, with_half_gap}}}, {line({{0, 0}, {30, 0}})}, 2),
                along_x({5, 15, 25}));
  // Each path, and each geometry, starts the template again.
  auto two = std::make_shared<Geometry::Polyline>();
  two->start_path(0, 0);
  two->line_to(20, 0);
  two->start_path(0, 5);
  two->line_to(10, 5);
  auto got = place(100, 0, {{10}, {{endings, with_half_gap}}}, {two, line({{0, 0}, {10, 0}})});
  expect_placed(got, {{{5, 0}, 0, 1}, {{15, 0}, 0, 1}, {{5, 5}, 0, 1}, {{5, 0}, 0, 1}});
}

TEST(Along_line_placement, templates_that_place_nothing)
{
  const auto l = line({{0, 0}, {1e6, 0}});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    Settings settings;
    double scale;
  } cases[] = {
      {"no template", {{}}, 1},
      // 1e-7 per value: ten trillion markers; the path gets none.
      {"zeros on a long line", {{0, 0}}, 1},
      {"scale 0", {{10}}, 0},
      {"negative scale", {{10}}, -1},
      {"NaN scale", {{10}}, nan},
      {"NaN offset", {{10}, {{offset, nan}}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(place(100, 0, c.settings, {l}, c.scale).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
  // Negative values count as their size.
  EXPECT_EQ(place(100, 0, {{-10}, {{endings, with_markers}}}, {line({{0, 0}, {20, 0}})}).size(),
            3u);
}

enum : int {
  begin_position = 1,
  end_position = 2,
  flip_all = 3,
  flip_first = 4,
  decoration_angle = 5,
  decoration_offset = 6,
  as_ratio = 9
};

TEST(Decorations_placement, positions_flips_and_limits)
{
  const auto l10 = line({{0, 0}, {10, 0}});
  const struct {
    const char* name;
    Settings settings;
    std::vector<Placed> expected;
  } cases[] = {
      {"ratios of the line", {{0, 0.5}, {}, {{as_ratio, 1}}}, along_x({0, 5})},
      {"ratios of what begin and end leave",
       {{0, 0.5, 0.5}, {{begin_position, 2}, {end_position, 2}}, {{as_ratio, 1}}},
       along_x({2, 5, 8})},
      {"cumulative distances", {{2, 3}, {{begin_position, 1}}}, along_x({3, 6})},
      {"flip first",
       {{0, 5, 5}, {}, {{flip_first, 1}, {decoration_angle, 1}}},
       {{{0, 0}, pi, 1}, {{5, 0}, 0, 1}, {{10, 0}, 0, 1}}},
      {"flip all but the first",
       {{0, 5, 5}, {}, {{flip_first, 1}, {flip_all, 1}, {decoration_angle, 1}}},
       {{{0, 0}, 0, 1}, {{5, 0}, pi, 1}, {{10, 0}, pi, 1}}},
      {"flip all",
       {{0, 5}, {}, {{flip_all, 1}, {decoration_angle, 1}}},
       {{{0, 0}, pi, 1}, {{5, 0}, pi, 1}}},
      {"offset to the left",
       {{4}, {{decoration_offset, -1}}, {{decoration_angle, 1}}},
       along_x({4}, 0, -1)},
      {"begin and end past the length", {{0}, {{begin_position, 6}, {end_position, 5}}}, {}},
      // Past the end: on the last point when turned to the line, else none.
      {"past the end, turned", {{4, 8}, {}, {{decoration_angle, 1}}}, along_x({4, 10})},
      {"past the end, unturned", {{4, 8}}, along_x({4})},
      {"no positions", {{}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_placed(place(102, 7, c.settings, {l10}), c.expected);
  }
  // Distances are in points, ratios are not.
  expect_placed(place(102, 7, {{1, 2}}, {l10}, 2), along_x({2, 6}));
  expect_placed(place(102, 7, {{0.5}, {}, {{as_ratio, 1}}}, {l10}, 2), along_x({5}));
}

TEST(Decorations_placement, every_path_gets_the_whole_list)
{
  auto two = std::make_shared<Geometry::Polyline>();
  two->start_path(0, 0);
  two->line_to(10, 0);
  two->start_path(0, 5);
  two->line_to(10, 5);
  // The first-marker flip applies to the first marker of each path.
  expect_placed(place(102, 7, {{0, 1}, {}, {{as_ratio, 1}, {flip_first, 1}, {decoration_angle, 1}}},
                      {two, line({{0, 0}, {4, 0}})}),
                {{{0, 0}, pi, 1},
                 {{10, 0}, 0, 1},
                 {{0, 5}, pi, 1},
                 {{10, 5}, 0, 1},
                 {{0, 0}, pi, 1},
                 {{4, 0}, 0, 1}});
  // A list of zeros never moves the walker, yet ends on each path.
  const auto zeros = place(102, 7, {{0, 0}}, {two, line({{0, 0}, {4, 0}})});
  expect_placed(zeros, {{{0, 0}, 0, 1},
                        {{0, 0}, 0, 1},
                        {{0, 5}, 0, 1},
                        {{0, 5}, 0, 1},
                        {{0, 0}, 0, 1},
                        {{0, 0}, 0, 1}});
}

} // namespace
