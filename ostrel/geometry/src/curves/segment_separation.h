// Cheap proofs that two straight segments keep more than twice a tolerance
// apart, away from an end they share. Envelopes that meet say little about
// long slanted segments or about the neighbours along a path, and these
// pairs make up most of the candidates of the cracker and of its test; a
// pair proved apart has no contact for the segment intersector or the sweep
// comparator to find within the tolerance. The factor two and the bounds on
// the rounding of the products keep the proofs sound in floating point.
#pragma once

#include "geometry/point_2d.h"

#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {
namespace Segment_separation {

// p and q lie on one side of the line through a0 and a1, both more than
// twice the tolerance from it: every point of pq is that far from a0a1.
inline bool lies_beside(const Point_2D& a0, const Point_2D& a1, const Point_2D& p,
                        const Point_2D& q, double tolerance)
{
  constexpr double eps = std::numeric_limits<double>::epsilon();
  const double dx = a1.x - a0.x, dy = a1.y - a0.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  const double px = p.x - a0.x, py = p.y - a0.y, qx = q.x - a0.x, qy = q.y - a0.y;
  const double cp = dx * py - dy * px, cq = dx * qy - dy * qx;
  if (!(cp > 0.0 && cq > 0.0) && !(cp < 0.0 && cq < 0.0))
    return false; // also for NaN
  const double limit = 2.0 * tolerance * len;
  return std::fabs(cp) > limit + 8.0 * eps * (std::fabs(dx * py) + std::fabs(dy * px)) &&
         std::fabs(cq) > limit + 8.0 * eps * (std::fabs(dx * qy) + std::fabs(dy * qx));
}

// The far end r of one segment against the other segment from shared end s
// to far end p: farther than twice the tolerance from every point of it,
// either beside its line or behind s where the angle at s is not acute.
inline bool far_end_clear(const Point_2D& s, const Point_2D& p, const Point_2D& r, double tolerance)
{
  constexpr double eps = std::numeric_limits<double>::epsilon();
  const double ux = p.x - s.x, uy = p.y - s.y, vx = r.x - s.x, vy = r.y - s.y;
  const double r2 = vx * vx + vy * vy;
  const double limit2 = 4.0 * tolerance * tolerance * (1.0 + 16.0 * eps);
  if (!(r2 > limit2))
    return false; // also for NaN
  if (ux * vx + uy * vy <= 0.0)
    return true;
  const double cross = ux * vy - uy * vx;
  const double len = std::sqrt(ux * ux + uy * uy);
  return std::fabs(cross) >
         2.0 * tolerance * len + 8.0 * eps * (std::fabs(ux * vy) + std::fabs(uy * vx));
}

// Two segments with no end in common (exactly) that are apart, or two that
// share exactly one end and whose far ends each keep clear of the other.
inline bool apart(const Point_2D& a0, const Point_2D& a1, const Point_2D& b0, const Point_2D& b1,
                  double tolerance)
{
  const bool s00 = a0 == b0, s01 = a0 == b1, s10 = a1 == b0, s11 = a1 == b1;
  const int shared = s00 + s01 + s10 + s11;
  if (shared == 0)
    return lies_beside(a0, a1, b0, b1, tolerance) || lies_beside(b0, b1, a0, a1, tolerance);
  if (shared != 1 || a0 == a1 || b0 == b1)
    return false;
  const Point_2D& s = s00 || s01 ? a0 : a1;
  const Point_2D& p = s00 || s01 ? a1 : a0; // far end of a
  const Point_2D& r = s00 || s10 ? b1 : b0; // far end of b
  return far_end_clear(s, p, r, tolerance) && far_end_clear(s, r, p, tolerance);
}

} // namespace Segment_separation
} // namespace Geometry
} // namespace Wexo_ostrel
