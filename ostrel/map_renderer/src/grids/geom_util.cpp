// Plane geometry of the zone grids. Tolerances are the double epsilon on
// raw cross products: the cells are in map units, so only truly parallel
// or coincident lines are refused.
#include "map_renderer/grids/geom_util.h"

#include <algorithm>
#include <cmath>

#include "map_renderer/support.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Point_2D;

namespace Geom_util {

namespace {

constexpr double epsilon = 2.220446049250313e-16;

// The parameters of the crossing along each line; false for parallel or
// coincident lines.
bool crossing_(const Point_2D& a1, const Point_2D& a2, const Point_2D& b1, const Point_2D& b2,
               double& ua, double& ub)
{
  const double dax = a2.x - a1.x, day = a2.y - a1.y;
  const double dbx = b2.x - b1.x, dby = b2.y - b1.y;
  const double d = dby * dax - dbx * day;
  if (std::fabs(d) <= epsilon)
    return false;
  const double pa = dbx * (a1.y - b1.y) - dby * (a1.x - b1.x);
  const double pb = dax * (a1.y - b1.y) - day * (a1.x - b1.x);
  if (std::fabs(pa) <= epsilon && std::fabs(pb) <= epsilon)
    return false;
  ua = pa / d;
  ub = pb / d;
  return true;
}

bool in_unit_(double v)
{
  return v >= 0.0 && v <= 1.0;
}

Point_2D along_(const Point_2D& p1, const Point_2D& p2, double t)
{
  return Point_2D(p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y));
}

} // namespace

bool intersect(const Point_2D& a1, const Point_2D& a2, const Point_2D& b1, const Point_2D& b2,
               double& t)
{
  t = 0;
  double ua = 0, ub = 0;
  if (!crossing_(a1, a2, b1, b2, ua, ub) || !in_unit_(ua) || !in_unit_(ub))
    return false;
  t = ua;
  return true;
}

bool intersect_infinite(const Point_2D& a1, const Point_2D& a2, const Point_2D& b1,
                        const Point_2D& b2, double& t, bool& on_first, bool& on_second)
{
  t = 0;
  on_first = on_second = false;
  double ua = 0, ub = 0;
  if (!crossing_(a1, a2, b1, b2, ua, ub))
    return false;
  on_first = in_unit_(ua);
  on_second = in_unit_(ub);
  t = ua;
  return true;
}

bool point_in_polygon(const std::vector<Point_2D>& ring, const Point_2D& p)
{
  const std::size_t n = ring.size();
  if (n == 0)
    return false;
  bool inside = false;
  for (std::size_t i = 1; i <= n; ++i) {
    const Point_2D& a = ring[i - 1];
    const Point_2D& b = ring[i % n];
    if (p.y > std::min(a.y, b.y) && p.y <= std::max(a.y, b.y) && p.x <= std::max(a.x, b.x) &&
        a.y != b.y) {
      if (a.x == b.x || p.x <= (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x)
        inside = !inside;
    }
  }
  return inside;
}

bool clip(const std::vector<Point_2D>& ring, Point_2D& p1, Point_2D& p2)
{
  const std::size_t n = ring.size();
  if (n == 0)
    return false;
  double hits[2] = {0, 0};
  int count = 0;
  for (std::size_t i = 0; i < n && count < 2; ++i) {
    double t = 0;
    // A crossing at a ring vertex meets the edges on both sides of it: one
    // crossing, not the two ends of the part inside.
    if (intersect(p1, p2, ring[i], ring[(i + 1) % n], t) &&
        (count == 0 || std::fabs(t - hits[0]) > 1e-12))
      hits[count++] = t;
  }
  const bool first_inside = point_in_polygon(ring, p1);
  const Point_2D a = p1, b = p2;
  if (count == 2) {
    if (first_inside) {
      p2 = along_(a, b, hits[0]);
    } else {
      p1 = along_(a, b, std::min(hits[0], hits[1]));
      p2 = along_(a, b, std::max(hits[0], hits[1]));
    }
    return true;
  }
  if (count == 1) {
    if (first_inside)
      p2 = along_(a, b, hits[0]);
    else
      p1 = along_(a, b, hits[0]);
    return true;
  }
  return first_inside;
}

} // namespace Geom_util

bool in_view(const Normalized_extent_2D& extent, Point_2D& p1, Point_2D& p2)
{
  if (extent.part_one.clip_line(p1, p2) != 0)
    return true;
  return extent.number_of_parts > 1 && extent.part_two.clip_line(p1, p2) != 0;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
