// Exact signed rationals for the few predicates that rounding must never
// decide (orientation near collinearity). A double converts exactly, and sums,
// differences, products and quotients stay exact; digit strings grow as far
// as needed. Fractions are never reduced, so values stay cheap to build from
// a handful of doubles, which is all the predicates need.
#pragma once

#include "geometry/dynamic_array.h"
#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Geometry {

class MP_value {
public:
  // Base-2³² digits, least significant first.
  using Longtype = Dynamic_array<unsigned int, 10>;

  MP_value();
  explicit MP_value(double x);
  MP_value(const MP_value&) = default;
  MP_value(MP_value&&) noexcept = default;
  MP_value& operator=(const MP_value&) = default;
  MP_value& operator=(MP_value&&) noexcept = default;
  ~MP_value() = default;

  // Exact value of x; an infinity or a NaN is held with a zero denominator,
  // which makes every value computed from it throw "NaN".
  void set(double x);

  void abs()
  {
    if (sign < 0)
      sign = 1;
  }
  bool operator!() const { return sign == 0; }
  int get_sign() const { return sign; }

  MP_value& operator+=(const MP_value& v) { return op_plus_minus_(v, v.sign); }
  MP_value& operator-=(const MP_value& v) { return op_plus_minus_(v, -v.sign); }
  MP_value& operator*=(const MP_value& v);
  // Division by zero throws Out_of_range_exception "NaN".
  MP_value& operator/=(const MP_value& v);

  bool operator==(const MP_value& v) const;
  bool operator<(const MP_value& v) const;
  bool operator>(const MP_value& v) const { return v < *this; }

  // The quotient from the top three digits of each string.
  double convert_to_double_() const;

  // Strips zero digits; throws "NaN" on a zero denominator.
  void normalize();
  // Keeps about bits significant bits in both numerator and denominator.
  void limit_precision(int bits);

  // √v by bisection to the relative precision, which must be a positive
  // number; √0 is 0 and a negative v throws "MP_value: sqrt(-1)".
  static MP_value sqrt(const MP_value& v, double precision);

  // Self-check of conversion and arithmetic: 1 when every check holds.
  static int unit_test_dbg();

  const Longtype& get_numerator() const { return numerator; }
  const Longtype& get_denominator() const { return denominator; }

  static void shift_left_(Longtype& a, int k);
  static void shift_right_(Longtype& a, int k);
  static int number_of_bits_(const Longtype& a);
  static bool longtype_is_zero_(const Longtype& a);
  static void add_longtype_(Longtype& a, const Longtype& b);
  static void mult_longtype_(Longtype& res, const Longtype& v);
  static void longtype_inv_(Longtype& a);
  static void equalize_longtype_(Longtype& a, Longtype& b);

private:
  MP_value& op_plus_minus_(const MP_value& v, int s);

  bool bNormalized = false;
  Longtype numerator;
  Longtype denominator;
  int sign = 0;
};

inline MP_value operator+(MP_value a, const MP_value& b)
{
  return a += b;
}
inline MP_value operator-(MP_value a, const MP_value& b)
{
  return a -= b;
}
inline MP_value operator*(MP_value a, const MP_value& b)
{
  return a *= b;
}
inline MP_value operator/(MP_value a, const MP_value& b)
{
  return a /= b;
}

// The sign of (q − p) × (r − p) in exact arithmetic only.
int orientation_robust_mp_(const Point_2D& p, const Point_2D& q, const Point_2D& r);

} // namespace Geometry
} // namespace Wexo_ostrel
