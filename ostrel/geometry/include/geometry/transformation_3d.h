// Spatial affine maps. The storage holds the linear part column by column,
// each group of four ending with one translation component:
// x' = xx·x + xy·y + xz·z + xd; y' = yx·x + yy·y + yz·z + yd;
// z' = zx·x + zy·y + zz·z + zd.
#pragma once

#include "geometry/envelope_3d.h"
#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Geometry {

class Transformation_3D {
public:
  double xx = 1.0, yx = 0.0, zx = 0.0, xd = 0.0;
  double xy = 0.0, yy = 1.0, zy = 0.0, yd = 0.0;
  double xz = 0.0, yz = 0.0, zz = 1.0, zd = 0.0;

  Transformation_3D() = default;

  void set_identity() { *this = Transformation_3D(); }
  void set_zero();
  void set_scale(double sx, double sy, double sz);
  void set_translate(double dx, double dy, double dz);
  void translate(double dx, double dy, double dz)
  {
    xd += dx;
    yd += dy;
    zd += dz;
  }

  Point_3D transform(const Point_3D& p) const
  {
    return Point_3D(xx * p.x + xy * p.y + xz * p.z + xd, yx * p.x + yy * p.y + yz * p.z + yd,
                    zx * p.x + zy * p.y + zz * p.z + zd);
  }
  void transform(Point_3D& p) const { p = transform(static_cast<const Point_3D&>(p)); }
  void transform(const Point_3D* in, int count, Point_3D* out) const;
  void transform(Envelope_3D& e) const;

  static void multiply(const Transformation_3D& a, const Transformation_3D& b,
                       Transformation_3D& out);
  void multiply(const Transformation_3D& other) { multiply(*this, other, *this); }
  void mul_left(const Transformation_3D& other) { multiply(other, *this, *this); }
  // A singular linear part gives the zero transformation.
  static void inverse(const Transformation_3D& src, Transformation_3D& out);
  void invert(const Transformation_3D& other) { inverse(other, *this); }
  void invert() { inverse(*this, *this); }
};

} // namespace Geometry
} // namespace Wexo_ostrel
