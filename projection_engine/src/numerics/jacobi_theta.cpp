// sn, cn, dn and E(am u | m) of complex u through Jacobi's theta functions,
// for the small parameters of the Earth's ellipsoids. There the nome q is
// below 1e-3 and every series is down to the last place after four terms
// across the whole strip |Im u| <= K', so the four functions cost one sine
// and cosine, one exponential and a division, where the Landen descents
// take a sine and an arcsine per level of both parameters.
#include <cmath>

#include "internal/numerics.h"
#include "numerics/math_constants.h"

using namespace pe_math;

extern "C" {

int pe_jacobi_theta(double m, pe_jacobi_theta_t *t) {
  t->usable = 0;
  if (!(m > 0.0 && m < 0.5)) return 0;
  const double k = pe_ellint1(m), k1 = pe_ellint1(1.0 - m);
  // ln q = -pi K' / K; the series' lengths hold below 1e-3.
  const double log_q = -pi * k1 / k;
  if (!(log_q < std::log(1e-3))) return 0;
  t->m = m;
  t->k = k;
  t->k1 = k1;
  t->v_scale = half_pi / k;
  t->e_over_k = pe_ellint2(m) / k;
  double theta2 = 0.0, theta3 = 1.0, theta4 = 1.0;
  for (int n = 0; n < 4; ++n) {
    t->odd[n] = 2.0 * std::exp(log_q * (n + 0.5) * (n + 0.5));
    theta2 += t->odd[n];
  }
  for (int n = 1; n < 4; ++n) {
    t->even[n] = 2.0 * std::exp(log_q * n * n);
    theta3 += t->even[n];
    theta4 += (n % 2 ? -1.0 : 1.0) * t->even[n];
  }
  t->even[0] = 0.0;
  t->sn_factor = theta3 / theta2;
  t->cn_factor = theta4 / theta2;
  t->dn_factor = theta4 / theta3;
  t->usable = 1;
  return 1;
}

int pe_zsncndne_theta(double x, double y, const pe_jacobi_theta_t *t, double sn[2], double cn[2],
                      double dn[2], double e[2]) {
  if (!t->usable || !(std::fabs(y) <= t->k1)) return 0;
  // v = pi u / (2K) = a + ib; cos and sin of kv are
  // cos ka cosh kb - i sin ka sinh kb and sin ka cosh kb + i cos ka sinh kb,
  // the multiples of a by the rotation and those of b by powers of e^b.
  const double a = x * t->v_scale, b = y * t->v_scale;
  const double c1 = std::cos(a), s1 = std::sin(a);
  const double eb = std::exp(b), ebi = 1.0 / eb;
  double ck[8], sk[8], chk[8], shk[8];
  double up = 1.0, down = 1.0;
  ck[0] = 1.0, sk[0] = 0.0;
  for (int j = 1; j < 8; ++j) {
    ck[j] = ck[j - 1] * c1 - sk[j - 1] * s1;
    sk[j] = sk[j - 1] * c1 + ck[j - 1] * s1;
    up *= eb, down *= ebi;
    chk[j] = 0.5 * (up + down);
    shk[j] = 0.5 * (up - down);
  }
  // theta1 and theta2 over the odd multiples, theta3, theta4 and theta4'
  // over the even ones.
  double t1r = 0, t1i = 0, t2r = 0, t2i = 0;
  for (int n = 3; n >= 0; --n) {
    const int j = 2 * n + 1;
    const double sign = n % 2 ? -1.0 : 1.0;
    t1r += sign * t->odd[n] * sk[j] * chk[j];
    t1i += sign * t->odd[n] * ck[j] * shk[j];
    t2r += t->odd[n] * ck[j] * chk[j];
    t2i -= t->odd[n] * sk[j] * shk[j];
  }
  double t3r = 0, t3i = 0, t4r = 0, t4i = 0, d4r = 0, d4i = 0;
  for (int n = 3; n >= 1; --n) {
    const int j = 2 * n;
    const double sign = n % 2 ? -1.0 : 1.0;
    t3r += t->even[n] * ck[j] * chk[j];
    t3i -= t->even[n] * sk[j] * shk[j];
    t4r += sign * t->even[n] * ck[j] * chk[j];
    t4i -= sign * t->even[n] * sk[j] * shk[j];
    d4r -= sign * 2.0 * n * t->even[n] * sk[j] * chk[j];
    d4i -= sign * 2.0 * n * t->even[n] * ck[j] * shk[j];
  }
  t3r += 1.0, t4r += 1.0;
  const pe_dcomp_t inv4 = pe_dcomp_div({1.0, 0.0}, {t4r, t4i});
  auto ratio = [&](double f, double re, double im, double out[2]) {
    out[0] = f * (re * inv4.re - im * inv4.im);
    out[1] = f * (re * inv4.im + im * inv4.re);
  };
  ratio(t->sn_factor, t1r, t1i, sn);
  ratio(t->cn_factor, t2r, t2i, cn);
  ratio(t->dn_factor, t3r, t3i, dn);
  // E(am u) = u E / K + Z(u), Jacobi's zeta being pi / (2K) theta4' / theta4.
  double z[2];
  ratio(t->v_scale, d4r, d4i, z);
  e[0] = x * t->e_over_k + z[0];
  e[1] = y * t->e_over_k + z[1];
  return 1;
}

}  // extern "C"
