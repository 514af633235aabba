// Elliptic_arc measures: lengths through incomplete elliptic integrals of
// the second kind (constants per ratio shared through the curve data cache),
// the area term, closest points, point and axis crossings, and affine
// transformation through the arc's implicit conic.
#include "curves/curve_data_cache.h"
#include "curves/elliptic_arc_helper.h"
#include "numerics/epoint_2d.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/transformation_2d.h"
#include "numerics/math_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Computes the metric side of elliptic arcs: lengths and their inverse, the area term, nearest
// points, crossings with axis-parallel lines, and affine transformation. Lengths on an ellipse
// need elliptic integrals, whose constants are built on first use, kept on the arc and looked up
// among equal arcs, while circles and lines use closed formulas. The point tests reject by
// distance from the center and then call get_closest_coordinate, which works in the frame of the
// ellipse and turns the angle it finds back into t. A transformation either adjusts the stored
// values directly or goes through the conic of the ellipse and rebuilds the arc from the axes it
// recovers.
constexpr double pi = 3.14159265358979323846;
constexpr double half_pi = pi / 2;
constexpr double two_pi = 2 * pi;
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double eps = E_coordinate::eps_coordinate();

} // namespace

// --- cached constants ----------------------------------------------------------

std::mutex& Elliptic_arc::Helper::mutex_build_cache()
{
  // One lock serves all arcs; as a function-local static it is created on first use, and the
  // language makes that safe across threads.
  static std::mutex m;
  return m;
}

std::shared_ptr<void> Elliptic_arc::Helper::get_cache_no_build(const Elliptic_arc& arc)
{
  std::lock_guard<std::mutex> lock(mutex_build_cache());
  // The caller gets its own reference, taken under the lock, so the constants stay alive even if
  // the pointer in the arc is replaced meanwhile.
  return arc.m_cached_values;
}

void Elliptic_arc::Helper::set_cached_values(const Elliptic_arc& arc,
                                             const std::shared_ptr<void>& value)
{
  std::lock_guard<std::mutex> lock(mutex_build_cache());
  arc.m_cached_values = value;
}

std::shared_ptr<Ellipse_cached_value> Elliptic_arc::Helper::build_arc_cache(const Elliptic_arc& arc)
{
  // The arc's mutex is held only while its pointer is read or stored, not while the integral is
  // computed. Two threads may therefore compute the same constants, which is harmless because they
  // depend on the ratio alone.
  std::shared_ptr<void> data = get_cache_no_build(arc);
  if (data)
    return std::static_pointer_cast<Ellipse_cached_value>(data);
  // Path storage hands out a fresh arc on every visit: an equal arc seen
  // before already has the constants.
  Curve_data_cache_2d& shared = Curve_data_cache_2d::get_instance();
  if (!shared.find_value(arc, data)) {
    double k = arc.m_minor_major_ratio;
    // A ratio of 0.6 gives m = 0.64; the nearer the ellipse is to a circle, the nearer m is to 0.
    double m = 1.0 - k * k;
    data = std::make_shared<Ellipse_cached_value>(
        Ellipse_cached_value{m, Math_utils::complete_ellipticE(m)});
    shared.add_value(arc, data); // another thread's equal entry wins
  }
  set_cached_values(arc, data);
  return std::static_pointer_cast<Ellipse_cached_value>(data);
}

// --- lengths ---------------------------------------------------------------------

double Elliptic_arc::Helper::calculate_arc_startE(const Elliptic_arc& arc)
{
  auto c = build_arc_cache(arc);
  return Math_utils::ellipticE(arc.m_start_angle + half_pi, c->m_eccentricity_squared,
                               c->m_complete_elliptic_integral);
}

double Elliptic_arc::Helper::calculate_sub_length(const Elliptic_arc& arc, double t)
{
  if (t == 0.0)
    return 0.0;
  // The quarter-period shift turns the parametric angle of an ellipse with
  // its major axis along x into the amplitude of the standard integral.
  auto c = build_arc_cache(arc);
  double m = c->m_eccentricity_squared, E = c->m_complete_elliptic_integral;
  // The length is the difference of two integrals times the semi-major axis, and the absolute
  // value makes clockwise arcs count as positive. A whole ellipse spans four quarter periods and
  // comes to 4·a·E.
  double e1 = Math_utils::ellipticE(arc.m_start_angle + t * arc.m_sweep_angle + half_pi, m, E);
  double e0 = Math_utils::ellipticE(arc.m_start_angle + half_pi, m, E);
  return std::fabs((e1 - e0) * arc.m_semi_major_axis);
}

double Elliptic_arc::Helper::calculate_length(const Elliptic_arc& arc, double t1, double t2)
{
  if (arc.is_degenerate_to_line())
    return (t2 - t1) * Point_2D::distance(arc.m_start, arc.m_end);
  // Circles and lines advance evenly with t, so a product is enough. An ellipse does not, and the
  // piece is the difference of two lengths from the start. A half circle of radius 2 measures π
  // between t = 0 and t = 0.5.
  if (arc.m_minor_major_ratio != 1.0)
    return calculate_sub_length(arc, t2) - calculate_sub_length(arc, t1);
  return std::fabs((t1 - t2) * arc.m_sweep_angle) * arc.m_semi_major_axis;
}

double Elliptic_arc::Helper::calculate_t_from_length(const Elliptic_arc& arc, double length)
{
  if (length == 0.0)
    return 0.0;
  // On an arc of zero sweep no t matches a length; the middle is returned, which also avoids
  // dividing by the sweep below.
  if (arc.m_sweep_angle == 0.0)
    return 0.5;
  auto c = build_arc_cache(arc);
  double m = c->m_eccentricity_squared, E = c->m_complete_elliptic_integral;
  double e0 = calculate_arc_startE(arc);
  double d = length / arc.m_semi_major_axis;
  // Undoes calculate_sub_length: the integral at the wanted point lies above that of the start for
  // a counter-clockwise arc and below it for a clockwise one. The inverse returns an amplitude, so
  // the quarter-period shift has to come off again before the angle becomes t.
  double phi = Math_utils::inverse_ellipticE(arc.m_sweep_angle > 0.0 ? e0 + d : e0 - d, m, E);
  return (phi - arc.m_start_angle - half_pi) / arc.m_sweep_angle;
}

double Elliptic_arc::calculate_length_2D() const
{
  return Helper::calculate_length(*this, 0.0, 1.0);
}

bool Elliptic_arc::is_degenerate(double tolerance) const
{
  // Judged by length and not by the distance between the ends, so a full ellipse, whose ends meet,
  // is not degenerate.
  return calculate_length_2D() <= tolerance;
}

double Elliptic_arc::t_to_length(double t) const
{
  if (is_degenerate_to_line())
    return t * Point_2D::distance(m_start, m_end);
  if (m_minor_major_ratio != 1.0)
    return Helper::calculate_sub_length(*this, t);
  return std::fabs(t * m_sweep_angle) * m_semi_major_axis;
}

double Elliptic_arc::length_to_t(double length) const
{
  if (is_degenerate_to_line())
    return length / Point_2D::distance(m_start, m_end);
  if (m_minor_major_ratio != 1.0)
    return Helper::calculate_t_from_length(*this, length);
  return length / (std::fabs(m_sweep_angle) * m_semi_major_axis);
}

// --- area --------------------------------------------------------------------------

double Elliptic_arc::calculate_area_2D_helper_() const
{
  // The area term is the integral of (y − start.y) dx along the arc, so its sign follows the
  // direction: a full counter-clockwise circle of radius 1 gives -π, a clockwise one π. Heights
  // count from the arc's own start and not from the x axis; for a line this leaves the triangle
  // under the segment.
  if (is_degenerate_to_line())
    return (m_end.x - m_start.x) * (m_end.y - m_start.y) / 2;
  // No length, no area; asked without computing the length.
  if (m_sweep_angle == 0.0 || m_semi_major_axis == 0.0)
    return 0.0;
  double a = m_semi_major_axis, b = a * m_minor_major_ratio;
  double c = m_cos_rotation, s = m_sin_rotation;
  double t1 = m_start_angle, t2 = m_start_angle + m_sweep_angle;
  double d = m_center.y - m_start.y;
  double K = c * c - s * s;
  return a * b * (K * (std::sin(2 * t2) - std::sin(2 * t1)) / 4 - (t2 - t1) / 2) +
         c * a * d * (std::cos(t2) - std::cos(t1)) + s * b * d * (std::sin(t1) - std::sin(t2)) +
         s * c * (a * a + b * b) * (std::cos(2 * t2) - std::cos(2 * t1)) / 4;
}

// --- closest points ------------------------------------------------------------------

double Get_closest_coordinate_function::get_value(int order, double sigma) const
{
  // sigma is the sine of the parametric angle and r its cosine. Rounding can push sigma slightly
  // past 1, and the clamp then keeps the root from becoming NaN.
  double r = std::sqrt(std::max(0.0, 1.0 - sigma * sigma));
  switch (order) {
  case 0:
    return b_ * r * (b_ * sigma - y_) - a_ * sigma * (a_ * r - x_);
  case 1:
    return -a_ * r * (a_ * r - x_) - b_ * sigma * (b_ * sigma - y_) + b_ * b_ * r * r +
           a_ * a_ * sigma * sigma;
  default:
    return 0.0;
  }
}

double Elliptic_arc::get_closest_coordinate(const Point_2D& p, bool extrapolate) const
{
  if (is_degenerate_to_line())
    return Line(m_start, m_end).get_closest_coordinate(p, extrapolate);
  if (m_semi_major_axis == 0.0)
    return 0.0;
  Point_2D q = Helper::convert_to_canonic_coordinate_system(*this, p);
  double theta;
  if (m_minor_major_ratio == 1.0) {
    theta = std::atan2(q.y, q.x);
  } else {
    double a = m_semi_major_axis, b = get_semi_minor_axis();
    // The ellipse is symmetric about both its axes, so the search runs in the first quadrant and
    // the quarter of the point is put back afterwards.
    double X = std::fabs(q.x), Y = std::fabs(q.y);
    // For a point on the center the nearest places are the tips of the short axis, which is sigma
    // = 1, so that case skips the search.
    double sigma = 1.0;
    if (q.x != 0.0 || q.y != 0.0) {
      Get_closest_coordinate_function f(a, b, X, Y);
      double roots[4];
      // The function is -b·Y at sigma = 0 and a·X at sigma = 1, so it changes sign or vanishes at
      // an end and must have a root. Finding none is therefore an internal error.
      int n = std::min(4, Root_finder::solve(&f, Envelope_1D(0.0, 1.0), 4, roots));
      if (n <= 0)
        throw_internal_error_exception("");
      // A root can also mark a farthest point or a merely local minimum, so the actual distances
      // are compared.
      double best = std::numeric_limits<double>::infinity();
      for (int i = 0; i < n; ++i) {
        double r = std::sqrt(std::max(0.0, 1.0 - roots[i] * roots[i]));
        double dx = a * r - X, dy = b * roots[i] - Y;
        double d2 = dx * dx + dy * dy;
        if (d2 < best) {
          best = d2;
          sigma = roots[i];
        }
      }
    }
    theta = std::asin(std::min(1.0, std::max(0.0, sigma)));
    if (X != q.x || Y != q.y) {
      // An angle of π/6 becomes 5π/6 in the second quarter, 7π/6 in the third and -π/6 in the
      // fourth.
      switch (q.get_quarter()) {
      case 2:
        theta = pi - theta;
        break;
      case 3:
        theta = theta + pi;
        break;
      default:
        theta = -theta;
        break;
      }
    }
  }
  double t = Helper::parametric_angle_to_t_(*this, theta);
  if (extrapolate || (t >= 0.0 && t <= 1.0))
    return t;
  // The nearest point of the ellipse lies off the arc, so an end is returned instead. It is chosen
  // by real distance, because t follows the parametric angle and not the length; a tie gives the
  // start.
  return Point_2D::sqr_distance(p, m_start) <= Point_2D::sqr_distance(p, m_end) ? 0.0 : 1.0;
}

namespace {

// Outside the annulus b − tolerance … a + tolerance around the center no
// point of the ellipse is near enough.
bool outside_annulus(const Elliptic_arc& arc, const Point_2D& p, double tolerance)
{
  if (arc.is_degenerate_to_line())
    return false;
  // With semi-axes 5 and 3 and a tolerance of 0.1, a point at distance 2 from the center is
  // rejected without a root search. A line has no center to measure from and goes on to the full
  // test.
  double r = Point_2D::distance(p, arc.get_center());
  return r < arc.get_semi_minor_axis() - tolerance || r > arc.get_semi_major_axis() + tolerance;
}

} // namespace

bool Elliptic_arc::is_intersecting_point_(const Point_2D& p, double tolerance,
                                          bool exclude_exact_ends) const
{
  // Ends are left out by exact equality only; a point merely within the tolerance of an end still
  // counts as a hit.
  if (exclude_exact_ends && (p == m_start || p == m_end))
    return false;
  if (outside_annulus(*this, p, tolerance))
    return false;
  double t = get_closest_coordinate(p, false);
  return Point_2D::distance(get_coord_2D(t), p) <= tolerance;
}

int Elliptic_arc::intersect_(const Point_2D& p, std::vector<double>* parameters,
                             double tolerance) const
{
  if (outside_annulus(*this, p, tolerance))
    return 0;
  double t = get_closest_coordinate(p, false);
  // The negated comparison also rejects a NaN distance.
  if (!(Point_2D::distance(get_coord_2D(t), p) <= tolerance))
    return 0;
  if (parameters != nullptr) {
    // The parameter goes into the first entry and replaces what stood there, so an empty vector
    // has to be given one first.
    if (parameters->empty())
      parameters->resize(1);
    (*parameters)[0] = t;
  }
  return 1;
}

// --- axis crossings ----------------------------------------------------------------------

int Elliptic_arc::intersection_with_axis_2D_impl_(bool horizontal, double v, double* coords,
                                                  double* params) const
{
  if (is_degenerate_to_line())
    return Line(m_start, m_end).intersection_with_axis_2D_impl_(horizontal, v, coords, params);
  const double a = m_semi_major_axis, b = get_semi_minor_axis();
  const double c = m_cos_rotation, s = m_sin_rotation;
  const double center = horizontal ? m_center.y : m_center.x;
  if (v > center + a || v < center - a)
    return 0;
  // On the ellipse A·cos θ + B·sin θ = V. As R·cos(θ − φ) = V with
  // R = |(A, B)| and φ = atan2(B, A) it is well conditioned for every
  // rotation, also where A or B vanishes (unrotated arcs and axis lines).
  const double A = horizontal ? a * s : a * c;
  const double B = horizontal ? b * c : -b * s;
  const double V = v - center;
  const double R = std::hypot(A, B);
  if (R == 0.0)
    return 0;
  const double phi = std::atan2(B, A);
  double w = V / R;
  // Tangency lost to rounding still touches.
  const double slack = 4 * eps * (1.0 + std::fabs(center) / R + std::fabs(v) / R);
  if (std::fabs(w) > 1.0 + slack)
    return 0;
  // acos of a value even slightly beyond 1 is NaN, so what the slack let through is pulled back
  // into range.
  w = std::max(-1.0, std::min(1.0, w));
  const double delta = std::acos(w);
  // For semi-axes 5 and 3, unrotated around the origin, the line y = 1.5 gives A = 0, B = 3, phi =
  // π/2, w = 0.5 and delta = π/3. The angles are 5π/6 and π/6, with crossings at x = -4.33 and
  // 4.33. At a tangent delta is 0 and both angles are one.
  double thetas[2] = {phi + delta, phi - delta};
  const int candidates = delta == 0.0 ? 1 : 2;
  // Parameters of the segment itself only; a crossing at an end within the
  // rounding of the angles is at that end.
  const double t_slack = 16 * eps * (std::fabs(m_start_angle) + std::fabs(m_sweep_angle) + pi) /
                         std::fabs(m_sweep_angle);
  double ts[2], xs[2];
  int n = 0;
  for (int i = 0; i < candidates; ++i) {
    double t = Helper::parametric_angle_to_t_(*this, thetas[i]);
    if (m_sweep_angle == 0.0 || std::isnan(t))
      continue;
    if (t < 0.0 || t > 1.0) {
      double over = t < 0.0 ? -t : t - 1.0;
      if (over > t_slack)
        continue;
      t = t < 0.0 ? 0.0 : 1.0;
    }
    // Both angles can be snapped to the same end, which must count once.
    if (n == 1 && t == ts[0])
      continue;
    ts[n] = t;
    xs[n] = horizontal ? get_coord_x(t) : get_coord_y(t);
    ++n;
  }
  // Crossings are returned in ascending coordinate order, not in order of t, and the parameters
  // move with them. Either output array may be null; one that is given needs room for two entries.
  if (n == 2 && xs[1] < xs[0]) {
    std::swap(xs[0], xs[1]);
    std::swap(ts[0], ts[1]);
  }
  for (int i = 0; i < n; ++i) {
    if (coords != nullptr)
      coords[i] = xs[i];
    if (params != nullptr)
      params[i] = ts[i];
  }
  return n;
}

double Elliptic_arc::intersection_of_y_monotonic_with_axis_x(double y, double x_default) const
{
  return y_monotonic_crossing_x_(y, x_default);
}

// --- affine transformation ------------------------------------------------------------------

void Elliptic_arc::Helper::get_implicit_equation_coefficients_at_origin_(const Elliptic_arc& arc,
                                                                         E_coordinate* out)
{
  // The equation x²/a² + y²/b² = 1 multiplied by a²·ratio, then turned by the rotation. An
  // unrotated arc with a = 2 and ratio 0.5 gives 0.5x² + 2y² − 2 = 0, which (2, 0) and (0, 1)
  // satisfy. The ratio must not be zero.
  E_coordinate k(arc.m_minor_major_ratio);
  E_coordinate inv_k(1.0);
  inv_k.div(k);
  E_coordinate c2(arc.m_cos_rotation), s2(arc.m_sin_rotation);
  c2.sqr();
  s2.sqr();
  E_coordinate cs = E_coordinate(arc.m_cos_rotation) * E_coordinate(arc.m_sin_rotation);
  out[0] = k * c2 + s2 * inv_k;
  out[1] = E_coordinate(2.0) * cs * (k - inv_k);
  out[2] = k * s2 + c2 * inv_k;
  double a = arc.m_semi_major_axis;
  out[3] = E_coordinate(-a * a * arc.m_minor_major_ratio, eps * a * a * arc.m_minor_major_ratio);
}

void Elliptic_arc::Helper::implicit_to_canonic_(const E_coordinate* conic, Point_2D& axes,
                                                double& angle)
{
  // The mixed term is split evenly over the two off-diagonal entries, which makes the matrix
  // symmetric and its eigenvectors the axes of the ellipse.
  EMatrix_2x2 q(conic[0], conic[1] * E_coordinate(0.5), conic[1] * E_coordinate(0.5), conic[2]);
  EPoint_2D vectors[2];
  E_coordinate values[2];
  if (q.eigen_vectors(vectors, values) < 2) {
    axes = Point_2D(nan_value, nan_value);
    angle = 0.0;
    return;
  }
  double r[2];
  for (int i = 0; i < 2; ++i) {
    // Along an eigenvector the conic reads λ·r² + K0 = 0, so the semi-axis is √(−K0/λ) and the
    // smaller eigenvalue belongs to the longer axis: 0.5 and 2 with K0 = -2 give 2 and 1.
    E_coordinate v = -conic[3];
    v.div(values[i]);
    v.sqrt();
    r[i] = v.value();
  }
  int major = r[0] >= r[1] ? 0 : 1;
  axes = Point_2D(r[major], r[1 - major]);
  angle = std::atan2(vectors[major].y.value(), vectors[major].x.value());
}

void Elliptic_arc::apply_transformation(const Transformation_2D& t)
{
  // The transformation may change the ratio, and the constants cached for the old one would then
  // give wrong lengths.
  Helper::reset_cached_values(*this);
  touch_();
  auto moved = [&t](const Point_2D& p) { return t.transform(p); };
  Point_2D start = moved(m_start), end = moved(m_end);
  t.transform(m_interior_point);
  if (is_degenerate_to_line() || m_semi_major_axis == 0.0) {
    // A collapsed arc keeps its shape class: its ends (and a point arc's
    // center, its start) move, nothing is divided by its zero axis.
    set_start_xy_internal_(start);
    set_end_xy_internal_(end);
    if (is_degenerate_to_line())
      m_interior_point = (start + end) * 0.5;
    else
      m_center = start;
    return;
  }
  Point_2D center = moved(m_center);
  // Equal scaling of both axes, mirrored or not, keeps the ratio and the size of the sweep. The
  // stored values can then be adjusted directly, which keeps a circular arc circular and the moved
  // interior point in place.
  if (t.xx != 0.0 && std::fabs(t.xx) == std::fabs(t.yy) && t.xy == 0.0 && t.yx == 0.0) {
    const bool elliptic = (m_flags & enum_elliptic_record) != 0;
    if (t.xx < 0.0 && t.yy < 0.0) {
      // A point reflection turns the ellipse, or the start, by π.
      if (elliptic) {
        m_axis_rotation = std::fmod(m_axis_rotation - pi, two_pi);
        m_cos_rotation = -m_cos_rotation;
        m_sin_rotation = -m_sin_rotation;
      } else {
        m_start_angle = std::fmod(m_start_angle - pi, two_pi);
      }
    } else if (t.xx < 0.0 || t.yy < 0.0) {
      // Mirroring one axis reverses the direction of travel, so the sweep and the flag have to
      // turn over together.
      m_sweep_angle = -m_sweep_angle;
      m_flags ^= enum_counter_clockwise;
      const bool mirror_x = t.xx < 0.0;
      // Mirroring x sends a direction α to π − α: a circular arc starting at 0 with sweep π/2 now
      // starts at π with sweep -π/2. On an elliptic arc the major axis takes this change, and the
      // start angle, which is measured from that axis, only changes sign.
      if (elliptic) {
        if (mirror_x) {
          m_axis_rotation = std::fmod(pi - m_axis_rotation, two_pi);
          m_cos_rotation = -m_cos_rotation;
        } else {
          m_axis_rotation = -m_axis_rotation;
          m_sin_rotation = -m_sin_rotation;
        }
        m_start_angle = -m_start_angle;
      } else {
        m_start_angle = mirror_x ? std::fmod(pi - m_start_angle, two_pi) : -m_start_angle;
      }
    }
    m_semi_major_axis = std::fabs(t.xx * m_semi_major_axis);
    set_start_xy_internal_(start);
    set_end_xy_internal_(end);
    m_center = center;
    return;
  }
  // The conic of the ellipse, Q = Mᵀ⁻¹·Q₀·M⁻¹ for the linear part M.
  E_coordinate k[4];
  Helper::get_implicit_equation_coefficients_at_origin_(*this, k);
  // Only the linear part goes in: the conic is centered on the origin, and the center has been
  // moved separately as a point.
  EMatrix_2x2 N(E_coordinate(t.xx), E_coordinate(t.xy), E_coordinate(t.yx), E_coordinate(t.yy));
  N.invert();
  EMatrix_2x2 T = N;
  T.transpose();
  E_coordinate half = k[1] * E_coordinate(0.5);
  EMatrix_2x2 Q(k[0], half, half, k[2]);
  Q.mul(T);
  Q.mul_left(N);
  // The centered conic scaled to a constant term of 1.
  E_coordinate conic[4] = {Q.m00, Q.m01 * E_coordinate(2.0), Q.m11, E_coordinate(1.0)};
  // The divisor is −a²·ratio, which is not zero here because lines and arcs with a zero axis have
  // already returned.
  for (int i = 0; i < 3; ++i)
    conic[i].div(k[3]);
  Point_2D axes;
  double angle;
  Helper::implicit_to_canonic_(conic, axes, angle);
  bool ccw = (m_flags & enum_counter_clockwise) != 0;
  if (t.is_reflective())
    ccw = !ccw;
  // NaN axes make the ratio NaN, which the construction turns into a line between the moved ends.
  // The major flag carries over because an affine map keeps the size of the parametric sweep. The
  // rebuilt arc is marked elliptic even if it was circular, and its interior point is computed
  // anew.
  Helper::construct_elliptic_arc_(*this, start, end, axes.x, axes.y / axes.x, angle, is_major(),
                                  ccw, center);
}

} // namespace Geometry
} // namespace Wexo_ostrel
