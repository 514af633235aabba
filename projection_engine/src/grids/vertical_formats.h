/*
 * The file formats of the vertical grid methods: GEOID (.bin, 44-byte
 * header), VERTCON (NADCON-like records in millimetres), EGM84 (a headerless
 * big-endian 10-degree grid), EGM96 (.grd, six float32 bounds) and the
 * common .vtd format. Each has an open, defaults, header read and header
 * write function; rows are read and written by vertical_grid.h.
 */
#ifndef PE_SRC_GRIDS_VERTICAL_FORMATS_H
#define PE_SRC_GRIDS_VERTICAL_FORMATS_H

#include "grids/vertical_grid.h"

// Open (the named file in the format's data folder, or the stream given),
// defaults, header write, and whether the named file is in the data folder.
#define PE_VTM_FORMAT_FUNCTIONS(key)                                                  \
  pe_vtm_hdr_t *pe_vtm_##key##_hdr_open(const char *name, FILE *stream);              \
  void pe_vtm_##key##_hdr_default(pe_vtm_hdr_t *h, int interpolation, int file_type); \
  int pe_vtm_##key##_hdr_to_file(pe_vtm_hdr_t *h);                                    \
  int pe_vtm_##key##_hdr_exists(const char *name);

PE_EXTERN_C_BEGIN

PE_VTM_FORMAT_FUNCTIONS(geoid)
PE_VTM_FORMAT_FUNCTIONS(vertcon)
PE_VTM_FORMAT_FUNCTIONS(egm84)
PE_VTM_FORMAT_FUNCTIONS(egm96)
PE_VTM_FORMAT_FUNCTIONS(vtgridfile)

int pe_vtm_geoid_hdr_from_file(pe_vtm_hdr_t *h, int interpolation, int file_type);
int pe_vtm_vertcon_hdr_from_file(pe_vtm_hdr_t *h, int interpolation, int file_type);
int pe_vtm_egm84_hdr_from_file(pe_vtm_hdr_t *h, int interpolation, int file_type);
int pe_vtm_egm96_hdr_from_file(pe_vtm_hdr_t *h, int interpolation, int file_type);
int pe_vtm_vtgridfile_hdr_from_file(pe_vtm_hdr_t *h, int interpolation);

/* The EGM96 natural-spline height change (direction 0 forward, 1 inverse). */
int pe_vtm_egm96_ns_transform(const pe_verttran_t *tran, double factor, double lon_offset, double k1,
                              double k2, int direction, int n, double coord[][2], double *heights);

PE_EXTERN_C_END

#undef PE_VTM_FORMAT_FUNCTIONS

#endif
