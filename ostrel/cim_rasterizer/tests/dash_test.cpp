// Dashing lines and outlines: the dash intervals each ending produces on a
// straight line, rings with their held first piece, the inputs that must
// give no dashes (or the path whole) instead of runaway output, and the
// pieces read as points agreeing with the pieces read as polylines.

#include <gtest/gtest.h>

#include "dash_fixture.h"

#include "cim_rasterizer/stroke_points.h"

#include <algorithm>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using cim_test::line;
using Geometry::Point_2D;

TEST(Dash_effect, endings_on_an_open_line)
{
  const auto base = line({{0, 0}, {40, 0}, {100, 0}});
  const double r_half_pattern = 100.0 / 105; // 7 patterns of 15
  const double r_full_gap = 100.0 / 95;      // 2 × 2.5 free + 6 × 15
  std::vector<std::pair<double, double>> half_pattern = {{0, 5 * r_half_pattern}};
  for (int k = 1; k <= 7; ++k)
    half_pattern.push_back(
        {(15 * k - 5) * r_half_pattern, std::min(100.0, (15 * k + 5) * r_half_pattern)});
  std::vector<std::pair<double, double>> full_gap;
  for (int k = 0; k <= 5; ++k)
    full_gap.push_back({(5 + 15 * k) * r_full_gap, (15 + 15 * k) * r_full_gap});

  struct Case {
    const char* name;
    Dash_settings settings;
    std::vector<std::pair<double, double>> dashes;
  };
  const std::vector<Case> cases = {
      {"no constraint",
       {{10, 5}, 0},
       {{0, 10}, {15, 25}, {30, 40}, {45, 55}, {60, 70}, {75, 85}, {90, 100}}},
      {"odd template runs dash and gap",
       {{10}, 0},
       {{0, 10}, {20, 30}, {40, 50}, {60, 70}, {80, 90}}},
      {"offset along line starts in a gap",
       {{10, 5}, 0, 3},
       {{3, 13}, {18, 28}, {33, 43}, {48, 58}, {63, 73}, {78, 88}, {93, 100}}},
      {"negative values count as their size",
       {{-10, -5}, 0},
       {{0, 10}, {15, 25}, {30, 40}, {45, 55}, {60, 70}, {75, 85}, {90, 100}}},
      {"half pattern", {{10, 5}, 1}, half_pattern},
      {"full gap", {{10, 5}, 4}, full_gap},
      {"scale doubles every length",
       {{5, 2.5}, 0},
       {{0, 10}, {15, 25}, {30, 40}, {45, 55}, {60, 70}, {75, 85}, {90, 100}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double scale = std::string(c.name).rfind("scale", 0) == 0 ? 2 : 1;
    const auto results = pull(*dash({base}, c.settings, scale));
    ASSERT_EQ(results.size(), c.dashes.size());
    for (size_t i = 0; i < results.size(); ++i) {
      ASSERT_EQ(results[i].size(), 1u);
      EXPECT_NEAR(results[i][0].front().x, c.dashes[i].first, 1e-9) << i;
      EXPECT_NEAR(results[i][0].back().x, c.dashes[i].second, 1e-9) << i;
      for (const auto& v : results[i][0])
        EXPECT_EQ(v.y, 0);
    }
  }
}

double path_length(const std::vector<Point_2D>& v)
{
  double l = 0;
  for (size_t i = 1; i < v.size(); ++i)
    l += std::hypot(v[i].x - v[i - 1].x, v[i].y - v[i - 1].y);
  return l;
}

// The ring (0, 0), (0, 25), (25, 25), (25, 0), 100 around.
std::shared_ptr<Geometry::Polygon> square_ring()
{
  auto ring = std::make_shared<Geometry::Polygon>();
  ring->start_path(0, 0);
  ring->line_to(0, 25);
  ring->line_to(25, 25);
  ring->line_to(25, 0);
  return ring;
}

TEST(Dash_effect, rings_fit_whole_patterns_and_join_across_their_start)
{
  auto ring = square_ring();
  // (10, 11) on 100: 5 patterns, each stretched by 100 / 105. The first
  // dash is held and returned as the second path of the last result.
  const auto results = pull(*dash({ring}, {{10, 11}, 0}));
  ASSERT_EQ(results.size(), 4u);
  const double r = 100.0 / 105;
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(results[i].size(), 1u);
    EXPECT_NEAR(path_length(results[i][0]), 10 * r, 1e-9);
  }
  ASSERT_EQ(results[3].size(), 2u);
  EXPECT_NEAR(path_length(results[3][0]), 10 * r, 1e-9);
  EXPECT_EQ(results[3][1].front(), Point_2D(0, 0));
  EXPECT_NEAR(path_length(results[3][1]), 10 * r, 1e-9);
  EXPECT_NEAR(results[3][1].back().y, 10 * r, 1e-9);

  // An envelope is dashed as its ring: (0,0) up to (0, 10) first.
  const auto envelope = std::make_shared<Geometry::Envelope>(0, 0, 25, 25);
  const auto from_envelope = pull(*dash({envelope}, {{10, 10}, 0}));
  ASSERT_EQ(from_envelope.size(), 4u);
  EXPECT_EQ(from_envelope[3][1], (std::vector<Point_2D>{{0, 0}, {0, 10}}));
}

TEST(Dash_effect, inputs_without_dashes)
{
  const auto long_line = line({{0, 0}, {100, 0}});
  const auto short_line = line({{0, 0}, {1, 0}});
  // Whole path: no template, a path under a tenth of the pattern, and a
  // template of zeros over a million units (raised to 1e-7 per value, it
  // would make 10^13 pieces).
  const auto huge = line({{0, 0}, {1e6, 0}});
  for (const auto& [geometry, settings] :
       std::vector<std::pair<std::shared_ptr<Geometry::Polyline>, Dash_settings>>{
           {long_line, {{}, 0}}, {short_line, {{10, 5}, 0}}, {huge, {{0, 0}, 0}}}) {
    const auto results = pull(*dash({geometry}, settings));
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].size(), 1u);
    EXPECT_EQ(results[0][0].front(), geometry->get_xy(0));
    EXPECT_EQ(results[0][0].back(), geometry->get_xy(1));
  }
  // Scales that are not finite positive numbers give nothing.
  for (double scale : {0.0, -1.0, double(NAN), double(INFINITY)})
    EXPECT_TRUE(pull(*dash({long_line}, {{10, 5}, 0}, scale)).empty()) << scale;
}

TEST(Dash_effect, path_ending_in_its_first_gap_leaves_the_pattern_for_the_next)
{
  // Offset 3 starts in a gap of 3; a path of 2 ends inside it and shows
  // nothing, and the next path is still dashed.
  const auto results =
      pull(*dash({line({{0, 0}, {2, 0}}), line({{0, 0}, {100, 0}})}, {{10, 5}, 0, 3}));
  ASSERT_EQ(results.size(), 7u);
  EXPECT_EQ(results[0][0].front(), Point_2D(3, 0));
}

// Every result read through next_points, in pull's form: a path passed on
// whole as its vertices, points as their contours. The results are
// gathered in one buffer, after a contour already there, as a caller
// gathering a layer's pieces does.
std::vector<std::vector<std::vector<Point_2D>>> pull_points(Geometry::Geometry_cursor& cursor)
{
  auto* source = dynamic_cast<Stroke_points_cursor*>(&cursor);
  EXPECT_NE(source, nullptr);
  std::vector<std::vector<std::vector<Point_2D>>> out;
  if (!source)
    return out;
  const std::vector<Point_2D> held = {{-1, -1}, {-2, -2}};
  Stroke_points pieces;
  pieces.points = held;
  pieces.ends = {2};
  std::shared_ptr<Geometry::Geometry> whole;
  for (;;) {
    const std::size_t points = pieces.points.size(), ends = pieces.ends.size();
    if (!source->next_points(pieces, whole))
      break;
    std::vector<std::vector<Point_2D>> paths;
    if (whole) {
      EXPECT_EQ(whole->get_geometry_type(), Geometry::Geometry::enum_polyline);
      EXPECT_EQ(pieces.points.size(), points);
      EXPECT_EQ(pieces.ends.size(), ends);
      paths = paths_of(static_cast<const Geometry::Multi_path&>(*whole));
    } else {
      std::size_t start = points;
      for (std::size_t k = ends; k < pieces.ends.size(); ++k) {
        const std::size_t end = pieces.ends[k];
        EXPECT_GE(end, start + 2) << "a contour of fewer than two points";
        paths.emplace_back(pieces.points.begin() + std::ptrdiff_t(start),
                           pieces.points.begin() + std::ptrdiff_t(end));
        start = end;
      }
      EXPECT_EQ(start, pieces.points.size());
    }
    out.push_back(paths);
  }
  EXPECT_FALSE(source->next_points(pieces, whole));
  EXPECT_TRUE(std::equal(held.begin(), held.end(), pieces.points.begin()));
  return out;
}

TEST(Dash_effect, pieces_read_as_points_are_the_pieces_read_as_polylines)
{
  auto ring = square_ring();
  ring->start_path(5, 5); // a hole, walked as a ring of its own
  ring->line_to(15, 5);
  ring->line_to(15, 15);
  auto one_pattern = std::make_shared<Geometry::Polygon>(); // 21 around
  one_pattern->start_path(0, 0);
  one_pattern->line_to(0, 7);
  one_pattern->line_to(7, 7);
  auto controlled = line({{0, 0}, {6, 0}, {10, 0}, {10, 9}, {2, 9}});
  controlled->add_attribute(Geometry::Vertex_description::Semantics::enum_id);
  controlled->set_attribute(Geometry::Vertex_description::Semantics::enum_id, 2, 0, 1);
  auto two_paths = line({{0, 0}, {30, 0}, {30, 17}});
  two_paths->start_path(Point_2D(40, 40));
  two_paths->line_to(Point_2D(41, 41.5));
  two_paths->start_path(Point_2D(50, 50));
  two_paths->line_to(Point_2D(90, 20));
  const auto zigzag = line({{0, 0}, {3, 4}, {6, 0}, {9, 4}, {12, 0}, {12, 0}, {15, 4}, {40, 4}});
  const auto envelope = std::make_shared<Geometry::Envelope>(0, 0, 25, 25);

  struct Case {
    const char* name;
    std::vector<std::shared_ptr<Geometry::Geometry>> input;
    Dash_settings settings;
    double scale;
  };
  std::vector<Case> cases = {
      {"a ring and its hole, first pieces held", {ring}, {{10, 11}, 0}, 1},
      {"a ring starting in a gap", {ring}, {{10, 11}, 0, 14}, 1},
      {"a ring of one pattern gives its first piece alone", {one_pattern}, {{10, 11}, 0}, 1},
      {"an envelope as its ring", {envelope}, {{10, 10}, 0}, 1},
      {"control points fit each part", {controlled}, {{4, 1.5}, 2}, 1},
      {"paths short, ending in a gap and long", {two_paths}, {{10, 5}, 0, 3}, 1},
      {"pieces across many corners", {zigzag}, {{2.5, 0.5, 1, 0.5}, 0}, 1},
      {"a path too short is passed on whole, the next dashed",
       {line({{0, 0}, {1, 0}}), zigzag},
       {{10, 5}, 0},
       1},
      {"no template passes every path on", {two_paths, ring}, {{}, 0}, 1},
      {"a scale that places nothing", {zigzag}, {{10, 5}, 0}, 0},
  };
  for (int ending = 0; ending < 6; ++ending)
    cases.push_back({"each ending on open and closed paths",
                     {zigzag, ring, two_paths},
                     {{6, 3, 1, 2}, ending, 2.5, 1.5},
                     1.5});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(c.settings.ending);
    const auto as_lines = pull(*dash(c.input, c.settings, c.scale));
    const auto as_points = pull_points(*dash(c.input, c.settings, c.scale));
    EXPECT_EQ(as_points, as_lines);
  }
}

} // namespace
