// Van der Grinten I, the world in a circle, on the sphere of radius a with
// the closed forward and the inverse that solves a cubic by the trigonometric
// method; and Van_der_Grinten_I_Auxiliary_Sphere for ellipsoidal data.
#include <algorithm>

#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/auxiliary_sphere.h"
#include "projections/module_support.h"
#include "projections/world_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

Point forward(double a, double dlam, double phi) {
  if (phi == 0.0 || std::fabs(phi) <= (1.0 + std::fabs(phi) * 0.5) * eps48) return {a * dlam, 0.0};
  double theta = std::asin(std::fmin(std::fabs(2.0 * phi / pi), 1.0));
  if (eq(dlam, 0.0) || at_pole(phi)) {
    double y = pi * a * std::tan(theta * 0.5);
    return {0.0, phi < 0.0 ? -y : y};
  }
  double A = std::fabs(pi / dlam - dlam / pi) * 0.5, A2 = A * A;
  double st = std::sin(theta), ct = std::cos(theta);
  double G = ct / (st + ct - 1.0);
  double P = G * (2.0 / st - 1.0), P2 = P * P;
  double Q = A2 + G;
  double x =
      pi * a * (A * (G - P2) + std::sqrt(A2 * (G - P2) * (G - P2) - (P2 + A2) * (G * G - P2))) / (P2 + A2);
  double y = pi * a * (P * Q - A * std::sqrt((A2 + 1.0) * (P2 + A2) - Q * Q)) / (P2 + A2);
  return {dlam < 0.0 ? -x : x, std::copysign(std::fabs(y), phi)};
}

Point inverse(double a, double x, double y) {
  double X = x / (pi * a), Y = y / (pi * a);
  double X2 = X * X, Y2 = Y * Y, R2 = X2 + Y2;
  // The map is the disc of radius pi a; beyond it the formulas still give
  // finite numbers, which are no point of the globe.
  if (!(R2 <= 1.0 || eq(R2, 1.0))) return no_point();
  double c1 = -std::fabs(Y) * (1.0 + R2);
  double c2 = c1 - 2.0 * Y2 + X2;
  double c3 = -2.0 * c1 + 1.0 + 2.0 * Y2 + R2 * R2;
  double a1 = (c1 - c2 * c2 / (3.0 * c3)) / c3;
  double m1 = 2.0 * std::sqrt(std::fabs(a1) / 3.0);
  double phi = 0.0;
  // On the equator the cubic has a double root, where the arccosine below
  // loses half the digits (1 cm of latitude); its latitude is 0.
  if (!eq(m1, 0.0) && !eq(Y, 0.0)) {
    double B = c2 / c3;
    double d = Y2 / c3 + B * (2.0 * B * B - 9.0 * c1 / c3) / 27.0;
    double r = std::clamp(3.0 * d / (a1 * m1), -1.0, 1.0);
    double theta1 = std::acos(r) / 3.0;
    phi = pi * (-m1 * std::cos(theta1 + pi / 3.0) - c2 / (3.0 * c3));
    if (y < 0.0) phi = -phi;
  }
  double d = 0.0;
  if (!eq(X, 0.0)) d = (R2 - 1.0 + std::sqrt(1.0 + 2.0 * (X2 - Y2) + R2 * R2)) * half_pi / X;
  return {d, phi};
}

constexpr Auxiliary_sphere_module auxiliary_van_der_grinten = {pe_prj_van_der_grinten_i_fwd,
                                                               pe_prj_van_der_grinten_i_inv,
                                                               nullptr,
                                                               pe_prj_van_der_grinten_i_auxs_constants,
                                                               0,
                                                               {},
                                                               0};

}  // namespace

extern "C" {

int pe_prj_van_der_grinten_i_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                 double coord[][2], const int32_t *, const double *) {
  double a = sphere[0];
  return forward_points(parm[Central_Meridian.slot], n, coord,
                        [a](double dlam, double phi) { return forward(a, dlam, phi); });
}

int pe_prj_van_der_grinten_i_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                 double coord[][2], const int32_t *, const double *) {
  double a = sphere[0];
  return inverse_points(parm[Central_Meridian.slot], n, coord,
                        [a](double x, double y) { return inverse(a, x, y); });
}

int pe_prj_van_der_grinten_i_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return valid_central_meridian(parms, name, err);
}

PE_WORLD_AUXILIARY_SPHERE_FUNCTIONS(van_der_grinten_i, auxiliary_van_der_grinten)

}  // extern "C"
