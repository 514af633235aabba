// Jacobi elliptic functions sn, cn and dn of real argument (descending Landen
// transformation over the arithmetic-geometric mean) and of complex argument
// (addition formulas with Jacobi's imaginary transformation).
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
  for (int i = 1; i <= l->n; ++i) l->ratio[i] = c[i] / a[i];
}

void jacobi(double u, double m, double *sn, double *cn, double *dn);

void jacobi_with(const pe_jacobi_parameter_t &l, double u, double *sn, double *cn, double *dn) {
  if (l.n < 0) {
    jacobi(u, l.m, sn, cn, dn);
    return;
  }
  double phi[agm_terms];
  phi[l.n] = l.scale * u;
  for (int i = l.n; i >= 1; --i) {
    // The last ratios of the sequence are tiny, and below 2^-26 the arcsine
    // rounds to its argument: no call for those.
    double t = l.ratio[i] * std::sin(phi[i]);
    phi[i - 1] = ((std::fabs(t) < 0x1p-26 ? t : std::asin(t)) + phi[i]) * 0.5;
  }
  *sn = std::sin(phi[0]);
  *cn = std::cos(phi[0]);
  *dn = std::cos(phi[0]) / std::cos(phi[1] - phi[0]);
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

Complex_parts complex_parts(double x, double y, const pe_jacobi_parameter_t &m, const pe_jacobi_parameter_t &m1) {
  Complex_parts p;
  jacobi_with(m, x, &p.s, &p.c, &p.d);
  jacobi_with(m1, y, &p.s1, &p.c1, &p.d1);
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

// E(am u | m) of u = x + iy by the addition formula, from the same parts:
// the real integrals of sn x with m and of sn y with 1 - m.
void e_of(const Complex_parts &p, double m, double y, double e[2]) {
  double m1 = 1.0 - m;
  double ex = p.s * pe_rf(1.0 - p.s * p.s, 1.0 - m * p.s * p.s, 1.0) -
              (m / 3.0) * p.s * p.s * p.s * pe_rd(1.0 - p.s * p.s, 1.0 - m * p.s * p.s, 1.0);
  double ey = p.s1 * pe_rf(1.0 - p.s1 * p.s1, 1.0 - m1 * p.s1 * p.s1, 1.0) -
              (m1 / 3.0) * p.s1 * p.s1 * p.s1 * pe_rd(1.0 - p.s1 * p.s1, 1.0 - m1 * p.s1 * p.s1, 1.0);
  e[0] = ex + m * p.s * p.c * p.d * p.s1 * p.s1 / p.den;
  e[1] = y - ey + (p.s1 * p.d1 / p.c1) * (1.0 - m * p.s * p.s / p.den);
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

void pe_ziellint2(double x, double y, double m, double *re, double *im) {
  Complex_parts p = complex_parts(x, y, m);
  *re = pe_iellint2(x, m) + m * p.s * p.c * p.d * p.s1 * p.s1 / p.den;
  *im = y - pe_iellint2(y, 1.0 - m) + (p.d1 * p.s1 / p.c1) * (1.0 - m * p.s * p.s / p.den);
}

}  // extern "C"
