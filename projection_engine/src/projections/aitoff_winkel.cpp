// Aitoff, Hammer-Aitoff, Winkel I and Winkel II: four world projections on the
// sphere of radius a that keep no constants (Winkel I and II take cos phi1
// from the parameters at every call).
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"
#include "projections/world_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

// One projection's formulas; cos_phi1 is read only by the Winkel pair.
struct Formulas {
  Point (*forward)(double a, double cos_phi1, double dlam, double phi);
  Point (*inverse)(double a, double cos_phi1, double x, double y);  // (delta, phi)
};

int run_forward(const Formulas &f, const double sphere[2], const double parm[PE_PARM_MAX], int n,
                double coord[][2]) {
  double a = sphere[0], c1 = std::cos(parm[Standard_Parallel_1.slot]);
  return forward_points(parm[Central_Meridian.slot], n, coord,
                        [&](double dlam, double phi) { return f.forward(a, c1, dlam, phi); });
}

int run_inverse(const Formulas &f, const double sphere[2], const double parm[PE_PARM_MAX], int n,
                double coord[][2]) {
  double a = sphere[0], c1 = std::cos(parm[Standard_Parallel_1.slot]);
  return inverse_points(parm[Central_Meridian.slot], n, coord,
                        [&](double x, double y) { return f.inverse(a, c1, x, y); });
}

// alpha / sin alpha of the Aitoff (1 at the centre).
double aitoff_k(double alpha) { return near_zero(alpha) ? 1.0 : alpha / std::sin(alpha); }

Point aitoff_fwd(double a, double, double dlam, double phi) {
  double k = aitoff_k(std::acos(std::cos(phi) * std::cos(dlam * 0.5)));
  return {2.0 * a * k * std::cos(phi) * std::sin(dlam * 0.5), a * k * std::sin(phi)};
}

Point aitoff_inv(double a, double, double x, double y) {
  double rho = std::sqrt(y * y + x * 0.5 * (x * 0.5));
  double c = rho / a;
  double g = rho * std::cos(c);
  if (near_zero(g)) return {0.0, 0.0};
  return {2.0 * std::atan2(std::sin(c) * x * 0.5, g), std::asin(std::sin(c) * y / rho)};
}

Point hammer_fwd(double a, double, double dlam, double phi) {
  double w = std::sqrt(2.0 / (1.0 + std::cos(phi) * std::cos(dlam * 0.5)));
  return {2.0 * a * w * std::cos(phi) * std::sin(dlam * 0.5), a * w * std::sin(phi)};
}

Point hammer_inv(double a, double, double x, double y) {
  // z = 1/w of the forward, so 2z^2 - 1 = cos(phi) cos(dlam/2), which is
  // negative outside the map's ellipse x^2 + 4y^2 <= 8a^2 (and z NaN beyond
  // twice it): such points have no image.
  double z = std::sqrt(16.0 * a * a - 4.0 * y * y - x * x) / (4.0 * a);
  double c = 2.0 * z * z - 1.0;
  if (!(c >= 0.0 || eq(2.0 * z * z, 1.0))) return no_point();
  // sin(phi) = y z / a and sin(dlam/2) = x tan(phi) / (2y) reach 1 at the
  // poles and the 180th meridian, where their arcsines lose half the digits
  // (and rounding pushes them past 1); with cos(phi) sin(dlam/2) = z x / (2a)
  // both angles come from atan2 at full precision.
  double sx = z * x / (2.0 * a);
  double phi = std::atan2(y * z / a, std::hypot(sx, c));
  if (near_zero(y)) return {4.0 * std::asin(x / (4.0 * a)), phi};
  if (at_pole(phi)) return {0.0, phi};
  return {2.0 * std::atan2(sx, c), phi};
}

Point winkel_i_fwd(double a, double c1, double dlam, double phi) {
  return {a * dlam * (std::cos(phi) + c1) * 0.5, a * phi};
}

Point winkel_i_inv(double a, double c1, double x, double y) {
  double phi = y / a;
  if (!latitude_on_globe(&phi)) return no_point();
  return {2.0 * x / ((std::cos(phi) + c1) * a), phi};
}

// The elliptical parallel length of Winkel II, 0 beyond the poles.
double winkel_ii_length(double phi) {
  double q = 2.0 * phi / pi;
  return std::fabs(q) <= 1.0 ? std::sqrt(1.0 - q * q) : 0.0;
}

Point winkel_ii_fwd(double a, double c1, double dlam, double phi) {
  return {a * dlam * (winkel_ii_length(phi) + c1) * 0.5, a * phi};
}

Point winkel_ii_inv(double a, double c1, double x, double y) {
  double phi = y / a;
  if (!latitude_on_globe(&phi)) return no_point();
  return {2.0 * x / ((winkel_ii_length(phi) + c1) * a), phi};
}

constexpr Formulas aitoff = {aitoff_fwd, aitoff_inv};
constexpr Formulas hammer_aitoff = {hammer_fwd, hammer_inv};
constexpr Formulas winkel_i = {winkel_i_fwd, winkel_i_inv};
constexpr Formulas winkel_ii = {winkel_ii_fwd, winkel_ii_inv};

int valid_with_parallel(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Central_Meridian, error},
                           {Standard_Parallel_1, error}});
}

}  // namespace

extern "C" {

#define PE_WORLD_MODULE(key, valid)                                                                        \
  int pe_prj_##key##_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2], \
                         const int32_t *, const double *) {                                                \
    return run_forward(key, sphere, parm, n, coord);                                                       \
  }                                                                                                        \
  int pe_prj_##key##_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2], \
                         const int32_t *, const double *) {                                                \
    return run_inverse(key, sphere, parm, n, coord);                                                       \
  }                                                                                                        \
  int pe_prj_##key##_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {       \
    return valid(parms, name, err);                                                                        \
  }

PE_WORLD_MODULE(aitoff, valid_central_meridian)
PE_WORLD_MODULE(hammer_aitoff, valid_central_meridian)
PE_WORLD_MODULE(winkel_i, valid_with_parallel)
PE_WORLD_MODULE(winkel_ii, valid_with_parallel)
#undef PE_WORLD_MODULE

}  // extern "C"
