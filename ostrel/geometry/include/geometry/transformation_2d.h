// Planar affine maps: x' = xx·x + xy·y + xd, y' = yx·x + yy·y + yd.
// Composition convention: "A then B" means B(A(p)).
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Geometry {

class Transformation_2D {
public:
  double xx = 1.0, xy = 0.0, xd = 0.0;
  double yx = 0.0, yy = 1.0, yd = 0.0;

  Transformation_2D() = default;

  void set_identity() { *this = Transformation_2D(); }
  void set_zero() { xx = xy = xd = yx = yy = yd = 0.0; }
  void set_shift(double dx, double dy)
  {
    set_identity();
    xd = dx;
    yd = dy;
  }
  void shift(double dx, double dy)
  {
    xd += dx;
    yd += dy;
  }
  void set_scale(double sx, double sy)
  {
    set_zero();
    xx = sx;
    yy = sy;
  }
  void set_shear(double a, double b)
  {
    xx = 1.0;
    xy = a;
    yx = b;
    yy = 1.0;
    xd = yd = 0.0;
  }
  void set_rotate(double cos_a, double sin_a)
  {
    xx = cos_a;
    xy = -sin_a;
    yx = sin_a;
    yy = cos_a;
    xd = yd = 0.0;
  }
  // Rotation about c.
  void set_rotate(double cos_a, double sin_a, const Point_2D& c);
  // Maps src's corners onto dst's; zero for an empty or degenerate input.
  void initialize_from_rect(const Envelope_2D& src, const Envelope_2D& dst);
  // Equal scale in both axes, centre onto centre.
  void initialize_from_rect_isotropic(const Envelope_2D& src, const Envelope_2D& dst);
  // The map sending src[i] to dst[i]; false (and zero) when src is collinear.
  bool set_from_two_triangles(const Point_2D src[3], const Point_2D dst[3]);
  void initialize_from_curve_parameters(const Point_2D&, const Point_2D&, double) {}
  void copy_to(Transformation_2D& other) const { other = *this; }
  void get_coefficients(double out[6]) const;

  // out := a then b; out may be a or b.
  static void multiply(const Transformation_2D& a, const Transformation_2D& b,
                       Transformation_2D& out);
  // this := this then other.
  void multiply(const Transformation_2D& other) { multiply(*this, other, *this); }
  // this := other then this.
  void mul_left(const Transformation_2D& other) { multiply(other, *this, *this); }
  void rotate(double angle_radians);
  void rotate(double cos_a, double sin_a);
  void rotate(double cos_a, double sin_a, const Point_2D& c);
  void shear(double a, double b);
  // A singular linear part gives the zero transformation.
  void invert();
  void extract_scale_transform(Transformation_2D& scale, Transformation_2D& rest) const;

  Point_2D transform(const Point_2D& p) const
  {
    return Point_2D(xx * p.x + xy * p.y + xd, yx * p.x + yy * p.y + yd);
  }
  void transform(Point_2D& p) const { p = transform(static_cast<const Point_2D&>(p)); }
  void transform(Point_2D p, Point_2D& out) const
  {
    out = transform(static_cast<const Point_2D&>(p));
  }
  // Array forms: out may equal in, lie before it or at or after its end, but
  // not strictly inside it ("invalid range in checked_transform").
  void transform(const Point_2D* in, int count, Point_2D* out) const;
  void transform(const double* in, int count, double* out) const;
  void transform(Envelope_2D& e) const;
  void transform(const Envelope_2D& in, Envelope_2D& out) const;
  void transform_without_translate(Point_2D& p) const;
  void transform_without_translate(Point_2D p, Point_2D& out) const;
  void transform_without_translate(const Point_2D* in, int count, Point_2D* out) const;
  void transform_size(Point_2D& size) const;
  void transform_size(Point_2D size, Point_2D& out) const;
  // The length scaled by the larger stretch of the two unit diagonals.
  double transform(double length) const;

  bool is_identity(double tolerance) const;
  bool is_translate(double tolerance) const;
  bool is_reflective() const { return xx * yy - yx * xy < 0.0; }
  bool is_uniform(double tolerance) const;
  bool is_orthonormal(double tolerance) const;
};

} // namespace Geometry
} // namespace Wexo_ostrel
