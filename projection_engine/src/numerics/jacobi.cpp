// Jacobi elliptic functions sn, cn and dn of real argument (descending Landen
// transformation over the arithmetic-geometric mean) and of complex argument
// (addition formulas with Jacobi's imaginary transformation), and
// E(am u | m) either from Carlson's integrals or from the descent's own sines.
#include "internal/numerics.h"

#include "numerics/math_constants.h"

using namespace pe_math;

namespace {

constexpr int agm_terms = 50;

// The descending Landen sequence of 0 < m < 1, which the functions of every
// argument share: the scale 2^n a_n and the ratios c_i / a_i.
void landen_of(double m, pe_jacobi_parameter_t *l) {
  double a[agm_terms], b[agm_terms], c[agm_terms];
  a[0] = 1.0;
  b[0] = std::sqrt(1.0 - m);
  c[0] = std::sqrt(m);
  l->m = m;
  l->n = pe_agm(a, b, c, agm_terms);
  l->scale = std::pow(2.0, l->n) * a[l->n];
  // E / F = 1 - (c_0^2 + 2 c_1^2 + ... + 2^n c_n^2) / 2 over the same
  // sequence, c_0^2 being m.
  double sum = m, weight = 1.0;
  for (int i = 1; i <= l->n; ++i) {
    l->ratio[i] = c[i] / a[i];
    l->c[i] = c[i];
    weight *= 2.0;
    sum += weight * c[i] * c[i];
  }
  l->e_over_f = 1.0 - 0.5 * sum;
}

void jacobi(double u, double m, double *sn, double *cn, double *dn);

// With e, also E(am u | m) = u E/F + c_1 sin phi_1 + ... + c_n sin phi_n,
// whose sines the descent takes anyway.
void jacobi_with(const pe_jacobi_parameter_t &l, double u, double *sn, double *cn, double *dn,
                 double *e = nullptr) {
  if (l.n < 0) {
    jacobi(u, l.m, sn, cn, dn);
    if (e) *e = pe_iellint2(u, l.m);
    return;
  }
  double phi[agm_terms];
  double sines = 0.0;
  phi[l.n] = l.scale * u;
  for (int i = l.n; i >= 1; --i) {
    // Below 2^-54 the ratio times the sine is under half a unit of phi's
    // last place, so the sum rounds to phi itself (and the sine's share of
    // E is as far below E's): the same value without the call.
    if (std::fabs(l.ratio[i]) < 0x1p-54) {
      phi[i - 1] = phi[i] * 0.5;
      continue;
    }
    // The last ratios of the sequence are tiny, and below 2^-26 the arcsine
    // rounds to its argument: no call for those.
    const double s = std::sin(phi[i]);
    double t = l.ratio[i] * s;
    sines += l.c[i] * s;
    phi[i - 1] = ((std::fabs(t) < 0x1p-26 ? t : std::asin(t)) + phi[i]) * 0.5;
  }
  *sn = std::sin(phi[0]);
  *cn = std::cos(phi[0]);
  *dn = std::cos(phi[0]) / std::cos(phi[1] - phi[0]);
  if (e) *e = u * l.e_over_f + sines;
}

void jacobi(double u, double m, double *sn, double *cn, double *dn) {
  if (m == 0.0) {
    *sn = pe_sin_eps(u, eps52);
    *cn = pe_cos_eps(u, eps52);
    *dn = 1.0;
    return;
  }
  if (m == 1.0) {
    *sn = std::tanh(u);
    *cn = *dn = 1.0 / std::cosh(u);
    return;
  }
  if (m > 1.0) {
    // Reciprocal-parameter transformation.
    double r = std::sqrt(m);
    double s1, c1, d1;
    jacobi(r * u, 1.0 / m, &s1, &c1, &d1);
    *sn = s1 / r;
    *cn = d1;
    *dn = c1;
    return;
  }
  pe_jacobi_parameter_t l;
  landen_of(m, &l);
  jacobi_with(l, u, sn, cn, dn);
}

struct Complex_parts {
  double s, c, d;     // sn, cn, dn of the real part with parameter m
  double s1, c1, d1;  // sn, cn, dn of the imaginary part with parameter 1 - m
  double den;         // cn1^2 + m sn^2 sn1^2
};

Complex_parts complex_parts(double x, double y, double m) {
  Complex_parts p;
  jacobi(x, m, &p.s, &p.c, &p.d);
  jacobi(y, 1.0 - m, &p.s1, &p.c1, &p.d1);
  p.den = p.c1 * p.c1 + m * p.s * p.s * p.s1 * p.s1;
  return p;
}

// With ex and ey, also the real integrals E(am x | m) and E(am y | 1 - m).
Complex_parts complex_parts(double x, double y, const pe_jacobi_parameter_t &m,
                            const pe_jacobi_parameter_t &m1, double *ex = nullptr, double *ey = nullptr) {
  Complex_parts p;
  jacobi_with(m, x, &p.s, &p.c, &p.d, ex);
  jacobi_with(m1, y, &p.s1, &p.c1, &p.d1, ey);
  p.den = p.c1 * p.c1 + m.m * p.s * p.s * p.s1 * p.s1;
  return p;
}

// The three functions of complex argument from the same parts.
void sn_of(const Complex_parts &p, double *re, double *im) {
  *re = p.s * p.d1 / p.den;
  *im = p.c * p.d * p.s1 * p.c1 / p.den;
}

void cn_of(const Complex_parts &p, double *re, double *im) {
  *re = p.c * p.c1 / p.den;
  *im = -p.s * p.d * p.s1 * p.d1 / p.den;
}

void dn_of(const Complex_parts &p, double m, double *re, double *im) {
  *re = p.d * p.c1 * p.d1 / p.den;
  *im = -m * p.s * p.c * p.s1 / p.den;
}

// E(am u | m) of u = x + iy by the addition formula, from the same parts
// and the real integrals ex = E(am x | m) and ey = E(am y | 1 - m).
void e_of(const Complex_parts &p, double m, double y, double ex, double ey, double e[2]) {
  e[0] = ex + m * p.s * p.c * p.d * p.s1 * p.s1 / p.den;
  e[1] = y - ey + (p.s1 * p.d1 / p.c1) * (1.0 - m * p.s * p.s / p.den);
}

// The same with the real integrals from Carlson's forms of sn x and sn y.
void e_of(const Complex_parts &p, double m, double y, double e[2]) {
  double m1 = 1.0 - m;
  double ex = p.s * pe_rf(1.0 - p.s * p.s, 1.0 - m * p.s * p.s, 1.0) -
              (m / 3.0) * p.s * p.s * p.s * pe_rd(1.0 - p.s * p.s, 1.0 - m * p.s * p.s, 1.0);
  double ey = p.s1 * pe_rf(1.0 - p.s1 * p.s1, 1.0 - m1 * p.s1 * p.s1, 1.0) -
              (m1 / 3.0) * p.s1 * p.s1 * p.s1 * pe_rd(1.0 - p.s1 * p.s1, 1.0 - m1 * p.s1 * p.s1, 1.0);
  e_of(p, m, y, ex, ey, e);
}

}  // namespace

extern "C" {

double pe_sn(double u, double m) {
  double s, c, d;
  jacobi(u, m, &s, &c, &d);
  return s;
}

double pe_cn(double u, double m) {
  double s, c, d;
  jacobi(u, m, &s, &c, &d);
  return c;
}

double pe_dn(double u, double m) {
  double s, c, d;
  jacobi(u, m, &s, &c, &d);
  return d;
}

void pe_zsn(double x, double y, double m, double *re, double *im) {
  const Complex_parts p = complex_parts(x, y, m);
  sn_of(p, re, im);
}

void pe_zcn(double x, double y, double m, double *re, double *im) {
  const Complex_parts p = complex_parts(x, y, m);
  cn_of(p, re, im);
}

void pe_zdn(double x, double y, double m, double *re, double *im) {
  const Complex_parts p = complex_parts(x, y, m);
  dn_of(p, m, re, im);
}

void pe_zsncndn(double x, double y, double m, double sn[2], double cn[2], double dn[2]) {
  const Complex_parts p = complex_parts(x, y, m);
  sn_of(p, &sn[0], &sn[1]);
  cn_of(p, &cn[0], &cn[1]);
  dn_of(p, m, &dn[0], &dn[1]);
}

void pe_jacobi_parameter(double m, pe_jacobi_parameter_t *p) {
  if (m > 0.0 && m < 1.0) {
    landen_of(m, p);
  } else {
    p->m = m;
    p->n = -1;
  }
}

void pe_zsncndn_wconst(double x, double y, const pe_jacobi_parameter_t *m, const pe_jacobi_parameter_t *m1,
                       double sn[2], double cn[2], double dn[2]) {
  const Complex_parts p = complex_parts(x, y, *m, *m1);
  sn_of(p, &sn[0], &sn[1]);
  cn_of(p, &cn[0], &cn[1]);
  dn_of(p, m->m, &dn[0], &dn[1]);
}

void pe_zsncndne(double x, double y, double m, double sn[2], double cn[2], double dn[2], double e[2]) {
  const Complex_parts p = complex_parts(x, y, m);
  sn_of(p, &sn[0], &sn[1]);
  cn_of(p, &cn[0], &cn[1]);
  dn_of(p, m, &dn[0], &dn[1]);
  e_of(p, m, y, e);
}

void pe_zsncndne_wconst(double x, double y, const pe_jacobi_parameter_t *m, const pe_jacobi_parameter_t *m1,
                        double sn[2], double cn[2], double dn[2], double e[2]) {
  const Complex_parts p = complex_parts(x, y, *m, *m1);
  sn_of(p, &sn[0], &sn[1]);
  cn_of(p, &cn[0], &cn[1]);
  dn_of(p, m->m, &dn[0], &dn[1]);
  e_of(p, m->m, y, e);
}

void pe_zsncndne_descent(double x, double y, const pe_jacobi_parameter_t *m, const pe_jacobi_parameter_t *m1,
                         double sn[2], double cn[2], double dn[2], double e[2]) {
  double ex, ey;
  const Complex_parts p = complex_parts(x, y, *m, *m1, &ex, &ey);
  sn_of(p, &sn[0], &sn[1]);
  cn_of(p, &cn[0], &cn[1]);
  dn_of(p, m->m, &dn[0], &dn[1]);
  e_of(p, m->m, y, ex, ey, e);
}

void pe_ziellint2(double x, double y, double m, double *re, double *im) {
  Complex_parts p = complex_parts(x, y, m);
  *re = pe_iellint2(x, m) + m * p.s * p.c * p.d * p.s1 * p.s1 / p.den;
  *im = y - pe_iellint2(y, 1.0 - m) + (p.d1 * p.s1 / p.c1) * (1.0 - m * p.s * p.s / p.den);
}

}  // extern "C"
