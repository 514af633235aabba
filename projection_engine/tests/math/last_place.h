// Distances in units in the last place, for the tests of the engine's own
// elementary functions against long double references.
#ifndef PE_TESTS_MATH_LAST_PLACE_H
#define PE_TESTS_MATH_LAST_PLACE_H

#include <cmath>
#include <cstring>
#include <limits>

namespace pe_test {

// |got - exact| in units of the last place of the exact value (a subnormal
// exact value counts in the smallest subnormal).
inline double ulps_off(double got, long double exact) {
  long double mag = std::fabs(exact);
  long double unit = std::numeric_limits<double>::denorm_min();
  if (mag >= std::numeric_limits<double>::min()) {
    int e = 0;
    std::frexp(mag, &e);
    unit = std::ldexp(1.0L, e - 53);
  }
  return static_cast<double>(std::fabs(static_cast<long double>(got) - exact) / unit);
}

inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The very value of the library, NaN matching any NaN.
inline bool library_value(double got, double expected) {
  return same_bits(got, expected) || (std::isnan(got) && std::isnan(expected));
}

}  // namespace pe_test

#endif
