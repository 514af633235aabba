// Elliptic_arc: construction, evaluation, envelopes, cutting, direction,
// copies, equality and hashing. The measures go through Elliptic_arc::Helper
// (elliptic_arc_measures.cpp).
#include "geometry/elliptic_arc.h"

#include "numerics/e_coordinate.h"
#include "curves/elliptic_arc_helper.h"
#include "numerics/epoint_2d.h"
#include "geometry/envelope.h"
#include "geometry/envelope_3d.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/segment_buffer.h"
#include "model/multi_path_impl.h"
#include "model/simple_geometry_support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Builds elliptic and circular arcs, evaluates them and takes them apart, using one
// representation: a center, a semi-major axis, a minor/major ratio, a rotation, a start angle and
// a signed sweep. The constructions reduce their input to two end points, axes and flags, with a
// center if one is known, and pass through Helper::construct_elliptic_arc_, which derives the
// angles. Evaluation runs the other way, from t to a parametric angle to a point, and exact
// envelopes, intervals and monotonic parts look for the angles where x or y turns. An arc that
// cannot be an ellipse is kept as a straight line, marked by a NaN center, so methods that need
// the ellipse test for that first.
constexpr double pi = 3.14159265358979323846;
constexpr double two_pi = 2 * pi;
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double eps = E_coordinate::eps_coordinate();

// A difference with the rounding of forming it.
E_coordinate difference(double a, double b)
{
  double d = a - b;
  return E_coordinate(d, eps * std::fabs(d));
}

// A line-shaped arc has NaN in its center, and NaN == NaN is false, so a plain comparison would
// make such an arc unequal to its own copy.
bool same_center(const Point_2D& a, const Point_2D& b)
{
  return (a.x == b.x || (std::isnan(a.x) && std::isnan(b.x))) &&
         (a.y == b.y || (std::isnan(a.y) && std::isnan(b.y)));
}

} // namespace

// --- lifetime ------------------------------------------------------------------

Elliptic_arc::Elliptic_arc()
{
  // Each constructor adds one to the live count and the destructor takes one off; a new
  // constructor that leaves this out lets the total drift.
  Multi_path_impl::st_total_curve_count.fetch_add(1);
}

Elliptic_arc::Elliptic_arc(const Vertex_description* d) : Segment(d)
{
  Multi_path_impl::st_total_curve_count.fetch_add(1);
}

Elliptic_arc::Elliptic_arc(const Elliptic_arc& other) : Segment()
{
  Multi_path_impl::st_total_curve_count.fetch_add(1);
  other.copy_to(*this);
}

Elliptic_arc::Elliptic_arc(const Point_2D& start, const Point_2D& end, const Point_2D& interior)
{
  Multi_path_impl::st_total_curve_count.fetch_add(1);
  construct_circular_arc(start, end, interior);
}

Elliptic_arc::Elliptic_arc(const Point_2D& center, double radius, bool counter_clockwise)
{
  Multi_path_impl::st_total_curve_count.fetch_add(1);
  construct_circle(radius, center, counter_clockwise);
}

Elliptic_arc::Elliptic_arc(const Point_2D& start, const Point_2D& end, double semi_major,
                           double ratio, double rotation, bool major, bool counter_clockwise)
{
  Multi_path_impl::st_total_curve_count.fetch_add(1);
  construct_elliptic_arc(start, end, semi_major, ratio, rotation, major, counter_clockwise);
}

Elliptic_arc& Elliptic_arc::operator=(const Elliptic_arc& other)
{
  if (&other != this)
    other.copy_to(*this);
  return *this;
}

Elliptic_arc::~Elliptic_arc()
{
  Multi_path_impl::st_total_curve_count.fetch_sub(1);
}

// The rotation and its cosine and sine must change together, because the frame conversions read
// only the stored pair and not the angle.
void Elliptic_arc::set_rotation_(double rotation)
{
  m_axis_rotation = rotation;
  m_cos_rotation = std::cos(rotation);
  m_sin_rotation = std::sin(rotation);
}

bool Elliptic_arc::is_degenerate_to_line() const
{
  return std::isnan(m_center.x);
}

// --- construction ------------------------------------------------------------------

bool Elliptic_arc::construct_elliptic_arc(const Point_2D& start, const Point_2D& end,
                                          double semi_major, double ratio, double rotation,
                                          bool major, bool counter_clockwise)
{
  // A NaN center tells the shared construction that none is known, so it is derived from the
  // chord, the major flag and the direction. With coinciding ends there is no chord to use and the
  // arc becomes a line.
  return Helper::construct_elliptic_arc_(*this, start, end, semi_major, ratio, rotation, major,
                                         counter_clockwise, Point_2D(nan_value, nan_value));
}

bool Elliptic_arc::construct_elliptic_arc(const Point_2D& start, const Point_2D& end,
                                          double semi_major, double ratio, double rotation,
                                          bool major, bool counter_clockwise,
                                          const Point_2D& center)
{
  return Helper::construct_elliptic_arc_(*this, start, end, semi_major, ratio, rotation, major,
                                         counter_clockwise, center);
}

// Returns true when the arc could not keep the size it was given: it collapsed to a line, or the
// semi-major axis was rescaled to reach the ends. A given center that fits neither end is replaced
// by a computed one, and that alone still returns false.
bool Elliptic_arc::Helper::construct_elliptic_arc_(Elliptic_arc& arc, const Point_2D& start,
                                                   const Point_2D& end, double semi_major,
                                                   double ratio, double rotation, bool major,
                                                   bool counter_clockwise, const Point_2D& center)
{
  arc.touch_();
  arc.m_flags = enum_elliptic_record | (major ? enum_major : 0) |
                (counter_clockwise ? enum_counter_clockwise : 0);
  arc.set_rotation_(rotation);
  arc.set_start_xy_internal_(start);
  arc.set_end_xy_internal_(end);
  // The cached constants belong to the old ratio, so they are dropped along with it.
  reset_cached_values(arc);
  double a = std::fabs(semi_major);
  double k = std::fabs(ratio);
  // Keeps the ratio within 0 to 1 and the stored axis the longer one: a semi-major axis of 2 with
  // ratio 4 is kept as 8 with ratio 0.25, whose short semi-axis is again 2.
  if (k > 1.0) {
    a *= k;
    k = 1.0 / k;
  }
  arc.m_semi_major_axis = a;
  arc.m_minor_major_ratio = k;
  const bool closed = end == start;
  // No ellipse can be formed from a zero or NaN ratio, nor from a single point without a center.
  // Returning here also guarantees that k is not zero in the divisions below.
  if (k == 0.0 || (std::isnan(center.x) && closed) || std::isnan(k)) {
    arc.m_center = Point_2D(nan_value, nan_value);
    arc.m_sweep_angle = 0.0;
    arc.m_start_angle = 0.0;
    arc.m_interior_point = (start + end) * 0.5;
    return true;
  }
  const double c = arc.m_cos_rotation, s = arc.m_sin_rotation;
  double b = a * k;
  bool result = false;
  if (closed) {
    // The ellipse is scaled to pass through the point. Scaled axes are
    // formed from the canonical offsets directly, which also serves a = 0.
    Point_2D q(c * (start.x - center.x) + s * (start.y - center.y),
               c * (start.y - center.y) - s * (start.x - center.x));
    // Dividing y by k turns the ellipse into a circle, so the hypotenuse is the semi-major axis of
    // the ellipse through the point: with ratio 0.5 and the point at (0, 2) from the center it is
    // 4, which gives a short semi-axis of 2.
    double scaled = std::hypot(q.x, q.y / k);
    result = scaled != a;
    a = scaled;
    b = a * k;
    arc.m_semi_major_axis = a;
    arc.m_center = center;
    // When the point sits on the center both axes are 0 and the quotients would be 0/0, so the
    // angle is set to 0 instead.
    arc.m_start_angle = a == 0.0 ? 0.0 : std::atan2(q.y / b, q.x / a);
    // Coinciding ends fit both no turn and a full turn, and the major flag settles it: clear gives
    // an arc of zero sweep resting at its start, set gives a full turn in the requested direction.
    if (!major) {
      arc.m_sweep_angle = 0.0;
      arc.m_interior_point = start;
      return result;
    }
    arc.m_sweep_angle = counter_clockwise ? two_pi : -two_pi;
  } else {
    bool fits = false;
    double xs = 0, ys = 0, xe = 0, ye = 0;
    if (!std::isnan(center.x) && a > 0.0) {
      E_coordinate ec, es;
      ec.cos(E_coordinate(rotation));
      es.sin(E_coordinate(rotation));
      // Maps p into the frame where the ellipse is the unit circle, hands these coordinates back
      // in x and y, and accepts p when x² + y² differs from 1 by no more than the accumulated
      // rounding error.
      auto on_ellipse = [&](const Point_2D& p, double& x, double& y) {
        EPoint_2D v(difference(p.x, center.x), difference(p.y, center.y));
        v.rotate_reverse(ec, es);
        v.x.div(a);
        v.y.div(b);
        x = v.x.value();
        y = v.y.value();
        E_coordinate x2 = v.x * v.x, y2 = v.y * v.y;
        double S = x2.value() + y2.value();
        return std::fabs(S - 1.0) <=
               x2.error() + y2.error() + eps * std::fabs(S) + eps * std::fabs(S - 1.0);
      };
      // Both ends are tested before the results are joined: each call also fills the scaled
      // coordinates that the angles below are taken from, and a short-circuit would leave those of
      // the end at zero.
      bool start_on = on_ellipse(start, xs, ys);
      bool end_on = on_ellipse(end, xe, ye);
      fits = start_on || end_on;
    }
    if (fits) {
      arc.m_center = center;
    } else {
      // The center from the chord: of the two ellipses of these axes
      // through both ends, the major flag and the direction pick one.
      double hdx = (start.x - end.x) / 2, hdy = (start.y - end.y) / 2;
      double hx = c * hdx + s * hdy, hy = c * hdy - s * hdx;
      // The squared length of the half chord once the ellipse is scaled to the unit circle. Above
      // 1 the ellipse is too small to reach both ends, and a zero axis is given 2 to take that
      // branch without a division. The axis then grows until the chord is a diameter, with the
      // center at its midpoint: radius 1 between (0, 0) and (4, 0) gives q = 4 and becomes radius
      // 2 around (2, 0).
      double q = a > 0.0 ? (hy / b) * (hy / b) + (hx / a) * (hx / a) : 2.0;
      Point_2D K(0.0, 0.0);
      if (q > 1.0) {
        a = std::hypot(hx, hy / k);
        b = a * k;
        arc.m_semi_major_axis = a;
        result = true;
      } else {
        double P = b * b * hx * hx + a * a * hy * hy;
        double D = a * a * b * b - P;
        if (D > 0.0) {
          // K leads from the chord midpoint to the center, in the frame of the ellipse. For a
          // circle of radius 1 from (1, 0) to (0, 1), hx = 0.5 and hy = -0.5 give K = (-0.5,
          // -0.5), so the minor counter-clockwise arc has its center at (0, 0). When both flags
          // are equal K is negated, and the major counter-clockwise arc gets (1, 1).
          double f = std::sqrt(D / P);
          K = Point_2D(a * hy / b * f, -b * hx / a * f);
          if (major == counter_clockwise)
            K = -K;
        }
      }
      Point_2D mid = (start + end) * 0.5;
      arc.m_center = Point_2D(mid.x + K.x * c - K.y * s, mid.y + K.x * s + K.y * c);
      // Seen from the midpoint the ends are plus and minus the half chord; taking off K and
      // dividing by the axes puts them on the unit circle, as on_ellipse does for a given center.
      xs = (hx - K.x) / a;
      ys = (hy - K.y) / b;
      xe = (-hx - K.x) / a;
      ye = (-hy - K.y) / b;
    }
    arc.m_start_angle = Point_2D::calculate_angle(Point_2D(1.0, 0.0), Point_2D(xs, ys));
    double sweep = Point_2D::calculate_angle(Point_2D(xs, ys), Point_2D(xe, ye));
    // The angle between the ends is signed, so one that runs against the requested direction is
    // moved by a full turn: -π/2 becomes 3π/2 for a counter-clockwise arc.
    if (counter_clockwise && sweep < 0.0)
      sweep += two_pi;
    else if (!counter_clockwise && sweep > 0.0)
      sweep -= two_pi;
    arc.m_sweep_angle = sweep;
  }
  arc.m_interior_point =
      get_coord_by_parametric_angle_(arc, arc.m_start_angle + arc.m_sweep_angle / 2);
  return result;
}

void Elliptic_arc::construct_circular_arc(const Point_2D& start, const Point_2D& end,
                                          const Point_2D& interior)
{
  E_coordinate ux = difference(end.x, start.x), uy = difference(end.y, start.y);
  E_coordinate vx = difference(interior.x, start.x), vy = difference(interior.y, start.y);
  E_coordinate cross = ux * vy - uy * vx;
  // Coinciding ends also give a zero cross product, and then the branch below makes a full circle
  // with the interior point opposite the ends: ends at (0, 0) and interior (4, 0) give center (2,
  // 0), radius 2 and a sweep of -2π.
  if (cross.is_zero()) {
    // No circle through collinear points: the major clockwise arc around
    // the point half-way between the interior point and the chord midpoint.
    Point_2D center = (interior + (start + end) * 0.5) * 0.5;
    double radius = Point_2D::distance(interior, center);
    Helper::construct_elliptic_arc_(*this, start, end, radius, 1.0, 0.0, true, false, center);
  } else {
    // Measured from start, the center must have the dot product G with u and J with v, half the
    // squared length of each. The two equations are solved by Cramer's rule, whose divisor is the
    // cross product, not zero in this branch.
    E_coordinate G = (ux * ux + uy * uy) * E_coordinate(0.5);
    E_coordinate J = (vx * vx + vy * vy) * E_coordinate(0.5);
    E_coordinate cx = vy * G - uy * J, cy = ux * J - vx * G;
    cx.div(cross);
    cy.div(cross);
    Point_2D center(start.x + cx.value(), start.y + cy.value());
    double radius = Point_2D::distance(start, center);
    double a0 = std::atan2(start.y - center.y, start.x - center.x);
    double a1 = std::atan2(end.y - center.y, end.x - center.x);
    double a2 = std::atan2(interior.y - center.y, interior.x - center.x);
    // The angles are unwound in both directions so that each path meets the interior point before
    // the end. The right direction manages this within one turn, the wrong one needs more: start
    // 0, interior π/2 and end π give ccw = π and cw = -3π, so the arc runs counter-clockwise.
    double i = a2, e = a1;
    while (i < a0)
      i += two_pi;
    while (e < i)
      e += two_pi;
    double ccw = e - a0;
    i = a2;
    e = a1;
    while (i > a0)
      i -= two_pi;
    while (e > i)
      e -= two_pi;
    double cw = e - a0;
    double sweep = ccw < -cw ? ccw : cw;
    Helper::construct_elliptic_arc_(*this, start, end, radius, 1.0, 0.0, std::fabs(sweep) > pi,
                                    sweep > 0.0, center);
  }
  // The construction has stored the point at t = 0.5; the caller's own point replaces it, so the
  // interior point of such an arc need not be its middle.
  m_interior_point = interior;
  // The shared construction rewrites all flags and marks the arc as elliptic, so the mark can only
  // be cleared afterwards. Later it decides which angle apply_transformation adjusts.
  m_flags &= ~enum_elliptic_record;
}

bool Elliptic_arc::construct_elliptic_arc(double semi_major, double ratio, const Point_2D& center,
                                          double start_angle, double sweep_angle, double rotation)
{
  // The angles are turned into end points, and the shared construction derives them again, so the
  // stored start and sweep are recomputed values and not those passed in. A zero sweep gives equal
  // ends with the major flag clear and becomes an arc of zero sweep; anything beyond a full turn
  // is kept as one full turn.
  double a = std::fabs(semi_major), k = std::fabs(ratio);
  if (k > 1.0) {
    a *= k;
    k = 1.0 / k;
  }
  double c = std::cos(rotation), s = std::sin(rotation);
  auto at = [&](double theta) {
    double x = a * std::cos(theta), y = a * k * std::sin(theta);
    return Point_2D(center.x + x * c - y * s, center.y + x * s + y * c);
  };
  Point_2D start = at(start_angle);
  // A full turn ends exactly where it starts, which makes it a closed arc
  // rather than one of a rounding-sized sweep.
  Point_2D end = std::fabs(sweep_angle) >= two_pi ? start : at(start_angle + sweep_angle);
  return Helper::construct_elliptic_arc_(*this, start, end, a, k, rotation,
                                         std::fabs(sweep_angle) > pi, sweep_angle > 0.0, center);
}

void Elliptic_arc::construct_circular_arc(double radius, const Point_2D& center, double start_angle,
                                          double sweep_angle)
{
  construct_elliptic_arc(radius, 1.0, center, start_angle, sweep_angle, 0.0);
  m_flags &= ~enum_elliptic_record;
}

void Elliptic_arc::construct_ellipse(double semi_major, double ratio, const Point_2D& center,
                                     double rotation, bool counter_clockwise)
{
  double a = std::fabs(semi_major), k = std::fabs(ratio);
  if (k > 1.0) {
    a *= k;
    k = 1.0 / k;
  }
  double b = a * k;
  // The closed curve starts and ends at parametric angle π/2, the tip of the short axis: (0, 3)
  // for an unrotated ellipse with semi-axes 5 and 3 around the origin. Passing the same point
  // twice with the major flag set is what asks for a full turn.
  Point_2D p(center.x - b * std::sin(rotation), center.y + b * std::cos(rotation));
  Helper::construct_elliptic_arc_(*this, p, p, a, k, rotation, true, counter_clockwise, center);
}

void Elliptic_arc::construct_circle(double radius, const Point_2D& center, bool counter_clockwise)
{
  construct_ellipse(radius, 1.0, center, 0.0, counter_clockwise);
  m_flags &= ~enum_elliptic_record;
}

void Elliptic_arc::Helper::update_interior_and_major_(Elliptic_arc& arc)
{
  // Needed after a direct change to the sweep, since both values follow from it. An arc of zero
  // sweep takes its start as stored, not a recomputed point that could differ by rounding, and a
  // sweep of exactly π counts as minor.
  if (arc.is_degenerate_to_line()) {
    arc.m_interior_point = (arc.m_start + arc.m_end) * 0.5;
  } else if (arc.m_sweep_angle == 0.0) {
    arc.m_interior_point = arc.m_start;
  } else {
    arc.m_interior_point =
        get_coord_by_parametric_angle_(arc, arc.m_start_angle + arc.m_sweep_angle / 2);
  }
  if (std::fabs(arc.m_sweep_angle) > pi)
    arc.m_flags |= enum_major;
  else
    arc.m_flags &= ~enum_major;
}

// --- frames and angles ----------------------------------------------------------------

Point_2D Elliptic_arc::Helper::convert_to_canonic_coordinate_system(const Elliptic_arc& arc,
                                                                    const Point_2D& p)
{
  // Translates to the center first and then turns by minus the rotation, which lays the major axis
  // along x. The conversion back has to do the reverse: turn first, translate last.
  double dx = p.x - arc.m_center.x, dy = p.y - arc.m_center.y;
  return Point_2D(arc.m_cos_rotation * dx + arc.m_sin_rotation * dy,
                  arc.m_cos_rotation * dy - arc.m_sin_rotation * dx);
}

Point_2D Elliptic_arc::Helper::convert_from_canonic_coordinate_system(const Elliptic_arc& arc,
                                                                      const Point_2D& q)
{
  return Point_2D(q.x * arc.m_cos_rotation - q.y * arc.m_sin_rotation + arc.m_center.x,
                  q.x * arc.m_sin_rotation + q.y * arc.m_cos_rotation + arc.m_center.y);
}

Point_2D Elliptic_arc::Helper::get_coord_by_parametric_angle_(const Elliptic_arc& arc, double theta)
{
  // theta is the parametric angle, not the direction seen from the center: with semi-axes 5 and 3,
  // π/4 gives (3.54, 2.12), which lies at about 31 degrees.
  double a = arc.m_semi_major_axis;
  return convert_from_canonic_coordinate_system(
      arc, Point_2D(a * std::cos(theta), a * arc.m_minor_major_ratio * std::sin(theta)));
}

double Elliptic_arc::Helper::normalize_parametric_angle_(const Elliptic_arc& arc, double angle)
{
  // The swept range in ascending order, whichever way the arc runs.
  double lo = arc.m_start_angle, hi = arc.m_start_angle + arc.m_sweep_angle;
  if (hi < lo)
    std::swap(lo, hi);
  // fmod keeps the sign of its first argument, so a negative remainder is lifted by 2π before it
  // is counted from lo.
  double d = std::fmod(angle - lo, two_pi);
  if (d < 0.0)
    d += two_pi;
  d += lo; // in [lo, lo + 2π)
  if (d <= hi)
    return d;
  // The angle falls in the gap the arc leaves open, and the copy nearer to the arc is returned, a
  // tie going to the upper one. For a range of 0 to π/2, the angle 3π/2 lies π above it while its
  // copy -π/2 lies only π/2 below, so -π/2 is returned.
  double below = d - two_pi;
  return d - hi <= lo - below ? d : below;
}

double Elliptic_arc::Helper::parametric_angle_to_t_(const Elliptic_arc& arc, double angle)
{
  if (arc.m_sweep_angle == 0.0)
    return 0.0;
  // The signed sweep makes this work in both directions: from π/2 with sweep -π/2, the angle π/4
  // gives 0.5. An angle off the arc comes out below 0 or above 1, and callers use that to reject
  // or clamp it.
  return (normalize_parametric_angle_(arc, angle) - arc.m_start_angle) / arc.m_sweep_angle;
}

bool Elliptic_arc::Helper::parametric_angle_inside_(const Elliptic_arc& arc, double angle)
{
  double lo = arc.m_start_angle, hi = arc.m_start_angle + arc.m_sweep_angle;
  if (hi < lo)
    std::swap(lo, hi);
  double d = normalize_parametric_angle_(arc, angle);
  return lo <= d && d <= hi;
}

// --- evaluation ----------------------------------------------------------------------------

void Elliptic_arc::query_coord_2D(double t, Point_2D& out) const
{
  if (is_degenerate_to_line()) {
    out = Point_2D(m_start.x + (m_end.x - m_start.x) * t, m_start.y + (m_end.y - m_start.y) * t);
    return;
  }
  // Evaluating the ellipse at 0 or 1 could miss the stored ends by rounding, so these are returned
  // as they are.
  if (t == 0.0)
    out = m_start;
  else if (t == 1.0)
    out = m_end;
  else
    out = Helper::get_coord_by_parametric_angle_(*this, m_start_angle + t * m_sweep_angle);
}

double Elliptic_arc::get_coord_x(double t) const
{
  Point_2D p;
  query_coord_2D(t, p);
  return p.x;
}

double Elliptic_arc::get_coord_y(double t) const
{
  Point_2D p;
  query_coord_2D(t, p);
  return p.y;
}

Point_2D Elliptic_arc::get_tangent_(double t) const
{
  if (is_degenerate_to_line())
    return m_end - m_start;
  double theta = m_start_angle + t * m_sweep_angle;
  double a = m_semi_major_axis, b = a * m_minor_major_ratio;
  // This is the derivative with respect to t, so the sweep enters as a factor. Its sign points the
  // vector along the direction of travel, and a zero sweep gives the zero vector.
  double dx = -a * std::sin(theta) * m_sweep_angle, dy = b * std::cos(theta) * m_sweep_angle;
  return Point_2D(dx * m_cos_rotation - dy * m_sin_rotation,
                  dx * m_sin_rotation + dy * m_cos_rotation);
}

// --- envelopes ----------------------------------------------------------------------------

namespace {

// Parameters strictly inside (0, 1) where x (ordinate 0) or y (1) of the
// arc has an extreme; returns how many (at most 2).
int extreme_parameters(const Elliptic_arc& arc, int ordinate, double* out)
{
  double a = arc.get_semi_major_axis(), b = arc.get_semi_minor_axis();
  double c = arc.get_cos_rotation(), s = arc.get_sin_rotation();
  // Around the center, x is a·c·cos θ − b·s·sin θ and y is a·s·cos θ + b·c·sin θ. Setting the
  // derivative to zero gives this angle and the one opposite, one a maximum and the other a
  // minimum.
  double theta = ordinate == 0 ? std::atan2(-b * s, a * c) : std::atan2(b * c, a * s);
  int n = 0;
  for (double angle : {theta, theta + pi}) {
    if (!Elliptic_arc::Helper::parametric_angle_inside_(arc, angle))
      continue;
    double t = Elliptic_arc::Helper::parametric_angle_to_t_(arc, angle);
    if (t > 0.0 && t < 1.0)
      out[n++] = t;
  }
  // A clockwise arc can meet the two angles in reverse, so the parameters are sorted to follow the
  // arc from start to end.
  if (n == 2 && out[1] < out[0])
    std::swap(out[0], out[1]);
  return n;
}

} // namespace

void Elliptic_arc::query_envelope(Envelope_2D& out) const
{
  out.set_coords(m_start.x, m_start.y, m_end.x, m_end.y);
  if (is_degenerate_to_line())
    return;
  // The ends and the turning points between them bound the arc exactly: a quarter circle from 0 to
  // π/2 adds nothing to its ends, a half circle from 0 to π adds its top.
  for (int ordinate = 0; ordinate < 2; ++ordinate) {
    double ts[2];
    int n = extreme_parameters(*this, ordinate, ts);
    for (int i = 0; i < n; ++i)
      out.merge_ne(get_coord_2D(ts[i]));
  }
}

void Elliptic_arc::query_loose_envelope(Envelope_2D& out) const
{
  if (is_degenerate_to_line()) {
    out.set_coords(m_start.x, m_start.y, m_end.x, m_end.y);
    return;
  }
  // A circle with the semi-major axis as radius holds the ellipse at any rotation, so no angles
  // are needed; for a short arc the box can be far larger than the arc.
  double a = m_semi_major_axis;
  out.set_coords(m_center.x - a, m_center.y - a, m_center.x + a, m_center.y + a);
  // The ends are on the ellipse up to rounding; keep them inside for sure.
  out.merge(m_start);
  out.merge(m_end);
}

void Elliptic_arc::query_envelope(Envelope_3D& out) const
{
  Envelope_2D box;
  query_envelope(box);
  with_end_z_(box, out);
}

void Elliptic_arc::query_loose_envelope(Envelope_3D& out) const
{
  Envelope_2D box;
  query_loose_envelope(box);
  with_end_z_(box, out);
}

void Elliptic_arc::query_envelope(Envelope& out) const
{
  Envelope_2D e;
  query_envelope(e);
  query_envelope_with_intervals_(e, out);
}

Envelope_1D Elliptic_arc::query_interval(Semantics s, int ordinate) const
{
  if (s != Vertex_description::enum_xy)
    return Segment::query_interval(s, ordinate);
  Envelope_1D out(ordinate == 0 ? m_start.x : m_start.y, ordinate == 0 ? m_end.x : m_end.y);
  if (is_degenerate_to_line())
    return out;
  double ts[2];
  int n = extreme_parameters(*this, ordinate, ts);
  for (int i = 0; i < n; ++i)
    out.merge(ordinate == 0 ? get_coord_x(ts[i]) : get_coord_y(ts[i]));
  return out;
}

double Elliptic_arc::get_attribute_as_dbl(double t, Semantics s, int ordinate) const
{
  if (s == Vertex_description::enum_xy)
    return ordinate == 0 ? get_coord_x(t) : get_coord_y(t);
  return attribute_by_length_(t, s, ordinate);
}

// --- cutting and direction ----------------------------------------------------------------------

Segment* Elliptic_arc::cut(double t1, double t2, Segment_buffer& buffer) const
{
  // Everything is read before the buffer's arc, which may be this one, is
  // written.
  Elliptic_arc piece;
  copy_to(piece);
  Point_2D s = get_coord_2D(t1), e = get_coord_2D(t2);
  std::vector<double> starts, ends;
  read_cut_attributes_(t1, t2, starts, ends);
  const Vertex_description* d = m_description;
  d->add_ref_();
  Vertex_description_ref keep(d);
  Elliptic_arc* out = buffer.create_elliptic_arc();
  // A full copy brings over the axes, center, rotation, direction flag and cached constants. The
  // constants stay valid because a cut does not change the ratio.
  piece.copy_to(*out);
  out->touch_();
  out->set_start_xy_internal_(s);
  out->set_end_xy_internal_(e);
  if (!out->is_degenerate_to_line()) {
    // Both angles are worked out before either field of out is written, since out can be this very
    // arc. Cutting start 0 and sweep π at 0.25 and 0.75 leaves start π/4 and sweep π/2.
    double a1 = m_start_angle + t1 * m_sweep_angle;
    double a2 = m_start_angle + t2 * m_sweep_angle;
    out->m_start_angle = a1;
    out->m_sweep_angle = a2 - a1;
  }
  // A piece has its own interior point and major flag: shape records store
  // the one and readers check the other against the sweep.
  Helper::update_interior_and_major_(*out);
  write_cut_attributes_(*out, starts, ends);
  return out;
}

std::shared_ptr<Segment> Elliptic_arc::cut(double t1, double t2) const
{
  Segment_buffer buffer;
  cut(t1, t2, buffer);
  return buffer.release_segment();
}

void Elliptic_arc::reverse_impl_()
{
  // The old end angle becomes the start, so the sweep has to be added before its sign changes. The
  // curve covered stays the same, which keeps the interior point and the major flag valid. The end
  // points are not exchanged here.
  m_start_angle += m_sweep_angle;
  m_sweep_angle = -m_sweep_angle;
  m_flags ^= enum_counter_clockwise;
}

void Elliptic_arc::orient_bottom_up_()
{
  // The result starts at the lower end, or at the left one when both have the same y; an arc from
  // (0, 5) to (0, 1) is turned round.
  if (m_end.y < m_start.y || (m_end.y == m_start.y && m_start.x > m_end.x)) {
    std::swap(m_start, m_end);
    // The array holds the n attribute values of the start followed by those of the end, so entry k
    // trades places with entry n + k.
    int n = attribute_block_();
    for (int k = 0; k < n && m_attributes; ++k)
      std::swap(m_attributes[k], m_attributes[n + k]);
    m_start_angle += m_sweep_angle;
    m_sweep_angle = -m_sweep_angle;
  }
}

int Elliptic_arc::get_y_monotonic_parts_impl_(Segment_buffer* parts, unsigned count) const
{
  if (count < 2)
    throw_invalid_argument_exception("");
  if (is_degenerate_to_line())
    return 0;
  double ts[2];
  // Cutting where y turns leaves parts that rise or fall throughout. A line has no such turn and
  // has already returned 0.
  int n = extreme_parameters(*this, 1, ts);
  return cut_into_parts_(ts, n, parts, count);
}

// --- copies, equality, hashing
// ----------------------------------------------------------------------

std::unique_ptr<Geometry> Elliptic_arc::create_instance() const
{
  return std::unique_ptr<Geometry>(new Elliptic_arc(m_description));
}

std::unique_ptr<Geometry> Elliptic_arc::clone() const
{
  std::unique_ptr<Elliptic_arc> c(new Elliptic_arc(m_description));
  copy_to(*c);
  return c;
}

void Elliptic_arc::copy_to_impl_(Segment& dst) const
{
  // The cast relies on the caller passing an elliptic arc. A new field has to be added here and in
  // the swap below, or copies and swapped arcs lose it.
  Elliptic_arc& a = static_cast<Elliptic_arc&>(dst);
  a.m_axis_rotation = m_axis_rotation;
  a.m_center = m_center;
  a.m_semi_major_axis = m_semi_major_axis;
  a.m_minor_major_ratio = m_minor_major_ratio;
  a.m_cos_rotation = m_cos_rotation;
  a.m_sin_rotation = m_sin_rotation;
  a.m_sweep_angle = m_sweep_angle;
  a.m_start_angle = m_start_angle;
  a.m_interior_point = m_interior_point;
  a.m_flags = m_flags;
  // The read and the write lock the same non-recursive mutex one after the other; holding it
  // across both calls would deadlock. The copy shares the constants instead of computing them
  // again, and null only means they are not built yet.
  Helper::set_cached_values(a, Helper::get_cache_no_build(*this));
}

void Elliptic_arc::swap_impl_(Segment& other)
{
  Elliptic_arc& a = static_cast<Elliptic_arc&>(other);
  std::swap(m_semi_major_axis, a.m_semi_major_axis);
  std::swap(m_minor_major_ratio, a.m_minor_major_ratio);
  std::swap(m_axis_rotation, a.m_axis_rotation);
  std::swap(m_cos_rotation, a.m_cos_rotation);
  std::swap(m_sin_rotation, a.m_sin_rotation);
  std::swap(m_center, a.m_center);
  std::swap(m_sweep_angle, a.m_sweep_angle);
  std::swap(m_start_angle, a.m_start_angle);
  std::swap(m_interior_point, a.m_interior_point);
  std::swap(m_flags, a.m_flags);
  // Unlike the copy, this exchange takes no lock, so no other thread may be using either arc.
  Helper::swap_cached_values(*this, a);
}

bool Elliptic_arc::equals_impl_(const Segment& other) const
{
  const Elliptic_arc& o = static_cast<const Elliptic_arc&>(other);
  // The stored cosine and sine and the cached constants are not compared, since they follow from
  // the rotation and the ratio.
  return m_semi_major_axis == o.m_semi_major_axis && m_minor_major_ratio == o.m_minor_major_ratio &&
         same_center(m_center, o.m_center) && m_axis_rotation == o.m_axis_rotation &&
         m_interior_point == o.m_interior_point && m_sweep_angle == o.m_sweep_angle &&
         m_start_angle == o.m_start_angle && m_flags == o.m_flags;
}

bool Elliptic_arc::equals_impl_(const Segment& other, double tolerance) const
{
  const Elliptic_arc& o = static_cast<const Elliptic_arc&>(other);
  if (m_flags != o.m_flags)
    return false;
  double a1 = m_semi_major_axis;
  // Written as a negated <= so that a NaN difference counts as unequal.
  if (!(std::fabs(a1 - o.m_semi_major_axis) <= tolerance) ||
      !(std::fabs(get_semi_minor_axis() - o.get_semi_minor_axis()) <= tolerance))
    return false;
  bool both_nan = std::isnan(m_center.x) && std::isnan(o.m_center.x);
  if (!both_nan && !(std::fabs(m_center.x - o.m_center.x) <= tolerance &&
                     std::fabs(m_center.y - o.m_center.y) <= tolerance))
    return false;
  // An angle matters by the distance it moves a point, so differences are multiplied by the
  // semi-major axis: at 1000, a difference of 0.00001 counts as 0.01.
  return std::fabs(m_axis_rotation - o.m_axis_rotation) * a1 <= tolerance &&
         std::fabs(m_sweep_angle - o.m_sweep_angle) * a1 <= tolerance &&
         std::fabs(m_start_angle - o.m_start_angle) * a1 <= tolerance;
}

int Elliptic_arc::get_hash_code_impl_() const
{
  // hash_fold normalises −0.0 and NaN, as equality treats them.
  std::uint32_t h = 0xBu;
  for (double v : {m_semi_major_axis, m_minor_major_ratio, m_axis_rotation, m_center.x, m_center.y,
                   m_interior_point.x, m_interior_point.y})
    h = hash_fold(h, v);
  return static_cast<int>(h & 0x7FFFFFFFu);
}

void Elliptic_arc::apply_transformation(const Transformation_3D&)
{
  throw_not_implemented_exception("");
}

} // namespace Geometry
} // namespace Wexo_ostrel
