// Mollweide: the equal-area world in an ellipse twice as wide as high, always
// on the sphere of radius a; and Mollweide_Auxiliary_Sphere, the same map of
// an ellipsoidal datum on the auxiliary sphere of its type.
//
// The auxiliary sphere's constants begin with the Mollweide layout, so the
// Mollweide functions run directly on them.
#include <cstddef>

#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/auxiliary_sphere.h"
#include "projections/module_support.h"
#include "projections/world_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

struct Mollweide_axes {
  double half_height;       // Y = sqrt(2) a
  double easting_per_turn;  // X = Y / (pi/2): the half-width at the equator is X pi
};

constexpr Auxiliary_sphere_module auxiliary_mollweide = {pe_prj_mollweide_fwd,
                                                         pe_prj_mollweide_inv,
                                                         pe_prj_mollweide_constants,
                                                         pe_prj_mollweide_auxs_constants,
                                                         count_of<Mollweide_axes>(),
                                                         {},
                                                         0};

}  // namespace

extern "C" {

int pe_prj_mollweide_constants(pe_constants_t *constants, const double sphere[2], const double[PE_PARM_MAX]) {
  Mollweide_axes *k = allocate_layout<Mollweide_axes>(constants);
  if (k == nullptr) return -1;
  k->half_height = 1.4142135623730951 * sphere[0];
  k->easting_per_turn = k->half_height / half_pi;
  return count_of<Mollweide_axes>();
}

int pe_prj_mollweide_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                         const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_mollweide_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  const Mollweide_axes &m = layout_of<Mollweide_axes>(k.dvals());
  double lam0 = parm[Central_Meridian.slot];
  // A block of latitudes at a time, so that their sines and the start
  // angles' sines and cosines are evaluated together.
  return for_each_block(n, coord, [=](double(*p)[2], std::size_t b) {
    double lat[block_points], sin_theta[block_points], cos_theta[block_points];
    int converted = 0;
    for (std::size_t j = 0; j < b; ++j) lat[j] = p[j][1];
    mollweide_theta_block(lat, sin_theta, cos_theta, b);
    for (std::size_t j = 0; j < b; ++j) {
      double dlam = fold_angle(p[j][0] - lam0);
      converted += store(p[j], m.easting_per_turn * cos_theta[j] * dlam, m.half_height * sin_theta[j]);
    }
    return converted;
  });
}

int pe_prj_mollweide_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                         const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_mollweide_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  const Mollweide_axes &m = layout_of<Mollweide_axes>(k.dvals());
  double lam0 = parm[Central_Meridian.slot];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double phi, theta;
    mollweide_latitude(coord[i][1] / m.half_height, &phi, &theta);
    double d = at_pole(theta) ? 0.0 : coord[i][0] * half_pi / (std::cos(theta) * m.half_height);
    count += store(coord[i], fold_angle(d + lam0), phi);
  }
  return count;
}

int pe_prj_mollweide_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return valid_central_meridian(parms, name, err);
}

PE_WORLD_AUXILIARY_SPHERE_FUNCTIONS(mollweide, auxiliary_mollweide)

}  // extern "C"
