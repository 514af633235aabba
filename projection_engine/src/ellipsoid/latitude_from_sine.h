// The latitude functions the equal-area and conformal forwards need,
// straight from the sine (and cosine) of the geodetic latitude: the
// authalic sine q(phi) / q(90), the isometric latitude and its negative
// exponential tan(pi/4 - chi/2). Going through the auxiliary latitude (its
// series in sin 2phi, then its own sine or tangent) costs two more
// transcendental calls a point; here the eccentricity terms are the series
// of atanh(e s) / e, whose terms fall by e^2 s^2 each, and only the
// spherical part of the isometric latitude keeps a logarithm. Inline, so
// that a forward's point loop holds them with its own arithmetic; the
// engine's C functions of the same names return these very values.
#ifndef PE_SRC_ELLIPSOID_LATITUDE_FROM_SINE_H
#define PE_SRC_ELLIPSOID_LATITUDE_FROM_SINE_H

#include <cmath>
#include <cstddef>

#include "numerics/block_exp_log.h"

namespace pe_lat {

// atanh(e s) / e = s (1 + x/3 + x^2/5 + ...), x = e^2 s^2: nine terms leave
// less than x^9 / 19 below e^2 = 0.01 (every Earth ellipsoid); beyond it
// the function itself. The terms are summed in pairs (Estrin's order), so
// that they do not wait on each other.
inline double atanh_es_over_e(double e2, double s) {
  if (e2 > 0.01) {
    double e = std::sqrt(e2);
    return std::atanh(e * s) / e;
  }
  double x = e2 * s * s, x2 = x * x, x4 = x2 * x2;
  double low = (1.0 + x * (1.0 / 3)) + x2 * (1.0 / 5 + x * (1.0 / 7));
  double high = (1.0 / 9 + x * (1.0 / 11)) + x2 * (1.0 / 13 + x * (1.0 / 15)) + x4 * (1.0 / 17);
  return s * (low + x4 * high);
}

// e atanh(e s) = e^2 atanh(e s) / e, the eccentricity part of the
// isometric latitude. Its factor e^2 lets the series stop three terms
// sooner: x^7 / 15 e^2 s is below 7e-18 for x up to 0.01.
inline double e_atanh_es(double e2, double s) {
  if (e2 > 0.01) return e2 * atanh_es_over_e(e2, s);
  double x = e2 * s * s, x2 = x * x;
  double p = (1.0 + x * (1.0 / 3)) +
             x2 * ((1.0 / 5 + x * (1.0 / 7)) + x2 * ((1.0 / 9 + x * (1.0 / 11)) + x2 * (1.0 / 13)));
  return e2 * s * p;
}

// q / (1 - e^2) of the authalic latitude's definition.
inline double authalic_q(double e2, double s) { return s / (1.0 - e2 * s * s) + atanh_es_over_e(e2, s); }

inline double authalic_sine_constant(double e2) { return 1.0 / authalic_q(e2, 1.0); }

// The authalic sine q(phi) / q(90), with the constant authalic_sine_constant
// gives once per spheroid.
inline double authalic_sine(double e2, double sin_phi, double constant) {
  double r = authalic_q(e2, sin_phi) * constant;
  return r > 1.0 ? 1.0 : (r < -1.0 ? -1.0 : r);
}

// psi = asinh(tan phi) - e atanh(e sin phi), cos phi > 0.
inline double isometric_latitude(double e2, double sin_phi, double cos_phi) {
  // asinh(tan phi), from the side of the sine that keeps its digits.
  double spherical =
      sin_phi >= 0.0 ? std::log((1.0 + sin_phi) / cos_phi) : -std::log((1.0 - sin_phi) / cos_phi);
  return spherical - e_atanh_es(e2, sin_phi);
}

// psi[i] = isometric_latitude(e2, sin_phi[i], cos_phi[i]) for i < n, the
// logarithms of the block evaluated together (within the last place of the
// library's); scratch holds n doubles.
inline void isometric_latitude_block(double e2, const double *sin_phi, const double *cos_phi, double *psi,
                                     double *scratch, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    double s = sin_phi[i];
    scratch[i] = s >= 0.0 ? (1.0 + s) / cos_phi[i] : (1.0 - s) / cos_phi[i];
  }
  pe_math::log_block(scratch, psi, n);
  for (std::size_t i = 0; i < n; ++i) {
    double s = sin_phi[i];
    double spherical = s >= 0.0 ? psi[i] : -psi[i];
    psi[i] = spherical - e_atanh_es(e2, s);
  }
}

// exp(-psi) = tan(pi/4 - chi/2), cos phi > 0.
inline double conformal_cotangent_half(double e2, double sin_phi, double cos_phi) {
  // exp(-psi) = c / (1 + s) exp(e atanh(e s)), the spherical part from the
  // side of the sine that keeps its digits; the exponent is at most
  // e atanh(e) (0.0068 on Earth ellipsoids), where seven terms of the
  // exponential's series leave less than u^7 / 7! = 2e-19.
  double spherical = sin_phi >= 0.0 ? cos_phi / (1.0 + sin_phi) : (1.0 - sin_phi) / cos_phi;
  double u = e_atanh_es(e2, sin_phi);
  if (e2 > 0.01) return spherical * std::exp(u);
  double u2 = u * u;
  return spherical * ((1.0 + u) + u2 * ((1.0 / 2 + u * (1.0 / 6)) +
                                        u2 * (1.0 / 24 + u * (1.0 / 120) + u2 * (1.0 / 720))));
}

}  // namespace pe_lat

#endif
