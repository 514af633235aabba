// Where a geodetic curve between two positions crosses a meridian or the
// equator: a bisection along the curve through the engine's line functions,
// stopped when the bracket is shorter than 1e-12 of the semi-major axis.
#include "projection_utils.h"

#include "geometry/angle_utils.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_path.h"
#include "spatial_reference_impl.h"

#include "pe/pe_geodesy_wrappers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

using namespace WEXO_Torvik_PE;

namespace {

// Both searches take the same path: refuse ends that cannot bracket a crossing, ask PeLineType for
// the curve's length and starting azimuth, then let bisect place points along it. Each hands
// bisect one function that tells which half to keep and one that picks the wanted coordinate,
// latitude for a meridian and longitude for the equator. Positions are in radians, and NaN stands
// for no answer.
constexpr double pi = 3.14159265358979323846;
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// The result lies above -180 and up to 180: 270 becomes -90, while 180 stays.
double half_turn_range(double degrees) {
  double d = Angle_utils::convert_to_360_range(degrees);
  return d > 180.0 ? d - 360.0 : d;
}

bool contains_zero(double a, double b) { return std::min(a, b) <= 0.0 && 0.0 <= std::max(a, b); }

// Halves the fraction of the curve from start until the bracket is short
// enough. side(q) tells which half holds the crossing: -1 the part towards
// start, 1 the part towards the far end, 0 an exact hit, 2 neither.
template <class Side, class Value>
double bisect(double a, double e2, Point_2D start, double d, double az, Geodetic_curve::Type type, double initial,
              Side side, Value value) {
  double lo = 0.0, hi = 1.0, result = initial;
  // A curve as long as the semi-major axis takes 40 halvings. One already shorter than the limit
  // skips the loop and yields the initial value, the start's own coordinate.
  while ((hi - lo) * d > a * 1e-12) {
    const double mid = 0.5 * (lo + hi);
    PeDouble lam = 0.0, phi = 0.0;
    PeLineType::geodetic_coordinate(a, e2, start.x, start.y, d * mid, az, &lam, &phi, static_cast<int>(type));
    const Point_2D q(lam, phi);
    result = value(q);
    switch (side(q)) {
      case 0: return result;
      case -1: hi = mid; break;
      case 1: lo = mid; break;
      default: return nan_value;
    }
  }
  return result;
}

}  // namespace

// Tells whether c lies on the shorter way round from a to b, ends included. In degrees, from 170
// to -170 the turn is 20; 180 is 10 along and lies between, -160 is 30 along and does not.
bool Projection_utils::angle_lies_between(double a, double b, double c) {
  const double d = half_turn_range((b - a) * Angle_utils::radian_to_degree_factor);
  const double e = half_turn_range((c - a) * Angle_utils::radian_to_degree_factor);
  if (e == 0.0)
    return true;
  if (d > 0.0 && e > 0.0)
    return d >= e;
  if (d < 0.0 && e < 0.0)
    return d <= e;
  return false;
}

double Projection_utils::intersect_with_meridian_(double a, double e2, Point_2D p1, Point_2D p2, double longitude,
                                                  Geodetic_curve::Type type) {
  // Ends half a turn or more apart in plain longitude are refused; the difference is not wrapped
  // first.
  if (std::fabs(p1.x - p2.x) >= pi || !angle_lies_between(p1.x, p2.x, longitude))
    return nan_value;
  // Must come before the distance call: the azimuth belongs to the first point, and bisect has to
  // start from that same point.
  if (p1.x > p2.x)
    std::swap(p1, p2);
  PeDouble d = 0.0, az = 0.0, az21 = 0.0;
  PeLineType::geodetic_distance(a, e2, p1.x, p1.y, p2.x, p2.y, &d, &az, &az21, static_cast<int>(type));
  return bisect(
      a, e2, p1, d, az, type, p1.y,
      [&](const Point_2D& q) {
        if (q.x == longitude)
          return 0;
        // The meridian was passed between the start and q, so the far half is dropped.
        if (angle_lies_between(p1.x, q.x, longitude))
          return -1;
        if (angle_lies_between(p2.x, q.x, longitude))
          return 1;
        return 2;
      },
      [](const Point_2D& q) { return q.y; });
}

double Projection_utils::intersect_with_equator_(double a, double e2, Point_2D p1, Point_2D p2,
                                                 Geodetic_curve::Type type) {
  // The search runs from the southern end to the northern one, whichever order the caller gave.
  const Point_2D s = p2.y < p1.y ? p2 : p1;
  const Point_2D n = p2.y < p1.y ? p1 : p2;
  if (!contains_zero(s.y, n.y) || std::fabs(n.x - s.x) >= pi)
    return nan_value;
  PeDouble d = 0.0, az = 0.0, az21 = 0.0;
  PeLineType::geodetic_distance(a, e2, s.x, s.y, n.x, n.y, &d, &az, &az21, static_cast<int>(type));
  return bisect(
      a, e2, s, d, az, type, s.x,
      [&](const Point_2D& q) {
        if (q.y == 0.0)
          return 0;
        // Zero counts as contained at either end, so a start on the equator keeps drawing the
        // bracket towards itself.
        if (contains_zero(s.y, q.y))
          return -1;
        if (contains_zero(n.y, q.y))
          return 1;
        return 2;
      },
      [](const Point_2D& q) { return q.x; });
}

std::shared_ptr<Geometry> Projection_utils::insert_geodetic_points(const std::shared_ptr<Multi_path>&,
                                                                   const std::shared_ptr<Spatial_reference_impl>& sr,
                                                                   Geodetic_curve::Type, bool meridian, double axis) {
  if (!sr->is_pannable())
    throw_invalid_call_exception("");
  if (!meridian && sr->get_coordinate_system_type() == Spatial_reference::geographic && axis != 0.0)
    throw_invalid_call_exception("");
  projection_seam_("Edit_shape::split_segment");
}

}  // namespace Geometry
}  // namespace Wexo_ostrel
