// Point_2D: planar vector arithmetic (norms, angles, ordering) kept out of
// the header so that the header stays a plain value type.
#include "geometry/point_2d.h"

#include "geometry/angle_utils.h"

#include "numerics/mp_value.h"

#include <algorithm>
#include <ostream>

namespace Wexo_ostrel {
namespace Geometry {

double Point_2D::norm(int p) const
{
  if (p < 0 || is_NAN())
    return std::numeric_limits<double>::quiet_NaN();
  switch (p) {
  case 0:
    return std::max(std::fabs(x), std::fabs(y));
  case 1:
    return std::fabs(x) + std::fabs(y);
  case 2:
    return std::sqrt(x * x + y * y);
  default:
    return std::pow(std::pow(std::fabs(x), p) + std::pow(std::fabs(y), p), 1.0 / p);
  }
}

double Point_2D::offset(const Point_2D& p1, const Point_2D& p2) const
{
  double len = distance(p1, p2);
  if (len == 0.0)
    return distance(*this, p1);
  return ((p2.y - p1.y) * (x - p1.x) - (p2.x - p1.x) * (y - p1.y)) / len;
}

void Point_2D::normalize(const Point_2D& v)
{
  double len = v.length();
  if (len == 0.0) {
    x = 1.0;
    y = 0.0;
    return;
  }
  x = v.x / len;
  y = v.y / len;
}

void Point_2D::normalize()
{
  normalize(*this);
}

Point_2D Point_2D::get_unit_vector() const
{
  Point_2D r;
  r.normalize(*this);
  return r;
}

int Point_2D::get_quarter() const
{
  if (x > 0.0)
    return y >= 0.0 ? 1 : 4;
  if (y > 0.0)
    return 2;
  if (x == 0.0)
    return 4;
  return 3;
}

int Point_2D::compare_vectors(const Point_2D& v1, const Point_2D& v2)
{
  int q1 = v1.get_quarter();
  int q2 = v2.get_quarter();
  if (q1 != q2)
    return q1 < q2 ? -1 : 1;
  double cross = v1.x * v2.y - v1.y * v2.x;
  if (cross < 0.0)
    return 1;
  if (cross > 0.0)
    return -1;
  return 0;
}

double Point_2D::calculate_angle(const Point_2D& a, const Point_2D& b)
{
  return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
}

namespace {

// Error-free transformations: a − b = s + e and a·b = h + l exactly (no
// overflow or underflow, which the caller's range check rules out).
inline void two_diff(double a, double b, double& s, double& e)
{
  s = a - b;
  double bv = a - s;
  double av = s + bv;
  e = (a - av) + (bv - b);
}

inline void split(double a, double& hi, double& lo)
{
  double c = 134217729.0 * a; // 2^27 + 1
  hi = c - (c - a);
  lo = a - hi;
}

inline void two_product(double a, double b, double& h, double& l)
{
  h = a * b;
  double ah, al, bh, bl;
  split(a, ah, al);
  split(b, bh, bl);
  l = ((ah * bh - h) + ah * bl + al * bh) + al * bl;
}

// Coordinates whose differences, products and their error terms all stay
// well inside the normal range.
inline bool in_two_term_range(double v)
{
  double a = std::fabs(v);
  return a == 0.0 || (a >= 0x1p-400 && a <= 0x1p400);
}

// The second stage: each difference as an exact pair, the leading products
// exact, the small cross terms rounded with a bound. Decides all but (near)
// exactly collinear triples without touching the exact rationals.
bool orientation_two_term_(const Point_2D& p, const Point_2D& q, const Point_2D& r, int& sign)
{
  if (!(in_two_term_range(p.x) && in_two_term_range(p.y) && in_two_term_range(q.x) &&
        in_two_term_range(q.y) && in_two_term_range(r.x) && in_two_term_range(r.y)))
    return false;
  double a1, a0, b1, b0, c1, c0, d1, d0;
  two_diff(q.x, p.x, a1, a0);
  two_diff(r.y, p.y, b1, b0);
  two_diff(q.y, p.y, c1, c0);
  two_diff(r.x, p.x, d1, d0);
  double h1, l1, h2, l2;
  two_product(a1, b1, h1, l1);
  two_product(c1, d1, h2, l2);
  double s, e;
  two_diff(h1, h2, s, e);
  double t1 = a1 * b0, t2 = a0 * b1, t3 = a0 * b0;
  double u1 = c1 * d0, u2 = c0 * d1, u3 = c0 * d0;
  double tail = e + (l1 + t1 + t2 + t3) - (l2 + u1 + u2 + u3);
  double total = s + tail;
  // Eleven roundings, each within 2^-53 of a partial sum bounded by the sum
  // of the terms' magnitudes, and the final one.
  constexpr double eps = 2.220446049250313e-16;
  double magnitude = std::fabs(e) + std::fabs(l1) + std::fabs(t1) + std::fabs(t2) + std::fabs(t3) +
                     std::fabs(l2) + std::fabs(u1) + std::fabs(u2) + std::fabs(u3);
  double bound = 16.0 * eps * magnitude + eps * std::fabs(total);
  if (std::fabs(total) > bound) {
    sign = total > 0.0 ? 1 : -1;
    return true;
  }
  if (total == 0.0 && magnitude == 0.0 && s == 0.0) {
    sign = 0; // every term exactly zero
    return true;
  }
  return false;
}

} // namespace

int Point_2D::orientation_robust(const Point_2D& p, const Point_2D& q, const Point_2D& r)
{
  // The determinant with a forward bound on its rounding error: each
  // difference and product is rounded once, counted generously as ε = 2^-52.
  constexpr double eps = 2.220446049250313e-16;
  double dx1 = q.x - p.x, dy2 = r.y - p.y;
  double dy1 = q.y - p.y, dx2 = r.x - p.x;
  double e_dx1 = eps * std::fabs(dx1), e_dy2 = eps * std::fabs(dy2);
  double e_dy1 = eps * std::fabs(dy1), e_dx2 = eps * std::fabs(dx2);
  double p1 = dx1 * dy2;
  double p2 = dy1 * dx2;
  double e_p1 =
      std::fabs(dx1) * e_dy2 + e_dx1 * std::fabs(dy2) + e_dx1 * e_dy2 + eps * std::fabs(p1);
  double e_p2 =
      std::fabs(dy1) * e_dx2 + e_dy1 * std::fabs(dx2) + e_dy1 * e_dx2 + eps * std::fabs(p2);
  double det = p1 - p2;
  double bound = e_p1 + e_p2 + eps * std::fabs(det);
  // Relative error bounds hold only while the products stay clear of the
  // subnormal range, where rounding is absolute; below it the exact path
  // decides.
  constexpr double smallest_trusted_bound = 0x1p-960;
  if (std::fabs(det) > bound && bound >= smallest_trusted_bound)
    return det > 0.0 ? 1 : -1;

  if (std::isnan(det)) {
    // Finite coordinates whose differences or products overflowed still
    // have an exact sign; NaN or infinite ones have none.
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(q.x) && std::isfinite(q.y) &&
        std::isfinite(r.x) && std::isfinite(r.y))
      return orientation_robust_mp_(p, q, r);
    return 0;
  }
  // A zero difference in each product makes an exact zero; products that
  // merely underflowed to zero do not.
  if ((dx1 == 0.0 || dy2 == 0.0) && (dy1 == 0.0 || dx2 == 0.0))
    return 0;
  int sign;
  if (orientation_two_term_(p, q, r, sign))
    return sign;
  return orientation_robust_mp_(p, q, r);
}

std::ostream& operator<<(std::ostream& out, const Point_2D& p)
{
  return out << '[' << p.x << ',' << p.y << ']';
}

double Angle_utils::convert_to_360_range(double a)
{
  if (a >= -360.0 && a < 720.0) {
    if (a < 0.0)
      return a + 360.0;
    if (a >= 360.0)
      return a - 360.0;
    return a;
  }
  double r = std::fmod(a, 360.0);
  if (r < 0.0)
    r += 360.0;
  return r;
}

} // namespace Geometry
} // namespace Wexo_ostrel
