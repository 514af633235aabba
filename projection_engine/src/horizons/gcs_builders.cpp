// Geographic horizon builders: the whole-world box of a normal-aspect
// projection, centred on its central meridian and kept just inside the
// opposite meridian so that the edge of the map is never inside the box.
#include "horizons/horizon_support.h"

#include "internal/numerics.h"
#include "pe/pe_geodetic.h"

extern "C" {

pe_horizon_t *pe_horizon_gcs_normal_cylindrical(const double[2], const double parm[PE_PARM_MAX]) {
  return pe_hzn::world_box(parm[2], -1.5707963267948966, 1.5707963267948966, pe_hzn::world_inset);
}

}  // extern "C"

namespace pe_hzn {

pe_horizon_t *world_box(double central_meridian, double south, double north, double inset) {
  constexpr double pi = 3.141592653589793;
  const double m = pe_delta(central_meridian);
  const double opposite = m > 0.0 ? m - pi : m + pi;
  if (opposite > inset) return envelope(opposite - 2.0 * pi + inset, south, opposite - inset, north, 3);
  return envelope(opposite + inset, south, opposite + 2.0 * pi - inset, north,
                  std::fabs(opposite) <= inset ? 1 : 3);
}

void spheroid_of(const pe_projcs_t *pcs, double sphere[2]) {
  const pe_spheroid_t *s = pe_datum_spheroid(pe_geogcs_datum(pe_projcs_geogcs(pcs)));
  const double f = pe_spheroid_flattening(s);
  sphere[0] = pe_spheroid_axis(s);
  sphere[1] = (2.0 - f) * f;
}

}  // namespace pe_hzn
