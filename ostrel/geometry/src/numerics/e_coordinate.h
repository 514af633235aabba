// A double that carries an absolute bound on its rounding error. Curve and
// root-finding code use it to decide "zero or not" against the error the
// computation itself accumulated rather than against a fixed tolerance.
//
// Every rule keeps the bound conservative: the true value of an expression
// lies within [value - error, value + error] when its inputs did.
#pragma once

#include "geometry/envelope_1d.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

class E_coordinate {
public:
  double m_value = 0.0;
  double m_error = 0.0;

  E_coordinate() = default;
  // An exact copy of a number.
  constexpr E_coordinate(double v) : m_value(v), m_error(0.0) {}
  constexpr E_coordinate(double v, double e) : m_value(v), m_error(e) {}

  // The relative error of one rounded operation, taken generously as 2^-52.
  static constexpr double eps_coordinate() { return 2.220446049250313e-16; }

  double value() const { return m_value; }
  double error() const { return m_error; }
  void set(double v, double e = 0.0)
  {
    m_value = v;
    m_error = e;
  }

  // Zero within the error bound.
  bool is_zero() const { return m_error >= std::fabs(m_value); }

  // Whether the uncertainty interval meets the closed range.
  bool intersects(const Envelope_1D& range) const
  {
    Envelope_1D iv(m_value - m_error, m_value + m_error);
    return iv.vmin <= range.vmin ? range.vmin <= iv.vmax : iv.vmin <= range.vmax;
  }

  E_coordinate operator-() const { return E_coordinate(-m_value, m_error); }

  E_coordinate& operator+=(const E_coordinate& o)
  {
    m_value += o.m_value;
    m_error += o.m_error + eps_coordinate() * std::fabs(m_value);
    return *this;
  }
  E_coordinate& operator-=(const E_coordinate& o)
  {
    m_value -= o.m_value;
    m_error += o.m_error + eps_coordinate() * std::fabs(m_value);
    return *this;
  }
  E_coordinate& operator*=(const E_coordinate& o)
  {
    double p = m_value * o.m_value;
    m_error = std::fabs(m_value) * o.m_error + m_error * std::fabs(o.m_value) +
              m_error * o.m_error + eps_coordinate() * std::fabs(p);
    m_value = p;
    return *this;
  }

  // The divisor's interval may hold zero (its error reaches its magnitude):
  // the quotient is then unbounded and the bound becomes infinite.
  void div(const E_coordinate& o);
  void div(double d);

  void sqr();
  void sqrt();
  // vⁿ by repeated squaring; n = 0 gives exactly 1.
  void power(unsigned n);

  // These replace this value by the function of o.
  void sin(const E_coordinate& o);
  void cos(const E_coordinate& o);
  void log(const E_coordinate& o);

  void asin();
  void acos();
};

inline E_coordinate operator+(E_coordinate a, const E_coordinate& b)
{
  return a += b;
}
inline E_coordinate operator-(E_coordinate a, const E_coordinate& b)
{
  return a -= b;
}
inline E_coordinate operator*(E_coordinate a, const E_coordinate& b)
{
  return a *= b;
}
inline E_coordinate operator/(E_coordinate a, const E_coordinate& b)
{
  a.div(b);
  return a;
}

} // namespace Geometry
} // namespace Wexo_ostrel
