/*
 * NTv2 grid shift files (.gsb): a tree of latitude/longitude sub-grids of
 * latitude and longitude shifts. Reading the headers (either byte order,
 * padded or 12-byte integer records) with the repairs the format needs,
 * validation, trimming to a geographic extent, reading the grids into
 * memory, writing, listing and dumping. The shift method on an opened file
 * is in ntv2_transform.h.
 */
#ifndef PE_SRC_GRIDS_NTV2_FILE_H
#define PE_SRC_GRIDS_NTV2_FILE_H

#include <cstdint>
#include <cstdio>

#include "grids/grid_row_cache.h"
#include "pe/pe_extent.h"
#include "pe/pe_object.h"

#define PE_NTV2_PATH_MAX 256
#define PE_NTV2_NAME_LEN 8
#define PE_NTV2_HDR_SIZE 176  // 11 records of 16 bytes, padded integers

typedef struct pe_ntv2_subfile_s {
  char name[PE_NTV2_NAME_LEN + 1];
  char parent_name[PE_NTV2_NAME_LEN + 1];
  int active;
  struct pe_ntv2_subfile_s *parent;
  struct pe_ntv2_subfile_s *first_child;
  struct pe_ntv2_subfile_s *next_sibling;  // also links the top-level list
  int num_children;
  int index;  // position in the file, from 0
  int count;  // GS_COUNT
  int nrows, ncols;
  double lat_min, lat_max, lat_inc;  // degrees
  double lon_min, lon_max, lon_inc;  // degrees, east positive
  int64_t data_offset;
  int64_t skip_first, skip_last;            // bytes before the first / after the last row
  int64_t skip_before_row, skip_after_row;  // bytes around each row
  float *shifts;      // (lon, lat) per node, node = col + row * ncols, col from the east
  float *accuracies;  // (lon, lat) per node; only with kept headers
} pe_ntv2_subfile_t;

typedef struct pe_ntv2_s {
  char path[PE_NTV2_PATH_MAX];
  int count;      // sub-files in the file
  int num_top;    // top-level sub-files
  int remaining;  // active sub-files
  int keep_headers, padded, flip, in_seconds, irregular;
  double to_degrees, to_seconds;
  pe_ntv2_subfile_t *subfiles;
  pe_ntv2_subfile_t *first_top;
  FILE *file;
  pe_mutex_t *mutex;  // on demand only
  // On demand only, one per sub-file (by index), each set up when its grid
  // is first read; (longitude, latitude) shift pairs, under the mutex.
  pe_grid_rows_t *row_caches;
  unsigned char *overview_header;  // PE_NTV2_HDR_SIZE bytes, native order
  unsigned char *subfile_headers;  // count * PE_NTV2_HDR_SIZE bytes, native order
} pe_ntv2_t;

/* Status codes of the functions below. */
enum {
  PE_NTV2_OK = 0,
  PE_NTV2_NO_MEMORY = 1,
  PE_NTV2_STREAM = 2,
  PE_NTV2_NULL = 3,
  PE_NTV2_LAT_RANGE = 101,
  PE_NTV2_LON_RANGE = 102,
  PE_NTV2_LAT_INC = 103,
  PE_NTV2_LON_INC = 104,
  PE_NTV2_SUB_LAT_MIN = 105,
  PE_NTV2_SUB_LAT_MAX = 106,
  PE_NTV2_SUB_LON_MAX = 110,
  PE_NTV2_SUB_LAT_STEP = 117,
  PE_NTV2_SUB_LON_STEP = 118,
  PE_NTV2_SUB_LON_MIN = 119,
  PE_NTV2_BAD_OREC = 201,
  PE_NTV2_BAD_SREC = 202,
  PE_NTV2_NO_FILES = 203,
  PE_NTV2_BAD_TYPE = 204,
  PE_NTV2_BAD_COUNT = 205,
  PE_NTV2_COUNT_MISMATCH = 206,
  PE_NTV2_SELF_PARENT = 207,
  PE_NTV2_NO_PARENT = 208,
  PE_NTV2_NO_TOP = 209,
  PE_NTV2_LOOP = 210,
  PE_NTV2_TOP_OVERLAP = 211,
  PE_NTV2_SUB_OVERLAP = 212,
  PE_NTV2_NO_OVERLAP = 213,
  PE_NTV2_NO_HEADERS = 214,
  PE_NTV2_DUPLICATE_NAME = 215, /* two active sub-files share a name */
  PE_NTV2_NO_PATH = 401,
  PE_NTV2_NOT_KEPT = 402,
  PE_NTV2_NOT_IN_MEMORY = 403,
  PE_NTV2_CANNOT_CREATE = 404
};

PE_EXTERN_C_BEGIN

pe_ntv2_t *pe_ntv2_open(const char *name, int search);
void pe_ntv2_close(pe_ntv2_t *h);
int pe_ntv2_hdrs_read(pe_ntv2_t *h, int keep_headers);
int pe_ntv2_validate(pe_ntv2_t *h, FILE *report);
int pe_ntv2_process_ext(pe_ntv2_t *h, const pe_gcs_extent_t *extent);
int pe_ntv2_data_read(pe_ntv2_t *h, int convert);
int pe_ntv2_file_write(pe_ntv2_t *h, const char *path);
void pe_ntv2_list(const pe_ntv2_t *h, FILE *out, int column_header);
void pe_ntv2_dump(const pe_ntv2_t *h, FILE *out, int flags);

/* Links parents and children; 0 or 207..210. */
int pe_ntv2_link_subfiles(pe_ntv2_t *h);
/* Grids that only touch do not overlap. */
int pe_ntv2_subfiles_overlap(const pe_ntv2_subfile_t *a, const pe_ntv2_subfile_t *b);

PE_EXTERN_C_END

#endif
