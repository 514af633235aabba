// Envelope_3D: the x, y, z box of geometries that carry z, kept apart from the
// 2D box so that the common planar tests stay small.
#include "geometry/envelope_3d.h"

#include <ostream>
#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

namespace {
// Keeps an x, y, z box in which z may be missing while x and y are present. Setters that may
// receive reversed pairs finish in normalize, which orders them and decides between an empty box
// and an empty z range. Points are gathered either one at a time through merge, which filters NaN
// and starts an empty box before calling merge_ne, or in bulk through set_from_points.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
}

void Envelope_3D::set_empty()
{
  xmin = nan_value;
  zmin = nan_value;
  xmax = 0.0;
  ymax = 0.0;
  zmax = 0.0;
}

void Envelope_3D::set_infinite()
{
  xmin = ymin = zmin = -std::numeric_limits<double>::infinity();
  xmax = ymax = zmax = std::numeric_limits<double>::infinity();
}

void Envelope_3D::set_coords(double x, double y, double z)
{
  xmin = xmax = x;
  ymin = ymax = y;
  zmin = zmax = z;
}

void Envelope_3D::set_coords(double x1, double y1, double z1, double x2, double y2, double z2)
{
  xmin = x1;
  ymin = y1;
  zmin = z1;
  xmax = x2;
  ymax = y2;
  zmax = z2;
  normalize();
}

void Envelope_3D::set_coords(const Point_3D& c, double width, double height, double depth)
{
  xmin = c.x - width * 0.5;
  xmax = xmin + width;
  ymin = c.y - height * 0.5;
  ymax = ymin + height;
  zmin = c.z - depth * 0.5;
  zmax = zmin + depth;
  normalize();
}

void Envelope_3D::set_coords(const Envelope_1D& x, const Envelope_1D& y, const Envelope_1D& z)
{
  // Only x and y can empty the box here; the z interval is passed on as it is.
  if (x.is_empty() || y.is_empty()) {
    set_empty();
    return;
  }
  xmin = x.vmin;
  xmax = x.vmax;
  ymin = y.vmin;
  ymax = y.vmax;
  zmin = z.vmin;
  zmax = z.vmax;
  normalize();
}

void Envelope_3D::set_from_points(const Point_3D* points, int count)
{
  if (count <= 0) {
    set_empty();
    return;
  }
  int i = 0;
  // Starts over on the next point until the box is non-empty; the running minimum and maximum
  // below need real starting values, because no comparison with NaN can replace one.
  for (; i < count && (i == 0 || is_empty()); ++i)
    set_coords(points[i]);
  // merge_ne point by point, with the box held in locals so that the loop
  // runs without a call or a store per point (polygons are boxed this way
  // before every tessellation). A NaN compares false and is left out, as
  // merge_ne leaves it.
  double x0 = xmin, x1 = xmax, y0 = ymin, y1 = ymax, z0 = zmin, z1 = zmax;
  for (; i < count; ++i) {
    const Point_3D& p = points[i];
    x0 = p.x < x0 ? p.x : x0;
    x1 = p.x > x1 ? p.x : x1;
    y0 = p.y < y0 ? p.y : y0;
    y1 = p.y > y1 ? p.y : y1;
    z0 = p.z < z0 ? p.z : z0;
    z1 = p.z > z1 ? p.z : z1;
  }
  xmin = x0;
  xmax = x1;
  ymin = y0;
  ymax = y1;
  zmin = z0;
  zmax = z1;
}

void Envelope_3D::merge(double x, double y, double z)
{
  // A NaN in one coordinate makes the sum NaN, so a point without z is dropped whole, x and y
  // included. set_from_points differs: once its box is started, it skips only the NaN coordinate.
  if (std::isnan(x + y + z))
    return;
  if (is_empty()) {
    set_coords(x, y, z);
    return;
  }
  merge_ne(x, y, z);
}

// Needs a non-empty box. The else branches rely on min <= max, where a value below the minimum
// cannot also exceed the maximum.
void Envelope_3D::merge_ne(double x, double y, double z)
{
  if (x < xmin)
    xmin = x;
  else if (x > xmax)
    xmax = x;
  if (y < ymin)
    ymin = y;
  else if (y > ymax)
    ymax = y;
  if (z < zmin)
    zmin = z;
  else if (z > zmax)
    zmax = z;
}

void Envelope_3D::merge(const Envelope_3D& other)
{
  if (other.is_empty())
    return;
  merge(other.xmin, other.ymin, other.zmin);
  merge(other.xmax, other.ymax, other.zmax);
}

void Envelope_3D::merge(double x1, double y1, double z1, double x2, double y2, double z2)
{
  merge(x1, y1, z1);
  merge(x2, y2, z2);
}

// An empty box and a box without z both count as valid; only a reversed pair makes a box invalid.
bool Envelope_3D::is_valid() const
{
  if (is_empty())
    return true;
  if (xmin > xmax || ymin > ymax)
    return false;
  if (is_empty_z())
    return true;
  return zmin <= zmax;
}

void Envelope_3D::normalize()
{
  if (is_empty())
    return;
  if (xmin > xmax)
    std::swap(xmin, xmax);
  if (ymin > ymax)
    std::swap(ymin, ymax);
  if (zmin > zmax)
    std::swap(zmin, zmax);
  // One test covers three values, since a NaN in any of them carries through the sum. It comes
  // after the swaps and before z, because a missing z costs only the z range while a missing x or
  // y costs the box.
  if (std::isnan(xmax + ymin + ymax)) {
    set_empty();
    return;
  }
  if (std::isnan(zmax))
    set_empty_z();
}

// Corners 0 to 3 lie at zmin and 4 to 7 at zmax, each four in the corner order of the 2D box, so
// out[6] is (xmax, ymax, zmax).
void Envelope_3D::query_corners(Point_3D out[8]) const
{
  const double zs[2] = {zmin, zmax};
  for (int k = 0; k < 2; ++k) {
    out[4 * k + 0] = Point_3D(xmin, ymin, zs[k]);
    out[4 * k + 1] = Point_3D(xmin, ymax, zs[k]);
    out[4 * k + 2] = Point_3D(xmax, ymax, zs[k]);
    out[4 * k + 3] = Point_3D(xmax, ymin, zs[k]);
  }
}

std::ostream& operator<<(std::ostream& out, const Envelope_3D& e)
{
  return out << '[' << e.xmin << ',' << e.ymin << ',' << e.zmin << ',' << e.xmax << ',' << e.ymax
             << ',' << e.zmax << ']';
}

} // namespace Geometry
} // namespace Wexo_ostrel
