// Mercator (normal-aspect conformal cylinder) on the sphere and, through the
// conformal latitude, on the ellipsoid; and Mercator_Auxiliary_Sphere, the
// spherical Mercator of an ellipsoidal datum used for web map tiles.
//
// Every layout of the constants begins with the scale terms (Mercator_scale),
// so the Mercator functions run directly on the auxiliary sphere's constants.
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/auxiliary_sphere.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

// The sphere's constants, and the start of every other layout.
struct Mercator_scale {
  double m1;  // cos phi1 / w(phi1); cos phi1 on a sphere
  double c;   // a m1: easting per radian of longitude
};

struct Mercator_ellipsoid {
  Mercator_scale scale;
  double conformal[latitude_series];
};

// tan(pi/4 + phi/2) at phi = +-1.570796326794891, the latitude just short of
// the poles used on the sphere so that the poles project to finite northings.
constexpr double north_pole_tangent = 366869134531383.0;
constexpr double south_pole_tangent = 2.7755575615628914e-15;

bool at_north_pole(double phi) { return phi > 0.0 && at_pole(phi); }
bool at_south_pole(double phi) { return phi < 0.0 && at_pole(phi); }

// Constants of the auxiliary sphere: the Mercator's spherical ones on it
// (Mercator_scale, with the authalic beta1 in place of phi1 for type 3),
// then for type 3 the authalic block.
constexpr Auxiliary_sphere_module auxiliary_mercator = {pe_prj_mercator_fwd,
                                                        pe_prj_mercator_inv,
                                                        pe_prj_mercator_constants,
                                                        pe_prj_mercator_auxs_constants,
                                                        count_of<Mercator_scale>(),
                                                        {Standard_Parallel_1},
                                                        1};

}  // namespace

extern "C" {

int pe_prj_mercator_constants(pe_constants_t *constants, const double sphere[2],
                              const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], phi1 = parm[Standard_Parallel_1.slot];
  if (is_sphere(e2)) {
    Mercator_scale *k = allocate_layout<Mercator_scale>(constants);
    if (k == nullptr) return -1;
    k->m1 = std::cos(phi1);
    k->c = a * std::cos(phi1);
    return count_of<Mercator_scale>();
  }
  Mercator_ellipsoid *k = allocate_layout<Mercator_ellipsoid>(constants);
  if (k == nullptr) return -1;
  double m1 = std::cos(phi1) / pe_w(e2, phi1);
  k->scale.m1 = m1;
  k->scale.c = a * m1;
  pe_chi_conformal_constants(e2, k->conformal, 0);
  return count_of<Mercator_ellipsoid>();
}

int pe_prj_mercator_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                        const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_mercator_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double e2 = sphere[1], lam0 = parm[Central_Meridian.slot], c = layout_of<Mercator_scale>(k.dvals()).c;
  bool sph = is_sphere(e2);
  const double *conformal = sph ? nullptr : layout_of<Mercator_ellipsoid>(k.dvals()).conformal;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double lam = coord[i][0], phi = coord[i][1];
    double x = c * pe_delta(lam - lam0);
    double t;
    if (sph) {
      if (at_north_pole(phi))
        t = north_pole_tangent;
      else if (at_south_pole(phi))
        t = south_pole_tangent;
      else
        t = std::tan(quarter_pi + phi * 0.5);
    } else {
      if (at_north_pole(phi))
        phi = half_pi_safe;
      else if (at_south_pole(phi))
        phi = -half_pi_safe;
      double chi = pe_phi_to_chi_wconst(e2, phi, conformal);
      t = std::tan(quarter_pi + chi * 0.5);
    }
    count += store(coord[i], x, c * std::log(t));
  }
  return count;
}

int pe_prj_mercator_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                        const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_mercator_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double e2 = sphere[1], lam0 = parm[Central_Meridian.slot], c = layout_of<Mercator_scale>(k.dvals()).c;
  bool sph = is_sphere(e2);
  const double *conformal = sph ? nullptr : layout_of<Mercator_ellipsoid>(k.dvals()).conformal;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double chi = half_pi - 2.0 * std::atan(std::exp(-y / c));
    double phi = sph ? chi : pe_chi_to_phi_wconst(e2, chi, conformal);
    count += store(coord[i], pe_delta(x / c + lam0), phi);
  }
  return count;
}

int pe_prj_mercator_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Central_Meridian, error},
                           {Standard_Parallel_1, error}});
}

int pe_prj_mercator_comp(const double a[PE_PARM_MAX], const double b[PE_PARM_MAX]) {
  return same_values(a, b, {False_Easting, False_Northing, Central_Meridian, Standard_Parallel_1});
}

int pe_prj_mercator_auxs_constants(pe_constants_t *constants, const double sphere[2],
                                   const double parm[PE_PARM_MAX]) {
  return auxiliary_sphere_constants(auxiliary_mercator, constants, sphere, parm);
}

int pe_prj_mercator_auxs_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                             const int32_t *ivals, const double *dvals) {
  return auxiliary_sphere_forward(auxiliary_mercator, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_mercator_auxs_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                             const int32_t *ivals, const double *dvals) {
  return auxiliary_sphere_inverse(auxiliary_mercator, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_mercator_auxs_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Auxiliary_Sphere_Type, warning},
                           {Central_Meridian, error},
                           {Standard_Parallel_1, error}});
}

int pe_prj_mercator_auxs_comp(const double a[PE_PARM_MAX], const double b[PE_PARM_MAX]) {
  return same_values(
      a, b, {False_Easting, False_Northing, Central_Meridian, Standard_Parallel_1, Auxiliary_Sphere_Type});
}

}  // extern "C"
