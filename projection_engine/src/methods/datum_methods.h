/*
 * Record functions of the equation-based geographic transformation methods,
 * reached only through the method records of method_lists.cpp. Coordinates
 * are (longitude, latitude) radian pairs changed in place, heights an optional
 * array of ellipsoidal heights in metres; the driver (pe_geog_to_geog) has
 * already converted the parameters to metres, radians and a scale ratio.
 * Forward and inverse return the number of points that came out finite.
 */
#ifndef PE_SRC_METHODS_DATUM_METHODS_H
#define PE_SRC_METHODS_DATUM_METHODS_H

#include "pe/pe_methods.h"

#define PE_DATUM_METHOD_FUNCTIONS(key)                                                               \
  int pe_mth_##key##_fwd(const pe_geogtran_t *tran, const double s1[2], const double s2[2],          \
                         const double parm[PE_PARM_MAX], int n, double coord[][2], double *heights); \
  int pe_mth_##key##_inv(const pe_geogtran_t *tran, const double s1[2], const double s2[2],          \
                         const double parm[PE_PARM_MAX], int n, double coord[][2], double *heights); \
  int pe_mth_##key##_defaults(pe_parameter_t *parms[PE_PARM_MAX]);                                   \
  int pe_mth_##key##_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err);  \
  int pe_mth_##key##_usable(pe_parameter_t *(*parms)[PE_PARM_MAX]);

PE_EXTERN_C_BEGIN

PE_DATUM_METHOD_FUNCTIONS(null)
PE_DATUM_METHOD_FUNCTIONS(unit_change)
PE_DATUM_METHOD_FUNCTIONS(longitude_rotation)
PE_DATUM_METHOD_FUNCTIONS(geographic_2d_offset)
PE_DATUM_METHOD_FUNCTIONS(geocentric_translation)
PE_DATUM_METHOD_FUNCTIONS(bursa_wolf)
PE_DATUM_METHOD_FUNCTIONS(coordinate_frame)
PE_DATUM_METHOD_FUNCTIONS(position_vector)
PE_DATUM_METHOD_FUNCTIONS(molodensky_badekas)
PE_DATUM_METHOD_FUNCTIONS(molodensky)
PE_DATUM_METHOD_FUNCTIONS(molodensky_abridged)
PE_DATUM_METHOD_FUNCTIONS(nadcon)
PE_DATUM_METHOD_FUNCTIONS(harn)
PE_DATUM_METHOD_FUNCTIONS(ntv2)

// The grid methods load their grids into the transformation's constants.
int pe_mth_nadcon_constants(pe_constants_t *c, const char *dataset, int flag, const pe_gcs_extent_t *extent);
void pe_mth_nadcon_unload(pe_constants_t *c);
int pe_mth_harn_constants(pe_constants_t *c, const char *dataset, int flag, const pe_gcs_extent_t *extent);
void pe_mth_harn_unload(pe_constants_t *c);
int pe_mth_ntv2_constants(pe_constants_t *c, const char *dataset, int flag, const pe_gcs_extent_t *extent);
void pe_mth_ntv2_unload(pe_constants_t *c);

// Coordinate_Frame and Position_Vector reach Bursa_Wolf through its record.
extern const pe_mth_vector_t pe_mth_bursa_wolf_vector;

PE_EXTERN_C_END

namespace pe_impl {

// The parameters of a method, by code, in the order its valid function
// checks them.
struct Method_parameters {
  const int *codes;
  int count;
};

// Stores a new parameter with its default value at the slot of each code;
// the number stored.
int store_method_defaults(const Method_parameters &list, pe_parameter_t *parms[PE_PARM_MAX]);
// Records "Missing parameter" under the given name for every absent one, in
// list order; 1 when none is absent.
int check_method_parameters(const Method_parameters &list, pe_parameter_t *parms[PE_PARM_MAX],
                            const char *name, pe_errext_t *err);
// X_Axis_Translation, Y_Axis_Translation and Z_Axis_Translation: all that
// Geocentric_Translation and the Molodensky methods take.
extern const Method_parameters translation_parameters;

// Number of points whose longitude, latitude and (when given) height are
// finite: a point that went to NaN or infinity was not converted.
int count_finite(int n, const double coord[][2], const double *heights);

}  // namespace pe_impl

// The defaults, valid and usable functions of a method whose parameters are
// the three translations.
#define PE_TRANSLATION_ONLY_METHOD(key)                                                              \
  int pe_mth_##key##_defaults(pe_parameter_t *parms[PE_PARM_MAX]) {                                  \
    return pe_impl::store_method_defaults(pe_impl::translation_parameters, parms);                   \
  }                                                                                                  \
  int pe_mth_##key##_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) { \
    return pe_impl::check_method_parameters(pe_impl::translation_parameters, parms, name, err);      \
  }                                                                                                  \
  int pe_mth_##key##_usable(pe_parameter_t *(*)[PE_PARM_MAX]) { return 1; }

#endif
