// Affine transformations in 2D and 3D.
#include "geometry/geometry_exception.h"
#include "geometry/transformation_2d.h"
#include "geometry/transformation_3d.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

// Order matters here: multiply appends its argument, mul_left puts it in front. The point (1, 0)
// goes to (2, 0) and then (0, 2) when the shift comes first, but to (0, 1) and then (1, 1) when
// the turn comes first.
TEST(Transformation_2D, composition_order)
{
  Transformation_2D t;
  t.set_shift(1, 0);
  Transformation_2D r;
  r.set_rotate(0.0, 1.0); // 90 degrees
  Transformation_2D tr = t;
  tr.multiply(r); // t then r
  Point_2D p = tr.transform(Point_2D(1, 0));
  EXPECT_NEAR(p.x, 0, 1e-15);
  EXPECT_NEAR(p.y, 2, 1e-15);
  Transformation_2D rt = t;
  rt.mul_left(r); // r then t
  p = rt.transform(Point_2D(1, 0));
  EXPECT_NEAR(p.x, 1, 1e-15);
  EXPECT_NEAR(p.y, 1, 1e-15);

  Transformation_2D q;
  q.rotate(M_PI / 2);
  p = q.transform(Point_2D(1, 0));
  EXPECT_NEAR(p.x, 0, 1e-15);
  EXPECT_NEAR(p.y, 1, 1e-15);
}

TEST(Transformation_2D, inversion)
{
  Transformation_2D s;
  s.xx = 2;
  s.yy = 0;
  s.xd = 5;
  s.yd = 7;
  // With yy at zero the matrix has no inverse. invert reports that by clearing all six
  // coefficients, the shifts 5 and 7 included, so exact comparison with zero is right.
  s.invert();
  double c[6];
  s.get_coefficients(c);
  for (double v : c)
    EXPECT_EQ(v, 0.0);

  Transformation_2D t;
  t.set_rotate(std::cos(0.3), std::sin(0.3), Point_2D(4, -2));
  t.shear(0.2, 0.1);
  Transformation_2D inv = t;
  inv.invert();
  Transformation_2D both = t;
  both.multiply(inv);
  EXPECT_TRUE(both.is_identity(1e-12));
}

TEST(Transformation_2D, array_ranges_are_checked)
{
  Point_2D pts[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  Transformation_2D t;
  t.set_shift(1, 1);
  try {
    // The target starts one point ahead of the source within the same array, so writing pts[1]
    // would destroy input still to be read. In place and one point behind are both accepted below,
    // since a forward pass reads a point before overwriting it.
    t.transform(pts, 3, pts + 1);
    FAIL();
  } catch (const Common::Out_of_range_exception& e) {
    EXPECT_STREQ(e.message(), "invalid range in checked_transform");
  }
  EXPECT_THROW(t.transform(pts, -1, pts), Common::Out_of_range_exception);
  EXPECT_NO_THROW(t.transform(pts, 3, pts));
  EXPECT_NO_THROW(t.transform(pts + 1, 3, pts));
  double raw[4] = {0, 0, 1, 1};
  EXPECT_THROW(t.transform(raw, 2, raw + 1), Common::Out_of_range_exception);
}

TEST(Transformation_2D, rectangle_fits_and_measures)
{
  Transformation_2D t;
  t.initialize_from_rect(Envelope_2D(0, 0, 10, 5), Envelope_2D(0, 0, 20, 20));
  EXPECT_EQ(t.xx, 2.0);
  EXPECT_EQ(t.yy, 4.0);
  // The axis ratios are 20/10 = 2 and 20/5 = 4. The isotropic fit takes the smaller for both axes
  // and centres the result, so (5, 2.5) lands on (10, 10).
  t.initialize_from_rect_isotropic(Envelope_2D(0, 0, 10, 5), Envelope_2D(0, 0, 20, 20));
  EXPECT_EQ(t.xx, 2.0);
  EXPECT_EQ(t.yy, 2.0);
  const Point_2D centre(5, 2.5);
  Point_2D c = t.transform(centre);
  EXPECT_EQ(c, Point_2D(10, 10));

  Transformation_2D s;
  s.set_scale(3, 1);
  // A plain number is scaled by the root mean square of the axis scales: sqrt((9 + 1) / 2).
  EXPECT_DOUBLE_EQ(s.transform(1.0), std::sqrt(5.0));
  EXPECT_FALSE(s.is_uniform(1e-12));
  Transformation_2D r;
  r.set_rotate(std::cos(1.0), std::sin(1.0));
  EXPECT_DOUBLE_EQ(r.transform(1.0), 1.0);
  Transformation_2D rs = r;
  Transformation_2D scale;
  scale.set_scale(2, 2);
  rs.multiply(scale);
  EXPECT_TRUE(rs.is_uniform(1e-12));
  EXPECT_TRUE(r.is_orthonormal(1e-12));

  // Collinear source points determine no affine map, so the call returns false and also overwrites
  // t, whose xx was 2.
  Point_2D src[3] = {{0, 0}, {1, 0}, {2, 0}};
  Point_2D dst[3] = {{0, 0}, {1, 1}, {2, 2}};
  EXPECT_FALSE(t.set_from_two_triangles(src, dst));
  EXPECT_EQ(t.xx, 0.0);
  // The solution is x' = 5 - 3y, y' = 5 + 2x.
  Point_2D src2[3] = {{0, 0}, {1, 0}, {0, 1}};
  Point_2D dst2[3] = {{5, 5}, {5, 7}, {2, 5}};
  ASSERT_TRUE(t.set_from_two_triangles(src2, dst2));
  for (int i = 0; i < 3; ++i) {
    Point_2D m = t.transform(static_cast<const Point_2D&>(src2[i]));
    EXPECT_NEAR(m.x, dst2[i].x, 1e-12);
    EXPECT_NEAR(m.y, dst2[i].y, 1e-12);
  }
}

TEST(Transformation_3D, inverse_round_trip)
{
  Transformation_3D t;
  t.xx = 2;
  t.xy = 0.5;
  t.yz = -1;
  t.zx = 0.25;
  t.zz = 3;
  t.translate(1, 2, 3);
  Transformation_3D inv;
  Transformation_3D::inverse(t, inv);
  const Point_3D p(1.5, -2, 7);
  Point_3D q = inv.transform(t.transform(p));
  EXPECT_NEAR(q.x, p.x, 1e-12);
  EXPECT_NEAR(q.y, p.y, 1e-12);
  EXPECT_NEAR(q.z, p.z, 1e-12);
  Transformation_3D singular;
  // A zero scale on y flattens space, and inverting it must give zeros even where xx was 1.
  singular.set_scale(1, 0, 1);
  singular.invert();
  EXPECT_EQ(singular.xx, 0.0);
  EXPECT_EQ(singular.zd, 0.0);
}
