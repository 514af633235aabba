/* Vertical, combined (horizontal and vertical) and adjusted horizontal
   coordinate systems. */
#ifndef PE_VERTICAL_H
#define PE_VERTICAL_H

#include "pe/pe_array.h"
#include "pe/pe_methods.h"
#include "pe/pe_projcs.h"

PE_EXTERN_C_BEGIN

/* datum: a datum or a vertical datum. */
pe_vertcs_t *pe_vertcs_new(const char *name, void *datum, pe_parameter_t *parameters[PE_PARM_MAX],
                           pe_unit_t *linunit);
pe_vertcs_t *pe_vertcs_new_errext(const char *name, void *datum, pe_parameter_t *parameters[PE_PARM_MAX],
                                  pe_unit_t *linunit, pe_errext_t *err);
PE_DECLARE_STANDARD_ROW(vertcs, pe_vertcs_t)
PE_DECLARE_METADATA_ROW(vertcs, pe_vertcs_t)
void *pe_vertcs_hvdatum(const pe_vertcs_t *v);
pe_unit_t *pe_vertcs_unit(const pe_vertcs_t *v);
pe_parameter_t **pe_vertcs_parameters_ptr(pe_vertcs_t *v);
void pe_vertcs_parameters(const pe_vertcs_t *v, pe_parameter_t *out[PE_PARM_MAX]);
int pe_vertcs_model(const pe_vertcs_t *v);
pe_vertcs_t *pe_vertcs_clone_alterunits(const pe_vertcs_t *v, const pe_unit_t *linunit);

/* horizontal: a geographic or projected system, or null; vertical or null. */
pe_hvcoordsys_t *pe_hvcoordsys_new_extended_errext(const char *name, void *horizontal, pe_vertcs_t *vertical,
                                                   pe_errext_t *err);
pe_hvcoordsys_t *pe_hvcoordsys_new_extended(const char *name, void *horizontal, pe_vertcs_t *vertical);
pe_hvcoordsys_t *pe_hvcoordsys_new_errext(void *horizontal, pe_vertcs_t *vertical, pe_errext_t *err);
pe_hvcoordsys_t *pe_hvcoordsys_new(void *horizontal, pe_vertcs_t *vertical);
PE_DECLARE_STANDARD_ROW(hvcoordsys, pe_hvcoordsys_t)
PE_DECLARE_METADATA_ROW(hvcoordsys, pe_hvcoordsys_t)
void *pe_hvcoordsys_coordsys(const pe_hvcoordsys_t *h);
pe_vertcs_t *pe_hvcoordsys_vertcs(const pe_hvcoordsys_t *h);

pe_adjhcs_t *pe_adjhcs_new(const char *name, void *coordsys, pe_htmethod_t *method, pe_array_t *values,
                           pe_unit_t *unit);
pe_adjhcs_t *pe_adjhcs_new_errext(const char *name, void *coordsys, pe_htmethod_t *method, pe_array_t *values,
                                  pe_unit_t *unit, pe_errext_t *err);
PE_DECLARE_HEADER_ROW(adjhcs, pe_adjhcs_t)
PE_DECLARE_DISPNAME_ROW(adjhcs, pe_adjhcs_t)
PE_DECLARE_TEXT_ROW(adjhcs, pe_adjhcs_t)
void *pe_adjhcs_coordsys(const pe_adjhcs_t *a);
pe_htmethod_t *pe_adjhcs_htmethod(const pe_adjhcs_t *a);
pe_array_t *pe_adjhcs_array(const pe_adjhcs_t *a);
pe_unit_t *pe_adjhcs_unit(const pe_adjhcs_t *a);

PE_EXTERN_C_END

#endif
