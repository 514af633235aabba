// Constants and small inline helpers shared by the engine's mathematical code.
#ifndef PE_SRC_NUMERICS_MATH_CONSTANTS_H
#define PE_SRC_NUMERICS_MATH_CONSTANTS_H

#include <cmath>
#include <limits>

namespace pe_math {

constexpr double eps48 = 3.552713678800501e-15;   // 2^-48: tolerance and sphere test
constexpr double eps52 = 2.220446049250313e-16;   // 2^-52
constexpr double eps53 = 1.1102230246251565e-16;  // 2^-53

constexpr double pi = 3.141592653589793;
constexpr double half_pi = 1.5707963267948966;
constexpr double quarter_pi = 0.7853981633974483;
constexpr double two_pi = 6.283185307179586;
constexpr double deg_to_rad = 0.017453292519943295;
constexpr double rad_to_deg = 57.29577951308232;

// The latitude 25 units in the last place short of the pole, used where a
// polar latitude must give a finite result.
constexpr double half_pi_safe = 1.570796326794891;

// e^2 from which the exact latitude forms replace the series.
constexpr double series_threshold = 0.006884661117170036;

inline double nan() { return std::numeric_limits<double>::quiet_NaN(); }
inline double inf() { return std::numeric_limits<double>::infinity(); }

// x == y or |x - y| <= (1 + (|x| + |y|)/2) * eps. An infinity equals only
// itself: the relative bound would otherwise be infinite and accept anything.
inline bool eq_eps(double x, double y, double eps) {
  if (x == y) return true;
  double d = std::fabs(x - y);
  return std::isfinite(d) && d <= (1.0 + (std::fabs(x) + std::fabs(y)) * 0.5) * eps;
}
inline bool eq(double x, double y) { return eq_eps(x, y, eps48); }
inline bool near_zero(double x) { return x == 0.0 || std::fabs(x) <= eps48; }
inline bool is_sphere(double e2) { return e2 < eps48; }
// Latitude at a pole: +-pi/2 exactly or under the tolerance test. Below 1.5
// the test can never pass, and the point loops that ask it of every
// latitude skip it there.
inline bool at_pole(double phi) {
  double a = std::fabs(phi);
  return a > 1.5 && eq(a, half_pi);
}

// An angle folded into [-pi, pi], pe_delta's value, inline for the point
// loops that fold every longitude. fmod(x, 2 pi) is x itself inside
// (-2 pi, 2 pi); skipping the call there gives the same result much faster.
inline double fold_angle(double x) {
  double r = (x > -two_pi && x < two_pi) ? x : std::fmod(x, two_pi);
  if (r >= -pi && r <= pi) return r;
  if (r < -pi) return r + two_pi;
  return r - two_pi;
}

}  // namespace pe_math

#endif
