// E_coordinate: the error rules of the functions. Each bound is the largest
// deviation the function can show over the input's uncertainty interval, plus
// the rounding of the result, so that a value certified non-zero is non-zero.
#include "numerics/e_coordinate.h"

#include <algorithm>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {
constexpr double eps = E_coordinate::eps_coordinate();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
} // namespace

void E_coordinate::div(const E_coordinate& o)
{
  double w = m_value / o.m_value;
  double d = std::fabs(o.m_value);
  double r = o.m_error / d;
  // |a/b - v/d| <= (e_a + e_b·|w|) / (|d| - e_b): the first-order term
  // times 1/(1 - r). A divisor interval that holds zero bounds nothing.
  if (r < 1.0)
    m_error = ((m_error + o.m_error * std::fabs(w)) / d) / (1.0 - r) + eps * std::fabs(w);
  else
    m_error = inf;
  m_value = w;
}

void E_coordinate::div(double d)
{
  m_value /= d;
  m_error = m_error / std::fabs(d) + eps * std::fabs(m_value);
}

void E_coordinate::sqr()
{
  double v = std::fabs(m_value);
  m_value *= m_value;
  m_error = 2.0 * v * m_error + m_error * m_error + eps * m_value;
}

void E_coordinate::sqrt()
{
  double v = m_value;
  double e = m_error;
  if (v >= 0.0) {
    double s = std::sqrt(v);
    if (v > e)
      // √v − √(v − e), written without the cancellation.
      m_error = e / (s + std::sqrt(v - e));
    else
      m_error = std::max(s, std::sqrt(v + e) - s);
    m_error += eps * s;
    m_value = s;
    return;
  }
  if (v < -e) {
    m_value = nan;
    m_error = nan;
    return;
  }
  // Zero within the error: the root is anywhere in [0, √e].
  m_value = 0.0;
  m_error = std::sqrt(e);
}

void E_coordinate::power(unsigned n)
{
  E_coordinate result(1.0, 0.0);
  const E_coordinate base = *this;
  while (n > 0) {
    unsigned m = 1;
    while (m <= n / 2)
      m <<= 1;
    E_coordinate p = base;
    for (unsigned k = m; k > 1; k >>= 1)
      p.sqr();
    result *= p;
    n -= m;
  }
  *this = result;
}

void E_coordinate::sin(const E_coordinate& o)
{
  double s = std::sin(o.m_value);
  double c = std::cos(o.m_value);
  m_error = o.m_error * (std::fabs(c) + 0.5 * std::fabs(s) * o.m_error) + eps * std::fabs(s);
  m_value = s;
}

void E_coordinate::cos(const E_coordinate& o)
{
  double s = std::sin(o.m_value);
  double c = std::cos(o.m_value);
  m_error = o.m_error * (std::fabs(s) + 0.5 * std::fabs(c) * o.m_error) + eps * std::fabs(c);
  m_value = c;
}

void E_coordinate::log(const E_coordinate& o)
{
  double v = o.m_value;
  if (!(v >= 0.0)) {
    m_value = nan;
    m_error = nan;
    return;
  }
  double l = std::log(v);
  double r = o.m_error / v;
  // The logarithm falls fastest towards v − e: −ln(1 − r) bounds both sides.
  m_error = r < 1.0 ? -std::log1p(-r) + eps * std::fabs(l) : inf;
  m_value = l;
}

void E_coordinate::asin()
{
  double a = std::asin(m_value);
  double lo = std::asin(std::max(m_value - m_error, -1.0));
  double hi = std::asin(std::min(m_value + m_error, 1.0));
  m_error = std::max(std::fabs(lo - a), std::fabs(hi - a));
  m_value = a;
}

void E_coordinate::acos()
{
  double a = std::acos(m_value);
  // The arc cosine is monotone, so its values at the interval ends bound it
  // everywhere; near the middle the rounding of a itself is added as well.
  double lo = std::acos(std::max(m_value - m_error, -1.0));
  double hi = std::acos(std::min(m_value + m_error, 1.0));
  double err = std::max(std::fabs(lo - a), std::fabs(hi - a));
  if (std::fabs(m_value) < 0.8)
    err += eps * std::fabs(a);
  m_error = err;
  m_value = a;
}

} // namespace Geometry
} // namespace Wexo_ostrel
