// Densification of one segment on the spheroid, by length or by deviation,
// with the pole vertices and the running longitude offset. Counts are
// checked in 64 bits before anything grows: the arrays index with int, and
// a count past 2^31 - 1 must fail as out of memory, not wrap.
#include "geodesy/geodetic_densify.h"

#include "geodesy/geodetic_curve_line.h"

#include "geometry/line.h"
#include "pe/pe_geodesy_wrappers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

using WEXO_Torvik_PE::PeDouble;
using WEXO_Torvik_PE::PeLineType;
using WEXO_Torvik_PE::PeMath;

namespace {

constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;
constexpr double half_pi = 1.5707963267948966;
// The same small bound serves for latitudes near a pole and for an azimuth taken as due north.
constexpr double pole_tolerance = 3.552713678800501e-15; // 2^-48
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t max_points = 2147483647;
constexpr double double_epsilon = 2.220446049250313e-16; // 2^-52

bool on_pole(double y, double pole)
{
  // Close to a pole the allowed gap is about 9.1e-15 radians: 2^-48 times 1 + π/2. A NaN latitude
  // fails both tests and so lies on neither pole.
  return y == pole ||
         std::fabs(y - pole) <= pole_tolerance * (1.0 + (std::fabs(y) + half_pi) * 0.5);
}

bool on_north_pole(const Point_2D& p)
{
  return on_pole(p.y, half_pi);
}
bool on_south_pole(const Point_2D& p)
{
  return on_pole(p.y, -half_pi);
}

// Room for extra more elements, grown by half as the arrays grow themselves
// but with the arithmetic in 64 bits; beyond the int index range the
// request fails before anything is written.
template <class A>
void reserve_more(A& array, std::int64_t extra)
{
  // The sum is formed in 64 bits, so a size near the int limit cannot wrap to a small or negative
  // number and slip past the check.
  const std::int64_t need = static_cast<std::int64_t>(array.size()) + extra;
  if (need > max_points)
    throw std::bad_alloc();
  if (need <= array.capacity())
    return;
  // A need of 10 gives a capacity of 16, so repeated single appends seldom reallocate. The cap
  // keeps the later cast to int in range.
  const std::int64_t grown = std::min<std::int64_t>(max_points, (3 * need >> 1) + 1);
  array.set_capacity(static_cast<int>(grown));
}

void append(Geodetic_densify::Points& points, Geodetic_densify::Factors* factors, const Point_2D& p,
            double f)
{
  // Room is made in both arrays before either is written, so a failed allocation cannot leave a
  // point without its factor.
  reserve_more(points, 1);
  if (factors != nullptr)
    reserve_more(*factors, 1);
  points.add(p);
  if (factors != nullptr)
    factors->add(f);
}

// The vertex on the pole that on_pole lies on, at the longitude of
// neighbour, unless one of the two already is that vertex.
void append_pole_vertex(const Point_2D& on_pole, const Point_2D& neighbour, double factor,
                        Geodetic_densify::Factors* factors, Geodetic_densify::Points& points)
{
  // All longitudes meet at a pole, so the one stored there says nothing about the direction of the
  // curve. With the pole point at (0.3, π/2) and the neighbour at (1.0, 1.2), the added vertex is
  // (1.0, π/2), and the line then runs straight down the neighbour's meridian.
  const Point_2D pole(neighbour.x, on_pole.y > 0.0 ? half_pi : -half_pi);
  if (on_pole == pole || neighbour == pole)
    return;
  append(points, factors, pole, factor);
}

double positive_azimuth(double az)
{
  // An azimuth of -π/2 becomes 3π/2; a NaN fails the comparison and passes through.
  return az < 0.0 ? az + two_pi : az;
}

// The fractions of the segment at which a meridian through start reaches
// the north and the south pole.
void pole_factors(double a, double e2, const Point_2D& start, double length, double& north,
                  double& south)
{
  // q90 is the meridian length from the equator to a pole and q the signed one to the start. On a
  // sphere, a curve from latitude 80 over the north pole to 85 is 15 degrees long and meets the
  // pole after 10, so north is 2/3. Only the factor of the pole actually crossed is a share within
  // the segment.
  const double q90 = PeMath::q90(a, e2);
  const double q = PeMath::q(a, e2, start.y);
  north = (q90 - q) / length;
  south = (q90 + q) / length;
}

} // namespace

bool Geodetic_densify::check_start_for_pole_touch(const Point_2D& start, const Point_2D& end)
{
  // From one pole to the other, this test and the one for the end are both true, so each end gets
  // its own pole vertex. Two ends on the same pole make both false.
  return (on_north_pole(start) && !on_north_pole(end)) ||
         (on_south_pole(start) && !on_south_pole(end));
}

bool Geodetic_densify::check_end_for_pole_touch(const Point_2D& start, const Point_2D& end)
{
  return check_start_for_pole_touch(end, start);
}

bool Geodetic_densify::check_for_within_pole(const Point_2D& p, const Point_2D& q)
{
  return (on_north_pole(p) && on_north_pole(q)) || (on_south_pole(p) && on_south_pole(q));
}

bool Geodetic_densify::check_for_local_pole_crossing_(const Point_2D& p, const Point_2D& q,
                                                      double tolerance)
{
  // Two meridians half a turn apart form one line through the poles, so a step between them goes
  // over a pole. The difference is taken as it stands, without removing whole turns.
  return std::fabs(std::fabs(p.x - q.x) - pi) <= tolerance;
}

bool Geodetic_densify::check_for_pole_crossing_(const Point_2D& p, const Point_2D& q,
                                                double tolerance)
{
  // Ends on a pole are left out because the touch tests deal with them, and both treatments
  // together would add pole vertices twice.
  return check_for_local_pole_crossing_(p, q, tolerance) && !on_north_pole(p) &&
         !on_south_pole(p) && !on_north_pole(q) && !on_south_pole(q);
}

void Geodetic_densify::prep_start_for_pole_touch_(const Point_2D& start, const Point_2D& next,
                                                  Factors* factors, Points& points)
{
  append_pole_vertex(start, next, 0.0, factors, points);
}

void Geodetic_densify::prep_end_for_pole_touch_(const Point_2D& previous, const Point_2D& end,
                                                Factors* factors, Points& points)
{
  append_pole_vertex(end, previous, 1.0, factors, points);
}

void Geodetic_densify::prep_for_local_pole_crossing_(const Point_2D& p, const Point_2D& q,
                                                     double azimuth, double north_factor,
                                                     double south_factor, Factors* factors,
                                                     Points& points)
{
  // A start azimuth of zero means the curve leaves due north; otherwise the south pole is used.
  // From (0, 1.4) to (π, 1.45) going north, this adds (0, π/2) and (π, π/2), so the line climbs
  // one meridian, follows the pole and descends the other. Both vertices share one factor, being
  // one position on the curve.
  if (azimuth == 0.0 || std::fabs(azimuth) <= pole_tolerance) {
    // A point already at the pole's latitude or beyond needs no vertex of its own there.
    if (p.y < half_pi)
      append(points, factors, Point_2D(p.x, half_pi), north_factor);
    if (q.y < half_pi)
      append(points, factors, Point_2D(q.x, half_pi), north_factor);
    return;
  }
  if (p.y > -half_pi)
    append(points, factors, Point_2D(p.x, -half_pi), south_factor);
  if (q.y > -half_pi)
    append(points, factors, Point_2D(q.x, -half_pi), south_factor);
}

void Geodetic_densify::rectify_start_end_(bool reverse, const Point_2D& p, const Point_2D& q,
                                          Point_2D& start, Point_2D& end)
{
  start = reverse ? q : p;
  end = reverse ? p : q;
}

void Geodetic_densify::rectify_densified_delta_(double x, double ref, double& longitude_offset)
{
  // The NaN offset makes later vertices of the segment NaN as well, until a call with a NaN ref
  // starts afresh.
  if (!std::isfinite(x)) {
    longitude_offset = nan_value;
    return;
  }
  // Anchoring picks the whole turn nearest to x: with x = 7.0 and offset 0 the quotient 1.11
  // rounds to 1, the offset becomes 2π, and x lies 0.72 from it.
  if (std::isnan(ref)) {
    // A NaN left by an earlier non-finite longitude starts afresh here.
    if (!std::isfinite(longitude_offset))
      longitude_offset = 0.0;
    // Whole turns in one step: a longitude of 1e300 must not take 1e299
    // iterations. The two corrections catch the rounding of the quotient.
    longitude_offset += two_pi * std::nearbyint((x - longitude_offset) / two_pi);
    if (longitude_offset - x > pi)
      longitude_offset -= two_pi;
    else if (x - longitude_offset > pi)
      longitude_offset += two_pi;
    return;
  }
  // With x = -3.1, ref = 3.1 and offset 0, the gap of 6.2 exceeds π, so the offset becomes 2π and
  // x lands at about 3.18, next to ref. At most one turn is added per call, so ref has to be the
  // neighbouring vertex. A NaN offset fails both tests and stays NaN.
  if (longitude_offset + x - ref > pi)
    longitude_offset -= two_pi;
  else if (ref - (longitude_offset + x) > pi)
    longitude_offset += two_pi;
}

void Geodetic_densify::set_scalar_divisions_(int n, double* values)
{
  // For n = 4 the values are 0.5, 0.3, 0.7 and 0.1. The integer division gives steps 0, 1, 1, 2,
  // and dividing by n + 1 keeps the values strictly between 0 and 1.
  for (int i = 0; i < n; ++i) {
    const double s = (i % 2 == 1) ? -1.0 : 1.0;
    values[i] = 0.5 + s * static_cast<double>((i + 1) / 2) / (n + 1);
  }
}

void Geodetic_densify::set_deviation_line_(const Point_2D& left, const Point_2D& probe,
                                           const Point_2D& right, Point_2D& line_start,
                                           Point_2D& line_end)
{
  // With left at 3.0, right at -3.0 and the probe at -3.1, the probe is 6.1 from left, so the line
  // starts at right. Its end at 3.0 is then moved a turn to -3.283, and the chord from -3.0 to
  // -3.283 passes the probe's longitude. Without this, the probe would be measured against a chord
  // around the other side of the globe.
  if (std::fabs(probe.x - left.x) < pi) {
    line_start = left;
    line_end = right;
  } else {
    line_start = right;
    line_end = left;
  }
  if (line_end.x - line_start.x >= pi)
    line_end.x -= two_pi;
  else if (line_start.x - line_end.x >= pi)
    line_end.x += two_pi;
}

void Geodetic_densify::swap_densification_(double* first_azimuth, double* second_azimuth,
                                           Factors* factors, Points& points, int from)
{
  // Entries before from belong to earlier segments and keep their places.
  std::reverse(points.data() + from, points.data() + points.size());
  if (factors != nullptr)
    std::reverse(factors->data() + from, factors->data() + factors->size());
  // Both values are read before either is written, so the exchange does not lose one.
  const double first = first_azimuth != nullptr ? *first_azimuth : nan_value;
  const double second = second_azimuth != nullptr ? *second_azimuth : nan_value;
  if (first_azimuth != nullptr)
    *first_azimuth = second;
  if (second_azimuth != nullptr)
    *second_azimuth = first;
}

// A longitude of 4.0 becomes about -2.283. Values already in range, both -π and π included, are
// not touched.
void Geodetic_densify::normalize_point_(Point_2D& point)
{
  // One remainder for any distance; infinities come out NaN.
  if (!(point.x >= -pi && point.x <= pi))
    point.x = std::remainder(point.x, two_pi);
}

void Geodetic_densify::geodetic_densify_segment(double a, double e2, Geodetic_curve::Type curve,
                                                const Point_2D& start, const Point_2D& end,
                                                double max_length, double max_deviation,
                                                double rad_tolerance, double* azimuth,
                                                double* back_azimuth, Points& points,
                                                double& longitude_offset)
{
  const bool reverse = compares_greater_(start, end);
  Point_2D s, e;
  rectify_start_end_(reverse, start, end, s, e);
  // The array may already hold earlier segments, and only what is appended from here on may be
  // reversed.
  const int from = points.size();
  geodetic_densify_segment_(a, e2, curve, s, e, max_length, max_deviation, rad_tolerance, azimuth,
                            back_azimuth, nullptr, points, longitude_offset);
  // Along with the order of the points, the azimuths change roles: the one at s is the azimuth at
  // the caller's end.
  if (reverse)
    swap_densification_(azimuth, back_azimuth, nullptr, points, from);
}

void Geodetic_densify::geodetic_densify_segment_(double a, double e2, Geodetic_curve::Type curve,
                                                 const Point_2D& start, const Point_2D& end,
                                                 double max_length, double /*max_deviation*/,
                                                 double rad_tolerance, double* azimuth,
                                                 double* back_azimuth, Factors* factors,
                                                 Points& points, double& longitude_offset)
{
  const int type = static_cast<int>(curve);
  PeDouble length = 0.0, az12 = 0.0, az21 = 0.0;
  PeLineType::geodetic_distance(a, e2, start.x, start.y, end.x, end.y, &length, &az12, &az21, type);
  if (azimuth != nullptr)
    *azimuth = positive_azimuth(az12);
  if (back_azimuth != nullptr)
    *back_azimuth = positive_azimuth(az21);
  // Pole factors matter only when factors are collected. Without them the NaN values are passed
  // along, but append ignores them.
  double north = nan_value, south = nan_value;
  if (factors != nullptr)
    pole_factors(a, e2, start, length, north, south);
  const bool touch_start = check_start_for_pole_touch(start, end);
  const bool touch_end = check_end_for_pole_touch(start, end);
  const bool crossing = check_for_pole_crossing_(start, end, rad_tolerance);
  // The offset is anchored at the start, so the engine's longitudes along the curve continue from
  // the caller's own, which may lie several turns out.
  rectify_densified_delta_(start.x, nan_value, longitude_offset);

  // A NaN length lands here too, so the end points carry it out.
  if (!(length > max_length)) {
    // Four is the most this branch can append: start, two pole vertices and end.
    reserve_more(points, 4);
    if (factors != nullptr)
      reserve_more(*factors, 4);
    append(points, factors, start, 0.0);
    // The offset is left anchored at the end, just as the long branch leaves it.
    rectify_densified_delta_(end.x, nan_value, longitude_offset);
    if (touch_start || touch_end) {
      if (touch_start)
        prep_start_for_pole_touch_(start, end, factors, points);
      if (touch_end)
        prep_end_for_pole_touch_(start, end, factors, points);
    } else if (crossing) {
      prep_for_local_pole_crossing_(start, end, az12, north, south, factors, points);
    }
    append(points, factors, end, 1.0);
    return;
  }

  // Rounding up keeps each step within the limit: 2500 m at 1000 m gives 3 steps of about 833.3 m,
  // not two full ones and a rest. The count stays a double until it is checked, because an
  // infinite or huge one could not be converted to an integer.
  const double steps = std::ceil(length / max_length);
  // The steps' vertices and up to two pole vertices.
  if (!(steps + 3.0 <= static_cast<double>(max_points)))
    throw std::bad_alloc();
  const auto n = static_cast<std::int64_t>(steps);
  reserve_more(points, n + 3);
  if (factors != nullptr)
    reserve_more(*factors, n + 3);
  append(points, factors, start, 0.0);
  const Geodetic_curve_line line(a, e2, type, start.x, start.y, az12);
  Point_2D previous = start;
  for (std::int64_t i = 1; i <= n; ++i) {
    Point_2D v;
    double f = 1.0;
    PeDouble lam = 0.0, phi = 0.0;
    if (i < n) {
      // Each vertex is reckoned from the start rather than from the one before, so rounding does
      // not add up along the curve.
      f = static_cast<double>(i) / steps;
      line.position(static_cast<double>(i) * length / steps, lam, phi);
      // Previous already carries the offset, so the new vertex stays within half a turn of it:
      // after 3.10, an engine longitude of -3.12 is stored as about 3.163.
      rectify_densified_delta_(lam, previous.x, longitude_offset);
      v = Point_2D(lam + longitude_offset, phi);
    } else {
      // The last vertex is the given end itself, so adjoining segments meet exactly, whatever the
      // engine would compute at full length.
      rectify_densified_delta_(end.x, nan_value, longitude_offset);
      v = end;
    }
    if (touch_start || touch_end) {
      // The pole vertex takes the longitude of the first vertex after the start. It has to be
      // added before that vertex, to keep the order along the curve.
      if (i == 1 && touch_start)
        prep_start_for_pole_touch_(start, v, factors, points);
      if (i == n && touch_end)
        prep_end_for_pole_touch_(previous, end, factors, points);
    } else if (crossing && check_for_local_pole_crossing_(previous, v, rad_tolerance)) {
      // Over the pole the engine may report the far meridian as -π or π;
      // the offset takes the side that keeps the path running towards end.
      if (i < n) {
        // From 0 towards π over the pole, an engine longitude of -π is exactly half a turn from 0,
        // so the step above leaves it alone. Here it is moved to π, in the direction of the end.
        if (start.x < end.x && previous.x > v.x) {
          longitude_offset += two_pi;
          v.x = lam + longitude_offset;
        } else if (start.x >= end.x && previous.x < v.x) {
          longitude_offset -= two_pi;
          v.x = lam + longitude_offset;
        }
      }
      // The pole vertices go between previous and v, with v's final longitude, so this must follow
      // the correction above and precede the append below.
      prep_for_local_pole_crossing_(previous, v, az12, north, south, factors, points);
    }
    append(points, factors, v, f);
    previous = v;
  }
}

void Geodetic_densify::geodetic_densify_segment_by_deviation_(
    double a, double e2, Geodetic_curve::Type curve, const Point_2D& start, const Point_2D& end,
    double max_deviation, double rad_tolerance, Factors* factors, Points& points,
    double& longitude_offset)
{
  PeDouble length = 0.0, az12 = 0.0;
  PeLineType::geodetic_distance(a, e2, start.x, start.y, end.x, end.y, &length, &az12, nullptr,
                                static_cast<int>(curve));
  double north = nan_value, south = nan_value;
  if (factors != nullptr)
    pole_factors(a, e2, start, length, north, south);
  const bool touch_start = check_start_for_pole_touch(start, end);
  const bool touch_end = check_end_for_pole_touch(start, end);
  const bool crossing = check_for_pole_crossing_(start, end, rad_tolerance);
  const bool within = check_for_within_pole(start, end);

  rectify_densified_delta_(start.x, nan_value, longitude_offset);
  append(points, factors, start, 0.0);
  // A geodesic through a pole follows a meridian, which is already straight in longitude and
  // latitude, so pole vertices suffice and nothing is bisected. With both ends on the same pole,
  // only the ends are written.
  if (touch_start || touch_end || crossing || within) {
    if (touch_start)
      prep_start_for_pole_touch_(start, end, factors, points);
    if (touch_end)
      prep_end_for_pole_touch_(start, end, factors, points);
    if (!touch_start && !touch_end && crossing)
      prep_for_local_pole_crossing_(start, end, az12, north, south, factors, points);
    rectify_densified_delta_(end.x, nan_value, longitude_offset);
    append(points, factors, end, 1.0);
    return;
  }
  // A deviation that is not positive asks for nothing: every probe would
  // exceed it, and the bisection would split without end.
  if (!(max_deviation > 0.0) || !(length > max_deviation)) {
    // No point of a curve is further than half its length from one of its ends, so one no longer
    // than the deviation needs no vertex between them.
    rectify_densified_delta_(end.x, nan_value, longitude_offset);
    append(points, factors, end, 1.0);
    return;
  }
  // The bisection works in the engine's longitudes, so the offset is taken off both ends. Start
  // 3.0 and end 3.4 give left 3.0 and right about -2.883, on the far side of the antimeridian.
  const Point_2D left(start.x - longitude_offset, start.y);
  Point_2D right(end.x - longitude_offset, end.y);
  if (right.x > pi)
    right.x -= two_pi;
  else if (right.x < -pi)
    right.x += two_pi;
  geodetic_densify_segment_by_deviation_helper_(a, e2, curve, start, length, az12, left, right, 0.0,
                                                1.0, max_deviation, rad_tolerance, factors, points,
                                                longitude_offset);
  // The helper leaves out the right end, so the given one is added here unchanged.
  append(points, factors, end, 1.0);
  rectify_densified_delta_(end.x, nan_value, longitude_offset);
}

void Geodetic_densify::geodetic_densify_segment_by_deviation_helper_(
    double a, double e2, Geodetic_curve::Type curve, const Point_2D& segment_start, double length,
    double azimuth, const Point_2D& left, const Point_2D& right, double left_factor,
    double right_factor, double max_deviation, double /*rad_tolerance*/, Factors* factors,
    Points& points, double& longitude_offset)
{
  const int type = static_cast<int>(curve);
  double divisions[4];
  set_scalar_divisions_(4, divisions);
  // The stacks hold the right ends of the intervals still to be examined, nearest on top, as
  // points and as factors in step. The current interval runs from l to the top entry.
  Points stack_points;
  Factors stack_factors;
  stack_points.add(right);
  stack_factors.add(right_factor);
  Point_2D l = left, r = right;
  double tl = left_factor, tr = right_factor;
  // This is the last vertex in output longitudes, while l and r stay in the engine's; each new
  // vertex is made continuous against it.
  Point_2D last(l.x + longitude_offset, l.y);
  const Geodetic_curve_line line(a, e2, type, segment_start.x, segment_start.y, azimuth);
  while (!stack_points.empty()) {
    bool split = false;
    Point_2D mid;
    double tmid = 0.0;
    // The middle alone would miss a curve that crosses its chord there: a geodesic from (-x, -y)
    // to (x, y) passes through the chord's midpoint but leaves it on either side. The probes at
    // 0.3 and 0.7 catch that.
    for (int k = 0; k < 3; ++k) {
      const double d = divisions[k];
      const double t = d * tr + (1.0 - d) * tl;
      PeDouble lam = 0.0, phi = 0.0;
      line.position(t * length, lam, phi);
      const Point_2D v(lam, phi);
      // A split is always made at the middle, whichever probe exceeds the limit.
      if (k == 0) {
        mid = v;
        tmid = t;
      }
      Point_2D p0, p1;
      set_deviation_line_(l, v, r, p0, p1);
      const Line chord(p0, p1);
      const Point_2D w = chord.get_coord_2D(chord.get_closest_coordinate(v, true));
      PeDouble deviation = 0.0;
      // The gap between curve and chord is measured on the spheroid, so it compares in metres with
      // max_deviation. The great ellipse serves for this short distance whatever curve is
      // densified.
      PeLineType::geodetic_distance(a, e2, v.x, v.y, w.x, w.y, &deviation, nullptr, nullptr,
                                    static_cast<int>(Geodetic_curve::great_elliptic));
      if (deviation > max_deviation) {
        split = true;
        break;
      }
    }
    // An interval no longer than the spacing of the doubles that hold its
    // ends cannot be told from its chord; below that every deviation is
    // rounding noise, and splitting on it would never end.
    const double spacing =
        a * std::max({1.0, std::fabs(l.x), std::fabs(l.y), std::fabs(r.x), std::fabs(r.y)}) *
        double_epsilon;
    // When the middle factor rounds to one of the ends, the interval cannot be halved any more and
    // is accepted as it is.
    if (split && tmid != tl && tmid != tr && (tr - tl) * length > spacing) {
      // The left half is examined first, so vertices come out in order from left to right.
      stack_points.add(mid);
      stack_factors.add(tmid);
      r = mid;
      tr = tmid;
      continue;
    }
    // The interval is accepted. If 0 to 1 splits at 0.5 and both halves pass, the first pass
    // removes 0.5 and appends it, and the second removes 1, which empties the stack and ends the
    // loop. The overall right end is thus never appended here.
    stack_points.remove_last();
    stack_factors.remove_last();
    if (stack_points.empty())
      break;
    rectify_densified_delta_(r.x, last.x, longitude_offset);
    last = Point_2D(r.x + longitude_offset, r.y);
    append(points, factors, last, tr);
    // The accepted right end becomes the next left end, and the new top of the stack closes the
    // interval.
    l = r;
    tl = tr;
    r = stack_points.back();
    tr = stack_factors.back();
  }
}

} // namespace Geometry
} // namespace Wexo_ostrel
