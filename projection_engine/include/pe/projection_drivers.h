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
#include "pe/projection_module.h"

PE_EXTERN_C_BEGIN

/* What a driver reads from a system before it projects: the spheroid, the
   units, the parameters and the loaded constants. Reading them costs about
   as much as projecting a point, so a caller that projects one point at a
   time with the same system reads them once (pe_projection_setup) and
   projects with pe_geog_to_proj_setup. The setup points into the system's
   constants: it holds while the system lives unchanged. */
typedef struct pe_projection_setup_t {
  double sphere[2];         /* {a, e2} */
  double parm[PE_PARM_MAX]; /* slots 0 and 1 (false easting, northing) in meters */
  double angular;           /* radians per angular unit of the geographic side */
  double linear;            /* meters per linear unit of the projected side */
  pe_prj_forward_func forward;
  pe_prj_inverse_func inverse;
  const int32_t *ivals; /* loaded constants, or null */
  const double *dvals;
  const char *source; /* name used in failure reports */
} pe_projection_setup_t;

int pe_geog_to_proj(pe_projcs_t *pcs, int n, double coord[][2]);
/* Fills setup for the forward: 1 when it can run; 0 when the system has no
   forward or its constants cannot be loaded; -1 for a null setup or what is
   not a projected coordinate system. */
int pe_projection_setup(pe_projcs_t *pcs, pe_projection_setup_t *setup);
/* pe_geog_to_proj with a setup that pe_projection_setup made ready (the
   same results, point for point); -1 for null points or n < 0. */
int pe_geog_to_proj_setup(const pe_projection_setup_t *setup, int n, double coord[][2]);
int pe_proj_to_geog(pe_projcs_t *pcs, int n, double coord[][2]);
/* Longitudes come back folded into [center - 180, center + 180] degrees (in
   the angular unit; a center of 0 leaves them in [-180, 180]). */
int pe_proj_to_geog_center(pe_projcs_t *pcs, int n, double coord[][2], double center);
/* direction 1: pe_geog_to_proj; 0: pe_proj_to_geog; anything else: 0. */
int pe_proj_geog(pe_projcs_t *pcs, int n, double coord[][2], int direction);

PE_EXTERN_C_END

#endif
