// Core of the projection drivers: unit conversion, false easting and
// northing, latitude clamping and the call of a module's forward or inverse,
// over a parameter array, a spheroid pair, unit factors and loaded constants.
// The public drivers (pe_geog_to_proj and the others) fill a Projection_setup
// from a projected coordinate system and call these.
#ifndef PE_SRC_DRIVERS_PROJECTION_DRIVER_H
#define PE_SRC_DRIVERS_PROJECTION_DRIVER_H

#include "pe/projection_module.h"

namespace pe_drv {

struct Projection_setup {
  double sphere[2];          // {a, e2}
  double parm[PE_PARM_MAX];  // slots 0 and 1 (false easting, northing) in meters
  double angular;            // radians per angular unit of the geographic side
  double linear;             // meters per linear unit of the projected side
  pe_prj_forward_func forward;
  pe_prj_inverse_func inverse;
  const int32_t *ivals;      // loaded constants, or null
  const double *dvals;
  const char *source;        // name used in failure reports
};

// Geographic (angular unit) to projected (linear unit, false easting and
// northing included), in place. Returns the number of points projected (points
// without an image become NaN pairs and are not counted), or the module's
// result (0 or less) when it converted nothing.
int forward(const Projection_setup& s, int n, double coord[][2]);

// Projected to geographic in place, longitudes folded around center (in the
// angular unit; a center within 2^-48 radians of 0 leaves them in [-180, 180]).
int inverse(const Projection_setup& s, int n, double coord[][2], double center);

}  // namespace pe_drv

#endif
