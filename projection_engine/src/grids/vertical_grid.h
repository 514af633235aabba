/*
 * Vertical grids: the grid header every vertical grid method keeps, the
 * engine's common vertical grid file (.vtd, a 240-byte header and rows of
 * float32), reading and writing rows, the interpolation windows and
 * kernels, and the standard transform that adds or subtracts the
 * interpolated surface. The per-format headers (GEOID, VERTCON, EGM84,
 * EGM96, .vtd) are in vertical_formats.h.
 */
#ifndef PE_SRC_GRIDS_VERTICAL_GRID_H
#define PE_SRC_GRIDS_VERTICAL_GRID_H

#include <cstdint>
#include <cstdio>

#include "grids/grid_row_cache.h"
#include "pe/pe_extent.h"
#include "pe/pe_methods.h"
#include "pe/pe_object.h"

#define PE_VTM_PATH_MAX 256
#define PE_VTM_INFO_LEN 128
#define PE_VTM_FILE_HDR_SIZE 240
#define PE_VTM_MAGIC 0x11235813

#define PE_VTM_MODE_ABOVE 1
#define PE_VTM_MODE_ADD 2
#define PE_VTM_LAT_SN 1
#define PE_VTM_LAT_NS 2

typedef struct pe_vtm_hdr_s {
  FILE *file;
  pe_mutex_t *mutex;     // on demand only
  float *data;           // ncols * nrows, rows south to north; null on demand
  pe_grid_rows_t *rows;  // on demand only: recent file rows, scaled, under the mutex
  char path[PE_VTM_PATH_MAX];
  char info[PE_VTM_INFO_LEN];
  int ncols, nrows;
  int hdrlen, reclen;  // bytes: offset of the first row, row to row
  int flip;
  int l_pad, r_pad;  // bytes before and after the values of a row
  int lat_dir;       // PE_VTM_LAT_SN or PE_VTM_LAT_NS
  int mode;          // PE_VTM_MODE_ABOVE or PE_VTM_MODE_ADD
  int version, reserved;
  int file_type;
  int wrap;
  int interpolation;  // 2, 3, 4 or 12
  double lon_min, lon_max, lat_min, lat_max, delta_lon, delta_lat;
  double scale;
  double cm;
  double empty;
} pe_vtm_hdr_t;

PE_EXTERN_C_BEGIN

/* The 240-byte common file header. */
int pe_vtm_file_hdr_read(unsigned char hdr[PE_VTM_FILE_HDR_SIZE], FILE *f);
int pe_vtm_file_hdr_write(const unsigned char hdr[PE_VTM_FILE_HDR_SIZE], FILE *f);
int pe_vtm_file_hdr_is_valid(const unsigned char hdr[PE_VTM_FILE_HDR_SIZE]);
int pe_vtm_file_hdr_needs_flipping(const unsigned char hdr[PE_VTM_FILE_HDR_SIZE]);
void pe_vtm_file_hdr_flip(unsigned char hdr[PE_VTM_FILE_HDR_SIZE]);
void pe_vtm_hdr_flip(pe_vtm_hdr_t *h);
void pe_vtm_file_hdr_to_intr_hdr(const unsigned char hdr[PE_VTM_FILE_HDR_SIZE], int interpolation,
                                 pe_vtm_hdr_t *h);
void pe_vtm_intr_hdr_to_file_hdr(unsigned char hdr[PE_VTM_FILE_HDR_SIZE], const pe_vtm_hdr_t *h);

/* 0 when the header describes a grid that can be read and interpolated:
   at least 2 x 2 nodes, positive finite spacings, a non-zero scale, rows
   long enough for their values, a known row order and a file as long as
   the header says; -1 otherwise. */
int pe_vtm_hdr_check(const pe_vtm_hdr_t *h);

int pe_vtm_std_hdr_from_file(pe_vtm_hdr_t *h, int interpolation);
int pe_vtm_std_hdr_to_file(pe_vtm_hdr_t *h);
int pe_vtm_std_read_data(pe_vtm_hdr_t *h, const pe_gcs_extent_t *extent);
int pe_vtm_std_write_data(pe_vtm_hdr_t *h);
int pe_vtm_std_load_constants(pe_constants_t *c, pe_vtm_hdr_t *h, int flag, const pe_gcs_extent_t *extent);
void pe_vtm_std_unload_constants(pe_constants_t *c);
void pe_vtm_hdr_close(pe_vtm_hdr_t *h);

int pe_vtm_std_transform(const pe_verttran_t *tran, double factor, double lon_offset, double k1, double k2,
                         int direction, int n, double coord[][2], double *heights);
int pe_vtm_std_interpolate(const pe_vtm_hdr_t *h, double lam, double phi, double *value);
double pe_vtm_interpolate(int type, double x, double y, const double *window);

void pe_vtm_dump_hdr(FILE *out, const pe_vtm_hdr_t *h, int detailed, int column_header);
int pe_vtm_dump_data(FILE *out, const pe_vtm_hdr_t *h, int record_heading, int position_lines, int order,
                     int row_limit);

/* The grid header held by a vertical transformation's constants. */
pe_vtm_hdr_t *pe_vtm_hdr_of(const pe_verttran_t *tran);

PE_EXTERN_C_END

namespace pe_vtm_impl {

// A point's longitude and latitude in the grid's frame (degrees), wrapped
// around the longitude offset and the grid's central meridian and snapped to
// bounds within 2^-48; false outside the grid.
bool grid_point(const pe_vtm_hdr_t *h, double factor, double lon_offset, const double p[2], double &lam,
                double &phi);

// The sign of the grid value in the forward direction: -1 for "ABOVE", +1
// for "ADD"; false for any other mode, which changes no height.
bool mode_sign(const pe_vtm_hdr_t *h, double &s);

// Reads n float32 values at a file offset under the header's mutex, swapped
// and unscaled; false for a failed seek or a short read.
bool read_values(const pe_vtm_hdr_t *h, int64_t offset, int n, float *out);

}  // namespace pe_vtm_impl

#endif
