// The latitude an inverse of a normal-aspect cylinder returns for a northing
// read straight off the map (phi = y / a and the like): beyond the poles the
// map holds nothing, so such a northing has no point.
#ifndef PE_SRC_PROJECTIONS_CYLINDER_LATITUDE_H
#define PE_SRC_PROJECTIONS_CYLINDER_LATITUDE_H

#include <cmath>

#include "numerics/math_constants.h"

namespace pe_prj {

// phi itself within [-pi/2, pi/2]; the pole when rounding carried it just
// beyond; NaN farther out.
inline double latitude_on_map(double phi) {
  if (std::fabs(phi) <= pe_math::half_pi) return phi;
  if (pe_math::eq(std::fabs(phi), pe_math::half_pi)) return std::copysign(pe_math::half_pi, phi);
  return pe_math::nan();
}

}  // namespace pe_prj

#endif
