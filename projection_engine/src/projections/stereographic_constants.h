// Layouts of the Stereographic family's constants, shared by the
// Stereographic and its auxiliary-sphere module (whose constants begin with
// the Stereographic's spherical ones).
#ifndef PE_SRC_PROJECTIONS_STEREOGRAPHIC_CONSTANTS_H
#define PE_SRC_PROJECTIONS_STEREOGRAPHIC_CONSTANTS_H

#include "projections/module_support.h"

namespace pe_prj {

// Stereographic on a sphere.
struct Stereographic_sphere {
  double two_ak0;  // 2 a k0
  double sin_phi0, cos_phi0;
};

// Stereographic on an ellipsoid.
struct Stereographic_ellipsoid {
  double two_ak0;  // 2 a k0
  double e;
  double m0;                        // cos phi0 / w(phi0)
  double eps;                       // sqrt((1 + e)^(1 + e) (1 - e)^(1 - e))
  double chi0, sin_chi0, cos_chi0;  // conformal latitude of origin
  double conformal[latitude_series];
};

// Stereographic_North_Pole and _South_Pole on a sphere: a (1 +- sin phic).
struct Stereographic_pole_sphere {
  double two_ak;
};

// The pole modules on an ellipsoid, k making the scale true on phic.
struct Stereographic_pole_ellipsoid {
  double two_ak;  // 2 a k
  double eps;
  double conformal[latitude_series];
};

}  // namespace pe_prj

#endif
