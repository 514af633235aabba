// The street positions, house spreading and text helpers that the plugins
// and the reverse search share, on a 100 m west-to-east street where every
// house position is an exact fraction of the length.
#include "geometry_helpers.h"

#include "geometry/point.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

std::shared_ptr<Geometry::Polyline> street(std::vector<Geometry::Point_2D> points)
{
  auto line = std::make_shared<Geometry::Polyline>();
  line->start_path(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i)
    line->line_to(points[i]);
  return line;
}

Geometry::Point_2D xy(const std::shared_ptr<Geometry::Geometry>& g)
{
  return static_cast<const Geometry::Point&>(*g).get_xy();
}

TEST(Geometry_helpers, houses_spread_along_the_street)
{
  const auto line = street({{0, 0}, {100, 0}});
  struct Case {
    int from, to;
    double target_x;
    int house;
    double fraction;
  } cases[] = {
      // Even range: step 2, five gaps, 100 at the start and 110 at the end.
      {100, 110, 0, 100, 0.0},
      {100, 110, 100, 110, 1.0},
      {100, 110, 41, 104, 0.4},
      // Mixed parity: step 1, nine gaps.
      {101, 110, 100.0 / 3.0, 104, 1.0 / 3.0},
      // A descending range runs from its first house at the start.
      {110, 100, 20, 108, 0.2},
      {110, 100, 100, 100, 1.0},
      // One house sits at the start of the street.
      {7, 7, 90, 7, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to) + " at " +
                 std::to_string(c.target_x));
    Closest_house out;
    range_arc_find_closest(c.from, c.to, {c.target_x, 0}, *line, 0, false, 0, false, out);
    EXPECT_EQ(out.house, c.house);
    EXPECT_NEAR(out.fraction, c.fraction, 1e-15);
    EXPECT_NEAR(out.point.get_x(), 100 * c.fraction, 1e-12);
  }
}

TEST(Geometry_helpers, end_offsets_and_streets_without_length)
{
  const auto line = street({{0, 0}, {100, 0}});
  Closest_house out;
  // A fractional end offset keeps the houses a tenth away from both ends.
  range_arc_find_closest(100, 110, {0, 0}, *line, 0, true, 0.1, false, out);
  EXPECT_EQ(out.house, 100);
  EXPECT_DOUBLE_EQ(out.fraction, 0.1);
  range_arc_find_closest(100, 110, {100, 0}, *line, 0, true, 0.1, false, out);
  EXPECT_EQ(out.house, 110);
  EXPECT_DOUBLE_EQ(out.fraction, 0.9);

  // A street of zero length is one place: the first house, fraction 0, even
  // with an end offset that would otherwise move the start.
  const auto dot_street = street({{5, 5}, {5, 5}});
  out.fraction = 0.75;
  range_arc_find_closest(1, 9, {8, 9}, *dot_street, 0, true, 0.25, false, out);
  EXPECT_EQ(out.house, 1);
  EXPECT_EQ(out.fraction, 0.0);
  EXPECT_DOUBLE_EQ(out.distance, 5.0);
  EXPECT_EQ(out.point.get_x(), 5.0);

  // Side offsets lie left of the direction of digitising; a length end
  // offset beyond half the street gives the midpoint whatever the ratio.
  const Geometry::Point_2D left = xy(arc_calc_along(line, 3, false, 0, 0.5, false));
  EXPECT_DOUBLE_EQ(left.x, 50);
  EXPECT_DOUBLE_EQ(left.y, 3);
  const Geometry::Point_2D right = xy(arc_calc_along(line, -3, false, 0, 0.5, false));
  EXPECT_DOUBLE_EQ(right.y, -3);
  const Geometry::Point_2D capped = xy(arc_calc_along(line, 0, false, 60, 0.1, false));
  EXPECT_DOUBLE_EQ(capped.x, 50);
  EXPECT_DOUBLE_EQ(capped.y, 0);
}

TEST(Geometry_helpers, vector_measures)
{
  EXPECT_EQ(dot({1, 2}, {3, -4}), -5.0);
  EXPECT_EQ(norm({3, 4}), 5.0);
  EXPECT_EQ(dist({1, 1}, {4, 5}), 5.0);
  // On the equator a degree east is as long as a degree north.
  EXPECT_DOUBLE_EQ(approx_geo_dist({0, 0}, {1, 0}), 1.0);
  EXPECT_DOUBLE_EQ(approx_geo_dist({0, 0}, {3, 4}, 1.0), 5.0);
}

TEST(Geometry_helpers, tokenize)
{
  struct Case {
    std::string text;
    char open, close;
    std::vector<std::string> tokens;
    bool balanced;
  } cases[] = {
      {"a;(b;c);d", '(', ')', {"a", "(b;c)", "d"}, true},
      {"a)b", '(', ')', {}, false},
      {"x;a)b", '(', ')', {"x"}, false},
      {" x ; ;y ", '(', ')', {"x", "y"}, true},
      {"a;(b", '(', ')', {"a", "(b"}, false},
      {"((a;b);c);d", '(', ')', {"((a;b);c)", "d"}, true},
      // One character for both brackets opens at depth 0, closes otherwise.
      {"'a;b';c", '\'', '\'', {"'a;b'", "c"}, true},
      {"", '(', ')', {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> out;
    EXPECT_EQ(tokenize(c.text, out, ';', c.open, c.close), c.balanced);
    EXPECT_EQ(out, c.tokens);
  }
}

TEST(Geometry_helpers, stol_and_wide_digits)
{
  struct Case {
    std::wstring text;
    std::int32_t value;
    unsigned consumed;
  } cases[] = {
      {L"42", 42, 2},
      {L"  -7x", -7, 4},
      {L"+5", 5, 2},
      {L"abc", 0, 0},
      {L"-", 0, 0},
      {L"4294967297", 1, 10},
      {L"2147483648", -2147483647 - 1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    unsigned consumed = 99;
    EXPECT_EQ(Geocoding::stol(c.text, &consumed), c.value);
    EXPECT_EQ(consumed, c.consumed);
  }
  // Only the first 99 characters are read.
  EXPECT_EQ(Geocoding::stol(std::wstring(98, L' ') + L"12"), 1);
  EXPECT_EQ(to_wstring(4294967295u), L"4294967295");
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
