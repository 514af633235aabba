// Where a geodetic curve between two positions crosses a meridian or the
// equator: a bisection along the curve through the engine's line functions,
// stopped when the bracket is shorter than 1e-12 of the semi-major axis.
#include "spatial_reference/projection_utils.h"

#include "geometry/angle_utils.h"
#include "geometry/geometry_exception.h"
#include "topology/edit_shape.h"
#include "geometry/multi_path.h"
#include "model/internal_utils.h"
#include "pe/pe_wrappers.h"
#include "spatial_reference/spatial_reference_impl.h"

#include "pe/pe_geodesy_wrappers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

using namespace WEXO_Torvik_PE;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// Gives a signed turn, the shorter way round: 270 becomes -90, while 180 stays 180.
double half_turn_range(double degrees)
{
  double d = Angle_utils::convert_to_360_range(degrees);
  return d > 180.0 ? d - 360.0 : d;
}

// Both ends count, so a curve that starts or ends exactly at zero is accepted.
bool contains_zero(double a, double b)
{
  return std::min(a, b) <= 0.0 && 0.0 <= std::max(a, b);
}

// Halves the fraction of the curve from start until the bracket is short
// enough. side(q) tells which half holds the crossing: -1 the part towards
// start, 1 the part towards the far end, 0 an exact hit, 2 neither.
template <class Side, class Value>
double bisect(double a, double e2, Point_2D start, double d, double az, Geodetic_curve::Type type,
              double initial, Side side, Value value)
{
  // lo and hi are fractions of the curve's length, and the crossing stays between them. When d is
  // 0 the loop never runs and the initial value is returned.
  double lo = 0.0, hi = 1.0, result = initial;
  // The bracket is measured as a length and compared with a fraction of the axis. A curve of
  // 10,000 km on an axis of 6,378 km takes about 41 halvings.
  while ((hi - lo) * d > a * 1e-12) {
    const double mid = 0.5 * (lo + hi);
    PeDouble lam = 0.0, phi = 0.0;
    // Each probe is computed from the start point again, so rounding does not build up from one
    // step to the next.
    PeLineType::geodetic_coordinate(a, e2, start.x, start.y, d * mid, az, &lam, &phi,
                                    static_cast<int>(type));
    const Point_2D q(lam, phi);
    result = value(q);
    switch (side(q)) {
    case 0:
      return result;
    case -1:
      hi = mid;
      break;
    case 1:
      lo = mid;
      break;
    default:
      // Neither half holds the crossing, so there is no position to report. insert_geodetic_points
      // tests for NaN and then inserts nothing.
      return nan_value;
    }
  }
  return result;
}

} // namespace

// Tests whether c lies on the shorter way from a to b, all in radians. For a = 170, b = -170 and c
// = 180 degrees, the turns are d = 20 and e = 10, so it holds although b is less than a. c equal
// to a or b counts as between, and turns of opposite sign mean no.
bool Projection_utils::angle_lies_between(double a, double b, double c)
{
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

double Projection_utils::intersect_with_meridian_(double a, double e2, Point_2D p1, Point_2D p2,
                                                  double longitude, Geodetic_curve::Type type)
{
  // At half a turn or more the shorter way no longer matches the given longitudes, so no crossing
  // is reported.
  if (std::fabs(p1.x - p2.x) >= pi || !angle_lies_between(p1.x, p2.x, longitude))
    return nan_value;
  // Always starting from the smaller longitude gives a segment the same crossing in both
  // directions, so an edge shared by two rings gets the same point.
  if (p1.x > p2.x)
    std::swap(p1, p2);
  PeDouble d = 0.0, az = 0.0, az21 = 0.0;
  PeLineType::geodetic_distance(a, e2, p1.x, p1.y, p2.x, p2.y, &d, &az, &az21,
                                static_cast<int>(type));
  return bisect(
      a, e2, p1, d, az, type, p1.y,
      [&](const Point_2D& q) {
        if (q.x == longitude)
          return 0;
        // The meridian lies between the start and the probe, so the far end of the bracket moves
        // in.
        if (angle_lies_between(p1.x, q.x, longitude))
          return -1;
        if (angle_lies_between(p2.x, q.x, longitude))
          return 1;
        return 2;
      },
      [](const Point_2D& q) { return q.y; });
}

double Projection_utils::intersect_with_equator_(double a, double e2, Point_2D p1, Point_2D p2,
                                                 Geodetic_curve::Type type)
{
  // Starts from the southern end for the same reason as the swap in the meridian search. With
  // equal latitudes the given order stays.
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
        if (contains_zero(s.y, q.y))
          return -1;
        if (contains_zero(n.y, q.y))
          return 1;
        return 2;
      },
      [](const Point_2D& q) { return q.x; });
}

std::shared_ptr<Geometry>
Projection_utils::insert_geodetic_points(const std::shared_ptr<Multi_path>& geometry,
                                         const std::shared_ptr<Spatial_reference_impl>& sr,
                                         Geodetic_curve::Type type, bool meridian, double axis)
{
  if (!sr->is_pannable())
    throw_invalid_call_exception("");
  std::shared_ptr<Spatial_reference> gcs_keep = sr->get_GCS();
  const auto& gcs = static_cast<const Spatial_reference_impl&>(*gcs_keep);
  PeSpheroid* spheroid =
      static_cast<PeGeogcs*>(gcs.get_value()->get_coord_sys())->getDatum()->getSpheroid();
  const double a = spheroid->getAxis();
  const double f = spheroid->getFlattening();
  // Squared eccentricity from the flattening: f = 0.003 gives 0.005991.
  const double e2 = f * (2.0 - f);
  // Multiplying by k turns an angle of this system into radians for the line functions, and
  // dividing by k turns it back.
  const double k = gcs.get_value()->get_GCS_unit_factor();
  const Envelope_2D extent = sr->get_pannable_extent_();
  const Envelope_1D I(extent.xmin, extent.xmax);
  const double W = I.get_width();
  const double tol = Internal_utils::calculate_tolerance_from_geometry(sr.get(), *geometry, false);
  const bool projected = sr->get_coordinate_system_type() == Spatial_reference::projected;
  // Null for a geographic system, so to_geog and to_proj below may be called only when projected
  // is true.
  PeProjcs* pcs = projected ? static_cast<PeProjcs*>(sr->get_value()->get_coord_sys()) : nullptr;

  auto to_geog = [&](double x, double y) {
    double xy[1][2] = {{x, y}};
    PeCSTransformations::projToGeogCenter(pcs, 1, xy, 0.0);
    return Point_2D(xy[0][0], xy[0][1]);
  };
  auto to_proj = [&](double lon, double lat) {
    double xy[1][2] = {{lon, lat}};
    PeCSTransformations::geogToProj(pcs, 1, xy);
    return Point_2D(xy[0][0], xy[0][1]);
  };

  double axis_rad = k * axis;
  if (projected) {
    // The axis is given in the system's own unit. To learn its angle, a point on it is projected
    // back, taken at the middle of the extent in the other coordinate.
    double xy[1][2] = {{meridian ? normalize_x(axis, I) : extent.get_center().x,
                        meridian ? extent.get_center().y : axis}};
    PeCSTransformations::projToGeog(pcs, 1, xy);
    axis_rad = k * (meridian ? xy[0][0] : xy[0][1]);
  }
  // Of the parallels only the equator is supported, and the test is exact.
  if (!meridian && axis_rad != 0.0)
    throw_invalid_call_exception("");

  Edit_shape shape;
  const int handle = shape.add_geometry(*geometry);
  for (int path = shape.get_first_path(handle); path != -1; path = shape.get_next_path(path)) {
    const int size = shape.get_path_size(path);
    if (size < 2)
      continue;
    // A closed path has one more segment, from its last vertex back to the first.
    const int segments = shape.is_closed_path(path) ? size : size - 1;
    int v = shape.get_first_vertex(path);
    for (int s = 0; s < segments; s++) {
      // Fetched before any insertion. Stepping to it at the end passes over a new vertex, so the
      // segment count taken above stays right.
      const int next = shape.get_next_vertex(v);
      const Point_2D p1 = shape.get_xy(v), p2 = shape.get_xy(next);
      if (meridian) {
        // Both ends must lie clearly off the axis. A vertex already within tolerance of it would
        // otherwise get a near duplicate.
        const bool straddles =
            (p1.x < axis - tol && p2.x > axis + tol) || (p2.x < axis - tol && p1.x > axis + tol);
        // A longer segment would span half a turn or more, where the curve would run the other way
        // round.
        if (straddles && std::fabs(p2.x - p1.x) < W / 2) {
          Point_2D g1(p1.x, p1.y), g2(p2.x, p2.y);
          if (projected) {
            g1 = to_geog(normalize_x(p1.x, I), p1.y);
            g2 = to_geog(normalize_x(p2.x, I), p2.y);
          }
          const double lon1 = k * g1.x, lat1 = k * g1.y, lat2 = k * g2.y;
          // Built from the x difference and not from g2.x, so the two longitudes do not jump at
          // the 180th meridian. With W = 360, x from 170 to 190 gives 170 and 190 degrees, where
          // normalizing the second end would give -170.
          const double lon2 = lon1 + (p2.x - p1.x) * 2.0 * pi / W;
          const double lat = intersect_with_meridian_(a, e2, Point_2D(lon1, lat1),
                                                      Point_2D(lon2, lat2), axis_rad, type);
          if (!std::isnan(lat)) {
            PeDouble L = 0.0, M = 0.0, az12 = 0.0, az21 = 0.0;
            PeLineType::geodesic_distance(a, e2, lon1, lat1, lon2, lat2, &L, &az12, &az21);
            PeLineType::geodesic_distance(a, e2, lon1, lat1, axis_rad, lat, &M, &az12, &az21);
            // The place on the segment is the share of geodesic distance up to the crossing.
            // Rounding may push it past 0 or 1, hence the clamp, and a zero length falls back to
            // the middle.
            const double t = L > 0.0 ? std::min(std::max(M / L, 0.0), 1.0) : 0.5;
            const double y = projected ? to_proj(axis_rad / k, lat / k).y : lat / k;
            // At 0 or 1 the crossing is an end vertex that already exists. The new vertex takes x
            // from axis itself, so it lies exactly on the line.
            if (t > 0.0 && t < 1.0)
              shape.insert_vertex_on_segment_(v, t, Point_2D(axis, y));
          }
        }
      } else {
        // The crossing is tested against the axis itself, so a projected
        // system with a false northing finds its equator crossings too.
        const bool straddles =
            (p1.y < axis - tol && p2.y > axis + tol) || (p2.y < axis - tol && p1.y > axis + tol);
        if (straddles) {
          // The x values may lie periods away from the base extent, so they are folded in before
          // the conversion to geographic.
          Point_2D g1(normalize_x(p1.x, I), p1.y), g2(normalize_x(p2.x, I), p2.y);
          if (projected) {
            g1 = to_geog(g1.x, g1.y);
            g2 = to_geog(g2.x, g2.y);
          }
          const double lon_rad = intersect_with_equator_(a, e2, Point_2D(k * g1.x, k * g1.y),
                                                         Point_2D(k * g2.x, k * g2.y), type);
          if (!std::isnan(lon_rad)) {
            double lon = lon_rad / k;
            if (projected)
              lon = to_proj(lon, 0.0).x;
            // The crossing was found in the base period and must return to the segment's own. For
            // a segment from 530 to 550 in a system of width 360, a crossing at -175 becomes 545.
            const double x = InverseNormalizeX(lon, p1.x, p2.x, I);
            // Here the share is linear in y: from -10 to 30 with the axis at 0 it is 0.25. The
            // straddle test rules out equal y values, so the divisor is not zero.
            const double t = (axis - p1.y) / (p2.y - p1.y);
            if (t > 0.0 && t < 1.0)
              shape.insert_vertex_on_segment_(v, t, Point_2D(x, axis));
          }
        }
      }
      v = next;
    }
  }
  return shape.get_geometry(handle);
}

} // namespace Geometry
} // namespace Wexo_ostrel
