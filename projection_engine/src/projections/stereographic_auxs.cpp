// Stereographic_Auxiliary_Sphere: the Stereographic of an ellipsoidal datum on
// the auxiliary sphere chosen by Auxiliary_Sphere_Type. Its constants are the
// Stereographic's spherical constants for that sphere (Stereographic_sphere,
// with beta0 in place of phi0 for type 3, followed by the authalic block), so
// the Stereographic runs directly on them.
#include "internal/projections.h"
#include "projections/auxiliary_sphere.h"
#include "projections/module_support.h"
#include "projections/stereographic_constants.h"

using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

constexpr Auxiliary_sphere_module auxiliary_stereographic = {pe_prj_stereographic_fwd,
                                                             pe_prj_stereographic_inv,
                                                             pe_prj_stereographic_constants,
                                                             pe_prj_stereographic_auxs_constants,
                                                             count_of<Stereographic_sphere>(),
                                                             {Latitude_Of_Origin},
                                                             1};

}  // namespace

extern "C" {

int pe_prj_stereographic_auxs_constants(pe_constants_t *constants, const double sphere[2],
                                        const double parm[PE_PARM_MAX]) {
  return auxiliary_sphere_constants(auxiliary_stereographic, constants, sphere, parm);
}

int pe_prj_stereographic_auxs_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                  double coord[][2], const int32_t *ivals, const double *dvals) {
  return auxiliary_sphere_forward(auxiliary_stereographic, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_stereographic_auxs_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                  double coord[][2], const int32_t *ivals, const double *dvals) {
  return auxiliary_sphere_inverse(auxiliary_stereographic, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_stereographic_auxs_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Scale_Factor, warning},
                           {Central_Meridian, error},
                           {Auxiliary_Sphere_Type, error},
                           {Latitude_Of_Origin, warning}});
}

}  // extern "C"
