// Parallel copies and polygons around lines: the series of copies per
// path, where a series ends, the join kinds, the tapered ring, and counts
// from symbol JSON that must not run away.
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "effect_fixture.h"
#include "path_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using cim_test::expect_path;
using cim_test::line;
using cim_test::Path;
using cim_test::run_effect;
using Geometries = std::vector<std::shared_ptr<Geometry::Geometry>>;

std::vector<cim_test::Result> offset_copies(double distance, int count, int method,
                                            Geometries input, double scale = 1)
{
  Property_set p;
  p.set_as_double(0, distance);
  p.set_as_integer(1, method);
  p.set_as_integer(4, count);
  return run_effect(Carto_operator::offset_curve, p, std::move(input), scale);
}

Path path_of(std::vector<Geometry::Point_2D> points)
{
  Path out;
  for (auto p : points)
    out.push_back({p});
  return out;
}

TEST(Offset_curve_effect, copies_at_multiples_of_the_distance)
{
  const auto l = line({{0, 0}, {10, 0}});
  // Positive offsets go to the left of the line.
  const auto three = offset_copies(2, 3, 2, {l});
  ASSERT_EQ(three.size(), 3u);
  for (int k = 0; k < 3; ++k)
    expect_path(three[k].paths[0], path_of({{0, 2.0 * (k + 1)}, {10, 2.0 * (k + 1)}}), 1e-9);
  // Counts of 0 or less make one copy; lengths are in points.
  for (int count : {0, -4}) {
    const auto one = offset_copies(1, count, 2, {l}, 3);
    ASSERT_EQ(one.size(), 1u) << count;
    expect_path(one[0].paths[0], path_of({{0, 3}, {10, 3}}), 1e-9);
  }
  // The copies of the first path come before those of the second.
  auto two = std::make_shared<Geometry::Polyline>();
  two->start_path(0, 0);
  two->line_to(10, 0);
  two->start_path(0, 100);
  two->line_to(10, 100);
  const auto both = offset_copies(-1, 2, 2, {two});
  ASSERT_EQ(both.size(), 4u);
  const double ys[] = {-1, -2, 99, 98};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(both[i].paths[0][0].at.y, ys[i], 1e-9) << i;
}

TEST(Offset_curve_effect, series_end_joins_and_runaway_counts)
{
  // A clockwise square of side 4 shrinks by 1.5 a copy: the second
  // collapses, and the third is not tried.
  auto square = std::make_shared<Geometry::Polygon>();
  square->start_path(0, 0);
  square->line_to(0, 4);
  square->line_to(4, 4);
  square->line_to(4, 0);
  const auto shrunk = offset_copies(-1.5, 3, 0, {square});
  ASSERT_EQ(shrunk.size(), 1u);
  EXPECT_EQ(shrunk[0].type, Geometry::Geometry::enum_polygon);
  ASSERT_EQ(shrunk[0].paths.size(), 1u);
  for (const auto& v : shrunk[0].paths[0]) {
    EXPECT_NEAR(std::fabs(v.at.x - 2), 0.5, 1e-9);
    EXPECT_NEAR(std::fabs(v.at.y - 2), 0.5, 1e-9);
  }

  // "Square" and values out of range both join square: at a sharp turn
  // the outer corner is cut square, where the mitre, too long for the
  // bevel ratio, is bevelled closer in.
  const auto sharp = line({{0, 0}, {10, 0}, {2, 3}});
  const auto square_join = offset_copies(-1, 1, 3, {sharp});
  const auto unknown_join = offset_copies(-1, 1, 17, {sharp});
  const auto mitred = offset_copies(-1, 1, 0, {sharp});
  ASSERT_EQ(square_join.size(), 1u);
  ASSERT_EQ(unknown_join.size(), 1u);
  ASSERT_EQ(mitred.size(), 1u);
  expect_path(unknown_join[0].paths[0], square_join[0].paths[0]);
  const Path& sq = square_join[0].paths[0];
  const Path& mi = mitred[0].paths[0];
  ASSERT_EQ(sq.size(), mi.size());
  double apart = 0;
  for (size_t i = 0; i < sq.size(); ++i)
    apart = std::max(apart, std::hypot(sq[i].at.x - mi[i].at.x, sq[i].at.y - mi[i].at.y));
  EXPECT_GT(apart, 0.1);
  // A right angle's mitre: the outer corner (11, -1).
  const auto corner = line({{0, 0}, {10, 0}, {10, 10}});
  expect_path(offset_copies(-1, 1, 0, {corner})[0].paths[0], path_of({{0, -1}, {11, -1}, {11, 10}}),
              1e-9);

  // A count of 2³¹ − 1 passes the path on whole, at once.
  const auto start = std::chrono::steady_clock::now();
  const auto whole = offset_copies(1, std::numeric_limits<int>::max(), 2, {corner});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  ASSERT_EQ(whole.size(), 1u);
  expect_path(whole[0].paths[0], path_of({{0, 0}, {10, 0}, {10, 10}}));
  EXPECT_TRUE(offset_copies(std::numeric_limits<double>::quiet_NaN(), 1, 2, {corner}).empty());
}

TEST(Tapered_polygon_effect, ring_around_each_line)
{
  Property_set p;
  p.set_as_double(0, 2);
  p.set_as_double(1, 6); // the end width does not narrow the ring
  p.set_as_double(2, 5);
  const auto got = run_effect(Carto_operator::tapered_polygon, p, {line({{0, 0}, {10, 0}})});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, Geometry::Geometry::enum_polygon);
  ASSERT_EQ(got[0].paths.size(), 1u);
  // Forward along the left side, back along the right.
  expect_path(got[0].paths[0], path_of({{0, 1}, {10, 1}, {10, -1}, {0, -1}}), 1e-9);
  // Width in points; polygons are not visited.
  const auto scaled = run_effect(Carto_operator::tapered_polygon, p, {line({{0, 0}, {10, 0}})}, 2);
  expect_path(scaled[0].paths[0], path_of({{0, 2}, {10, 2}, {10, -2}, {0, -2}}), 1e-9);
  auto ring = std::make_shared<Geometry::Polygon>();
  ring->start_path(0, 0);
  ring->line_to(0, 4);
  ring->line_to(4, 4);
  EXPECT_TRUE(run_effect(Carto_operator::tapered_polygon, p, {ring}).empty());
}

} // namespace
