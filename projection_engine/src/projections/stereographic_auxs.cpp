// Stereographic_Auxiliary_Sphere: the Stereographic of an ellipsoidal datum on
// the auxiliary sphere chosen by Auxiliary_Sphere_Type. Its constants begin
// with the Stereographic's spherical constants for that sphere
// {2 R k0, sin phi0, cos phi0} (beta0 in place of phi0 for type 3, followed by
// the authalic block), so the Stereographic runs directly on them.
#include "pe/ellipsoid.h"
#include "pe/numerics.h"
#include "pe/projections.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;

namespace {

double auxiliary_radius(double a, double e2, int t) {
  if (t == 1) return a * std::sqrt(1.0 - e2);
  if (t == 2 || t == 3) return pe_auth_r(a, e2);
  return a;
}

// Copy of the parameter array with the authalic latitude of origin.
void authalic_parameters(const double parm[PE_PARM_MAX], double e2, const double* block,
                         double out[PE_PARM_MAX]) {
  for (int s = 0; s < PE_PARM_MAX; ++s) out[s] = parm[s];
  out[6] = pe_phi_to_beta_wconst(e2, parm[6], block);
}

}  // namespace

extern "C" {

int pe_prj_stereographic_auxs_constants(pe_constants_t* constants, const double sphere[2],
                                        const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], k0 = parm[5], phi0 = parm[6];
  int t = auxiliary_sphere_type(parm);
  if (!is_sphere(e2) && t == 3) {
    double* d = allocate_constants(constants, 21);
    if (d == nullptr) return -1;
    pe_beta_authalic_constants(e2, d + 3, 0);
    double beta0 = pe_phi_to_beta_wconst(e2, phi0, d + 3);
    d[0] = 2.0 * pe_auth_r(a, e2) * k0;
    d[1] = std::sin(beta0);
    d[2] = std::cos(beta0);
    return 21;
  }
  double* d = allocate_constants(constants, 3);
  if (d == nullptr) return -1;
  d[0] = 2.0 * (is_sphere(e2) ? a : auxiliary_radius(a, e2, t)) * k0;
  d[1] = std::sin(phi0);
  d[2] = std::cos(phi0);
  return 3;
}

int pe_prj_stereographic_auxs_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                  double coord[][2], const int32_t* ivals, const double* dvals) {
  if (is_sphere(sphere[1])) return pe_prj_stereographic_fwd(sphere, parm, n, coord, ivals, dvals);
  Call_constants k(pe_prj_stereographic_auxs_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1];
  int t = auxiliary_sphere_type(parm);
  double aux[2] = {auxiliary_radius(a, e2, t), 0.0};
  if (t != 3) return pe_prj_stereographic_fwd(aux, parm, n, coord, k.ivals(), k.dvals());
  const double* block = k.dvals() + 3;
  double p[PE_PARM_MAX];
  authalic_parameters(parm, e2, block, p);
  for (int i = 0; i < n; ++i) coord[i][1] = pe_phi_to_beta_wconst(e2, coord[i][1], block);
  int result = pe_prj_stereographic_fwd(aux, p, n, coord, k.ivals(), k.dvals());
  if (result == 0)
    for (int i = 0; i < n; ++i) coord[i][1] = pe_beta_to_phi_wconst(e2, coord[i][1], block);
  return result;
}

int pe_prj_stereographic_auxs_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                  double coord[][2], const int32_t* ivals, const double* dvals) {
  if (is_sphere(sphere[1])) return pe_prj_stereographic_inv(sphere, parm, n, coord, ivals, dvals);
  Call_constants k(pe_prj_stereographic_auxs_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1];
  int t = auxiliary_sphere_type(parm);
  double aux[2] = {auxiliary_radius(a, e2, t), 0.0};
  if (t != 3) return pe_prj_stereographic_inv(aux, parm, n, coord, k.ivals(), k.dvals());
  const double* block = k.dvals() + 3;
  double p[PE_PARM_MAX];
  authalic_parameters(parm, e2, block, p);
  int result = pe_prj_stereographic_inv(aux, p, n, coord, k.ivals(), k.dvals());
  if (result != 0)
    for (int i = 0; i < n; ++i) coord[i][1] = pe_beta_to_phi_wconst(e2, coord[i][1], block);
  return result;
}

int pe_prj_stereographic_auxs_valid(pe_parameter_t* parms[PE_PARM_MAX], const char* name,
                                    pe_errext_t* err) {
  return check_parameters(parms, name, err,
                          {{0, false_easting, warning},
                           {1, false_northing, warning},
                           {5, scale_factor, warning},
                           {2, central_meridian, error},
                           {12, auxiliary_sphere_type_code, error},
                           {6, latitude_of_origin, warning}});
}

}  // extern "C"
