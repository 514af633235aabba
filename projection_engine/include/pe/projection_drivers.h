/*
 * Projection drivers: project and unproject arrays of points in place with a
 * projected coordinate system.
 *
 * Geographic side: (longitude, latitude) in the angular unit of the system's
 * geographic coordinate system. Projected side: (easting, northing) in the
 * system's linear unit, false easting and northing included. Latitudes beyond
 * a pole project as the pole.
 *
 * Results: the number of points converted (points without an image become
 * NaN pairs and are not counted); 0 when nothing could be done (no module
 * function, constants that cannot be loaded) with the points untouched; -1 for
 * bad arguments (not a projected coordinate system, null points, n < 0). When
 * a module fails part way through an array, the points it converted are kept,
 * the others keep their input values, the result is the number converted and
 * the failure is written to the engine's log.
 */
#ifndef PE_PROJECTION_DRIVERS_H
#define PE_PROJECTION_DRIVERS_H

#include "pe/pe_projcs.h"

PE_EXTERN_C_BEGIN

int pe_geog_to_proj(pe_projcs_t *pcs, int n, double coord[][2]);
int pe_proj_to_geog(pe_projcs_t *pcs, int n, double coord[][2]);
/* Longitudes come back folded into [center - 180, center + 180] degrees (in
   the angular unit; a center of 0 leaves them in [-180, 180]). */
int pe_proj_to_geog_center(pe_projcs_t *pcs, int n, double coord[][2], double center);
/* direction 1: pe_geog_to_proj; 0: pe_proj_to_geog; anything else: 0. */
int pe_proj_geog(pe_projcs_t *pcs, int n, double coord[][2], int direction);

PE_EXTERN_C_END

#endif
