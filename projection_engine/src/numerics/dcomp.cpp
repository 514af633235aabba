// Complex numbers passed by value, and the Jacobi function sn and the elliptic
// integral of the second kind of a complex argument, used by the projections
// written as complex conformal mappings.
#include "internal/numerics.h"

#include "numerics/math_constants.h"

using namespace pe_math;

namespace {

// Offers complex functions that take and return values, many of them written out in real and
// imaginary parts. The root and the inverse sine pass through the logarithm, and the inverse
// hyperbolic tangent is a rotated arctangent. The two elliptic functions wrap routines that write
// through pointers.
pe_dcomp_t make(double re, double im) {
  pe_dcomp_t z;
  z.re = re;
  z.im = im;
  return z;
}

}  // namespace

extern "C" {

double pe_dcomp_arg(pe_dcomp_t z) { return pe_zarg(z.re, z.im); }

pe_dcomp_t pe_dcomp_conjg(pe_dcomp_t z) { return make(z.re, -z.im); }

pe_dcomp_t pe_dcomp_exp(pe_dcomp_t z) {
  double e = std::exp(z.re);
  return make(e * std::cos(z.im), e * std::sin(z.im));
}

pe_dcomp_t pe_dcomp_inv(pe_dcomp_t z) { return pe_dcomp_div(make(1.0, 0.0), z); }

pe_dcomp_t pe_dcomp_log(pe_dcomp_t z) { return make(std::log(pe_dcomp_abs(z)), pe_dcomp_arg(z)); }

// The halved angle lies between -pi/2 and pi/2, which selects the root whose real part is not
// negative.
pe_dcomp_t pe_dcomp_sqrt(pe_dcomp_t z) {
  pe_dcomp_t l = pe_dcomp_log(z);
  return pe_dcomp_exp(make(l.re * 0.5, l.im * 0.5));
}

pe_dcomp_t pe_dcomp_sin(pe_dcomp_t z) {
  return make(std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im));
}

pe_dcomp_t pe_dcomp_cos(pe_dcomp_t z) {
  return make(std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im));
}

pe_dcomp_t pe_dcomp_tan(pe_dcomp_t z) {
  // Zero only at the poles, where z is real and an odd multiple of pi/2.
  double d = std::cos(2.0 * z.re) + std::cosh(2.0 * z.im);
  return make(std::sin(2.0 * z.re) / d, std::sinh(2.0 * z.im) / d);
}

pe_dcomp_t pe_dcomp_asin(pe_dcomp_t z) {
  double x = z.re, y = z.im;
  pe_dcomp_t s = pe_dcomp_sqrt(make(1.0 - x * x + y * y, -2.0 * x * y));
  pe_dcomp_t l = pe_dcomp_log(make(s.re - y, s.im + x));
  return make(l.im, -l.re);
}

pe_dcomp_t pe_dcomp_atan(pe_dcomp_t z) {
  double x = z.re, y = z.im;
  double r2 = x * x + y * y;
  // The logarithm's ratio is |z + i|^2 / |z - i|^2, so its divisor vanishes at z = i. For z = 1
  // the parts are atan2(2, 0) / 2 = pi/4 and 0.
  return make(0.5 * std::atan2(2.0 * x, 1.0 - r2),
              0.25 * std::log((r2 + 1.0 + 2.0 * y) / (r2 + 1.0 - 2.0 * y)));
}

pe_dcomp_t pe_dcomp_cosh(pe_dcomp_t z) {
  pe_dcomp_t s = pe_dcomp_add(pe_dcomp_exp(z), pe_dcomp_exp(make(-z.re, -z.im)));
  return make(s.re * 0.5, s.im * 0.5);
}

pe_dcomp_t pe_dcomp_sinh(pe_dcomp_t z) {
  pe_dcomp_t s = pe_dcomp_sub(pe_dcomp_exp(z), pe_dcomp_exp(make(-z.re, -z.im)));
  return make(s.re * 0.5, s.im * 0.5);
}

pe_dcomp_t pe_dcomp_tanh(pe_dcomp_t z) {
  double d = std::cosh(2.0 * z.re) + std::cos(2.0 * z.im);
  return make(std::sinh(2.0 * z.re) / d, std::sin(2.0 * z.im) / d);
}

pe_dcomp_t pe_dcomp_atanh(pe_dcomp_t z) {
  // atanh z = -i atan(iz). For z = 0.5 the arctangent of 0.5i has imaginary part log(9) / 4 =
  // 0.549, which becomes the real result.
  pe_dcomp_t a = pe_dcomp_atan(make(-z.im, z.re));
  return make(a.im, -a.re);
}

pe_dcomp_t pe_dcomp_sn(pe_dcomp_t z, double m) {
  pe_dcomp_t s;
  pe_zsn(z.re, z.im, m, &s.re, &s.im);
  return s;
}

pe_dcomp_t pe_dcomp_iellint2(pe_dcomp_t z, double m) {
  double sn[2], cn[2], dn[2], e[2];
  // Each pair holds the real part first; only e is kept, and the three Jacobi values are dropped.
  pe_zsncndne(z.re, z.im, m, sn, cn, dn, e);
  return make(e[0], e[1]);
}

}  // extern "C"
