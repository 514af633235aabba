/*
 * Numerical library of the projection engine: angle folding and the engine's
 * tolerance test, trigonometry that is exact at multiples of pi/2, the
 * arithmetic-geometric mean, Carlson's symmetric elliptic integrals, Legendre's
 * elliptic integrals of the three kinds, Jacobi elliptic functions of real and
 * complex argument, complex arithmetic on pairs of doubles, a bracketing root
 * finder and small plane and space geometry helpers.
 *
 * All functions are pure: they keep no state, allocate nothing and report no
 * errors; input outside a function's domain gives NaN or an infinity.
 * Angles are radians; elliptic parameters are m = k^2.
 */
#ifndef PE_NUMERICS_H
#define PE_NUMERICS_H

#include "pe/pe_base.h"

PE_EXTERN_C_BEGIN

/* ---- Angle folding, tolerance test and W ---- */
double pe_delta(double x);                       /* fold into [-pi, pi] */
double pe_delta_center(double x, double center); /* fold into [c-pi, c+pi] */
int pe_eq(double x, double y);                   /* relative 2^-48 test */
int pe_eq_eps(double x, double y, double eps);   /* same test, given eps */
double pe_w(double e2, double phi);              /* sqrt(1 - e2 sin^2 phi) */

/* ---- Exact trigonometry ---- */
double pe_cos(double x);
double pe_sin(double x);
/* Both of pe_sin and pe_cos at once, the very same values. */
void pe_sincos(double x, double *sine, double *cosine);
double pe_cos_eps(double x, double eps);
double pe_sin_eps(double x, double eps);
double pe_tan_eps(double x, double eps);

/* ---- Arithmetic-geometric mean and Carlson's integrals ---- */
int pe_agm(double a[], double b[], double c[], int count);
double pe_rf(double x, double y, double z);
double pe_rd(double x, double y, double z);
double pe_rc(double x, double y);
double pe_rj(double x, double y, double z, double p);

/* ---- Legendre's elliptic integrals ---- */
double pe_ellint1(double m);
double pe_elliptic1_complete(double m);
double pe_ellint2(double m);
double pe_elliptic2_complete(double m);
double pe_ellint3(double n, double m);
double pe_elliptic3_complete(double n, double m);
double pe_iellint1amp(double phi, double m);
double pe_elliptic1(double phi, double m);
double pe_iellint2amp(double phi, double m);
double pe_elliptic2(double phi, double m);
double pe_iellint3amp(double n, double phi, double m);
double pe_elliptic3(double n, double phi, double m);
double pe_iellint1(double u, double m);           /* amplitude am(u | m) */
double pe_iellint2(double u, double m);           /* E(am(u | m) | m) */
double pe_iellint3(double n, double u, double m); /* Pi(n; am(u | m) | m) */

/* ---- Jacobi elliptic functions ---- */
double pe_sn(double u, double m);
double pe_cn(double u, double m);
double pe_dn(double u, double m);
void pe_zsn(double x, double y, double m, double *re, double *im);
void pe_zcn(double x, double y, double m, double *re, double *im);
void pe_zdn(double x, double y, double m, double *re, double *im);
/* All three at once, for the price of one: (re, im) pairs. */
void pe_zsncndn(double x, double y, double m, double sn[2], double cn[2], double dn[2]);
/* What the functions of every argument share for one parameter m (its
   descending Landen sequence), made once for many arguments; the same
   values as the forms above. */
typedef struct pe_jacobi_parameter_t {
  double m;
  int n; /* -1: m outside (0, 1), computed afresh */
  double scale;
  double ratio[50]; /* c_i / a_i */
  double c[50];
  double e_over_f; /* E(phi | m) / F(phi | m) but for the sines' terms */
} pe_jacobi_parameter_t;
void pe_jacobi_parameter(double m, pe_jacobi_parameter_t *p);
/* sn, cn and dn of x + iy for the parameters m and 1 - m made as above. */
void pe_zsncndn_wconst(double x, double y, const pe_jacobi_parameter_t *m, const pe_jacobi_parameter_t *m1,
                       double sn[2], double cn[2], double dn[2]);
/* The three and E(am u | m) of u = x + iy together, for the mappings that
   need all four of one argument; the same values as pe_dcomp_iellint2. */
void pe_zsncndne(double x, double y, double m, double sn[2], double cn[2], double dn[2], double e[2]);
void pe_zsncndne_wconst(double x, double y, const pe_jacobi_parameter_t *m, const pe_jacobi_parameter_t *m1,
                        double sn[2], double cn[2], double dn[2], double e[2]);
/* The same four with the real parts' integrals taken from the sines of
   the descents themselves instead of Carlson's integrals: no further
   transcendental calls, equal to those to a few units of the last place,
   and E follows the amplitude beyond +-K'(m) on the imaginary axis where
   the integral of sn y alone folds back. */
void pe_zsncndne_descent(double x, double y, const pe_jacobi_parameter_t *m, const pe_jacobi_parameter_t *m1,
                         double sn[2], double cn[2], double dn[2], double e[2]);
void pe_ziellint2(double x, double y, double m, double *re, double *im);
/* The same four through Jacobi's theta functions, for parameters whose nome
   is below 1e-3 (m up to about 0.016, every Earth ellipsoid's e^2): one sine,
   cosine and exponential per argument. pe_jacobi_theta returns 0 (and marks
   the record unusable) for other m, and pe_zsncndne_theta returns 0 without
   writing when |y| > K'(m), outside the strip where the series' lengths
   hold; the values agree with the descents' to a few units of the last
   place of sn, cn, dn and E. */
typedef struct pe_jacobi_theta_t {
  int usable;
  double m, k, k1; /* m, K(m), K(1 - m) */
  double v_scale;  /* pi / (2K) */
  double e_over_k; /* E(m) / K(m) */
  double odd[4];   /* 2 q^((n + 1/2)^2) */
  double even[4];  /* 2 q^(n^2), from n = 1 */
  double sn_factor, cn_factor, dn_factor;
} pe_jacobi_theta_t;
int pe_jacobi_theta(double m, pe_jacobi_theta_t *t);
int pe_zsncndne_theta(double x, double y, const pe_jacobi_theta_t *t, double sn[2], double cn[2],
                      double dn[2], double e[2]);

/* ---- Complex arithmetic on (re, im) pairs ---- */
/* The modulus without overflow for large parts; inline, as the complex
   Newton iterations call it once or twice a step. */
inline double pe_zabs(double x, double y) {
  double a = __builtin_fabs(x), b = __builtin_fabs(y);
  if (a + b == 0.0) return 0.0;
  if (a > b) {
    double r = b / a;
    return a * __builtin_sqrt(1.0 + r * r);
  }
  double r = a / b;
  return b * __builtin_sqrt(1.0 + r * r);
}
double pe_zarg(double x, double y);
void pe_zmul(double x1, double y1, double x2, double y2, double *re, double *im);
void pe_zinv(double x, double y, double *re, double *im);
void pe_zdiv(double x1, double y1, double x2, double y2, double *re, double *im);
void pe_zexp(double x, double y, double *re, double *im);
void pe_zlog(double x, double y, double *re, double *im);
void pe_zsqrt(double x, double y, double *re, double *im);
void pe_zasin(double x, double y, double *re, double *im);
void pe_zatan(double x, double y, double *re, double *im);
void pe_ztanh(double x, double y, double *re, double *im);
void pe_zatanh(double x, double y, double *re, double *im);

/* Complex numbers passed by value. */
typedef struct pe_dcomp_t {
  double re;
  double im;
} pe_dcomp_t;

inline double pe_dcomp_abs(pe_dcomp_t z) { return pe_zabs(z.re, z.im); }
double pe_dcomp_arg(pe_dcomp_t z);
/* Sum, difference, product and quotient are defined here, inline: the
   projections' complex iterations spend most of their time in them. */
inline pe_dcomp_t pe_dcomp_add(pe_dcomp_t z, pe_dcomp_t w) {
  pe_dcomp_t r = {z.re + w.re, z.im + w.im};
  return r;
}
inline pe_dcomp_t pe_dcomp_sub(pe_dcomp_t z, pe_dcomp_t w) {
  pe_dcomp_t r = {z.re - w.re, z.im - w.im};
  return r;
}
inline pe_dcomp_t pe_dcomp_mult(pe_dcomp_t z, pe_dcomp_t w) {
  pe_dcomp_t r = {z.re * w.re - z.im * w.im, z.re * w.im + z.im * w.re};
  return r;
}
inline pe_dcomp_t pe_dcomp_div(pe_dcomp_t z, pe_dcomp_t w) {
  /* Smith's method: the larger part of the divisor is divided into the other. */
  double wr = __builtin_fabs(w.re), wi = __builtin_fabs(w.im);
  if (wr >= wi) {
    double r = w.im / w.re;
    double d = w.re + r * w.im;
    pe_dcomp_t q = {(z.re + r * z.im) / d, (z.im - r * z.re) / d};
    return q;
  }
  double r = w.re / w.im;
  double d = w.im + r * w.re;
  pe_dcomp_t q = {(r * z.re + z.im) / d, (r * z.im - z.re) / d};
  return q;
}
pe_dcomp_t pe_dcomp_conjg(pe_dcomp_t z);
pe_dcomp_t pe_dcomp_exp(pe_dcomp_t z);
pe_dcomp_t pe_dcomp_inv(pe_dcomp_t z);
pe_dcomp_t pe_dcomp_log(pe_dcomp_t z);
pe_dcomp_t pe_dcomp_sqrt(pe_dcomp_t z);
pe_dcomp_t pe_dcomp_sin(pe_dcomp_t z);
pe_dcomp_t pe_dcomp_cos(pe_dcomp_t z);
pe_dcomp_t pe_dcomp_tan(pe_dcomp_t z);
pe_dcomp_t pe_dcomp_asin(pe_dcomp_t z);
pe_dcomp_t pe_dcomp_atan(pe_dcomp_t z);
pe_dcomp_t pe_dcomp_cosh(pe_dcomp_t z);
pe_dcomp_t pe_dcomp_sinh(pe_dcomp_t z);
pe_dcomp_t pe_dcomp_tanh(pe_dcomp_t z);
pe_dcomp_t pe_dcomp_atanh(pe_dcomp_t z);
pe_dcomp_t pe_dcomp_sn(pe_dcomp_t z, double m);
pe_dcomp_t pe_dcomp_iellint2(pe_dcomp_t z, double m);

/* ---- Root finding ---- */
/* Brent's method on [0, pi/2]; f must change sign there. */
double pe_zeroin(void *data, double (*f)(double x, void *data));

/* ---- Plane and space geometry ---- */
void pe_is_ccw(double x1, double y1, double x2, double y2, double x3, double y3, int *orientation,
               int *collinear_kind);
int pe_is_point_in_triangle(double x1, double y1, double x2, double y2, double x3, double y3, double px,
                            double py);
void pe_vector3d_cross_product(const double a[3], const double b[3], double out[3]);
double pe_vector3d_dot_product(const double a[3], const double b[3]);
double pe_vector3d_magnitude(const double a[3]);
void pe_plane_equation_coefficients(const double p1[3], const double p2[3], const double p3[3],
                                    double plane[4], int normalise, int orientation);
void pe_xyminmax_from_coordarray(const double coord[][2], int n, double minimum[2], double maximum[2]);

PE_EXTERN_C_END

#endif
