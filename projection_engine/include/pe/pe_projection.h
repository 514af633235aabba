/* Projections, parameters and the parameter definition list. */
#ifndef PE_PROJECTION_H
#define PE_PROJECTION_H

#include "pe/pe_text.h"
#include "pe/projection_module.h"

/* Horizon function of a projection: given the spheroid {a, e2} and the
   16-slot parameter array (radians, metres; the function may change it), a
   new horizon array (pe/pe_horizon.h), or null. */
typedef struct pe_horizon_s pe_horizon_t;
/* Because parm is an array argument, changes made by the function land in the caller's own array.
   To call a second horizon function with the same parameters, fill the array again or pass a copy. */
typedef pe_horizon_t *(*pe_prj_horizon_func)(const double sphere[2], double parm[PE_PARM_MAX]);

/* Row of the parameter definition list. */
typedef struct pe_parmlist_row_s {
  /* The code identifies a row, whereas the slot below does not. */
  int32_t code;
  const char *authority;
  const char *version;
  const char *name;
  double dflt;
  /* Slots are shared: 44 rows over 16 slots put at least three rows in some slot, as two in each
     would cover just 32. Two parameters with the same slot cannot both be present in one array. */
  int32_t index; /* slot in the 16-slot array */
  int32_t mask;  /* kinds the parameter is valid for */
} pe_parmlist_row_t;

PE_EXTERN_C_BEGIN

extern const pe_parmlist_row_t pe_parmlist_tbl[]; /* 44 rows, then a row of zeros */
/* Leaves out the closing row of zeros: rows 0 to 43 are definitions and row 44 is the end mark. */
extern const int pe_parmlist_tbl_cnt;             /* 44 */

/* The four horizon functions have the same type, so the compiler does not notice if they are
   swapped. Their order is geographic, projected, geographic raster, projected raster. */
pe_projection_t *pe_projection_new_extended(const char *name, pe_prj_forward_func forward,
                                            pe_prj_inverse_func inverse, pe_prj_horizon_func horizon_gcs,
                                            pe_prj_horizon_func horizon_pcs,
                                            pe_prj_horizon_func horizon_gcs_raster,
                                            pe_prj_horizon_func horizon_pcs_raster,
                                            pe_prj_constants_func constfunc, pe_errext_t *err);
/* Accepts just the first of the four horizon functions and no constants function. A projection
   that needs the others has to be made with the extended form or from a record. */
pe_projection_t *pe_projection_new_errext(const char *name, pe_prj_forward_func forward,
                                          pe_prj_inverse_func inverse, pe_prj_horizon_func horizon_gcs,
                                          pe_errext_t *err);
pe_projection_t *pe_projection_new(const char *name, pe_prj_forward_func forward, pe_prj_inverse_func inverse,
                                   pe_prj_horizon_func horizon_gcs);
pe_projection_t *pe_projection_new_projlist(const pe_prj_vector_t *record, pe_errext_t *err);
PE_DECLARE_STANDARD_ROW(projection, pe_projection_t)
pe_prj_forward_func pe_projection_forward(const pe_projection_t *p);
pe_prj_inverse_func pe_projection_inverse(const pe_projection_t *p);
pe_prj_constants_func pe_projection_constfunc(const pe_projection_t *p);
pe_prj_horizon_func pe_projection_horizon_gcs(const pe_projection_t *p);
pe_prj_horizon_func pe_projection_horizon_pcs(const pe_projection_t *p);
pe_prj_horizon_func pe_projection_horizon_gcs_raster(const pe_projection_t *p);
pe_prj_horizon_func pe_projection_horizon_pcs_raster(const pe_projection_t *p);
int pe_projection_defaults(const pe_projection_t *p, pe_parameter_t *parms[PE_PARM_MAX]);
/* Works from a name and a code, with no projection object, so parameters can be checked before the
   projection is built. */
int pe_projection_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, int code, pe_errext_t *err);

pe_parameter_t *pe_parameter_new(const char *name, double value);
pe_parameter_t *pe_parameter_new_errext(const char *name, double value, pe_errext_t *err);
/* The value is given apart from the row, so a caller that wants the default passes row->dflt
   itself. */
pe_parameter_t *pe_parameter_new_parmlist(const pe_parmlist_row_t *row, double value, pe_errext_t *err);
PE_DECLARE_STANDARD_ROW(parameter, pe_parameter_t)
double pe_parameter_value(const pe_parameter_t *p);
int pe_parameter_value_set(pe_parameter_t *p, double value);
int pe_parameter_name_set(pe_parameter_t *p, const char *name);
void pe_parameter_set_orig_name(pe_parameter_t *p, const char *text);
int pe_parameter_index(const pe_parameter_t *p);
int pe_parameter_index_from_code(int code);
/* The three defaults functions differ only in the kind of object they take, and each one writes
   into an array of PE_PARM_MAX pointers supplied by the caller. */
int pe_parameter_projection_defaults(const pe_projection_t *p, pe_parameter_t *parms[PE_PARM_MAX]);
int pe_parameter_method_defaults(const pe_method_t *m, pe_parameter_t *parms[PE_PARM_MAX]);
int pe_parameter_vtmethod_defaults(const pe_vtmethod_t *m, pe_parameter_t *parms[PE_PARM_MAX]);
int pe_parameter_projection_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, int code,
                                  pe_errext_t *err);
int pe_parameter_method_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, int code,
                              pe_errext_t *err);
int pe_parameter_vtmethod_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, int code,
                                pe_errext_t *err);

int pe_parmlist_count(void);
const pe_parmlist_row_t *pe_parmlist_from_code(int code);
const pe_parmlist_row_t *pe_parmlist_from_name(const char *name);
int pe_parmlist_index_from_code(int code);
int pe_parmlist_index_from_name(const char *name);
/* Returns a bare double and has no error argument. Where the code may be unknown, look it up with
   pe_parmlist_from_code first, since a number alone does not show whether a row was found. */
double pe_parmlist_default_from_code(int code);
double pe_parmlist_default_from_name(const char *name);
void pe_parmlist_set_code(pe_parameter_t *p);
pe_parameter_t *pe_parmlist_parameter_from_code(int code, pe_errext_t *err);
/* Takes the value from the caller, while the form above has no value argument and so depends on
   the list for it. */
pe_parameter_t *pe_parmlist_parameter_from_code_value(int code, double value, pe_errext_t *err);
pe_parameter_t *pe_parmlist_parameter_from_name(const char *name, pe_errext_t *err);

PE_EXTERN_C_END

#endif
