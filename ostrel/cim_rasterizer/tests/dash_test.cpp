// Dashing lines and outlines: the dash intervals each ending produces on a
// straight line, rings with their held first piece, and the inputs that
// must give no dashes (or the path whole) instead of runaway output.

#include <gtest/gtest.h>

#include "dash_fixture.h"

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

TEST(Dash_effect, rings_fit_whole_patterns_and_join_across_their_start)
{
  auto ring = std::make_shared<Geometry::Polygon>();
  ring->start_path(0, 0);
  ring->line_to(0, 25);
  ring->line_to(25, 25);
  ring->line_to(25, 0);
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

} // namespace
