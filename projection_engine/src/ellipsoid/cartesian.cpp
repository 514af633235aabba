// Geodetic <-> geocentric Cartesian coordinates; the reverse direction takes
// two steps of Bowring's method.
#include "internal/ellipsoid.h"

#include "numerics/math_constants.h"
#include "internal/numerics.h"

using namespace pe_math;

namespace {

// An atan2 result steeper than a quarter turn, which a negative second argument gives close to the
// axis, is mirrored about the pole: 1.7 becomes pi - 1.7 = 1.4416.
double fold_latitude(double phi) {
  if (std::fabs(phi) > half_pi) return phi >= 0.0 ? pi - phi : -pi - phi;
  return phi;
}

}  // namespace

extern "C" {

void pe_curv_to_cart(double a, double e2, double phi, double lam, double h, double *x, double *y, double *z) {
  double l = pe_delta(lam);
  double n = pe_n(a, e2, phi);
  double cphi = std::cos(phi);
  *x = (n + h) * cphi * pe_cos(l);
  *y = (n + h) * cphi * std::sin(l);
  *z = ((1.0 - e2) * n + h) * pe_sin(phi);
}

void pe_cart_to_curv(double a, double e2, double x, double y, double z, double *phi, double *lam, double *h) {
  double p = pe_zabs(x, y);
  double b = a * std::sqrt(1.0 - e2);
  // On or next to the axis the longitude has no meaning, so it is set to 0, and z = 0 counts as
  // the north pole with h = -b.
  if (p == 0.0 || p <= (1.0 + p * 0.5) * eps48) {
    *lam = 0.0;
    *phi = z >= 0.0 ? half_pi : -half_pi;
    *h = std::fabs(z) - b;
    return;
  }
  *lam = std::atan2(y, x);
  double ep = b * e2 / (1.0 - e2);  // b e'^2
  double ae = a * e2;
  double t1 = std::atan2(a * z, b * p);
  double s = pe_sin(t1), c = pe_cos(t1);
  double phi1 = fold_latitude(std::atan2(z + ep * s * s * s, p - ae * c * c * c));
  double t2 = std::atan(b / a * std::tan(phi1));
  s = pe_sin(t2);
  c = pe_cos(t2);
  double phi2 = fold_latitude(std::atan2(z + ep * s * s * s, p - ae * c * c * c));
  // (a cos t3, b sin t3) is the foot point on the ellipse. Projecting the offset from it onto the
  // normal avoids dividing by cos phi, which vanishes at the poles.
  double t3 = std::atan(b / a * std::tan(phi2));
  *h = pe_sin(phi2) * (z - b * pe_sin(t3)) + pe_cos(phi2) * (p - a * pe_cos(t3));
  *phi = phi2;
}

}  // extern "C"
