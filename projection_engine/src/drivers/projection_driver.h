// Core of the projection drivers: unit conversion, false easting and
// northing, latitude clamping and the call of a module's forward or inverse,
// over a parameter array, a spheroid pair, unit factors and loaded constants.
// The public drivers (pe_geog_to_proj and the others) fill a Projection_setup
// from a projected coordinate system and call these.
#ifndef PE_SRC_DRIVERS_PROJECTION_DRIVER_H
#define PE_SRC_DRIVERS_PROJECTION_DRIVER_H

#include "pe/projection_drivers.h"
#include "pe/projection_module.h"

namespace pe_drv {

// The public setup record, filled by pe_projection_setup.
using Projection_setup = pe_projection_setup_t;

// Geographic (angular unit) to projected (linear unit, false easting and
// northing included), in place. Returns the number of points projected (points
// without an image become NaN pairs and are not counted), or the module's
// result (0 or less) when it converted nothing.
int forward(const Projection_setup &s, int n, double coord[][2]);

// Projected to geographic in place, longitudes folded around center (in the
// angular unit; a center within 2^-48 radians of 0 leaves them in [-180, 180]).
int inverse(const Projection_setup &s, int n, double coord[][2], double center);

}  // namespace pe_drv

#endif
