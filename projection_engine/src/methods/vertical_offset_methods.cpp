// The two equation-based vertical methods: a constant height offset, and an
// offset with a plane tilted north and east about an evaluation point (the
// inclinations are ratios, metres per metre, not arc-seconds).
#include "methods/vertical_methods.h"

#include <cmath>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"

namespace {

// Changes heights in place by a constant, or by a constant plus the rise of a tilted plane at the
// point. The forward and inverse functions of a method share one routine and differ in the
// direction passed to it, 0 or 1. The default, valid and usable functions come from a macro that
// is given the method's code list.
constexpr int offset_codes[] = {100060};  // Vertical_Offset
const pe_impl::Method_parameters offset_parameters = {offset_codes, 1};
// Vertical_Offset, Longitude_Of_Evaluation, Latitude_Of_Evaluation,
// Inclination_North, Inclination_East: the order missing ones are reported.
constexpr int slope_codes[] = {100060, 100062, 100061, 100063, 100064};
// The count is written by hand and must match the array: too small a number would leave the last
// codes unchecked, too large a one would read past the end.
const pe_impl::Method_parameters slope_parameters = {slope_codes, 5};

// A null parm counts as an offset of 0, and without heights or points the result is 0. With both
// factors 1 and an offset of 10, forward takes 5 to 15 and inverse takes 15 back to 5. The return
// value is n, with no test for finite results.
int offset_heights(double k1, double k2, const double parm[PE_PARM_MAX], int n, double *z, int direction) {
  if (!z || n < 1) return 0;
  const double v = parm ? parm[0] : 0.0;
  for (int i = 0; i < n; ++i) z[i] = direction == 0 ? k2 * (v + k1 * z[i]) : k1 * (k2 * z[i] - v);
  return n;
}

}  // namespace

extern "C" {

int pe_vtm_vertical_offset_and_slope_transform(const double s[2], double factor, double k1, double k2,
                                               const double parm[PE_PARM_MAX], int n, double coord[][2],
                                               double *z, int direction) {
  // Unlike the constant offset, this method cannot do without parameters, and s must be present
  // before the radii below are computed from it.
  if (!s || !parm) return 0;
  // The slots are fixed by position: 0 is the offset, 2 and 6 are the longitude and latitude of
  // the evaluation point, and 13 and 14 the inclinations. The order of slope_codes has no bearing
  // on them.
  const double v = parm[0], lam0 = parm[2], phi0 = parm[6], inc_n = parm[13], inc_e = parm[14];
  // The radii are taken once, at the evaluation latitude, and serve the whole batch, so phi0 must
  // already be in radians.
  const double rho0 = pe_m(s[0], s[1], phi0), nu0 = pe_n(s[0], s[1], phi0);
  if (!coord || !z || n < 1) return 0;
  for (int i = 0; i < n; ++i) {
    // The factor brings the point's coordinates to radians, the unit of lam0 and phi0; the array
    // itself is not changed.
    const double lam = factor * coord[i][0], phi = factor * coord[i][1];
    // The radii turn the angles into distances, which the inclinations turn into a rise: 0.001
    // radians north with a radius of 6000000 and an inclination of 0.001 gives 6. The eastward
    // part shrinks with the cosine of the point's own latitude. At the evaluation point the rise
    // is 0.
    const double slope =
        inc_n * rho0 * pe_delta(phi - phi0) + inc_e * nu0 * pe_delta(lam - lam0) * std::cos(phi);
    z[i] = direction == 0 ? v + k2 * (k1 * z[i] + slope) : k1 * (k2 * z[i] - v) - slope;
  }
  return n;
}

// The position of a point plays no part in a constant offset, so the coordinates are ignored and
// may be null.
int pe_vtm_vertical_offset_fwd(const pe_verttran_t *, const double *, double, double, double k1, double k2,
                               const double parm[PE_PARM_MAX], int n, double (*)[2], double *z) {
  return offset_heights(k1, k2, parm, n, z, 0);
}
int pe_vtm_vertical_offset_inv(const pe_verttran_t *, const double *, double, double, double k1, double k2,
                               const double parm[PE_PARM_MAX], int n, double (*)[2], double *z) {
  return offset_heights(k1, k2, parm, n, z, 1);
}
int pe_vtm_vertical_offset_and_slope_fwd(const pe_verttran_t *, const double s[2], double factor, double,
                                         double k1, double k2, const double parm[PE_PARM_MAX], int n,
                                         double coord[][2], double *z) {
  return pe_vtm_vertical_offset_and_slope_transform(s, factor, k1, k2, parm, n, coord, z, 0);
}
int pe_vtm_vertical_offset_and_slope_inv(const pe_verttran_t *, const double s[2], double factor, double,
                                         double k1, double k2, const double parm[PE_PARM_MAX], int n,
                                         double coord[][2], double *z) {
  return pe_vtm_vertical_offset_and_slope_transform(s, factor, k1, k2, parm, n, coord, z, 1);
}

// Neither method needs a file, so the usable check is constant, and the other two functions differ
// only in the list they pass on.
#define PE_EQUATION_VTM(key, list)                                                                   \
  int pe_vtm_##key##_defaults(pe_parameter_t *parms[PE_PARM_MAX]) {                                  \
    return pe_impl::store_method_defaults(list, parms);                                              \
  }                                                                                                  \
  int pe_vtm_##key##_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) { \
    return pe_impl::check_method_parameters(list, parms, name, err);                                 \
  }                                                                                                  \
  int pe_vtm_##key##_usable(pe_parameter_t *(*)[PE_PARM_MAX]) { return 1; }

PE_EQUATION_VTM(vertical_offset, offset_parameters)
PE_EQUATION_VTM(vertical_offset_and_slope, slope_parameters)
#undef PE_EQUATION_VTM

}  // extern "C"
