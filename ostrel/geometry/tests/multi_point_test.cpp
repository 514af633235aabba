// Multipoints: building, ranges and copies.
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/transformation_2d.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using VD = Vertex_description;

// Checks Multi_point as an indexed list of vertices that takes single points, ranges of arrays and
// vertices of other geometries. Each test builds its own objects, but the steps inside a test
// build on one another, so a later count or index rests on the insertions before it. Attributes
// such as z and M belong to the whole multipoint, so a point that carries one changes what is read
// for its neighbours too.
TEST(Multi_point, empty_multipoint)
{
  Multi_point mp;
  EXPECT_TRUE(mp.is_empty());
  EXPECT_EQ(mp.get_point_count(), 0);
  EXPECT_TRUE(mp.calculate_envelope_2D().is_empty());
  EXPECT_EQ(mp.get_dimension(), 0);
  EXPECT_EQ(mp.get_boundary(), nullptr);
  EXPECT_THROW(mp.get_xy(0), Common::Out_of_range_exception);
}

TEST(Multi_point, inserting_and_removing)
{
  Multi_point mp;
  mp.add(1, 1);
  // Index -1 stands for the end, so this appends. An index equal to the count appends as well, as
  // with 2 below, while 4 is refused when there are three points.
  mp.insert_point(-1, Point_2D(2, 2));
  mp.insert_point(2, Point_2D(3, 3));
  EXPECT_EQ(mp.get_xy(2), Point_2D(3, 3));
  EXPECT_THROW(mp.insert_point(4, Point_2D(0, 0)), Common::Out_of_range_exception);
  Point with_m(9, 9);
  with_m.set_m(4);
  // The point brings M with it: the whole multipoint gains the attribute, and the vertices already
  // there read NaN.
  mp.insert_point(0, with_m);
  ASSERT_TRUE(mp.has_attribute(VD::enum_m));
  EXPECT_EQ(mp.get_attribute_as_dbl(VD::enum_m, 0, 0), 4);
  EXPECT_TRUE(std::isnan(mp.get_attribute_as_dbl(VD::enum_m, 1, 0)));
  // An empty point is refused by both calls, but with different exception types.
  EXPECT_THROW(mp.insert_point(0, Point()), Empty_geometry_exception);
  EXPECT_THROW(mp.add(Point()), Common::Invalid_argument_exception);
  mp.remove_point(0);
  EXPECT_EQ(mp.get_xy(0), Point_2D(1, 1));
  EXPECT_THROW(mp.remove_point(3), Common::Out_of_range_exception);

  Multi_point z;
  z.add(0, 0, 5);
  // The inserted point has no z, so it takes the default 0, where a missing M above became NaN.
  z.insert_point(0, Point_2D(1, 1));
  EXPECT_EQ(z.get_xyz(0).z, 0);
  Multi_point one;
  one.add(1, 1);
  one.remove_point(0);
  EXPECT_TRUE(one.is_empty());
}

TEST(Multi_point, appending_ranges)
{
  const Point_2D pts[5] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
  Multi_point mp;
  // The range is half open: 1 to 3 takes pts[1] and pts[2]. An end of -1 means the full count, so
  // the next call brings the total to 2 + 5 = 7.
  mp.add_points(pts, 5, 1, 3);
  EXPECT_EQ(mp.get_point_count(), 2);
  EXPECT_EQ(mp.get_xy(0), Point_2D(1, 1));
  mp.add_points(pts, 5, 0, -1);
  EXPECT_EQ(mp.get_point_count(), 7);
  EXPECT_THROW(mp.add_points(pts, 5, 3, 2), Common::Invalid_argument_exception);
  EXPECT_THROW(mp.add_points(pts, 5, 0, 6), Common::Invalid_argument_exception);
  const Point_3D p3[1] = {{1, 2, 3}};
  // These points have a z and the multipoint does not; unlike a Point with M, a 3D array does not
  // add the attribute.
  EXPECT_THROW(mp.add_points(p3, 1, 0, 1), Common::Invalid_argument_exception);

  Polyline line;
  line.start_path(Point(0, 0, 1));
  line.line_to(Point(1, 0, 2));
  Multi_point from_line;
  from_line.add(line, 0, -1);
  EXPECT_EQ(from_line.get_point_count(), 2);
  EXPECT_EQ(from_line.get_xyz(1).z, 2);
  Multi_point unchanged;
  // A range of no vertices leaves the target untouched, so it does not even take over the line's
  // z.
  unchanged.add(line, 1, 1);
  EXPECT_FALSE(unchanged.has_attribute(VD::enum_z));
  EXPECT_THROW(unchanged.add(line, 1, 3), Common::Invalid_argument_exception);
  from_line.add(from_line, 0, -1); // appending itself reads a copy
  EXPECT_EQ(from_line.get_point_count(), 4);
  EXPECT_EQ(from_line.get_xyz(3).z, 2);
}

TEST(Multi_point, equality_swap_and_transform)
{
  const Point_2D pts[3] = {{0, 0}, {1, 1}, {2, 2}};
  Multi_point a(pts, 3), b(pts, 3);
  EXPECT_TRUE(a.equals(b));
  EXPECT_EQ(a.get_hash_code(), b.get_hash_code());
  Polyline line;
  line.add_path(pts, 3, true);
  // The coordinates are the same; the differing geometry type alone makes them unequal.
  EXPECT_FALSE(a.equals(line));
  Multi_point c;
  c.add(7, 7);
  a.swap(c);
  EXPECT_EQ(a.get_point_count(), 1);
  EXPECT_EQ(c.get_point_count(), 3);
  Point p;
  EXPECT_THROW(a.swap(p), Common::Invalid_argument_exception);
  Transformation_2D t;
  // After the swap c holds the three points, so scaling in place takes its last one from (2, 2) to
  // (4, 4).
  t.set_scale(2, 2);
  c.apply_transformation(t);
  EXPECT_EQ(c.get_xy(2), Point_2D(4, 4));
  Multi_point copy(c);
  EXPECT_TRUE(copy.equals(c));
}
