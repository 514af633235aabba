// Eckert I to VI, Eckert's six pseudocylindrical world projections on the
// sphere of radius a, and the auxiliary-sphere forms of the equal-area IV and
// VI for ellipsoidal data. The constants are written out to the digits of the
// published formulas rather than recomputed, so every build gives the same
// numbers.
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/auxiliary_sphere.h"
#include "projections/module_support.h"
#include "projections/world_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

// Six pairs of kernels map one point between a longitude difference and latitude in radians and
// plane x, y for radius a. I, II, III and V are closed formulas, while the forwards of IV and VI
// first solve an equation for a parametric angle theta that their inverses get directly from y.
// The inverses return a longitude difference, and the central meridian goes separately to
// forward_points or inverse_points. PE_ECKERT_MODULE wraps the kernels as exported functions, and
// the IV and VI wrappers are named again in the auxiliary-sphere tables. The constants are shared
// between directions, so changing one in a forward alone breaks the round trip.
constexpr double k1 = 0.9213177319235613;   // 2 sqrt(2/(3 pi))
constexpr double s6 = 4.3416075273496055;   // sqrt(6 pi)
constexpr double s23 = 1.4472025091165353;  // sqrt(2 pi/3)
constexpr double s4 = 4.736662856426298;    // sqrt(pi (4 + pi))
constexpr double r4 = 2.6723758443732786;   // sqrt(4 + pi)
constexpr double rp = 1.772453850905516;    // sqrt(pi)
// Equals rp / r4: the IV forward multiplies by it and the inverse undoes it with r4 / rp.
constexpr double q4 = 0.6632502140885012;   // sqrt(pi/(4 + pi))
// The left side of the IV equation at theta = pi/2, which makes latitude pi/2 give theta = pi/2.
constexpr double t4 = 3.5707963267948966;   // 2 + pi/2
constexpr double s2 = 2.267508027238226;    // sqrt(2 + pi)
// Does the same for VI, where theta + sin(theta) reaches 1 + pi/2 at the pole.
constexpr double t6 = 2.5707963267948966;   // 1 + pi/2

// A sine computed from projected input, held to [-1, 1] so that input beyond
// a pole lands on it.
double clamp_unit(double s) { return (s < -1.0 || s > 1.0) ? (s > 0.0 ? 1.0 : -1.0) : s; }

// The width factor falls from 1 at the equator to 1/2 at the poles, so the poles are lines half as
// long as the equator.
Point eckert_i_fwd(double a, double dlam, double phi) {
  return {k1 * a * dlam * (1.0 - std::fabs(phi) / pi), k1 * a * phi};
}

Point eckert_i_inv(double a, double x, double y) {
  double phi = y / (k1 * a);
  // Checked before the division below; on the globe the divisor's factor stays between 1/2 and 1
  // and cannot vanish.
  if (!latitude_on_globe(&phi)) return no_point();
  return {x / ((1.0 - std::fabs(phi) / pi) * k1 * a), phi};
}

Point eckert_ii_fwd(double a, double dlam, double phi) {
  // g runs from 2 at the equator to 1 at a pole. At 30 degrees it is sqrt(2.5) = 1.5811, so y =
  // 1.4472 * 0.4189 a = 0.6062 a.
  double g = std::sqrt(4.0 - 3.0 * std::sin(std::fabs(phi)));
  double y = s23 * a * (2.0 - g);
  return {2.0 * a * g * dlam / s6, phi < 0.0 ? -y : y};
}

Point eckert_ii_inv(double a, double x, double y) {
  // Recovers g of the forward; for y = 0.6062 a, e = 1.5811 and (4 - 2.5) / 3 = 0.5, the sine of
  // 30 degrees.
  double e = 2.0 - std::fabs(y) / (a * s23);
  double phi = std::asin(clamp_unit((4.0 - e * e) / 3.0));
  return {x * s6 / (2.0 * a * e), y < 0.0 ? -phi : phi};
}

Point eckert_iii_fwd(double a, double dlam, double phi) {
  double q = 2.0 * phi / pi;
  // f goes from 1 at the equator to 0 at a pole, halving the width factor 1 + f from 2 to 1.
  double f = std::sqrt(1.0 - q * q);
  return {2.0 * a / s4 * dlam * (1.0 + f), 4.0 * a / s4 * phi};
}

Point eckert_iii_inv(double a, double x, double y) {
  double phi = y / (4.0 * a / s4);
  // Beyond the pole lines the square root has no real value.
  if (!latitude_on_globe(&phi)) return no_point();
  double q = 2.0 * phi / pi;
  double f = std::sqrt(1.0 - q * q);
  return {x / (2.0 * a / s4) / (1.0 + f), phi};
}

// The function whose root is theta; data points to the target value as a double.
double eckert_iv_theta_fn(double theta, void *data) {
  return theta + std::sin(theta) * std::cos(theta) + 2.0 * std::sin(theta) - *static_cast<double *>(data);
}

Point eckert_iv_fwd(double a, double dlam, double phi) {
  // Solved for the absolute latitude, so the target and theta are not negative; the sign is put
  // back afterwards.
  double target = t4 * std::sin(std::fabs(phi));
  double theta = pe_zeroin(&target, eckert_iv_theta_fn);
  if (phi < 0.0) theta = -theta;
  return {2.0 * a * (1.0 + std::cos(theta)) * dlam / s4, 2.0 * a * std::sin(theta) * q4};
}

Point eckert_iv_inv(double a, double x, double y) {
  // This is sin(theta), from the forward y solved for it.
  double s = y * r4 / (2.0 * a * rp);
  double e, ct;
  if (s >= -1.0 && s <= 1.0) {
    double theta = std::asin(s);
    ct = std::cos(theta);
    e = (theta + s * ct + 2.0 * s) / t4;
  } else {
    // Past a pole line the latitude becomes that pole, and x is scaled as on the pole line, where
    // 1 + ct is 1.
    e = s > 0.0 ? 1.0 : -1.0;
    ct = 6.123233995736766e-17;  // cos(pi/2) as computed in doubles
  }
  // NaN fails both range comparisons and takes the branch above, which would report the south
  // pole; this restores the NaN.
  if (std::isnan(s)) e = s;
  return {x * s4 / (2.0 * a * (1.0 + ct)), std::asin(clamp_unit(e))};
}

Point eckert_v_fwd(double a, double dlam, double phi) {
  return {a * (1.0 + std::cos(phi)) * dlam / s2, 2.0 * a * phi / s2};
}

Point eckert_v_inv(double a, double x, double y) {
  double phi = y * s2 / (2.0 * a);
  // With the latitude on the globe, 1 + cos(phi) is at least 1, up to rounding, so the division
  // below is sound.
  if (!latitude_on_globe(&phi)) return no_point();
  return {x * s2 / ((1.0 + std::cos(phi)) * a), phi};
}

// Newton steps of the Eckert VI forward; typically fewer than ten are taken.
constexpr int eckert_vi_steps = 52;

Point eckert_vi_fwd(double a, double dlam, double phi) {
  // The equation theta + sin(theta) = target is odd in theta, so southern latitudes need no
  // separate sign handling.
  double target = t6 * std::sin(phi);
  double theta = phi;
  for (int step = 0; step < eckert_vi_steps; ++step) {
    // The denominator is the derivative of theta + sin(theta). For 30 degrees the target is 1.2854
    // and theta goes 0.5236, 0.6639, 0.6669.
    double d = (theta + std::sin(theta) - target) / (1.0 + std::cos(theta));
    if (!(std::fabs(d) > eps48)) break;  // also ends on NaN
    theta -= d;
  }
  return {a * (1.0 + std::cos(theta)) * dlam / s2, 2.0 * a * theta / s2};
}

Point eckert_vi_inv(double a, double x, double y) {
  double theta = y * s2 / (2.0 * a);
  // No iteration is needed this way. The sum never decreases with theta, so a y beyond a pole line
  // takes s past 1 in size and clamp_unit returns the pole.
  double s = (std::sin(theta) + theta) / t6;
  return {x * s2 / ((1.0 + std::cos(theta)) * a), std::asin(clamp_unit(s))};
}

// Names the spherical functions generated by the macro below, so the auxiliary form runs the same
// formulas; IV and VI list no parameter of their own.
constexpr Auxiliary_sphere_module auxiliary_eckert_iv = {
    pe_prj_eckert_iv_fwd, pe_prj_eckert_iv_inv, nullptr, pe_prj_eckert_iv_auxs_constants, 0, {}, 0};
constexpr Auxiliary_sphere_module auxiliary_eckert_vi = {
    pe_prj_eckert_vi_fwd, pe_prj_eckert_vi_inv, nullptr, pe_prj_eckert_vi_auxs_constants, 0, {}, 0};

}  // namespace

extern "C" {

// The key is pasted into both the exported names and the kernel names: eckert_i makes
// pe_prj_eckert_i_fwd call eckert_i_fwd. A new projection therefore needs two kernels with
// matching names and the same argument order. Only sphere[0] is read, so the eccentricity has no
// effect here.
#define PE_ECKERT_MODULE(key)                                                                              \
  int pe_prj_##key##_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2], \
                         const int32_t *, const double *) {                                                \
    double a = sphere[0];                                                                                  \
    return forward_points(parm[Central_Meridian.slot], n, coord,                                           \
                          [a](double dlam, double phi) { return key##_fwd(a, dlam, phi); });               \
  }                                                                                                        \
  int pe_prj_##key##_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2], \
                         const int32_t *, const double *) {                                                \
    double a = sphere[0];                                                                                  \
    return inverse_points(parm[Central_Meridian.slot], n, coord,                                           \
                          [a](double x, double y) { return key##_inv(a, x, y); });                         \
  }                                                                                                        \
  int pe_prj_##key##_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {       \
    return valid_central_meridian(parms, name, err);                                                       \
  }

PE_ECKERT_MODULE(eckert_i)
PE_ECKERT_MODULE(eckert_ii)
PE_ECKERT_MODULE(eckert_iii)
PE_ECKERT_MODULE(eckert_iv)
PE_ECKERT_MODULE(eckert_v)
PE_ECKERT_MODULE(eckert_vi)
#undef PE_ECKERT_MODULE

PE_WORLD_AUXILIARY_SPHERE_FUNCTIONS(eckert_iv, auxiliary_eckert_iv)
PE_WORLD_AUXILIARY_SPHERE_FUNCTIONS(eckert_vi, auxiliary_eckert_vi)

}  // extern "C"
