/* Geographic extents: areas, point relations and intersections. */
#ifndef PE_EXTENT_OPS_H
#define PE_EXTENT_OPS_H

#include "pe/pe_extent.h"

PE_EXTERN_C_BEGIN

/* Area on the spheroid (semi-major axis, e squared) as a lune surface; 0 for
   an empty extent. */
double pe_gcs_extent_area(const pe_gcs_extent_t *e, double a, double e2);
double pe_gcs_extent_area_wgs1984(const pe_gcs_extent_t *e);

/* A point given in an angular unit (radians per unit) and relative to a
   prime meridian (degrees): 0 outside or empty extent, 1 on an edge, 3 on a
   corner, 4 strictly inside. */
int pe_gcs_extent_relation(const pe_gcs_extent_t *e, double lon, double lat, double factor, double primem);
int pe_gcs_extent_inside(const pe_gcs_extent_t *e, double lon, double lat, double factor, double primem);

/* Overlap of a and b into out (room for two extents, may be null), in a's
   unit and prime meridian: 1 when a or b is null or empty, 0 disjoint, 4 a
   inside b, 3 one piece, 2 two pieces (split at the date line). */
int pe_gcs_extent_intersect(const pe_gcs_extent_t *a, const pe_gcs_extent_t *b, pe_gcs_extent_t out[2]);

PE_EXTERN_C_END

#endif
