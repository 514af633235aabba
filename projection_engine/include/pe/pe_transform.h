/* Geographic and vertical transformations. */
#ifndef PE_TRANSFORM_H
#define PE_TRANSFORM_H

#include "pe/pe_vertical.h"

PE_EXTERN_C_BEGIN

pe_geogtran_t *pe_geogtran_new(const char *name, pe_geogcs_t *geogcs1, pe_geogcs_t *geogcs2,
                               pe_method_t *method, pe_parameter_t *parameters[PE_PARM_MAX]);
pe_geogtran_t *pe_geogtran_new_errext(const char *name, pe_geogcs_t *geogcs1, pe_geogcs_t *geogcs2,
                                      pe_method_t *method, pe_parameter_t *parameters[PE_PARM_MAX],
                                      pe_errext_t *err);
PE_DECLARE_STANDARD_ROW(geogtran, pe_geogtran_t)
PE_DECLARE_METADATA_ROW(geogtran, pe_geogtran_t)
pe_geogcs_t *pe_geogtran_geogcs1(const pe_geogtran_t *t);
pe_geogcs_t *pe_geogtran_geogcs2(const pe_geogtran_t *t);
pe_method_t *pe_geogtran_method(const pe_geogtran_t *t);
pe_parameter_t **pe_geogtran_parameters_ptr(pe_geogtran_t *t);
void pe_geogtran_parameters(const pe_geogtran_t *t, pe_parameter_t *out[PE_PARM_MAX]);
pe_constants_t *pe_geogtran_constants(const pe_geogtran_t *t);
int pe_geogtran_isconstloaded(const pe_geogtran_t *t);
int pe_geogtran_constants_status(const pe_geogtran_t *t);
int pe_geogtran_load_constants_with_extent(pe_geogtran_t *t, int flag, const pe_gcs_extent_t *extent);
int pe_geogtran_load_constants(pe_geogtran_t *t);
void pe_geogtran_unload_constants(pe_geogtran_t *t);
int pe_geogtran_usable(pe_geogtran_t *t);

pe_verttran_t *pe_verttran_new(const char *name, void *coordsys, pe_vertcs_t *vertcs1, pe_vertcs_t *vertcs2,
                               pe_vtmethod_t *vtmethod, pe_parameter_t *parameters[PE_PARM_MAX]);
pe_verttran_t *pe_verttran_new_errext(const char *name, void *coordsys, pe_vertcs_t *vertcs1,
                                      pe_vertcs_t *vertcs2, pe_vtmethod_t *vtmethod,
                                      pe_parameter_t *parameters[PE_PARM_MAX], pe_errext_t *err);
PE_DECLARE_STANDARD_ROW(verttran, pe_verttran_t)
PE_DECLARE_METADATA_ROW(verttran, pe_verttran_t)
void *pe_verttran_coordsys(const pe_verttran_t *t);
pe_vertcs_t *pe_verttran_vertcs1(const pe_verttran_t *t);
pe_vertcs_t *pe_verttran_vertcs2(const pe_verttran_t *t);
pe_vtmethod_t *pe_verttran_vtmethod(const pe_verttran_t *t);
pe_parameter_t **pe_verttran_parameters_ptr(pe_verttran_t *t);
void pe_verttran_parameters(const pe_verttran_t *t, pe_parameter_t *out[PE_PARM_MAX]);
pe_constants_t *pe_verttran_constants(const pe_verttran_t *t);
int pe_verttran_isconstloaded(const pe_verttran_t *t);
int pe_verttran_constants_status(const pe_verttran_t *t);
int pe_verttran_load_constants_with_extent(pe_verttran_t *t, int flag, const pe_gcs_extent_t *extent);
int pe_verttran_load_constants(pe_verttran_t *t, int flag);
void pe_verttran_unload_constants(pe_verttran_t *t);
int pe_verttran_usable(pe_verttran_t *t);

PE_EXTERN_C_END

#endif
