// Cubic_bezier::Helper: cached constants, Romberg arc length split at the
// monotone pieces, the parameter at a length and the closest point.
#include "curves/cubic_bezier_helper.h"

#include "curves/curve_data_cache.h"

#include "numerics/e_coordinate.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "numerics/polynomial_solver.h"
#include "numerics/romberg_integrator.h"
#include "numerics/root_finder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

constexpr double eps = E_coordinate::eps_coordinate();
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// The derivative quadratic 3c3·t² + 2c2·t + c1 of one coordinate, with the
// rounding of forming its coefficients from the control points.
void derivative_quadratic(double s, double c1p, double c2p, double e, E_coordinate out[3])
{
  E_coordinate c1, c2, c3;
  Cubic_bezier::Helper::power_coefficients_(s, c1p, c2p, e, c1, c2, c3);
  double a = 3 * c3.value(), b = 2 * c2.value();
  // The error already in the coefficient grows by the same factor as the coefficient, and the
  // multiplication adds one more rounding.
  out[0] = E_coordinate(a, 3 * c3.error() + eps * std::fabs(a));
  out[1] = E_coordinate(b, 2 * c2.error() + eps * std::fabs(b));
  out[2] = c1;
}

// Finds where x or y stops moving, at most two parameters. A root exactly at 0 or 1 is kept, so
// callers that want interior turns have to drop the ends themselves.
int derivative_roots(const Cubic_bezier& c, bool y, E_coordinate roots[2])
{
  const Point_2D& s = c.get_start_xy();
  const Point_2D& e = c.get_end_xy();
  const Point_2D& p1 = c.get_control_point_1();
  const Point_2D& p2 = c.get_control_point_2();
  E_coordinate q[3];
  if (y)
    derivative_quadratic(s.y, p1.y, p2.y, e.y, q);
  else
    derivative_quadratic(s.x, p1.x, p2.x, e.x, q);
  // A leading coefficient that is zero within its rounding makes the
  // derivative linear: solved as a quadratic it gives a far-off root with an
  // error spanning the whole curve, which would swallow every other one.
  if (q[0].is_zero())
    q[0] = E_coordinate(0.0);
  int n = Polynomial_solver::quadratic_real_roots(q[0], q[1], q[2], Envelope_1D(0, 1), roots);
  // Only roots on the curve bound its pieces; one just outside within its
  // error is at an end anyway.
  int kept = 0;
  // The kept roots are moved to the front of the same array; the write position never passes the
  // read position.
  for (int i = 0; i < n; ++i)
    if (roots[i].value() >= 0.0 && roots[i].value() <= 1.0)
      roots[kept++] = roots[i];
  return kept;
}

// The integrand of the arc length, the size of the first derivative.
struct Speed {
  const Cubic_bezier* c;
  double operator()(double t) const { return c->get_derivative_(1, t).length(); }
};

// The wanted length minus the length from the start to t. It falls from length at t = 0 to length
// − total at t = 1, so it crosses zero when the wanted length lies between them. Each value costs
// an arc length integration.
class T_finder final : public Root_finder_function {
public:
  T_finder(const Cubic_bezier* c, double length) : c_(c), length_(length) {}
  int get_max_derivative() const override { return 1; }
  double get_value(int k, double t) const override
  {
    return k == 0 ? length_ - Cubic_bezier::Helper::calculate_sub_length(*c_, 0.0, t) : 0.0;
  }

private:
  const Cubic_bezier* c_;
  double length_;
};

// f(t) = 2·(B(t) − P)·B′(t), the derivative of the squared distance, and
// its derivatives: a polynomial of degree 5.
class Closest_function final : public Root_finder_function {
public:
  Closest_function(const Cubic_bezier* c, const Point_2D& p) : c_(c), p_(p) {}
  int get_max_derivative() const override { return 6; }
  double get_value(int k, double t) const override
  {
    Point_2D b;
    c_->query_coord_2D_(t, b, true);
    Point_2D w = b - p_;
    // The third derivative of a cubic is constant, so in the cases below d1 differentiates to d2,
    // d2 to d3 and d3 to zero, while w differentiates to d1. For example, w·d2 + d1·d1 becomes
    // w·d3 + 3·d1·d2.
    Point_2D d1 = c_->get_derivative_(1, t), d2 = c_->get_derivative_(2, t),
             d3 = c_->get_derivative_(3, t);
    switch (k) {
    case 0:
      return 2 * w.dot_product(d1);
    case 1:
      return 2 * (w.dot_product(d2) + d1.dot_product(d1));
    case 2:
      return 2 * (w.dot_product(d3) + 3 * d1.dot_product(d2));
    case 3:
      return 2 * (3 * d2.dot_product(d2) + 4 * d1.dot_product(d3));
    case 4:
      return 20 * d2.dot_product(d3);
    case 5:
      return 20 * d3.dot_product(d3);
    default:
      return 0.0;
    }
  }

private:
  const Cubic_bezier* c_;
  Point_2D p_;
};

} // namespace

// NaN marks a length that has not been computed yet; zero could not, since it is a possible
// length.
Cubic_bezier_cache::Cubic_bezier_cache() : m_length(nan_value) {}

// Coefficients of s + c1·t + c2·t² + c3·t³ with bounds on their rounding; the control points
// themselves count as exact. For 0, 1, 1, 0 the differences are d = 1 and dp = 0, which gives c1 =
// 3, c2 = -3 and c3 = 0.
void Cubic_bezier::Helper::power_coefficients_(double s, double p1, double p2, double e,
                                               E_coordinate& c1, E_coordinate& c2, E_coordinate& c3)
{
  double d = p1 - s, dp = p2 - p1;
  c1 = E_coordinate(3 * d, eps * std::fabs(3 * d) + 3 * eps * std::fabs(d));
  E_coordinate dp3(3 * dp, eps * std::fabs(3 * dp) + 3 * eps * std::fabs(dp));
  double c3v = (e - s) - dp3.value();
  c3 = E_coordinate(c3v, eps * std::fabs(e - s) + dp3.error() + eps * std::fabs(c3v));
  double c2v = dp3.value() - c1.value();
  c2 = E_coordinate(c2v, dp3.error() + c1.error() + eps * std::fabs(c2v));
}

// One mutex for the cache pointers of all curves and for the lengths stored in the caches. It is
// not recursive, so no function here that takes it may be called while it is held.
std::mutex& Cubic_bezier::Helper::mutex_build_cache()
{
  static std::mutex m;
  return m;
}

void Cubic_bezier::Helper::set_cached_values(const Cubic_bezier& c,
                                             const std::shared_ptr<void>& data)
{
  std::lock_guard<std::mutex> lock(mutex_build_cache());
  c.m_cached_values = data;
}

// Returns the pointer by value, so the data stay alive for the caller even if the curve drops its
// cache in the meantime.
std::shared_ptr<void> Cubic_bezier::Helper::get_bezier_cache_no_build(const Cubic_bezier& c)
{
  std::lock_guard<std::mutex> lock(mutex_build_cache());
  return c.m_cached_values;
}

int Cubic_bezier::Helper::estimate_cached_data_size(const Cubic_bezier& c)
{
  std::shared_ptr<void> data = get_bezier_cache_no_build(c);
  if (!data)
    return 0;
  auto* cache = static_cast<Cubic_bezier_cache*>(data.get());
  // Counts the room reserved by the vector rather than its entries. A capacity of 4 gives 32
  // bytes, and 56 with the fixed part.
  int bytes = static_cast<int>(cache->m_special_points.capacity() * sizeof(double));
  return (bytes & ~7) + 24;
}

// Looks on the curve first, then in the shared cache, and computes only when both have nothing.
// The computation runs outside the mutex, so two threads may do it at once for equal curves; that
// costs time but gives the same data.
std::shared_ptr<Cubic_bezier_cache> Cubic_bezier::Helper::build_bezier_cache(const Cubic_bezier& c)
{
  std::shared_ptr<void> data = get_bezier_cache_no_build(c);
  if (data)
    return std::static_pointer_cast<Cubic_bezier_cache>(data);
  // An equal curve seen before (path storage hands out fresh segment
  // objects on every visit) already has them.
  Curve_data_cache_2d& shared = Curve_data_cache_2d::get_instance();
  if (!shared.find_value(c, data)) {
    auto fresh = std::make_shared<Cubic_bezier_cache>();
    build_bezier_special_points_(c, fresh->m_special_points);
    data = fresh;
    shared.add_value(c, data); // another thread's equal entry wins
  }
  // Stored on the curve after the lookup in the shared cache, so that equal curves refer to one
  // entry and a length computed for one serves the others.
  set_cached_values(c, data);
  return std::static_pointer_cast<Cubic_bezier_cache>(data);
}

// Lists the parameters, rising from exactly 0 to exactly 1, between which neither x nor y turns.
// There are always at least two entries, so readers can walk the pieces from index 1 without
// checking.
void Cubic_bezier::Helper::build_bezier_special_points_(const Cubic_bezier& c,
                                                        std::vector<double>& out)
{
  // Room for both ends and two roots each for x and y.
  E_coordinate list[6];
  int n = 0;
  list[n++] = E_coordinate(0.0);
  E_coordinate r[2];
  for (bool y : {false, true}) {
    int k = derivative_roots(c, y, r);
    for (int i = 0; i < k; ++i)
      list[n++] = r[i];
  }
  list[n++] = E_coordinate(1.0);
  out.clear();
  if (n == 2) {
    out.reserve(2);
    out.push_back(0.0);
    out.push_back(1.0);
    return;
  }
  // At most six entries: an insertion sort by value.
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && list[j].value() < list[j - 1].value(); --j)
      std::swap(list[j], list[j - 1]);
  // Parameters that agree within their error bounds are one parameter.
  double merged[6];
  int m = 0;
  double group_sum = list[0].value();
  int group_size = 1;
  // Runs one step past the last entry to close the final group. For (0,0), (0,1), (1,1), (1,0), x
  // gives roots 0 and 1 and y gives 0.5; the sorted list 0, 0, 0.5, 1, 1 has three groups and
  // becomes 0, 0.5, 1.
  for (int i = 1; i <= n; ++i) {
    bool joins = i < n && std::fabs(list[i].value() - list[i - 1].value()) <=
                              list[i].error() + list[i - 1].error();
    if (joins) {
      group_sum += list[i].value();
      ++group_size;
      continue;
    }
    merged[m++] = group_size > 1 ? group_sum / group_size : list[i - 1].value();
    if (i < n) {
      group_sum = list[i].value();
      group_size = 1;
    }
  }
  // A root whose error bound spans the whole curve (on a straight curve the
  // derivative's leading terms are rounding noise, and so is their root)
  // joins both ends into one group. It places no turn: the curve is still
  // one piece from 0 to 1, which every reader of the list walks.
  if (m == 1)
    m = 2;
  // Averaging with a nearby root can move an end group off its end, so both ends are put back
  // exactly; otherwise the pieces would not cover the whole curve.
  merged[0] = 0.0;
  merged[m - 1] = 1.0;
  out.reserve(static_cast<std::size_t>(m));
  for (int i = 0; i < m; ++i)
    out.push_back(merged[i]);
}

// Writes at most two parameters strictly inside the curve, so that cutting there leaves no empty
// part at an end. The second is dropped when it equals the first.
int Cubic_bezier::Helper::y_extreme_parameters_(const Cubic_bezier& c, double* out)
{
  E_coordinate r[2];
  int k = derivative_roots(c, true, r);
  int n = 0;
  for (int i = 0; i < k; ++i) {
    double t = r[i].value();
    if (t > 0.0 && t < 1.0 && (n == 0 || t != out[n - 1]))
      out[n++] = t;
  }
  return n;
}

double Cubic_bezier::Helper::calculate_sub_length(const Cubic_bezier& c, double t0, double t1)
{
  // A range reaching outside the curve gives NaN, while a reversed one raises an exception.
  if (t0 < 0.0 || t1 > 1.0)
    return nan_value;
  if (t1 < t0)
    throw_invalid_argument_exception("calculate_sub_length");
  if (t0 == t1 || c.is_degenerate(0.0))
    return 0.0;
  std::shared_ptr<Cubic_bezier_cache> cache = build_bezier_cache(c);
  const bool whole = t0 == 0.0 && t1 == 1.0;
  // Only the length of the whole curve is cached. The mutex is released before integrating, so two
  // threads may both compute the length; they then store the same value.
  if (whole) {
    std::lock_guard<std::mutex> lock(mutex_build_cache());
    if (!std::isnan(cache->m_length))
      return cache->m_length;
  }
  double upper = c.calculate_upper_length_2D();
  double abs_tol = length_tolerance(upper);
  double rel_tol = abs_tol / upper;
  const std::vector<double>& s = cache->m_special_points;
  std::size_t k = 1;
  // Finds the piece that contains t0; a t0 on a boundary starts with the following piece. With
  // points 0, 0.5, 1 and a range from 0.25 to 0.75 the loop below integrates 0.25 to 0.5 and then
  // 0.5 to 0.75.
  while (k + 1 < s.size() && !(t0 < s[k]))
    ++k;
  double sum = 0.0;
  double lo = t0;
  for (;;) {
    double hi = std::min(t1, s[k]);
    // Integrated piece by piece because at a cusp both derivatives vanish and the speed has a
    // kink, which Romberg's extrapolation handles badly inside an interval. Such a parameter is
    // one of the special points and so falls on a boundary.
    sum += calculate_sub_length_internal_(c, lo, hi, rel_tol, abs_tol);
    if (t1 <= s[k] || k + 1 == s.size())
      break;
    lo = s[k];
    ++k;
  }
  if (whole) {
    std::lock_guard<std::mutex> lock(mutex_build_cache());
    cache->m_length = sum;
  }
  return sum;
}

// The type of the third argument selects the overload: a bool means extend, a double is the end of
// a range. Without extend, t above 1 gives NaN and a negative t raises an exception.
double Cubic_bezier::Helper::calculate_sub_length(const Cubic_bezier& c, double t, bool extend)
{
  if (extend && t < 0.0)
    return t; // the backward extension runs at unit speed
  if (extend && t > 1.0)
    return (t - 1.0) + calculate_sub_length(c, 0.0, 1.0);
  return calculate_sub_length(c, 0.0, t);
}

double Cubic_bezier::Helper::calculate_t_from_length(const Cubic_bezier& c, double length,
                                                     bool extend)
{
  // Inverse of calculate_sub_length() with the same unit-speed extensions. For a total of 10, the
  // length 12 gives t = 3 and the length -2 gives t = -2. Without extend, lengths outside 0 to the
  // total are refused.
  double total = calculate_sub_length(c, 0.0, 1.0);
  if (extend) {
    if (length <= 0.0)
      return length;
    if (length >= total)
      return length - total + 1.0;
  } else if (length < 0.0 || length > total) {
    throw_invalid_argument_exception("calculate_t_from_length");
  }
  if (length == total)
    return 1.0;
  T_finder f(&c, length);
  double t;
  // The length grows with t, so exactly one root is expected; any other count is an internal
  // error.
  if (Root_finder::solve(&f, Envelope_1D(0.0, 1.0), 1, &t) != 1)
    throw_internal_error_exception("");
  return t;
}

double Cubic_bezier::Helper::calculate_sub_length_internal_(const Cubic_bezier& c, double t0,
                                                            double t1, double rel_tol,
                                                            double abs_tol)
{
  return Romberg_integrator<Speed, 5>::integrate_by_romberg_impl_(t0, t1, Speed{&c}, rel_tol,
                                                                  abs_tol);
}

// The control polygon is as long as the chord, up to rounding, only if the control points lie on
// the chord in order. Points at 0, 2, 1, 3 on a line give 5 against 3 and do not count as a line,
// because the polygon doubles back. Four coinciding points do count.
bool Cubic_bezier::Helper::is_line_(const Cubic_bezier& c)
{
  double upper = c.calculate_upper_length_2D();
  return upper - Point_2D::distance(c.get_start_xy(), c.get_end_xy()) <=
         upper * 1.7763568394002505e-15;
}

void Cubic_bezier::Helper::calculate_closest_on_monotone(const Cubic_bezier& c, const Point_2D& p,
                                                         double t0, double t1, double& t,
                                                         double& distance, Point_2D& point)
{
  Envelope_1D range(t0, t1);
  Closest_function f(&c, p);
  double roots[18];
  // The roots are the stationary points of the squared distance, farthest points included, so each
  // one still has to be compared by its distance.
  int n = std::min(Root_finder::solve(&f, range, 18, roots), 18);
  bool first = true;
  auto consider = [&](double u) {
    Point_2D b;
    c.query_coord_2D_(u, b, true);
    double d = Point_2D::distance(b, p);
    if (first || d < distance) {
      first = false;
      t = u;
      distance = d;
      point = b;
    }
  };
  // The ends come first, so the outputs are set even if the solver reports no roots, and a nearest
  // point at the border of the piece is found although the derivative is not zero there. On equal
  // distances the earlier candidate stays.
  consider(range.vmin);
  consider(range.vmax);
  for (int i = 0; i < n; ++i)
    consider(roots[i]);
}

double Cubic_bezier::Helper::get_closest_coordinate(const Cubic_bezier& c, const Point_2D& p,
                                                    bool extend)
{
  if (is_line_(c))
    return Line(c.get_start_xy(), c.get_end_xy()).get_closest_coordinate(p, extend);
  std::shared_ptr<Cubic_bezier_cache> cache = build_bezier_cache(c);
  const std::vector<double>& s = cache->m_special_points;
  double best = DBL_MAX;
  double answer = 0.0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    double t, d;
    Point_2D q;
    calculate_closest_on_monotone(c, p, s[i - 1], s[i], t, d, q);
    // The strict comparison keeps the smaller parameter when two pieces are equally near, for
    // instance at their shared end.
    if (d < best) {
      best = d;
      answer = t;
    }
  }
  if (extend) {
    for (int end = 0; end < 2; ++end) {
      const Point_2D& o = end == 0 ? c.get_start_xy() : c.get_end_xy();
      Point_2D u = c.get_end_direction_(end);
      // The direction has unit length, so this is the signed distance along the extension and also
      // its parameter offset. For a start at (0, 0), direction (1, 0) and p = (-2, 1) it is -2,
      // the distance to the ray is 1 and the candidate answer is -2. Points that project to the
      // curve's side of the end are skipped.
      double along = (p - o).dot_product(u);
      if ((end == 0 && along < 0.0) || (end == 1 && along > 0.0)) {
        double d = Point_2D::distance(o + u * along, p);
        if (d < best) {
          best = d;
          answer = end == 0 ? along : 1.0 + along;
        }
      }
    }
  }
  return answer;
}

} // namespace Geometry
} // namespace Wexo_ostrel
