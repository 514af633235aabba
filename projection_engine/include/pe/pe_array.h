/* Value arrays: a name and 1 to 16 doubles. */
#ifndef PE_ARRAY_H
#define PE_ARRAY_H

#include "pe/pe_text.h"

PE_EXTERN_C_BEGIN

pe_array_t *pe_array_new(const char *name, int count, const double *values);
pe_array_t *pe_array_new_errext(const char *name, int count, const double *values, pe_errext_t *err);
PE_DECLARE_HEADER_ROW(array, pe_array_t)
PE_DECLARE_DISPNAME_ROW(array, pe_array_t)
PE_DECLARE_TEXT_ROW(array, pe_array_t)
int pe_array_name_set(pe_array_t *a, const char *name);
int pe_array_num_values(const pe_array_t *a);
double *pe_array_values_pointer(pe_array_t *a);
/* out comes without a length, so it needs room for pe_array_num_values(a) doubles; 16 are enough
   for any array. */
void pe_array_values_copy(const pe_array_t *a, double *out);
/* The count comes with the values, so a count read before this call may no longer hold. */
int pe_array_values_set(pe_array_t *a, int count, const double *values);
pe_array_t *pe_array_htmethod_default(const pe_htmethod_t *method);

PE_EXTERN_C_END

#endif
