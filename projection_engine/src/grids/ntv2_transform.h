/*
 * The NTv2 shift on an opened grid file: loading it as a transformation's
 * constants (in memory, or read node by node from the open file under the
 * handle's mutex), choosing the sub-grid of a point, interpolating its
 * shifts, and the forward and iterative inverse shift of radian pairs.
 */
#ifndef PE_SRC_GRIDS_NTV2_TRANSFORM_H
#define PE_SRC_GRIDS_NTV2_TRANSFORM_H

#include "grids/ntv2_file.h"

PE_EXTERN_C_BEGIN

/* 1, -1 (file, header, validation or grid problem) or -2 (the extent misses
   every sub-file); the handle is closed on failure. */
int pe_ntv2_load(pe_constants_t *c, pe_ntv2_t *h, int in_memory, const pe_gcs_extent_t *extent);
void pe_ntv2_unload(pe_constants_t *c);
/* Number of points shifted; points no sub-grid covers are left alone. */
int pe_ntv2_fwd(pe_ntv2_t *h, int n, double coord[][2]);
int pe_ntv2_inv(pe_ntv2_t *h, int n, double coord[][2]);

/* The sub-grid and interpolation case (1 to 5) of a point in degrees, east
   positive; null when none covers it. */
const pe_ntv2_subfile_t *pe_ntv2_find_subfile(const pe_ntv2_t *h, double lam, double phi, int *kase);

PE_EXTERN_C_END

#endif
