// Math_utils: Carlson's duplication for the elliptic integrals, Newton's
// method for their inverse, and power series for the dilogarithm family.
#include "numerics/math_utils.h"

#include "numerics/kahan_summator.h"

#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double half_pi = pi / 2;
constexpr double pi2_over_6 = 1.6449340668482264;
constexpr double eps = 2.220446049250313e-16;
// 16·ln 10: terms of a geometric series until it falls below 1e-16.
constexpr double series_length = 36.841361487904734;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// Each duplication step shrinks the deviations fourfold; from any start
// that converges at all this is far more than enough.
constexpr int max_duplications = 100;

bool converged(double mu, double x, double y, double z)
{
  const double tol = 0.0024;
  return std::fabs((mu - x) / mu) <= tol && std::fabs((mu - y) / mu) <= tol &&
         std::fabs((mu - z) / mu) <= tol;
}

// k is odd: for the reflection of an amplitude about a multiple of π/2.
bool is_odd(double k)
{
  return std::fmod(k, 2.0) != 0.0;
}

} // namespace

double Math_utils::carlson_RF(double x, double y, double z)
{
  if (std::isnan(x) || std::isnan(y) || std::isnan(z))
    return nan;
  double mu = (x + y + z) / 3;
  for (int n = 0; !converged(mu, x, y, z); ++n) {
    // Two zero arguments never move: the integral diverges there.
    if (n == max_duplications)
      return inf;
    double sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
    double lambda = sx * sy + sy * sz + sz * sx;
    x = (x + lambda) / 4;
    y = (y + lambda) / 4;
    z = (z + lambda) / 4;
    mu = (x + y + z) / 3;
  }
  double X = (mu - x) / mu, Y = (mu - y) / mu, Z = -(X + Y);
  double e2 = X * Y - Z * Z, e3 = X * Y * Z;
  return (1 + (e2 / 24 - 0.1 - 3 * e3 / 44) * e2 + e3 / 14) / std::sqrt(mu);
}

double Math_utils::carlson_RD(double x, double y, double z)
{
  if (std::isnan(x) || std::isnan(y) || std::isnan(z))
    return nan;
  Kahan_summator sum(0.0);
  double fac = 1.0;
  double mu = (x + y + 3 * z) / 5;
  for (int n = 0; !converged(mu, x, y, z); ++n) {
    if (n == max_duplications)
      return inf;
    double sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
    double lambda = sx * sy + sy * sz + sz * sx;
    sum.add(fac / (sz * (z + lambda)));
    fac /= 4;
    x = (x + lambda) / 4;
    y = (y + lambda) / 4;
    z = (z + lambda) / 4;
    mu = (x + y + 3 * z) / 5;
  }
  double X = (mu - x) / mu, Y = (mu - y) / mu, Z = (mu - z) / mu;
  double ea = X * Y, eb = Z * Z, ec = ea - eb, ed = ea - 6 * eb, ee = ed + ec + ec;
  double series = 1 + ed * (-3.0 / 14 + 9.0 / 88 * ed - 9.0 / 52 * Z * ee) +
                  Z * (ee / 6 + Z * (-9.0 / 22 * ec + 3.0 / 26 * Z * ea));
  return 3 * sum.get_result() + fac * series / (mu * std::sqrt(mu));
}

double Math_utils::dilogarithm(double x)
{
  if (std::isnan(x))
    return nan;
  if (x >= 1)
    return pi2_over_6;
  if (x == 0)
    return 0;
  if (x < 0) {
    double c = -x;
    double l = std::log1p(c);
    return -0.5 * l * l - dilogarithm(c / (1 + c));
  }
  if (x > 0.5)
    return pi2_over_6 - dilogarithm(1 - x) - std::log(x) * std::log(1 - x);
  int n = static_cast<int>(-series_length / std::log(x) + 1.5) + 1;
  double s = 0;
  for (int k = n; k >= 1; --k)
    s = x * (1.0 / (static_cast<double>(k) * k) + s);
  return s;
}

double Math_utils::dilogarithm_ez_over_e(double z, double e)
{
  if (std::fabs(e) >= 0.1)
    return dilogarithm(e * z) / e;
  double ez = e * z;
  double s = 0;
  for (int n = 60; n >= 1; --n)
    s = s * ez + 1.0 / (static_cast<double>(n) * n);
  return z * s;
}

double Math_utils::atanh_u_over_u(double u)
{
  if (std::isnan(u))
    return nan;
  if (u == 0)
    return 1;
  if (std::fabs(u) > 0.25)
    return 0.5 * std::log((1 + u) / (1 - u)) / u;
  double u2 = u * u;
  int n = 2 * static_cast<int>(-series_length / std::log(u2) + 2.5) - 1;
  if (n <= 1)
    return 1;
  // 1 + u²/3 + u⁴/5 + … + u^{n−1}/n, highest term first.
  double s = 0;
  for (int k = n; k >= 3; k -= 2)
    s = (s + 1.0 / k) * u2;
  return 1 + s;
}

double Math_utils::complete_ellipticE(double m)
{
  // The duplication cannot handle the pair of zeros at m = 1, where the
  // ellipse is flat and E is exactly 1.
  if (m == 1)
    return 1;
  return carlson_RF(0, 1 - m, 1) - (m / 3) * carlson_RD(0, 1 - m, 1);
}

double Math_utils::ellipticE(double phi, double m, double completeE)
{
  if (m == 0)
    return phi;
  if (!std::isfinite(phi) || std::isnan(m))
    return nan;
  double a = std::fabs(phi);
  double k = std::floor(a / half_pi);
  double psi = is_odd(k) ? (k + 1) * half_pi - a : a - k * half_pi;
  double s = std::sin(psi);
  double e_psi;
  if (m == 1) {
    e_psi = s; // E(ψ|1) = sin ψ on [0, π/2]
  } else {
    // cos²ψ directly: 1 − sin²ψ loses the amplitude near π/2, where sin is
    // flat, and with it the inverse's accuracy there.
    double c = std::cos(psi);
    double c2 = c * c, d2 = 1 - m * s * s;
    e_psi = s * carlson_RF(c2, d2, 1) - (m * s * s * s / 3) * carlson_RD(c2, d2, 1);
  }
  double K = std::isnan(completeE) ? complete_ellipticE(m) : completeE;
  double r = is_odd(k) ? (k + 1) * K - e_psi : e_psi + k * K;
  return phi < 0 ? -r : r;
}

double Math_utils::inverse_ellipticE(double value, double m, double completeE)
{
  if (value == 0)
    return 0;
  if (!std::isfinite(value) || std::isnan(m))
    return nan;
  double K = std::isnan(completeE) ? complete_ellipticE(m) : completeE;
  double d = std::fabs(value);
  double k = std::floor(d / K);
  d = is_odd(k) ? (k + 1) * K - d : d - k * K;
  double phi = 0;
  if (m == 1) {
    phi = std::asin(d < 1 ? d : 1); // E(φ|1) = sin φ
  } else if (d != 0) {
    // E(·|m) rises monotonically on [0, π/2]: Newton's steps kept inside a
    // shrinking bracket converge from any start, where plain Newton from the
    // estimate below can still be far off after a few steps (small d with m
    // near 1 starts it next to π/2).
    double h = std::sqrt((1 - m) * (1 - m) + (1 - d / K) * (1 - d / K));
    phi = half_pi + std::sqrt(h) * (std::atan2(1 - m, d + eps) - half_pi);
    double lo = 0, hi = half_pi;
    for (int step = 1; step <= 100; ++step) {
      double g = ellipticE(phi, m, K) - d;
      if (g > 0)
        hi = phi;
      else
        lo = phi;
      if (std::fabs(g) <= 4 * eps * d || hi - lo <= 4 * eps * hi)
        break;
      double s = std::sin(phi);
      double next = phi - g / std::sqrt(1 - m * s * s);
      phi = next > lo && next < hi ? next : (lo + hi) / 2;
    }
  }
  double r = is_odd(k) ? (k + 1) * half_pi - phi : phi + k * half_pi;
  return value < 0 ? -r : r;
}

} // namespace Geometry
} // namespace Wexo_ostrel
