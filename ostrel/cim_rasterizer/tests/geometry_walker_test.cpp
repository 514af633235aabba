// Walking paths by distance: plain steps, the end rules, pattern
// stretching per part, recorded pieces, and the step pattern itself.
#include "cim_rasterizer/geometry_walker.h"

#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"

#include "path_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using cim_test::line;
using Geometry::Point_2D;
using Semantics = Geometry::Vertex_description::Semantics;

// Builds a pattern for the tests below. An empty list skips init, which reports failure for no
// values, so the result is an empty pattern, meaning no stretching.
Dash_pattern pattern_of(std::vector<double> values, double end_offset = 0)
{
  Dash_pattern p;
  if (!values.empty()) {
    EXPECT_TRUE(p.init(values, false, false));
  }
  // Set after init, because a successful init puts end_offset back to 0.
  p.end_offset = end_offset;
  return p;
}

// Walks a straight line of length 10 in steps of 3 and checks where each lands. A step is
// multiplied by the walker's ratio: fitting P = 3 gives floor(10/3 + 0.5) = 3 repeats, so the
// ratio is 10 / 9 and the steps land on 3.33, 6.67 and exactly 10. With ratio 1 they land on 3, 6
// and 9, and the fourth would overshoot.
TEST(Geometry_walker, steps_and_end_rules)
{
  const auto path = line({{0, 0}, {4, 0}, {10, 0}});
  const struct {
    const char* name;
    std::vector<double> pattern;
    bool fit;
    double end_offset;
    double ratio;
  } cases[] = {
      {"no stretching", {}, false, 0, 1.0},
      {"empty pattern with fit", {}, true, 0, 1.0},
      {"fit P=3", {1, 2}, true, 0, 10.0 / 9},
      {"fit P=3, end offset 1", {3}, true, 1, 10.0 / 11},
      // Pattern far longer than the path: ratio below the floor is dropped.
      {"fit P=2000", {2000}, true, 0, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Geometry_walker walker;
    ASSERT_TRUE(walker.init(path, 0, pattern_of(c.pattern, c.end_offset), c.fit));
    EXPECT_DOUBLE_EQ(walker.ratio(), c.ratio);
    // No bound is needed: each case leaves through one of the two breaks, either on the first step
    // that would pass the end or on a step landing on it.
    for (int i = 1;; ++i) {
      Point_2D p;
      const double expected = 3 * i * c.ratio;
      // The tolerance keeps rounding out of the choice: three steps of 10 / 9 × 3 may miss 10 by a
      // last digit and must still count as arriving, not as overshooting.
      if (expected > 10 + Geometry_walker::tolerance) {
        EXPECT_FALSE(walker.next_point(3, p)) << "step " << i;
        // The failed step left the walker where it was.
        Point_2D cur;
        double dx, dy;
        ASSERT_TRUE(walker.cur_point_and_angle(cur, dx, dy));
        EXPECT_NEAR(cur.x, 3 * (i - 1) * c.ratio, 1e-12);
        // With stop_at_end the same step ends on the path's end.
        double ddx, ddy;
        // The step that has just failed is repeated with the other end rule. This works only
        // because the failure did not consume any distance.
        ASSERT_TRUE(walker.next_point_and_angle(3, p, ddx, ddy, Geometry_walker::stop_at_end));
        EXPECT_EQ(p, Point_2D(10, 0));
        EXPECT_TRUE(walker.is_path_end());
        EXPECT_FALSE(walker.next_point(0.5)) << "nothing after the end";
        break;
      }
      ASSERT_TRUE(walker.next_point(3, p)) << "step " << i;
      EXPECT_NEAR(p.x, expected, 1e-12);
      EXPECT_EQ(p.y, 0);
      // Only the P = 3 fit without an end offset gets here with true, at i = 3. The interior
      // vertex at 4 must not be reported as an end.
      const bool at_end = std::fabs(expected - 10) < Geometry_walker::tolerance;
      EXPECT_EQ(walker.is_path_end(), at_end) << "step " << i;
      if (at_end) {
        EXPECT_TRUE(walker.position().part_end);
        EXPECT_FALSE(walker.next_point(0.001));
        break;
      }
    }
  }
}

// The failing step of 20 crosses the corner before it runs out of path, so both the segment and
// the distance along it have to be put back, not just the distance.
TEST(Geometry_walker, failed_step_across_segments_leaves_the_walker_in_place)
{
  const auto path = line({{0, 0}, {4, 0}, {4, 6}});
  Geometry_walker walker;
  ASSERT_TRUE(walker.init(path, 0, Dash_pattern(), false));
  Point_2D p;
  ASSERT_TRUE(walker.next_point(3, p));
  // Through the corner and past the end: fails, and the walker still
  // stands at 3 on the first segment.
  EXPECT_FALSE(walker.next_point(20, p));
  double dx, dy;
  ASSERT_TRUE(walker.cur_point_and_angle(p, dx, dy));
  EXPECT_EQ(p, Point_2D(3, 0));
  EXPECT_EQ(dx, 1);
  EXPECT_EQ(dy, 0);
  // From 3, one unit reaches the corner and two go up, giving (4, 2). The direction is that of the
  // segment the step ends on. Had the failed step moved the walker, this point would be wrong.
  ASSERT_TRUE(walker.next_point_and_angle(3, p, dx, dy, Geometry_walker::fail_at_end));
  EXPECT_NEAR(p.x, 4, 1e-12);
  EXPECT_NEAR(p.y, 2, 1e-12);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 1);
  // Four units are left from (4, 2) to (4, 6), so this step lands on the end and succeeds even
  // without stop_at_end.
  ASSERT_TRUE(walker.next_point(4, p));
  EXPECT_TRUE(walker.is_path_end());
}

TEST(Geometry_walker, control_points_stretch_each_part)
{
  // Control point at (6, 0): parts of 6 and 4, each fitted to P = 4.
  auto path = line({{0, 0}, {6, 0}, {10, 0}});
  path->add_attribute(Semantics::enum_id);
  // A value of 1 in the id attribute of vertex 1 is what makes it a control point.
  path->set_attribute(Semantics::enum_id, 1, 0, 1);
  Geometry_walker walker;
  ASSERT_TRUE(walker.init(path, 0, pattern_of({4}), true));
  // The ratio is that of the part the walker stands in, not of the whole path: 6 / (2 × 4) = 0.75,
  // so a step of 4 covers 3.
  EXPECT_DOUBLE_EQ(walker.ratio(), 6.0 / 8); // count = floor(6/4 + 0.5) = 2
  Point_2D p;
  ASSERT_TRUE(walker.next_point(4, p));
  EXPECT_DOUBLE_EQ(p.x, 3);
  ASSERT_TRUE(walker.next_point(4, p));
  EXPECT_NEAR(p.x, 6, 1e-12);
  // The end of a part is not the end of the path; the two are reported separately, and the walker
  // can go on from here.
  EXPECT_TRUE(walker.position().part_end);
  EXPECT_FALSE(walker.is_path_end());
  // The second part: 4 / (1 × 4) = 1; a step crossing into it continues.
  ASSERT_TRUE(walker.next_point(3, p));
  EXPECT_DOUBLE_EQ(walker.ratio(), 1.0);
  EXPECT_NEAR(p.x, 9, 1e-12);
}

// The ring under test is the second one, so a walker that closed on the geometry's first vertex
// would head for (100, 100) instead of (0, 0).
TEST(Geometry_walker, rings_walk_their_closing_segment)
{
  // The second ring: its closing segment ends at its own first vertex.
  auto rings = std::make_shared<Geometry::Polygon>();
  rings->start_path(100, 100);
  rings->line_to(100, 101);
  rings->line_to(101, 100);
  rings->start_path(0, 0);
  rings->line_to(0, 10);
  rings->line_to(10, 10);
  rings->line_to(10, 0);
  Geometry_walker walker;
  ASSERT_TRUE(walker.init(rings, 1, pattern_of({7}), true));
  // The closing segment counts in the length: floor(40/7 + 0.5) = 6 repeats of 7 make 42. With
  // only the three drawn sides the length would be 30 and the ratio different.
  EXPECT_DOUBLE_EQ(walker.ratio(), 40.0 / 42);
  // Running init again on the same walker starts afresh, without the stretching of the earlier
  // fit.
  ASSERT_TRUE(walker.init(rings, 1, Dash_pattern(), false));
  const Point_2D expected[] = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
  for (const auto& e : expected) {
    Point_2D p;
    ASSERT_TRUE(walker.next_point(10, p));
    EXPECT_NEAR(p.x, e.x, 1e-12);
    EXPECT_NEAR(p.y, e.y, 1e-12);
  }
  EXPECT_TRUE(walker.is_path_end());
}

// The failing inputs are a null geometry, a path of one vertex, path indices past the end and
// below zero, and a geometry with no paths.
TEST(Geometry_walker, init_failures_leave_every_step_failing)
{
  auto single = std::make_shared<Geometry::Polyline>();
  single->start_path(1, 1);
  const auto path = line({{0, 0}, {1, 0}});
  const struct {
    std::shared_ptr<const Geometry::Multi_path> geometry;
    int path;
  } cases[] = {{nullptr, 0},
               {single, 0},
               {path, 1},
               {path, -1},
               {std::make_shared<Geometry::Polyline>(), 0}};
  for (const auto& c : cases) {
    Geometry_walker walker;
    EXPECT_FALSE(walker.init(c.geometry, c.path, Dash_pattern(), false));
    Point_2D p;
    double angle, dx, dy;
    EXPECT_FALSE(walker.next_point(0.5, p));
    EXPECT_FALSE(walker.next_point_and_angle(0.5, p, angle));
    EXPECT_FALSE(walker.next_point_and_angle(0.5, p, dx, dy, Geometry_walker::stop_at_end));
    EXPECT_EQ(walker.next_curve(0.5), nullptr);
    // A walker without a path says it is at the end, so a loop that runs until is_path_end stops
    // at once.
    EXPECT_TRUE(walker.is_path_end());
  }
  // A failed init after a good one does not keep the old path.
  Geometry_walker walker;
  ASSERT_TRUE(walker.init(path, 0, Dash_pattern(), false));
  EXPECT_FALSE(walker.init(path, 3, Dash_pattern(), false));
  EXPECT_FALSE(walker.next_point(0.5));
}

// Two walkers take the same steps in lockstep, one through next_curve and one through next_points.
// The results are compared without a tolerance, so both methods must compute identical
// coordinates, and must agree on when there is nothing to return.
TEST(Geometry_walker, next_points_adds_the_piece_next_curve_records)
{
  // Two parts split at a control point, both fitted, a ring's closing
  // segment: steps of every size, 0, and past the end.
  auto path = line({{0, 0}, {6, 0}, {10, 0}, {10, 7}, {3, 9}});
  path->add_attribute(Semantics::enum_id);
  path->set_attribute(Semantics::enum_id, 2, 0, 1);
  auto ring = std::make_shared<Geometry::Polygon>();
  ring->start_path(0, 0);
  ring->line_to(0, 5);
  ring->line_to(4, 5);
  // Together the steps ask for 28.76, more than any of the three walks has left after stretching,
  // so the last ones run into the end.
  const std::vector<double> steps = {0, 0.5, 2.25, 7, 0.01, 3, 0, 11, 4, 1};
  for (const auto& [geometry, fit] :
       std::vector<std::pair<std::shared_ptr<const Geometry::Multi_path>, bool>>{
           {path, true}, {path, false}, {ring, true}}) {
    SCOPED_TRACE(fit);
    Geometry_walker by_curve, by_points;
    ASSERT_TRUE(by_curve.init(geometry, 0, pattern_of({3, 1}), fit));
    ASSERT_TRUE(by_points.init(geometry, 0, pattern_of({3, 1}), fit));
    // A point already in the list shows that next_points appends and leaves earlier content alone,
    // also when it returns false.
    const Point_2D held{-1, -1};
    for (double step : steps) {
      SCOPED_TRACE(step);
      std::vector<Point_2D> points{held};
      const auto curve = by_curve.next_curve(step);
      ASSERT_EQ(by_points.next_points(step, points), curve != nullptr);
      std::vector<Point_2D> expected{held};
      // Read before the next step, since next_curve refills the polyline it returns.
      for (int i = 0; curve && i < curve->get_point_count(); ++i)
        expected.push_back(curve->get_xy(i));
      EXPECT_EQ(points, expected);
      EXPECT_EQ(by_points.is_path_end(), by_curve.is_path_end());
    }
  }
}

// Unlike next_point, which fails by default when the path is too short, next_curve returns what is
// left. It gives null only when there is no piece: a step of 0, or a walker already at the end.
TEST(Geometry_walker, next_curve_records_the_walked_piece)
{
  const auto path = line({{0, 0}, {5, 0}, {5, 5}});
  Geometry_walker walker;
  ASSERT_TRUE(walker.init(path, 0, Dash_pattern(), false));
  // Copies the vertices out, because the polyline they are read from is overwritten by the next
  // call. A caller that keeps a piece must do the same.
  auto vertices = [](const Geometry::Polyline& c) {
    EXPECT_EQ(c.get_path_count(), 1);
    std::vector<Point_2D> v;
    for (int i = 0; i < c.get_point_count(); ++i)
      v.push_back(c.get_xy(i));
    return v;
  };
  EXPECT_EQ(walker.next_curve(0), nullptr);
  const auto first = walker.next_curve(3);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(vertices(*first), (std::vector<Point_2D>{{0, 0}, {3, 0}}));
  // Two units reach the corner and two go beyond it; the corner must appear as a vertex, or the
  // piece would cut across it.
  const auto corner = walker.next_curve(4);
  ASSERT_EQ(corner, first) << "the walker's one polyline, refilled";
  EXPECT_EQ(vertices(*corner), (std::vector<Point_2D>{{3, 0}, {5, 0}, {5, 2}}));
  // The last piece stops at the end of the path.
  const auto last = walker.next_curve(10);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(vertices(*last), (std::vector<Point_2D>{{5, 2}, {5, 5}}));
  EXPECT_TRUE(walker.is_path_end());
  EXPECT_EQ(walker.next_curve(1), nullptr);
}

// The first segment is a 3-4-5 triangle's long side, so half of it, 2.5, is (1.5, 2). The next
// step of 5 uses the other 2.5 and then climbs 2.5 from y = 4 to 6.5. Angles are in radians.
TEST(Geometry_walker, angles_and_points_along)
{
  const auto path = line({{0, 0}, {3, 4}, {3, 10}});
  Geometry_walker walker;
  ASSERT_TRUE(walker.init(path, 0, Dash_pattern(), false));
  Point_2D p;
  double angle;
  ASSERT_TRUE(walker.next_point_and_angle(2.5, p, angle));
  EXPECT_NEAR(p.x, 1.5, 1e-12);
  EXPECT_NEAR(p.y, 2, 1e-12);
  EXPECT_DOUBLE_EQ(angle, std::atan2(4, 3));
  double dx, dy;
  ASSERT_TRUE(walker.next_point_and_angle(5, p, dx, dy, Geometry_walker::fail_at_end));
  EXPECT_NEAR(p.y, 6.5, 1e-12);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 1);

  const struct {
    double distance;
    bool found;
    Point_2D point;
  } cases[] = {{0, true, {0, 0}},          {2.5, true, {1.5, 2}}, {5, true, {3, 4}},
               {10.999, true, {3, 9.999}}, {11, false, {}},       {12, false, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    Point_2D q(-1, -1);
    // Distances count from 0 up to, but not including, the length: 10.999 is found and 11 is not.
    EXPECT_EQ(get_point_along(*path, 0, c.distance, q), c.found);
    if (c.found) {
      EXPECT_NEAR(q.x, c.point.x, 1e-12);
      EXPECT_NEAR(q.y, c.point.y, 1e-12);
    }
  }
  EXPECT_FALSE(get_point_along(*path, 1, 0, p));
}

// The range is cut to the path: a negative start becomes 0 and a far end becomes the length, 11. A
// range with nothing in it gives a polyline without paths rather than null.
TEST(Geometry_walker, sub_curves_at_the_limits)
{
  // Pieces inside the path are checked against GEOS in walk_reference_test.
  const auto path = line({{0, 0}, {3, 4}, {3, 10}});
  const struct {
    const char* name;
    double from, to;
    std::vector<Point_2D> expected;
  } cases[] = {
      {"whole", 0, 11, {{0, 0}, {3, 4}, {3, 10}}},
      {"before the start reads from the start", -4, 2.5, {{0, 0}, {1.5, 2}}},
      {"to beyond the end stops there", 6, 20, {{3, 5}, {3, 10}}},
      {"from at the length", 11, 12, {}},
      {"inverted", 6, 2, {}},
      {"empty", 3, 3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto piece = get_sub_curve(*path, 0, c.from, c.to);
    ASSERT_NE(piece, nullptr);
    ASSERT_EQ(piece->get_path_count(), c.expected.empty() ? 0 : 1);
    ASSERT_EQ(piece->get_point_count(), static_cast<int>(c.expected.size()));
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_NEAR(piece->get_xy(static_cast<int>(i)).x, c.expected[i].x, 1e-12);
      EXPECT_NEAR(piece->get_xy(static_cast<int>(i)).y, c.expected[i].y, 1e-12);
    }
  }
  // Appending adds a path each time; a missing path adds nothing.
  Geometry::Polyline out;
  EXPECT_TRUE(append_sub_curve(out, *path, 0, 0, 1));
  EXPECT_TRUE(append_sub_curve(out, *path, 0, 6, 7));
  // True here does not mean that something was added: path 3 does not exist, and the count below
  // stays at 2.
  EXPECT_TRUE(append_sub_curve(out, *path, 3, 0, 1));
  EXPECT_EQ(out.get_path_count(), 2);
}

// Signs are dropped, and with the minimum flag zeros and NaN become 1e-7. Doubling an odd list
// changes only the length: {5, 2, 1e-7} stays three values but measures twice their sum, while {4,
// 6} is even and stays at 10.
TEST(Dash_pattern, init_and_cycle)
{
  const struct {
    std::vector<double> values;
    bool double_odd, minimum, ok;
    std::vector<double> stored;
    double length;
  } cases[] = {
      {{5, -2, 0}, false, true, true, {5, 2, 1e-7}, 7 + 1e-7},
      {{5, -2, 0}, true, true, true, {5, 2, 1e-7}, 2 * (7 + 1e-7)},
      {{5, -2, 0}, false, false, true, {5, 2, 0}, 7},
      {{4, 6}, true, false, true, {4, 6}, 10},
      {{0, 0}, false, false, false, {0, 0}, 0},
      {{0, 0}, false, true, true, {1e-7, 1e-7}, 2e-7},
      {{NAN}, false, true, true, {1e-7}, 1e-7},
      {{}, false, true, false, {}, 0},
  };
  for (const auto& c : cases) {
    Dash_pattern p;
    p.end_offset = 3;
    EXPECT_EQ(p.init(c.values, c.double_odd, c.minimum), c.ok);
    EXPECT_EQ(p.values(), c.stored);
    EXPECT_DOUBLE_EQ(p.length(), c.length);
    // A failed init leaves end_offset as it was, although the values are replaced even then, as
    // the {0, 0} row shows.
    EXPECT_EQ(p.end_offset, c.ok ? 0 : 3);
  }
  Dash_pattern p;
  ASSERT_TRUE(p.init({1, 2, 3}, false, false));
  p.end_offset = 0.5;
  // Scaling covers the end offset and the length as well as the values, so the pattern keeps its
  // proportions.
  p.scale(2);
  EXPECT_EQ(p.values(), (std::vector<double>{2, 4, 6}));
  EXPECT_EQ(p.length(), 12);
  EXPECT_EQ(p.end_offset, 1);
  std::vector<double> seen;
  for (int i = 0; i < 4; ++i)
    seen.push_back(p.next_value());
  EXPECT_EQ(seen, (std::vector<double>{2, 4, 6, 2}));
  // The cycle stands on its second value after the four reads, so getting 2 next shows that reset
  // went back to the first.
  p.reset();
  EXPECT_EQ(p.next_value(), 2);
  p.set_empty();
  EXPECT_TRUE(p.is_empty());
  EXPECT_EQ(p.length(), 0);
}

} // namespace
