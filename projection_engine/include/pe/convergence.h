/*
 * Meridian convergence of a projected coordinate system: the angle between
 * grid north and true north at a point, in radians (NaN when it cannot be
 * given). point_type 1: (x, y) is geographic, in the geographic coordinate
 * system's unit; 2: projected. sign < 0 returns the angle as measured from the
 * projected meridian, otherwise its negation. check nonzero first tests the
 * point against the projection's valid area (horizon, or null to build it).
 */
#ifndef PE_CONVERGENCE_H
#define PE_CONVERGENCE_H

#include "pe/pe_projcs.h"

PE_EXTERN_C_BEGIN

double pe_convergence_angle(pe_projcs_t *pcs, int point_type, double x, double y, int sign, int check,
                            const void *horizon);

PE_EXTERN_C_END

#endif
