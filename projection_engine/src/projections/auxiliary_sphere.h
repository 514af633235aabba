// The auxiliary-sphere form of a projection module: a module whose name ends
// in "_Auxiliary_Sphere" runs its plain module on a sphere chosen by
// Auxiliary_Sphere_Type. On a sphere the plain module runs as it is; on an
// ellipsoid on the sphere {R, 0} with R by type (1: the semi-minor axis, 2 and
// 3: the authalic radius, any other: the semi-major axis), and for type 3 with
// authalic latitudes: the forward converts each point's latitude first (and
// back when the plain forward converts no point), the inverse converts the
// latitudes it produced back, and the latitude parameters the plain module
// reads reach it as authalic latitudes.
//
// An auxiliary-sphere module describes itself once and gets its forward,
// inverse and (for the usual layout) constants from here:
//
//   constexpr Auxiliary_sphere_module mine = {
//       pe_prj_mine_fwd, pe_prj_mine_inv, pe_prj_mine_constants,
//       pe_prj_mine_auxs_constants, 3, {Latitude_Of_Origin}, 1};
//   int pe_prj_mine_auxs_fwd(...) { return auxiliary_sphere_forward(mine, ...); }
#ifndef PE_SRC_PROJECTIONS_AUXILIARY_SPHERE_H
#define PE_SRC_PROJECTIONS_AUXILIARY_SPHERE_H

#include "projections/module_support.h"

namespace pe_prj {

struct Auxiliary_sphere_module {
  pe_prj_forward_func forward;  // the plain module's
  pe_prj_inverse_func inverse;  // the plain module's
  // The plain module's constants function, whose spherical constants begin the
  // auxiliary-sphere module's constants; null when they hold only the block.
  pe_prj_constants_func plain_constants;
  // The auxiliary-sphere module's own constants function.
  pe_prj_constants_func constants;
  // Where the authalic block starts in those constants (type 3 on an
  // ellipsoid): the number of the plain module's spherical constants.
  int block_at;
  // The latitude parameters the plain module reads.
  Parameter latitudes[2];
  int latitude_count;
};

// The radius of the auxiliary sphere of the ellipsoid {a, e2} for type t.
double auxiliary_sphere_radius(double a, double e2, int t);

// Forward and inverse of the auxiliary-sphere module (the calling conventions
// of pe/projection_module.h).
int auxiliary_sphere_forward(const Auxiliary_sphere_module &m, const double sphere[2],
                             const double parm[PE_PARM_MAX], int n, double coord[][2], const int32_t *ivals,
                             const double *dvals);
int auxiliary_sphere_inverse(const Auxiliary_sphere_module &m, const double sphere[2],
                             const double parm[PE_PARM_MAX], int n, double coord[][2], const int32_t *ivals,
                             const double *dvals);

// The usual constants of an auxiliary-sphere module: the plain module's
// spherical constants for the auxiliary sphere (made with the authalic
// latitude parameters for type 3; none when plain_constants is null) followed,
// for type 3 on an ellipsoid, by the authalic block. Returns their number (0
// when there are none, and nothing is stored) or -1.
int auxiliary_sphere_constants(const Auxiliary_sphere_module &m, pe_constants_t *constants,
                               const double sphere[2], const double parm[PE_PARM_MAX]);

}  // namespace pe_prj

#endif
