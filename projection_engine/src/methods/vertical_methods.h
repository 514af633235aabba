/*
 * Record functions of the vertical transformation methods, reached through
 * the vertical method records of method_lists.cpp. Heights are changed in
 * place; k1 and k2 are the unit factors the caller chose for the heights.
 */
#ifndef PE_SRC_METHODS_VERTICAL_METHODS_H
#define PE_SRC_METHODS_VERTICAL_METHODS_H

#include "methods/datum_methods.h"

#define PE_VERTICAL_METHOD_FUNCTIONS(key)                                                                \
  int pe_vtm_##key##_fwd(const pe_verttran_t *tran, const double s[2], double factor, double lon_offset, \
                         double k1, double k2, const double parm[PE_PARM_MAX], int n, double coord[][2], \
                         double *heights);                                                               \
  int pe_vtm_##key##_inv(const pe_verttran_t *tran, const double s[2], double factor, double lon_offset, \
                         double k1, double k2, const double parm[PE_PARM_MAX], int n, double coord[][2], \
                         double *heights);                                                               \
  int pe_vtm_##key##_defaults(pe_parameter_t *parms[PE_PARM_MAX]);                                       \
  int pe_vtm_##key##_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err);      \
  int pe_vtm_##key##_usable(pe_parameter_t *(*parms)[PE_PARM_MAX]);

PE_EXTERN_C_BEGIN

PE_VERTICAL_METHOD_FUNCTIONS(vertical_offset)
PE_VERTICAL_METHOD_FUNCTIONS(vertical_offset_and_slope)

// The grid methods also load their grids into the transformation's constants.
#define PE_VERTICAL_GRID_METHOD_FUNCTIONS(key)                                                      \
  PE_VERTICAL_METHOD_FUNCTIONS(key)                                                                 \
  int pe_vtm_##key##_constants(pe_constants_t *c, const char *dataset, int interpolation, int flag, \
                               const pe_gcs_extent_t *extent);                                      \
  void pe_vtm_##key##_unload(pe_constants_t *c);

PE_VERTICAL_GRID_METHOD_FUNCTIONS(geoid)
PE_VERTICAL_GRID_METHOD_FUNCTIONS(vertcon)
PE_VERTICAL_GRID_METHOD_FUNCTIONS(egm84)
PE_VERTICAL_GRID_METHOD_FUNCTIONS(egm84_ns)
PE_VERTICAL_GRID_METHOD_FUNCTIONS(egm96)
PE_VERTICAL_GRID_METHOD_FUNCTIONS(egm96_ns)
PE_VERTICAL_GRID_METHOD_FUNCTIONS(vtgridfile)
#undef PE_VERTICAL_GRID_METHOD_FUNCTIONS

// The tilted-plane offset (direction 0 forward, 1 inverse) with the
// inclinations of slots 13 and 14 as ratios; every point is counted.
int pe_vtm_vertical_offset_and_slope_transform(const double s[2], double factor, double k1, double k2,
                                               const double parm[PE_PARM_MAX], int n, double coord[][2],
                                               double *heights, int direction);

PE_EXTERN_C_END

#endif
