// Small helpers shared by the geodesy functions.
#ifndef PE_SRC_GEODESY_GEODESY_SUPPORT_H
#define PE_SRC_GEODESY_GEODESY_SUPPORT_H

#include "numerics/math_constants.h"
#include "pe/numerics.h"

namespace pe_geo {

using namespace pe_math;

// A latitude beyond a pole continues over it onto the opposite meridian.
inline void fold_point(double& lam, double& phi) {
  if (std::fabs(phi) > half_pi) {
    phi = (phi >= 0.0 ? pi : -pi) - phi;
    lam = pe_delta(lam + pi);
  }
}

inline bool near_pi(double x) { return eq(std::fabs(x), pi); }
inline bool near_half_pi(double x) { return eq(std::fabs(x), half_pi); }

inline void put(double* out, double v) {
  if (out != nullptr) *out = v;
}

inline double clamp_unit(double x) { return x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x); }

// Squared eccentricity of the great ellipse whose plane is inclined by
// `inclination` to the equator.
double great_ellipse_e2(double e2, double inclination);

}  // namespace pe_geo

#endif
