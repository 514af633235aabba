// The small value types: planar points, 2D and 3D boxes, angles.
#include "geometry/angle_utils.h"
#include "geometry/envelope_2d.h"
#include "geometry/envelope_3d.h"
#include "geometry/point_2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {
// Pins down the results of the planar point, box and angle types on small hand-checkable inputs,
// with an emphasis on empty, NaN, reversed and touching cases. Each test builds its own objects
// and shares nothing but this constant, so the tests can run in any order. Most inputs have
// results that a double holds exactly, which is why plain equality is used on floating-point
// values. The table-driven tests loop over cases and print the failing one.
const double nan_value = std::numeric_limits<double>::quiet_NaN();
}

TEST(Point_2D, quadrants_and_angular_order)
{
  // The origin counts as quarter 4. Each half-axis belongs to the quarter that begins there going
  // counter-clockwise, so (1, 0) is in 1 and (0, 1) in 2.
  EXPECT_EQ(Point_2D(0, 0).get_quarter(), 4);
  EXPECT_EQ(Point_2D(1, 0).get_quarter(), 1);
  EXPECT_EQ(Point_2D(0, 1).get_quarter(), 2);
  EXPECT_EQ(Point_2D(-1, 0).get_quarter(), 3);
  EXPECT_EQ(Point_2D(0, -1).get_quarter(), 4);
  EXPECT_EQ(Point_2D::compare_vectors(Point_2D(1, 0), Point_2D(0, 1)), -1);
  EXPECT_EQ(Point_2D::compare_vectors(Point_2D(0, -1), Point_2D(1, -1)), -1);
  EXPECT_EQ(Point_2D::compare_vectors(Point_2D(2, 2), Point_2D(1, 1)), 0);
  // Both vectors are in quarter 4 and their cross product is 0, so the origin ties with the
  // downward direction.
  EXPECT_EQ(Point_2D::compare_vectors(Point_2D(0, 0), Point_2D(0, -1)), 0);
  EXPECT_NEAR(Point_2D::calculate_angle(Point_2D(1, 0), Point_2D(0, 1)), M_PI / 2, 1e-15);
}

TEST(Point_2D, norms_offset_and_normalisation)
{
  // The absolute value has to be taken before the odd power: |-2| cubed is 8, whose cube root is
  // 2. A negative order gives NaN.
  EXPECT_EQ(Point_2D(-2, 0).norm(3), 2.0);
  EXPECT_TRUE(std::isnan(Point_2D(1, 1).norm(-1)));
  // Order 0 stands for the largest absolute coordinate, max(3, 4) = 4.
  EXPECT_EQ(Point_2D(3, -4).norm(0), 4.0);
  EXPECT_EQ(Point_2D(3, -4).norm(1), 7.0);
  EXPECT_EQ(Point_2D(3, -4).norm(2), 5.0);
  Point_2D u;
  // A zero vector has no direction, so the unit vector along x is the agreed result instead of
  // NaN.
  u.normalize(Point_2D(0, 0));
  EXPECT_EQ(u, Point_2D(1, 0));
  // With both line ends equal there is no line, and the offset becomes the plain distance to that
  // point, here 5. On a real line it is signed: negative to the left of the direction of travel,
  // positive to the right.
  EXPECT_EQ(Point_2D(3, 4).offset(Point_2D(0, 0), Point_2D(0, 0)), 5.0);
  EXPECT_EQ(Point_2D(0, 1).offset(Point_2D(0, 0), Point_2D(1, 0)), -1.0);
  EXPECT_EQ(Point_2D(0, -1).offset(Point_2D(0, 0), Point_2D(1, 0)), 1.0);
  std::ostringstream out;
  out << Point_2D(1.5, -2);
  EXPECT_EQ(out.str(), "[1.5,-2]");
}

TEST(Envelope_2D, normalisation_emptiness_and_equality)
{
  Envelope_2D e(5, 1, 2, 3);
  EXPECT_EQ(e.xmin, 2);
  EXPECT_EQ(e.xmax, 5);
  Envelope_2D a, b;
  EXPECT_TRUE(a.is_empty());
  // Two empty boxes are equal through equals() but not through ==, so the two are not
  // interchangeable.
  EXPECT_TRUE(a.equals(b));
  EXPECT_FALSE(a == b); // NaN fields never compare equal
  EXPECT_EQ(a.calculate_tolerance_from_envelope(), 2.220446049250313e-14);
  EXPECT_DOUBLE_EQ(Envelope_2D(0, 0, 1, 1).calculate_tolerance_from_envelope(),
                   6.661338147750939e-14);

  Envelope_2D f(0, 0, 1.5, 1);
  // Moving each side in by 1 would put xmin at 1 and xmax at 0.5. Crossed sides make the box empty
  // here, while the constructor above swaps them.
  f.inflate(-1, 0);
  EXPECT_TRUE(f.is_empty());
  Envelope_2D g(1, 1, 2, 2);
  g.scale(-1);
  EXPECT_TRUE(g.is_empty());
  Envelope_2D h(1, 1, 2, 2);
  // Scaling works about the origin, not the box centre: factor 0 collapses the box to (0, 0), not
  // to (1.5, 1.5).
  h.scale(0);
  EXPECT_TRUE(h.equals(Envelope_2D(0, 0, 0, 0)));
}

TEST(Envelope_2D, intersection_keeps_touching_rectangles)
{
  Envelope_2D e(0, 0, 2, 2);
  Envelope_2D empty;
  // An empty argument returns false and leaves the box as it was, whereas a disjoint one, tested
  // below, also empties it.
  EXPECT_FALSE(e.intersect(empty));
  EXPECT_TRUE(e.equals(Envelope_2D(0, 0, 2, 2)));
  EXPECT_TRUE(e.intersect(Envelope_2D(2, 0, 3, 2)));
  EXPECT_TRUE(e.equals(Envelope_2D(2, 0, 2, 2)));
  Envelope_2D far(0, 0, 1, 1);
  EXPECT_FALSE(far.intersect(Envelope_2D(5, 5, 6, 6)));
  EXPECT_TRUE(far.is_empty());
}

TEST(Envelope_2D, boundary_walk_and_snapping)
{
  Envelope_2D e(0, 0, 2, 1);
  // The walk starts at (xmin, ymin) and goes clockwise: 1 up the left side, 2 along the top and 1
  // down the right make 4 at (2, 0). Each corner belongs to the side that starts there, which
  // gives sides 0 to 3 below.
  EXPECT_EQ(e.boundary_distance(Point_2D(2, 0)), 4.0);
  EXPECT_EQ(e.boundary_distance(Point_2D(1, 0.5)), 2.0);
  EXPECT_EQ(e.envelope_side(Point_2D(0, 0)), 0);
  EXPECT_EQ(e.envelope_side(Point_2D(0, 1)), 1);
  EXPECT_EQ(e.envelope_side(Point_2D(2, 1)), 2);
  EXPECT_EQ(e.envelope_side(Point_2D(2, 0)), 3);

  Point_2D left(-1, 0.5);
  // The result does not say whether the point moved: it is false here although x is clamped from
  // -1 to 0.
  EXPECT_FALSE(e.snap_to_boundary(left));
  EXPECT_EQ(left, Point_2D(0, 0.5));
  Point_2D corner(-1, -1);
  EXPECT_TRUE(e.snap_to_boundary(corner));
  EXPECT_EQ(corner, Point_2D(0, 0));
  Envelope_2D square(0, 0, 10, 10);
  Point_2D inside(1, 5);
  EXPECT_TRUE(square.snap_to_boundary(inside));
  EXPECT_EQ(inside, Point_2D(1, 10));
}

TEST(Envelope_2D, clip_line_results)
{
  Envelope_2D e(0, 0, 10, 10);
  struct Case {
    Point_2D a, b;
    // 1 means a moved and 2 means b moved, so 3 is both; 0 means no common point and 4 that the
    // segment was already inside.
    int code;
  };
  // The last segment lies on x + y = 20 and meets the square at the corner (10, 10) alone, which
  // still counts as a hit.
  const Case cases[] = {
      {{-5, 5}, {15, 5}, 3},  // crosses the whole rectangle
      {{5, 5}, {15, 5}, 2},   // only b moves
      {{-5, 5}, {5, 5}, 1},   // only a moves
      {{0, 12}, {10, 15}, 0}, // above
      {{1, 1}, {3, 4}, 4},    // inside
      {{-5, -5}, {15, 15}, 3}, {{15, 5}, {5, 15}, 3},
  };
  for (const Case& c : cases) {
    Point_2D a = c.a, b = c.b;
    EXPECT_EQ(e.clip_line(a, b), c.code) << c.a << c.b;
    if (c.code == 4) {
      EXPECT_EQ(a, c.a);
      EXPECT_EQ(b, c.b);
    }
    if (c.code != 0) {
      EXPECT_TRUE(e.contains(a) && e.contains(b)) << a << b;
    }
  }
}

TEST(Envelope_2D, distances)
{
  Envelope_2D e(0, 0, 1, 1);
  // The boxes overlap in y and are 2 apart in x, hence 2 * 2 = 4.
  EXPECT_EQ(e.sqr_distance(Envelope_2D(3, 0, 4, 1)), 4.0);
  EXPECT_EQ(e.sqr_distance(Envelope_2D(1, 1, 4, 4)), 0.0);
  EXPECT_EQ(e.calculate_min_distance(Point_2D(0.5, 0.5)), 0.0);
  EXPECT_EQ(e.calculate_min_distance(Point_2D(3, 1)), 4.0); // squared
  EXPECT_EQ(e.distance(Point_2D(1, 4)), 3.0);
}

TEST(Envelope_3D, nan_points_and_validity)
{
  Envelope_3D e;
  EXPECT_TRUE(e.is_valid());
  e.set_coords(1, 1, 1);
  // A NaN z discards the whole point, so xmax stays 1 instead of growing to 5. set_from_points,
  // tested below, drops single coordinates instead.
  e.merge(5, 5, nan_value);
  EXPECT_EQ(e.xmax, 1.0);
  e.merge(Point_3D(2, 3, 4));
  EXPECT_EQ(e.zmax, 4.0);
  Envelope_3D reversed;
  reversed.set_coords(2, 2, 5, 1, 1, 3);
  EXPECT_EQ(reversed.zmin, 3.0);
  EXPECT_EQ(reversed.xmin, 1.0);
}

TEST(Envelope_3D, set_from_points_boxes_each_coordinate_and_leaves_nan_out)
{
  struct Case {
    const char* name;
    std::vector<Point_3D> points;
    double box[6]; // xmin, ymin, zmin, xmax, ymax, zmax
  };
  const Case cases[] = {
      {"plain", {{1, 2, 3}, {4, -1, 0}, {0, 5, 9}}, {0, -1, 0, 4, 5, 9}},
      // A point with x NaN makes the box empty; the box starts again at the
      // next point.
      {"leading nan", {{nan_value, 7, 7}, {2, 2, 2}, {3, 1, 5}}, {2, 1, 2, 3, 2, 5}},
      // Later, each NaN coordinate is left out on its own.
      {"nan inside", {{0, 0, 0}, {nan_value, 9, -9}, {1, nan_value, 1}}, {0, 0, -9, 1, 9, 1}},
      {"one point", {{-2, 3, 0.5}}, {-2, 3, 0.5, -2, 3, 0.5}},
      // Every point grows the box both ways in turn.
      {"growing both ways",
       {{0, 0, 0}, {-1, 1, -1}, {2, -2, 2}, {-3, 3, -3}},
       {-3, -2, -3, 2, 3, 2}},
  };
  for (const Case& c : cases) {
    Envelope_3D e;
    e.set_from_points(c.points.data(), static_cast<int>(c.points.size()));
    // A fatal check: an empty box ends the test before its coordinates are compared.
    ASSERT_FALSE(e.is_empty()) << c.name;
    const double got[6] = {e.xmin, e.ymin, e.zmin, e.xmax, e.ymax, e.zmax};
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(c.box[k], got[k]) << c.name << " coordinate " << k;
  }
  Envelope_3D none;
  // The box is filled first so that the check shows a count of 0 resets it.
  none.set_coords(1, 1, 1);
  none.set_from_points(nullptr, 0);
  EXPECT_TRUE(none.is_empty());
}

TEST(Angle_utils, convert_to_360_range)
{
  // The range is closed at 0 and open at 360. For -725 the remainder is -5, which needs a further
  // 360 to reach 355.
  EXPECT_EQ(Angle_utils::convert_to_360_range(-30), 330);
  EXPECT_EQ(Angle_utils::convert_to_360_range(360), 0);
  EXPECT_EQ(Angle_utils::convert_to_360_range(725), 5);
  EXPECT_EQ(Angle_utils::convert_to_360_range(-725), 355);
  EXPECT_TRUE(std::isnan(Angle_utils::convert_to_360_range(nan_value)));
}
