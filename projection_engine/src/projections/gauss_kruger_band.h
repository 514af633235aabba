// The valid area of the Gauss-Kruger (Transverse Mercator) projection on the
// ellipsoid: a band of longitudes around the central meridian. Redfearn's
// series is a truncated expansion in the longitude difference; beyond the band
// it stops being a projection at all (at 60 degrees from the meridian it is
// tens of kilometres off, at 179 degrees hundreds of thousands of kilometres),
// so the forward and inverse give no point there. The outlines of the
// projection's valid area are built on the same band.
#ifndef PE_SRC_PROJECTIONS_GAUSS_KRUGER_BAND_H
#define PE_SRC_PROJECTIONS_GAUSS_KRUGER_BAND_H

#include <cmath>

#include "numerics/math_constants.h"

namespace pe_prj {

// Half-width of the band: 45 degrees of longitude on either side of the
// central meridian, from pole to pole.
constexpr double gauss_kruger_half_width = pe_math::quarter_pi;

// Whether the point at longitude difference dl (radians from the central
// meridian, not reduced to +-pi) and latitude phi lies in the band, its
// edges and the poles included under the engine's tolerance so that points
// traced along the edges stay inside.
inline bool gauss_kruger_in_band(double dl, double phi) {
  const double adl = std::fabs(dl), aphi = std::fabs(phi);
  return (adl <= gauss_kruger_half_width || pe_math::eq(adl, gauss_kruger_half_width)) &&
         (aphi <= pe_math::half_pi || pe_math::eq(aphi, pe_math::half_pi));
}

}  // namespace pe_prj

#endif
