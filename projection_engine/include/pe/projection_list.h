/*
 * The projection list (the 76 projection module records, ascending by name)
 * and the planar transformation method list (2 records). Lookups by code, by
 * name (pe_strcmp_ci: case, blanks, '(', ')', '-' and '_' ignored) and by
 * position; creation of projection and planar method objects from a record;
 * and the accessors that hand out a record's functions for an object.
 */
#ifndef PE_PROJECTION_LIST_H
#define PE_PROJECTION_LIST_H

#include "pe/projection_module.h"

PE_EXTERN_C_BEGIN

extern const pe_prj_vector_t *const pe_projlist_tbl[]; /* 76 records, then null */
extern const int pe_projlist_tbl_cnt;                  /* 76 */

const pe_prj_vector_t *pe_projlist_from_code(int code);
const pe_prj_vector_t *pe_projlist_from_name(const char *name);
const pe_prj_vector_t *pe_projlist_from_indx(int index);
int pe_projlist_count(void);

/* New projection object from the record with this code (status 4) or name
   (status 2); null with error 217 / 309 when there is none. */
pe_projection_t *pe_projlist_projection_from_code(int code, pe_errext_t *err);
pe_projection_t *pe_projlist_projection_from_name(const char *name, pe_errext_t *err);
/* Sets code, authority and version of a projection from the record of its name. */
void pe_projlist_set_code(pe_projection_t *projection);

/* Fields of the record found by the projection's code; null when none. */
pe_prj_forward_func pe_projlist_get_forward(const pe_projection_t *projection);
pe_prj_inverse_func pe_projlist_get_inverse(const pe_projection_t *projection);
pe_prj_constants_func pe_projlist_get_constfunc(const pe_projection_t *projection);
pe_prj_valid_func pe_projlist_get_validfunc(const pe_projection_t *projection);
pe_prj_comp_func pe_projlist_get_compfunc(const pe_projection_t *projection);
pe_prj_parm_func pe_projlist_get_parmfunc(const pe_projection_t *projection);

/* Planar (x, y) transformation methods. */
typedef int (*pe_htm_func)(const void *unused, const double *coefficients, int n, double coord[][2]);
typedef pe_array_t *(*pe_htm_array_func)(void);

typedef struct pe_htm_vector_s {
  int32_t code;
  const char *authority;
  const char *version;
  const char *name;
  pe_htm_func forward;
  pe_htm_func inverse;
  pe_htm_array_func array; /* new "Coefficients" array with the default values */
} pe_htm_vector_t;

extern const pe_htm_vector_t *const pe_htmethlist_tbl[]; /* 2 records, then null */
extern const int pe_htmethlist_tbl_cnt;                  /* 2 */

const pe_htm_vector_t *pe_htmethlist_from_code(int code);
const pe_htm_vector_t *pe_htmethlist_from_name(const char *name);
const pe_htm_vector_t *pe_htmethlist_from_indx(int index);
int pe_htmethlist_count(void);

pe_htmethod_t *pe_htmethlist_htmethod_from_code(int code, pe_errext_t *err);
pe_htmethod_t *pe_htmethlist_htmethod_from_name(const char *name, pe_errext_t *err);
void pe_htmethlist_set_code(pe_htmethod_t *method);
pe_htm_func pe_htmethlist_get_forward(const pe_htmethod_t *method);
pe_htm_func pe_htmethlist_get_inverse(const pe_htmethod_t *method);
pe_array_t *pe_htmethlist_array(const pe_htmethod_t *method);

PE_EXTERN_C_END

#endif
