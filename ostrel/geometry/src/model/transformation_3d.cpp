// Transformation_3D: affine maps of space for geometries with z.
#include "geometry/transformation_3d.h"

#include "geometry/geometry_exception.h"

namespace Wexo_ostrel {
namespace Geometry {

void Transformation_3D::set_zero()
{
  xx = yx = zx = xd = xy = yy = zy = yd = xz = yz = zz = zd = 0.0;
}

void Transformation_3D::set_scale(double sx, double sy, double sz)
{
  // Clears the off-diagonal terms and the translation first, so nothing of the previous map
  // remains.
  set_zero();
  xx = sx;
  yy = sy;
  zz = sz;
}

void Transformation_3D::set_translate(double dx, double dy, double dz)
{
  set_identity();
  xd = dx;
  yd = dy;
  zd = dz;
}

void Transformation_3D::transform(const Point_3D* in, int count, Point_3D* out) const
{
  // Rejects output that starts inside the input, where early writes would destroy points not yet
  // read. Transforming in place is allowed.
  if (count < 0 || (in < out && out < in + count))
    throw_out_of_range_exception("invalid range in checked_transform");
  for (int i = 0; i < count; ++i)
    out[i] = transform(in[i]);
}

void Transformation_3D::transform(Envelope_3D& e) const
{
  // An empty box has no corners to move and stays empty.
  if (e.is_empty())
    return;
  Point_3D corners[8];
  e.query_corners(corners);
  for (Point_3D& c : corners)
    transform(c);
  // Rebuilds an axis-parallel box from all eight corners, since after a rotation or mirroring any
  // of them may become an extreme.
  e.set_from_points(corners, 8);
}

void Transformation_3D::multiply(const Transformation_3D& a, const Transformation_3D& b,
                                 Transformation_3D& out)
{
  // Linear part B·A, translation B·ta + tb.
  Transformation_3D r;
  // Applies a first and then b. The result is collected in r so that out may be a or b.
  r.xx = b.xx * a.xx + b.xy * a.yx + b.xz * a.zx;
  r.xy = b.xx * a.xy + b.xy * a.yy + b.xz * a.zy;
  r.xz = b.xx * a.xz + b.xy * a.yz + b.xz * a.zz;
  r.yx = b.yx * a.xx + b.yy * a.yx + b.yz * a.zx;
  r.yy = b.yx * a.xy + b.yy * a.yy + b.yz * a.zy;
  r.yz = b.yx * a.xz + b.yy * a.yz + b.yz * a.zz;
  r.zx = b.zx * a.xx + b.zy * a.yx + b.zz * a.zx;
  r.zy = b.zx * a.xy + b.zy * a.yy + b.zz * a.zy;
  r.zz = b.zx * a.xz + b.zy * a.yz + b.zz * a.zz;
  r.xd = b.xx * a.xd + b.xy * a.yd + b.xz * a.zd + b.xd;
  r.yd = b.yx * a.xd + b.yy * a.yd + b.yz * a.zd + b.yd;
  r.zd = b.zx * a.xd + b.zy * a.yd + b.zz * a.zd + b.zd;
  out = r;
}

void Transformation_3D::inverse(const Transformation_3D& s, Transformation_3D& out)
{
  // Cofactor expansion along the first column (xx, yx, zx).
  double c_xx = s.yy * s.zz - s.yz * s.zy;
  // These three cofactors serve twice: they give the determinant here and, divided by it, the
  // first row of the inverse.
  double c_yx = s.xz * s.zy - s.xy * s.zz;
  double c_zx = s.xy * s.yz - s.xz * s.yy;
  double det = s.xx * c_xx + s.yx * c_yx + s.zx * c_zx;
  // A map with no inverse gives the zero map, not an error, so callers have to check for it
  // themselves.
  if (det == 0.0) {
    out.set_zero();
    return;
  }
  double r = 1.0 / det;
  Transformation_3D t;
  t.xx = c_xx * r;
  t.xy = c_yx * r;
  t.xz = c_zx * r;
  t.yx = (s.yz * s.zx - s.yx * s.zz) * r;
  t.yy = (s.xx * s.zz - s.xz * s.zx) * r;
  t.yz = (s.xz * s.yx - s.xx * s.yz) * r;
  t.zx = (s.yx * s.zy - s.yy * s.zx) * r;
  t.zy = (s.xy * s.zx - s.xx * s.zy) * r;
  t.zz = (s.xx * s.yy - s.xy * s.yx) * r;
  // Needs the finished linear part of t, as the translation is that part applied to the negated
  // offset. With a scale of 2 and xd = 3, t.xx is 0.5 and t.xd is -1.5.
  t.xd = -(t.xx * s.xd + t.xy * s.yd + t.xz * s.zd);
  t.yd = -(t.yx * s.xd + t.yy * s.yd + t.yz * s.zd);
  t.zd = -(t.zx * s.xd + t.zy * s.yd + t.zz * s.zd);
  out = t;
}

} // namespace Geometry
} // namespace Wexo_ostrel
