// Transformation_2D: affine maps of the plane (scaling, rotation, fitting one
// rectangle or triangle to another) applied to points, boxes and geometries.
#include "geometry/transformation_2d.h"

#include "geometry/geometry_exception.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Output strictly inside the input would overwrite points before they are read.
template <class T>
void check_range(const T* in, int count, const T* out)
{
  // Output equal to the input is allowed, as each element is read before it is written. Output
  // that starts below the input also works, because the loops run upwards.
  if (count < 0 || (in < out && out < in + count))
    throw_out_of_range_exception("invalid range in checked_transform");
}

} // namespace

void Transformation_2D::set_rotate(double cos_a, double sin_a, const Point_2D& c)
{
  // Moves c to the origin, rotates there and moves back, so c itself stays where it is.
  set_shift(-c.x, -c.y);
  rotate(cos_a, sin_a);
  shift(c.x, c.y);
}

void Transformation_2D::initialize_from_rect(const Envelope_2D& src, const Envelope_2D& dst)
{
  // An empty rectangle or a source without width or height has no usable scale, so the map becomes
  // zero instead of dividing by zero.
  if (src.is_empty() || dst.is_empty() || src.get_width() == 0.0 || src.get_height() == 0.0) {
    set_zero();
    return;
  }
  xy = yx = 0.0;
  xx = dst.get_width() / src.get_width();
  yy = dst.get_height() / src.get_height();
  // Chosen so that the lower corners match. Mapping x from 0..10 to 100..120 gives xx = 2 and xd =
  // 100, which sends 5 to 110.
  xd = dst.xmin - xx * src.xmin;
  yd = dst.ymin - yy * src.ymin;
}

void Transformation_2D::initialize_from_rect_isotropic(const Envelope_2D& src,
                                                       const Envelope_2D& dst)
{
  if (src.is_empty() || dst.is_empty() || src.get_width() == 0.0 || src.get_height() == 0.0) {
    set_zero();
    return;
  }
  // The smaller ratio keeps the whole source inside the target, and the offsets align the centres.
  // A 10 by 10 box fitted to 40 by 20, both from the origin, is scaled by 2 and lands on x 10 to
  // 30 and y 0 to 20.
  double s = std::min(dst.get_width() / src.get_width(), dst.get_height() / src.get_height());
  xx = yy = s;
  xy = yx = 0.0;
  xd = (dst.xmin + dst.xmax) / 2.0 - s * (src.xmin + src.xmax) / 2.0;
  yd = (dst.ymin + dst.ymax) / 2.0 - s * (src.ymin + src.ymax) / 2.0;
}

bool Transformation_2D::set_from_two_triangles(const Point_2D src[3], const Point_2D dst[3])
{
  // Differences between corners cancel the translation, which leaves two small linear systems for
  // the other four coefficients.
  Point_2D u = src[0] - src[1];
  Point_2D v = src[0] - src[2];
  double det = u.x * v.y - u.y * v.x;
  // The threshold scales with the products that form det, so the test does not depend on the
  // triangle's size. It catches corners on one line and repeated corners; the comparison includes
  // equality for the case where everything is 0.
  if (std::fabs(det) <= 8.881784197001252e-16 * (std::fabs(u.x * v.y) + std::fabs(u.y * v.x))) {
    set_zero();
    return false;
  }
  double bx1 = dst[0].x - dst[1].x;
  double bx2 = dst[0].x - dst[2].x;
  double by1 = dst[0].y - dst[1].y;
  double by2 = dst[0].y - dst[2].y;
  // Cramer's rule for [u; v]·(a, b) = (b1, b2).
  xx = (bx1 * v.y - u.y * bx2) / det;
  xy = (u.x * bx2 - bx1 * v.x) / det;
  yx = (by1 * v.y - u.y * by2) / det;
  yy = (u.x * by2 - by1 * v.x) / det;
  // With the linear part known, the translation is whatever sends src[0] exactly to dst[0], up to
  // rounding.
  xd = dst[0].x - (xx * src[0].x + xy * src[0].y);
  yd = dst[0].y - (yx * src[0].x + yy * src[0].y);
  return true;
}

void Transformation_2D::get_coefficients(double out[6]) const
{
  out[0] = xx;
  out[1] = xy;
  out[2] = xd;
  out[3] = yx;
  out[4] = yy;
  out[5] = yd;
}

void Transformation_2D::multiply(const Transformation_2D& a, const Transformation_2D& b,
                                 Transformation_2D& out)
{
  // The result applies a first and then b: a shift by 1 in x followed by a scale of 2 gives xd =
  // 2. Building it in r lets out be the same object as a or b.
  Transformation_2D r;
  r.xx = b.xx * a.xx + b.xy * a.yx;
  r.xy = b.xx * a.xy + b.xy * a.yy;
  r.xd = b.xx * a.xd + b.xy * a.yd + b.xd;
  r.yx = b.yx * a.xx + b.yy * a.yx;
  r.yy = b.yx * a.xy + b.yy * a.yy;
  r.yd = b.yx * a.xd + b.yy * a.yd + b.yd;
  out = r;
}

void Transformation_2D::rotate(double angle_radians)
{
  rotate(std::cos(angle_radians), std::sin(angle_radians));
}

void Transformation_2D::rotate(double cos_a, double sin_a)
{
  Transformation_2D r;
  r.set_rotate(cos_a, sin_a);
  multiply(r);
}

void Transformation_2D::rotate(double cos_a, double sin_a, const Point_2D& c)
{
  // Follows the present map with a rotation about c; the three steps are appended in this order.
  shift(-c.x, -c.y);
  rotate(cos_a, sin_a);
  shift(c.x, c.y);
}

void Transformation_2D::shear(double a, double b)
{
  Transformation_2D s;
  s.set_shear(a, b);
  multiply(s);
}

void Transformation_2D::invert()
{
  double det = xx * yy - xy * yx;
  // Only an exactly zero determinant counts as singular; a tiny one still gives an inverse, with
  // very large coefficients.
  if (det == 0.0) {
    set_zero();
    return;
  }
  double r = 1.0 / det;
  Transformation_2D t;
  t.xx = yy * r;
  t.yy = xx * r;
  t.xy = -xy * r;
  t.yx = -yx * r;
  // The translation is the inverse linear part applied to the negated offset. For x → 2x + 3 and y
  // → 2y, det is 4 and xd becomes -1.5, so 13 goes back to 5.
  t.xd = (xy * yd - yy * xd) * r;
  t.yd = (yx * xd - xx * yd) * r;
  *this = t;
}

void Transformation_2D::extract_scale_transform(Transformation_2D& scale,
                                                Transformation_2D& rest) const
{
  double sx = std::sqrt(xx * xx + xy * xy);
  double sy = std::sqrt(yx * yx + yy * yy);
  scale.set_scale(sx, sy);
  Transformation_2D inv;
  inv.set_scale(1.0 / sx, 1.0 / sy);
  // Undoes the scale before applying this map, so scale followed by rest gives this map again.
  // Both row lengths must be nonzero, as they are divided by.
  multiply(inv, *this, rest);
}

void Transformation_2D::transform(const Point_2D* in, int count, Point_2D* out) const
{
  check_range(in, count, out);
  for (int i = 0; i < count; ++i)
    out[i] = transform(in[i]);
}

void Transformation_2D::transform(const double* in, int count, double* out) const
{
  // count is in points, so the buffers hold twice as many doubles; the wider type keeps that
  // product from overflowing.
  if (count < 0 || (in < out && out < in + 2 * static_cast<long long>(count)))
    throw_out_of_range_exception("invalid range in checked_transform");
  for (int i = 0; i < count; ++i) {
    // Both coordinates are read before either is written, so a buffer can be transformed in place.
    double x = in[2 * i];
    double y = in[2 * i + 1];
    out[2 * i] = xx * x + xy * y + xd;
    out[2 * i + 1] = yx * x + yy * y + yd;
  }
}

void Transformation_2D::transform(Envelope_2D& e) const
{
  if (e.is_empty())
    return;
  Point_2D corners[4];
  e.query_corners(corners);
  // The result is the box around the moved corners, which can be larger than the moved shape: a
  // unit square turned by 45 degrees gets a box about 1.414 wide.
  for (Point_2D& c : corners)
    transform(c);
  e.set_from_points(corners, 4);
}

void Transformation_2D::transform(const Envelope_2D& in, Envelope_2D& out) const
{
  out = in;
  transform(out);
}

void Transformation_2D::transform_without_translate(Point_2D& p) const
{
  p = Point_2D(xx * p.x + xy * p.y, yx * p.x + yy * p.y);
}

void Transformation_2D::transform_without_translate(Point_2D p, Point_2D& out) const
{
  out = Point_2D(xx * p.x + xy * p.y, yx * p.x + yy * p.y);
}

void Transformation_2D::transform_without_translate(const Point_2D* in, int count,
                                                    Point_2D* out) const
{
  check_range(in, count, out);
  for (int i = 0; i < count; ++i)
    transform_without_translate(in[i], out[i]);
}

void Transformation_2D::transform_size(Point_2D& size) const
{
  // Passing the same object twice works because the other overload takes its input by value.
  transform_size(size, size);
}

void Transformation_2D::transform_size(Point_2D size, Point_2D& out) const
{
  // Scales each side by the length of its axis vector's image. Turning a 3 by 1 size by 90 degrees
  // leaves it 3 by 1; the sides are not swapped.
  out = Point_2D(size.x * std::sqrt(xx * xx + yx * yx), size.y * std::sqrt(xy * xy + yy * yy));
}

double Transformation_2D::transform(double length) const
{
  // These are the images of the diagonals (1, 1) and (1, -1). Halving their squared lengths allows
  // for the diagonals' own length, and the larger one wins: scales of 3 and 4 give √12.5, about
  // 3.54.
  double ax = xx + xy, ay = yx + yy;
  double bx = xx - xy, by = yx - yy;
  double s = std::max((ax * ax + ay * ay) / 2.0, (bx * bx + by * by) / 2.0);
  return length * std::sqrt(s);
}

bool Transformation_2D::is_identity(double tolerance) const
{
  double t2 = tolerance * tolerance;
  // Three points not on one line determine an affine map, so if these stay in place within the
  // tolerance, the coefficients are close to identity.
  const Point_2D probes[3] = {Point_2D(0.0, 1.0), Point_2D(0.0, 0.0), Point_2D(1.0, 0.0)};
  for (const Point_2D& p : probes)
    if (Point_2D::sqr_distance(transform(p), p) > t2)
      return false;
  return true;
}

bool Transformation_2D::is_translate(double tolerance) const
{
  double t2 = tolerance * tolerance;
  // Tests the images of the two axis vectors without the offset, so a translation of any size
  // passes.
  Point_2D p(0.0, 1.0), q;
  transform_without_translate(p, q);
  if (Point_2D::sqr_distance(q, p) > t2)
    return false;
  p = Point_2D(1.0, 0.0);
  transform_without_translate(p, q);
  return Point_2D::sqr_distance(q, p) <= t2;
}

bool Transformation_2D::is_uniform(double tolerance) const
{
  // Compares the squared lengths of the two columns and their dot product, relative to their size.
  // Rotation, mirroring and equal scaling pass: a quarter turn scaled by 2 gives f = g = 4 and a
  // dot product of 0.
  double f = xx * xx + yx * yx;
  double g = xy * xy + yy * yy;
  double s = (f + g) * tolerance;
  return std::fabs(f - g) <= s && std::fabs(xx * xy + yx * yy) <= s;
}

bool Transformation_2D::is_orthonormal(double tolerance) const
{
  Transformation_2D t;
  // Builds the linear part times its transpose, which is the identity when the rows are
  // perpendicular unit vectors. The translation is ignored, and mirrored maps pass too.
  t.xx = xx * xx + xy * xy;
  t.xy = xx * yx + xy * yy;
  t.yx = t.xy;
  t.yy = yx * yx + yy * yy;
  t.xd = t.yd = 0.0;
  return t.is_identity(tolerance);
}

} // namespace Geometry
} // namespace Wexo_ostrel
