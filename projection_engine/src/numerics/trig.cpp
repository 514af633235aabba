// Sine, cosine and tangent that give exact values where the plain functions
// leave rounding noise (cos(pi/2) is 6e-17, not 0).
#include "internal/numerics.h"

#include "numerics/math_constants.h"

using namespace pe_math;

extern "C" {

double pe_cos(double x) {
  double t = std::fabs(pe_delta(x));
  if (eq(t, half_pi)) return 0.0;
  if (eq(t, pi)) return -1.0;
  return std::cos(t);
}

double pe_sin(double x) {
  double d = pe_delta(x);
  double s = d >= 0.0 ? 1.0 : -1.0;
  double t = std::fabs(d);
  if (eq(t, half_pi)) return s;
  if (eq(t, pi)) return 0.0;
  return s * std::sin(t);
}

void pe_sincos(double x, double *sine, double *cosine) {
  // The reduction and the exact values of pe_sin and pe_cos; the two
  // library functions of one argument become one call.
  double d = pe_delta(x);
  double s = d >= 0.0 ? 1.0 : -1.0;
  double t = std::fabs(d);
  double st, ct;
  sincos(t, &st, &ct);  // the very values of sin and cos, in one call
  *sine = s * st;
  *cosine = ct;
  if (eq(t, half_pi)) *sine = s, *cosine = 0.0;
  if (eq(t, pi)) *sine = 0.0, *cosine = -1.0;  // +0 on both sides, as pe_sin gives
}

double pe_cos_eps(double x, double eps) {
  double t = std::fabs(pe_delta(x));
  if (eq_eps(t, half_pi, eps)) return 0.0;
  return std::cos(t);
}

double pe_sin_eps(double x, double eps) {
  double d = pe_delta(x);
  double s = d >= 0.0 ? 1.0 : -1.0;
  double t = std::fabs(d);
  if (eq_eps(t, pi, eps)) return 0.0;
  return s * std::sin(t);
}

double pe_tan_eps(double x, double eps) {
  double s = pe_sin_eps(x, eps);
  double c = pe_cos_eps(x, eps);
  if (c == 0.0) return s >= 0.0 ? inf() : -inf();
  if (eq_eps(std::fabs(s), std::fabs(c), eps53)) return s * c >= 0.0 ? 1.0 : -1.0;
  return s / c;
}

}  // extern "C"
