// Small pieces shared by the world (pseudocylindrical, interrupted and
// polyhedral) projections: the auxiliary angle of the Mollweide equations, the
// snapping of values that overshoot a bound only by rounding, and the range
// test of the latitudes their inverses produce.
#ifndef PE_SRC_PROJECTIONS_WORLD_SUPPORT_H
#define PE_SRC_PROJECTIONS_WORLD_SUPPORT_H

#include <cmath>
#include <cstddef>

#include "internal/numerics.h"
#include "numerics/math_constants.h"
#include "projections/auxiliary_sphere.h"
#include "projections/module_support.h"

namespace pe_prj {

// The root theta in [0, pi/2] of 2 theta + sin 2 theta = pi sin|phi|, with the
// sign of phi: the auxiliary angle of the Mollweide forward (NaN for NaN).
double mollweide_theta(double phi);
// The same with sin and cos of theta, as the root's Newton steps left
// them (within a few places of std::sin and std::cos of theta).
double mollweide_theta(double phi, double *sine, double *cosine);
// sin and cos of theta for n latitudes, as the Newton steps left them (within
// a few places of std::sin and std::cos of theta, like the form above), with
// the latitudes' sines and the start angles' sines and cosines taken a block
// at a time; phi overlaps neither output.
void mollweide_theta_block(const double *phi, double *sine, double *cosine, std::size_t n);

// The root theta in [0, pi/2] of 2 theta + sin 2 theta = target.
double mollweide_root(double target);

// The Mollweide inverse for the normalised northing s = y / Y: the latitude
// (input beyond the map lands on a pole) and the auxiliary angle theta.
void mollweide_latitude(double s, double *phi, double *theta);

// A value beyond +-bound that equals it under the tolerance test becomes
// +-bound; any other value is returned as it is.
inline double snap_to_bound(double v, double bound) {
  if (std::fabs(v) > bound && pe_math::eq(std::fabs(v), bound)) return std::copysign(bound, v);
  return v;
}

// True when phi is a latitude of the globe; one beyond a pole by rounding
// only is set to the pole. A latitude past a pole (or NaN) has no point.
inline bool latitude_on_globe(double *phi) {
  if (std::fabs(*phi) <= pe_math::half_pi) return true;
  if (!pe_math::at_pole(*phi)) return false;
  *phi = std::copysign(pe_math::half_pi, *phi);
  return true;
}

// A projected point, or (for the inverse formulas) a longitude difference
// and a latitude.
struct Point {
  double x, y;
};

inline Point no_point() { return {pe_math::nan(), pe_math::nan()}; }

// Replaces every point by f(x, y) -> Point; returns the count stored.
template <class Formula>
int each_point(int n, double coord[][2], Formula f) {
  if (n <= 0) return 0;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    Point p = f(coord[i][0], coord[i][1]);
    count += store(coord[i], p.x, p.y);
  }
  return count;
}

// Runs a closed forward formula f(dlam, phi) -> (x, y) over the points, with
// dlam the folded longitude difference from lam0.
template <class Formula>
int forward_points(double lam0, int n, double coord[][2], Formula f) {
  return each_point(n, coord, [&](double lam, double phi) { return f(pe_delta(lam - lam0), phi); });
}

// Runs a closed inverse formula f(x, y) -> (delta, phi) over the points; the
// longitude is delta + lam0, folded.
template <class Formula>
int inverse_points(double lam0, int n, double coord[][2], Formula f) {
  return each_point(n, coord, [&](double x, double y) {
    Point p = f(x, y);
    return Point{pe_delta(p.x + lam0), p.y};
  });
}

// The parameter checks of the world modules that read only the central
// meridian, and of their auxiliary-sphere forms.
int valid_central_meridian(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err);
int valid_auxiliary_sphere(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err);

}  // namespace pe_prj

// The four functions of the auxiliary-sphere module pe_prj_<key>_auxs made
// from its description (an Auxiliary_sphere_module named module); expand
// inside extern "C".
#define PE_WORLD_AUXILIARY_SPHERE_FUNCTIONS(key, module)                                                  \
  int pe_prj_##key##_auxs_constants(pe_constants_t *constants, const double sphere[2],                    \
                                    const double parm[PE_PARM_MAX]) {                                     \
    return pe_prj::auxiliary_sphere_constants(module, constants, sphere, parm);                           \
  }                                                                                                       \
  int pe_prj_##key##_auxs_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,              \
                              double coord[][2], const int32_t *ivals, const double *dvals) {             \
    return pe_prj::auxiliary_sphere_forward(module, sphere, parm, n, coord, ivals, dvals);                \
  }                                                                                                       \
  int pe_prj_##key##_auxs_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,              \
                              double coord[][2], const int32_t *ivals, const double *dvals) {             \
    return pe_prj::auxiliary_sphere_inverse(module, sphere, parm, n, coord, ivals, dvals);                \
  }                                                                                                       \
  int pe_prj_##key##_auxs_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) { \
    return pe_prj::valid_auxiliary_sphere(parms, name, err);                                              \
  }

namespace pe_prj {}  // namespace pe_prj

#endif
