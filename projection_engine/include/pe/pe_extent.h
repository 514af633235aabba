/* Geographic extents. */
#ifndef PE_EXTENT_H
#define PE_EXTENT_H

#include "pe/pe_base.h"

/* west, south, east, north (in the extent's angular unit), prime meridian
   longitude in degrees, angular unit in radians per unit. */
typedef struct pe_gcs_extent_s {
  double llon;
  double slat;
  double rlon;
  double nlat;
  double primem;
  double factor;
} pe_gcs_extent_t;

PE_EXTERN_C_BEGIN

void pe_gcs_extent_clear(pe_gcs_extent_t *e);
int pe_gcs_extent_is_empty(const pe_gcs_extent_t *e);
int pe_gcs_extent_is_world(const pe_gcs_extent_t *e);
int pe_gcs_extent_eq(const pe_gcs_extent_t *a, const pe_gcs_extent_t *b);

PE_EXTERN_C_END

#endif
