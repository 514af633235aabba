// Complex arithmetic on (real, imaginary) pairs written through out-pointers.
#include "internal/numerics.h"

#include "numerics/math_constants.h"

using namespace pe_math;

extern "C" {

// Builds the complex functions from a few primitives: the root, arcsine, arctangent and inverse
// hyperbolic tangent all go through pe_zlog, so their branches follow from the angle chosen here,
// between -pi and pi. Inputs arrive by value, so a caller may pass its own input variables as
// outputs.
double pe_zarg(double x, double y) {
  if (x == 0.0 && y == 0.0) return 0.0;
  return std::atan2(y, x);
}

void pe_zmul(double x1, double y1, double x2, double y2, double *re, double *im) {
  double r = x1 * x2 - y1 * y2;
  double i = y1 * x2 + x1 * y2;
  *re = r;
  *im = i;
}

// Zero input divides 0 by 0 and gives NaN in both parts, which pe_zdiv passes on.
void pe_zinv(double x, double y, double *re, double *im) {
  double q = y * y + x * x;
  double r = x / q, i = -y / q;
  *re = r;
  *im = i;
}

void pe_zdiv(double x1, double y1, double x2, double y2, double *re, double *im) {
  double ir, ii;
  pe_zinv(x2, y2, &ir, &ii);
  pe_zmul(x1, y1, ir, ii, re, im);
}

void pe_zexp(double x, double y, double *re, double *im) {
  double e = std::exp(x);
  double r = e * std::cos(y), i = e * std::sin(y);
  *re = r;
  *im = i;
}

void pe_zlog(double x, double y, double *re, double *im) {
  double r = std::log(pe_zabs(x, y));
  double i = pe_zarg(x, y);
  *re = r;
  *im = i;
}

void pe_zsqrt(double x, double y, double *re, double *im) {
  double lr, li;
  pe_zlog(x, y, &lr, &li);
  // Halving the logarithm gives the root: for -4 it is (1.386, pi), halved to (0.693, pi/2), which
  // is 2i.
  pe_zexp(lr * 0.5, li * 0.5, re, im);
}

void pe_zasin(double x, double y, double *re, double *im) {
  double wr, wi;
  pe_zsqrt(1.0 - x * x + y * y, -2.0 * x * y, &wr, &wi);
  double lr, li;
  // asin z = -i log(iz + sqrt(1 - z^2)), with iz = (-y, x); the factor -i swaps the parts below.
  pe_zlog(wr - y, x + wi, &lr, &li);
  *re = li;
  *im = -lr;
}

void pe_zatan(double x, double y, double *re, double *im) {
  // (i/2) (log(1 - iz) - log(1 + iz))
  double ar, ai, br, bi;
  pe_zlog(1.0 + y, -x, &ar, &ai);
  pe_zlog(1.0 - y, x, &br, &bi);
  double dr = ar - br, di = ai - bi;
  *re = -0.5 * di;
  *im = 0.5 * dr;
}

void pe_ztanh(double x, double y, double *re, double *im) {
  double e1r, e1i, e2r, e2i;
  pe_zexp(x, y, &e1r, &e1i);
  pe_zexp(-x, -y, &e2r, &e2i);
  pe_zdiv(e1r - e2r, e1i - e2i, e1r + e2r, e1i + e2i, re, im);
}

void pe_zatanh(double x, double y, double *re, double *im) {
  double l1r, l1i, l2r, l2i;
  pe_zlog(1.0 + x, y, &l1r, &l1i);
  pe_zlog(1.0 - x, -y, &l2r, &l2i);
  *re = (l1r - l2r) * 0.5;
  *im = (l1i - l2i) * 0.5;
}

}  // extern "C"
