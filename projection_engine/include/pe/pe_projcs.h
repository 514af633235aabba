/* Projected coordinate systems, their parameter array, constants and facts
   record. */
#ifndef PE_PROJCS_H
#define PE_PROJCS_H

#include "pe/pe_geogcs.h"
#include "pe/pe_projection.h"

/* Facts of a projected coordinate system (all zero when made). */
typedef struct pe_pcsinfo_s {
  double central_meridian; /* in the geographic system's angular unit */
  double domain_minx;
  double domain_miny;
  double domain_maxx;
  double domain_maxy;
  uint8_t poles;  /* bits 0-1 north location, 2-3 north geometry, 4-5 south location, 6-7 south geometry */
  uint8_t flags1; /* bit 5: domain present; the others from the facts function */
  uint8_t flags2; /* bit 0: pannable rectangle */
} pe_pcsinfo_t;

#define PE_PCSINFO_DOMAIN_PRESENT 0x20

/* Facts and domain functions of a projection (from its horizon record). */
typedef int (*pe_pcsinfo_func)(pe_pcsinfo_t *info, const pe_projcs_t *pcs, const double sphere[2],
                               double angular_factor, const double parm[PE_PARM_MAX]);
typedef int (*pe_pcsminmax_func)(const pe_projcs_t *pcs, double min[2], double max[2]);

PE_EXTERN_C_BEGIN

pe_projcs_t *pe_projcs_new(const char *name, pe_geogcs_t *geogcs, pe_projection_t *projection,
                           pe_parameter_t *parameters[PE_PARM_MAX], pe_unit_t *linunit);
pe_projcs_t *pe_projcs_new_errext(const char *name, pe_geogcs_t *geogcs, pe_projection_t *projection,
                                  pe_parameter_t *parameters[PE_PARM_MAX], pe_unit_t *linunit,
                                  pe_errext_t *err);
PE_DECLARE_STANDARD_ROW(projcs, pe_projcs_t)
PE_DECLARE_METADATA_ROW(projcs, pe_projcs_t)
pe_geogcs_t *pe_projcs_geogcs(const pe_projcs_t *p);
pe_projection_t *pe_projcs_projection(const pe_projcs_t *p);
pe_unit_t *pe_projcs_unit(const pe_projcs_t *p);
pe_parameter_t **pe_projcs_parameters_ptr(pe_projcs_t *p);
void pe_projcs_parameters(const pe_projcs_t *p, pe_parameter_t *out[PE_PARM_MAX]);
/* Fills the 16-value parameter array (radians, metres); returns the code of
   the slot-15 parameter or 0. */
int pe_projcs_parm_array(const pe_projcs_t *p, double out[PE_PARM_MAX]);
/* 1 when constants are available or not needed, 0 otherwise; safe to call
   from several threads on one object. */
int pe_projcs_load_constants(pe_projcs_t *p);
int pe_projcs_isconstloaded(const pe_projcs_t *p);
int pe_projcs_constants_status(const pe_projcs_t *p);
pe_constants_t *pe_projcs_constants(const pe_projcs_t *p);
void pe_projcs_unload_constants(pe_projcs_t *p);
int pe_projcs_eqnn(const pe_projcs_t *a, const pe_projcs_t *b);
pe_projcs_t *pe_projcs_clone_alterunits(const pe_projcs_t *p, const pe_unit_t *linunit,
                                        const pe_unit_t *angunit);

pe_pcsinfo_t *pe_pcsinfo_generate_extended(const pe_projcs_t *p, int mode);
pe_pcsinfo_t *pe_pcsinfo_generate(const pe_projcs_t *p);
void pe_pcsinfo_del(pe_pcsinfo_t *info);

PE_EXTERN_C_END

#endif
