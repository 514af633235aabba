// Mercator (normal-aspect conformal cylinder) on the sphere and, through the
// conformal latitude, on the ellipsoid; and Mercator_Auxiliary_Sphere, the
// spherical Mercator of an ellipsoidal datum used for web map tiles.
//
// Constants, Mercator: sphere {cos phi1, a cos phi1}; ellipsoid {m1, a m1,
// conformal block}, m1 = cos phi1 / w(phi1). Auxiliary sphere: {cos phi1,
// R cos phi1} with R by type, and for type 3 the authalic block at [2] with
// beta1 in place of phi1. Both layouts keep the scale c at [1], so the Mercator
// functions run directly on either.
#include "pe/ellipsoid.h"
#include "pe/numerics.h"
#include "pe/projections.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;

namespace {

// tan(pi/4 + phi/2) at phi = +-1.570796326794891, the latitude just short of
// the poles used on the sphere so that the poles project to finite northings.
constexpr double north_pole_tangent = 366869134531383.0;
constexpr double south_pole_tangent = 2.7755575615628914e-15;

bool at_north_pole(double phi) { return phi > 0.0 && at_pole(phi); }
bool at_south_pole(double phi) { return phi < 0.0 && at_pole(phi); }

// Radius of the auxiliary sphere of an ellipsoid by type.
double auxiliary_radius(double a, double e2, int t) {
  if (t == 1) return a * std::sqrt(1.0 - e2);
  if (t == 2 || t == 3) return pe_auth_r(a, e2);
  return a;
}

}  // namespace

extern "C" {

int pe_prj_mercator_constants(pe_constants_t* constants, const double sphere[2],
                              const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], phi1 = parm[3];
  if (is_sphere(e2)) {
    double* d = allocate_constants(constants, 2);
    if (d == nullptr) return -1;
    d[0] = std::cos(phi1);
    d[1] = a * std::cos(phi1);
    return 2;
  }
  double* d = allocate_constants(constants, 20);
  if (d == nullptr) return -1;
  double m1 = std::cos(phi1) / pe_w(e2, phi1);
  d[0] = m1;
  d[1] = a * m1;
  pe_chi_conformal_constants(e2, d + 2, 0);
  return 20;
}

int pe_prj_mercator_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                        double coord[][2], const int32_t* ivals, const double* dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_mercator_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  const double* d = k.dvals();
  double e2 = sphere[1], lam0 = parm[2], c = d[1];
  bool sph = is_sphere(e2);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double lam = coord[i][0], phi = coord[i][1];
    double x = c * pe_delta(lam - lam0);
    double t;
    if (sph) {
      if (at_north_pole(phi)) t = north_pole_tangent;
      else if (at_south_pole(phi)) t = south_pole_tangent;
      else t = std::tan(quarter_pi + phi * 0.5);
    } else {
      if (at_north_pole(phi)) phi = half_pi_safe;
      else if (at_south_pole(phi)) phi = -half_pi_safe;
      double chi = pe_phi_to_chi_wconst(e2, phi, d + 2);
      t = std::tan(quarter_pi + chi * 0.5);
    }
    count += store(coord[i], x, c * std::log(t));
  }
  return count;
}

int pe_prj_mercator_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                        double coord[][2], const int32_t* ivals, const double* dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_mercator_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  const double* d = k.dvals();
  double e2 = sphere[1], lam0 = parm[2], c = d[1];
  bool sph = is_sphere(e2);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double chi = half_pi - 2.0 * std::atan(std::exp(-y / c));
    double phi = sph ? chi : pe_chi_to_phi_wconst(e2, chi, d + 2);
    count += store(coord[i], pe_delta(x / c + lam0), phi);
  }
  return count;
}

int pe_prj_mercator_valid(pe_parameter_t* parms[PE_PARM_MAX], const char* name, pe_errext_t* err) {
  return check_parameters(parms, name, err,
                          {{0, false_easting, warning},
                           {1, false_northing, warning},
                           {2, central_meridian, error},
                           {3, standard_parallel_1, error}});
}

int pe_prj_mercator_comp(const double a[PE_PARM_MAX], const double b[PE_PARM_MAX]) {
  for (int slot : {0, 1, 2, 3})
    if (a[slot] != b[slot]) return 0;
  return 1;
}

int pe_prj_mercator_auxs_constants(pe_constants_t* constants, const double sphere[2],
                                   const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], phi1 = parm[3];
  int t = auxiliary_sphere_type(parm);
  if (!is_sphere(e2) && t == 3) {
    double* d = allocate_constants(constants, 20);
    if (d == nullptr) return -1;
    pe_beta_authalic_constants(e2, d + 2, 0);
    double beta1 = pe_phi_to_beta_wconst(e2, phi1, d + 2);
    d[0] = std::cos(beta1);
    d[1] = pe_auth_r(a, e2) * std::cos(beta1);
    return 20;
  }
  double r = is_sphere(e2) ? a : auxiliary_radius(a, e2, t);
  double* d = allocate_constants(constants, 2);
  if (d == nullptr) return -1;
  d[0] = std::cos(phi1);
  d[1] = r * std::cos(phi1);
  return 2;
}

int pe_prj_mercator_auxs_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                             double coord[][2], const int32_t* ivals, const double* dvals) {
  if (is_sphere(sphere[1])) return pe_prj_mercator_fwd(sphere, parm, n, coord, ivals, dvals);
  Call_constants k(pe_prj_mercator_auxs_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1];
  int t = auxiliary_sphere_type(parm);
  double aux[2] = {auxiliary_radius(a, e2, t), 0.0};
  if (t != 3 || n <= 0) return pe_prj_mercator_fwd(aux, parm, n, coord, k.ivals(), k.dvals());

  const double* block = k.dvals() + 2;
  for (int i = 0; i < n; ++i) coord[i][1] = pe_phi_to_beta_wconst(e2, coord[i][1], block);
  double p[PE_PARM_MAX];
  for (int s = 0; s < PE_PARM_MAX; ++s) p[s] = parm[s];
  p[3] = pe_phi_to_beta_wconst(e2, parm[3], block);
  int result = pe_prj_mercator_fwd(aux, p, n, coord, k.ivals(), k.dvals());
  if (result == 0)
    for (int i = 0; i < n; ++i) coord[i][1] = pe_beta_to_phi_wconst(e2, coord[i][1], block);
  return result;
}

int pe_prj_mercator_auxs_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                             double coord[][2], const int32_t* ivals, const double* dvals) {
  if (is_sphere(sphere[1])) return pe_prj_mercator_inv(sphere, parm, n, coord, ivals, dvals);
  Call_constants k(pe_prj_mercator_auxs_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1];
  int t = auxiliary_sphere_type(parm);
  double aux[2] = {auxiliary_radius(a, e2, t), 0.0};
  int result = pe_prj_mercator_inv(aux, parm, n, coord, k.ivals(), k.dvals());
  if (t == 3 && result != 0) {
    const double* block = k.dvals() + 2;
    for (int i = 0; i < n; ++i) coord[i][1] = pe_beta_to_phi_wconst(e2, coord[i][1], block);
  }
  return result;
}

int pe_prj_mercator_auxs_valid(pe_parameter_t* parms[PE_PARM_MAX], const char* name,
                               pe_errext_t* err) {
  return check_parameters(parms, name, err,
                          {{0, false_easting, warning},
                           {1, false_northing, warning},
                           {12, auxiliary_sphere_type_code, warning},
                           {2, central_meridian, error},
                           {3, standard_parallel_1, error}});
}

int pe_prj_mercator_auxs_comp(const double a[PE_PARM_MAX], const double b[PE_PARM_MAX]) {
  for (int slot : {0, 1, 2, 3, 12})
    if (a[slot] != b[slot]) return 0;
  return 1;
}

}  // extern "C"
