/*
 * Latitude/longitude shift grid pairs (.las/.los) of the NADCON and HARN
 * datum shifts: reading, interpolation with a one-cell zero margin, forward
 * and iterative inverse shifts, subset writing and text listings. A handle
 * either holds both grids in memory (shared read-only between threads) or
 * keeps both files open and reads each cell under its own recursive mutex,
 * through a bounded cache of recent rows of each grid.
 */
#ifndef PE_SRC_GRIDS_NADCON_GRID_H
#define PE_SRC_GRIDS_NADCON_GRID_H

#include <cstdio>

#include "grids/grid_row_cache.h"
#include "pe/pe_extent.h"
#include "pe/pe_object.h"

#define PE_NH_PATH_MAX 256
#define PE_NH_IDENT_LEN 64

typedef struct pe_mth_nh_s {
  FILE *las_file;
  FILE *los_file;
  float *las_values;  // ncols * nrows, rows south to north; null on demand
  float *los_values;
  pe_mutex_t *mutex;                  // on demand only
  pe_grid_rows_t las_rows, los_rows;  // on demand only, under the mutex
  char las_path[PE_NH_PATH_MAX];
  char los_path[PE_NH_PATH_MAX];
  char ident[PE_NH_IDENT_LEN + 1];
  int ncols, nrows, nz, reclen, flip;
  double xmin, xmax, dx, ymin, ymax, dy, angle;
} pe_mth_nh_t;

PE_EXTERN_C_BEGIN

pe_mth_nh_t *pe_mth_nh_open(const char *dataset, const char *dirs);
void pe_mth_nh_close(pe_mth_nh_t *h);
int pe_mth_nh_hdr_from_file(pe_mth_nh_t *h);
int pe_mth_nh_data_from_file(pe_mth_nh_t *h, const pe_gcs_extent_t *extent);
int pe_mth_nh_load_constants(pe_constants_t *c, pe_mth_nh_t *h, int flag, const pe_gcs_extent_t *extent);
void pe_mth_nh_unload_constants(pe_constants_t *c);
int pe_mth_nh_fwd(pe_mth_nh_t *h, int n, double coord[][2]);
int pe_mth_nh_inv(pe_mth_nh_t *h, int n, double coord[][2]);
int pe_mth_nh_write_files(pe_mth_nh_t *h, const char *dir, int subset);
void pe_mth_nh_dump_hdr(const pe_mth_nh_t *h, FILE *out, int column_header);
int pe_mth_nh_dump_data(const pe_mth_nh_t *h, FILE *out);

PE_EXTERN_C_END

#endif
