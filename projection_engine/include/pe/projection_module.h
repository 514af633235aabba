/*
 * Projection modules: the definition record every map projection module
 * exports, and the signatures of its six functions.
 *
 * Calling conventions shared by all modules:
 * - sphere: the spheroid pair {a, e2}; e2 < 2^-48 is a sphere of radius a.
 * - parm: the 16-slot parameter array (PE_PARM_MAX); angles in radians, false
 *   easting/northing and heights in meters; each module reads its own slots.
 * - coord: n (x, y) pairs converted in place. Forward: (longitude, latitude)
 *   in radians to (easting, northing) in meters from the natural origin,
 *   without false easting and northing. Inverse: the reverse.
 * - ivals/dvals: the integer and double constants made by the module's
 *   constants function, or both null; the module then builds them for the
 *   duration of the call.
 * - Forward and inverse return the number of points converted. A point
 *   without an image (or with a non-finite result) becomes (NaN, NaN) and is
 *   not counted; the others are converted. A module that cannot build its
 *   constants returns 0 and leaves every point untouched.
 * - Constants functions return the number of doubles stored (0 when none are
 *   needed) or -1 (no memory, or parameters that admit no projection).
 *
 * Records of modules that are not available in this build have null
 * forward, inverse and constants functions; callers check for null.
 */
#ifndef PE_PROJECTION_MODULE_H
#define PE_PROJECTION_MODULE_H

#include "pe/pe_base.h"
#include "pe/pe_errors.h"
#include "pe/pe_object.h"

PE_EXTERN_C_BEGIN

/* The six function kinds; the _func names are pointers to them. */
typedef int pe_prj_forward_function(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                    double coord[][2], const int32_t *ivals, const double *dvals);
typedef int pe_prj_inverse_function(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                    double coord[][2], const int32_t *ivals, const double *dvals);
typedef int pe_prj_constants_function(pe_constants_t *constants, const double sphere[2],
                                      const double parm[PE_PARM_MAX]);
/* parms: the 16 parameter objects by slot, null where the definition has none;
   name: the projected coordinate system's name (the source of reports). */
typedef int pe_prj_valid_function(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err);
/* Two arrays of raw parameter values (each system's own units, 0 for absent). */
typedef int pe_prj_comp_function(const double a[PE_PARM_MAX], const double b[PE_PARM_MAX]);
/* Adjusts the raw parameter array before units are applied. */
typedef void pe_prj_parm_function(pe_parameter_t *parms[PE_PARM_MAX], double parm[PE_PARM_MAX]);

typedef pe_prj_forward_function *pe_prj_forward_func;
typedef pe_prj_inverse_function *pe_prj_inverse_func;
typedef pe_prj_constants_function *pe_prj_constants_func;
typedef pe_prj_valid_function *pe_prj_valid_func;
typedef pe_prj_comp_function *pe_prj_comp_func;
typedef pe_prj_parm_function *pe_prj_parm_func;

/* Definition record of one projection module. */
typedef struct pe_prj_vector_s {
  int32_t code;          /* 43001 .. 43147 */
  const char *authority; /* "WEXO" */
  const char *version;   /* "10.2.1" */
  const char *name;      /* as written in definitions, e.g. "Transverse_Mercator" */
  pe_prj_forward_func forward;
  pe_prj_inverse_func inverse;
  pe_prj_constants_func constants; /* null: the module keeps no constants */
  pe_prj_valid_func valid;
  pe_prj_comp_func comp; /* null when absent */
  pe_prj_parm_func parm; /* null when absent */
} pe_prj_vector_t;

/* Auxiliary sphere types carry no table of names. */
int pe_auxiliary_sphere_name_to_code(const char *name); /* always -1 */
const char *pe_auxiliary_sphere_code_to_name(int code); /* always "" */

PE_EXTERN_C_END

#endif
