// Legendre's elliptic integrals of the first, second and third kinds, complete
// and incomplete, through Carlson's symmetric forms, and the amplitude
// function am(u | m) with its compositions.
//
// Amplitudes beyond pi/2 are reduced by quarter periods: with j = floor(|phi| /
// (pi/2)), F(phi) = j K + F(phi - j pi/2) for even j and (j + 1) K -
// F((j + 1) pi/2 - phi) for odd j, and likewise for E and Pi.
#include "internal/numerics.h"

#include "numerics/math_constants.h"

using namespace pe_math;

namespace {

// Unsigned parts of the integrals for an amplitude q in [0, pi/2].
double f_part(double q, double m) {
  double t = std::sin(q);
  return t * pe_rf(1.0 - t * t, 1.0 - m * t * t, 1.0);
}

double e_part(double q, double m) {
  double t = std::sin(q);
  double c2 = 1.0 - t * t;
  double d2 = 1.0 - m * t * t;
  return t * pe_rf(c2, d2, 1.0) - (m / 3.0) * t * t * t * pe_rd(c2, d2, 1.0);
}

double pi_part(double n, double q, double m) {
  double t = std::sin(q);
  double c2 = 1.0 - t * t;
  double d2 = 1.0 - m * t * t;
  return t * pe_rf(c2, d2, 1.0) + (n / 3.0) * t * t * t * pe_rj(c2, d2, 1.0, 1.0 - n * t * t);
}

bool is_odd(double j) { return std::fmod(j, 2.0) != 0.0; }

// Quarter-period reduction shared by the three kinds.
template <typename Part>
double reduce(double phi, double complete, Part part) {
  double p = std::fabs(phi);
  double s = phi >= 0.0 ? 1.0 : -1.0;
  double j = std::floor(p / half_pi);
  if (j < 1.0) return s * part(p);
  if (!is_odd(j)) return s * (j * complete + part(p - j * half_pi));
  return s * ((j + 1.0) * complete - part((j + 1.0) * half_pi - p));
}

bool near53(double x, double y) { return eq_eps(x, y, eps53); }

// Folds an amplitude into [-pi/2, pi/2] modulo pi.
double fold_half_turn(double phi) {
  double f = std::fmod(phi, pi);
  if (f > half_pi)
    f -= pi;
  else if (f < -half_pi)
    f += pi;
  return f;
}

}  // namespace

extern "C" {

double pe_ellint1(double m) {
  if (m < 1.0) return pe_rf(0.0, 1.0 - m, 1.0);
  if (eq_eps(m, 1.0, eps52)) return inf();
  return nan();
}
double pe_elliptic1_complete(double m) { return pe_ellint1(m); }

double pe_ellint2(double m) {
  if (m < 1.0) return pe_rf(0.0, 1.0 - m, 1.0) - (m / 3.0) * pe_rd(0.0, 1.0 - m, 1.0);
  if (eq_eps(m, 1.0, eps52)) return 1.0;
  return nan();
}
double pe_elliptic2_complete(double m) { return pe_ellint2(m); }

double pe_ellint3(double n, double m) {
  if (n == 0.0) return pe_ellint1(m);
  if (n == 1.0 || m == 1.0) return inf();
  if ((n > 1.0 && m <= 0.0) || m > 1.0) return nan();
  return pe_rf(0.0, 1.0 - m, 1.0) + (n / 3.0) * pe_rj(0.0, 1.0 - m, 1.0, 1.0 - n);
}
double pe_elliptic3_complete(double n, double m) { return pe_ellint3(n, m); }

double pe_iellint1amp(double phi, double m) {
  if (std::isnan(phi) || std::isnan(m)) return nan();
  double p = std::fabs(phi);
  double s = phi >= 0.0 ? 1.0 : -1.0;
  if (m > 1.0) return p == 0.0 ? 0.0 : nan();
  if (m == 1.0) {
    if (p > half_pi && !eq_eps(p, half_pi, eps52)) return nan();
    double t = std::sin(p);
    if (t == 1.0) return s * inf();
    return s * std::log((1.0 + t) / (1.0 - t)) * 0.5;
  }
  double k = p >= half_pi ? pe_ellint1(m) : 0.0;
  return reduce(phi, k, [m](double q) { return f_part(q, m); });
}
double pe_elliptic1(double phi, double m) { return pe_iellint1amp(phi, m); }

double pe_iellint2amp(double phi, double m) {
  if (std::isnan(phi) || std::isnan(m)) return nan();
  if (m > 1.0) return std::fabs(phi) == 0.0 ? 0.0 : nan();
  double e = std::fabs(phi) >= half_pi ? pe_ellint2(m) : 0.0;
  return reduce(phi, e, [m](double q) { return e_part(q, m); });
}
double pe_elliptic2(double phi, double m) { return pe_iellint2amp(phi, m); }

double pe_iellint3amp(double n, double phi, double m) {
  if (std::isnan(n) || std::isnan(phi) || std::isnan(m)) return nan();
  double p = std::fabs(phi);
  double s = phi >= 0.0 ? 1.0 : -1.0;
  double big_s = std::sin(phi);
  double c = (n >= 1.0 || m >= 1.0) ? std::asin(std::sqrt(1.0 / std::fmax(n, m))) : 0.0;

  // Case 1: no characteristic.
  if (n == 0.0) return pe_iellint1amp(phi, m);
  // Case 2: logarithmic singularity of m = 1 at and beyond the quarter period.
  if (n < 1.0 && near53(m, 1.0) && (p > half_pi || near53(p, half_pi))) return s * inf();
  // Case 3: beyond the critical amplitude of m > 1.
  if (n < 1.0 && m > 1.0 && std::asin(std::sqrt(1.0 / m)) < p) return nan();
  // Cases 4 and 6: n and m both critical; the integral repeats modulo pi (2 pi).
  bool case4 = n > 1.0 && m > 1.0 && c <= p;
  bool case6 = !case4 && n >= 1.0 && m == 1.0 && c <= p;
  if (case4 || case6) {
    if (near53(n, m)) return near53(p, c) ? s * inf() : nan();
    double h;
    if (case4) {
      h = std::fmod(phi, pi);
      if (c < std::fabs(h)) h = h >= 0.0 ? h - pi : h + pi;
    } else {
      h = std::fmod(phi, two_pi);
      if (c < std::fabs(h)) h = phi >= 0.0 ? h - two_pi : h + two_pi;
    }
    if (c > std::fabs(h)) return pe_iellint3amp(n, h, m);
    if (near53(std::fabs(h), c)) return h >= 0.0 ? inf() : -inf();
    return nan();
  }
  // Case 5.
  if (n == 1.0 && m > 1.0 && std::asin(std::sqrt(1.0 / m)) < p) return nan();
  // Case 7: n = 1 in closed form.
  if (n == 1.0 && m < 1.0) {
    if (near53(big_s * big_s, 1.0)) return big_s >= 0.0 ? inf() : -inf();
    double q = fold_half_turn(phi);
    double w = pe_w(m, q);
    double t = pe_tan_eps(q, eps53);
    return pe_iellint1amp(q, m) - (pe_iellint2amp(q, m) - w * t) / (1.0 - m);
  }
  // Case 8: the general Carlson form.
  if (n <= 1.0 || m >= 1.0) {
    double pc = p >= half_pi ? pe_ellint3(n, m) : 0.0;
    return reduce(phi, pc, [n, m](double q) { return pi_part(n, q, m); });
  }
  // Case 9: n > 1 and m < 1, through the characteristic m/n.
  if (big_s * big_s > 1.0 / n) return nan();
  double q = std::sqrt(n - 1.0 - m + m / n);
  double f = fold_half_turn(phi);
  double w = pe_w(m, f);
  double t = pe_tan_eps(f, eps53);
  return pe_iellint1amp(f, m) - pe_iellint3amp(m / n, f, m) + std::log((w + q * t) / (w - q * t)) / (2.0 * q);
}
double pe_elliptic3(double n, double phi, double m) { return pe_iellint3amp(n, phi, m); }

double pe_iellint1(double u, double m) {
  if (std::isnan(u) || std::isnan(m)) return nan();
  double au = std::fabs(u);
  double s = u >= 0.0 ? 1.0 : -1.0;
  if (m < 1.0) {
    double k = pe_ellint1(m);
    double j = std::floor(au / k);
    if (j >= 1.0) {
      if (is_odd(j)) return s * ((j + 1.0) * half_pi - std::asin(pe_sn((j + 1.0) * k - au, m)));
      return s * (j * half_pi + std::asin(pe_sn(au - j * k, m)));
    }
  }
  return s * std::asin(pe_sn(au, m));
}

double pe_iellint2(double u, double m) { return pe_iellint2amp(pe_iellint1(u, m), m); }

double pe_iellint3(double n, double u, double m) { return pe_iellint3amp(n, pe_iellint1(u, m), m); }

}  // extern "C"
