// Geographic horizon builders: the whole-world box of a normal-aspect
// projection, centred on its central meridian and kept just inside the
// opposite meridian so that the edge of the map is never inside the box.
#include "horizons/horizon_support.h"

#include "internal/numerics.h"

extern "C" {

pe_horizon_t *pe_horizon_gcs_normal_cylindrical(const double[2], const double parm[PE_PARM_MAX]) {
  constexpr double pi = 3.141592653589793, eps = pe_hzn::world_inset;
  const double m = pe_delta(parm[2]);
  const double opposite = m > 0.0 ? m - pi : m + pi;
  double west, east;
  int replicate = 3;
  if (opposite > eps) {
    west = opposite - 2.0 * pi + eps;
    east = opposite - eps;
  } else {
    west = opposite + eps;
    east = opposite + 2.0 * pi - eps;
    if (std::fabs(opposite) <= eps) replicate = 1;
  }
  return pe_hzn::envelope(west, -pi / 2, east, pi / 2, replicate);
}

}  // extern "C"
