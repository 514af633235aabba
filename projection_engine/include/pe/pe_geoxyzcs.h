/* Geocentric (earth-centred X, Y, Z) coordinate systems. */
#ifndef PE_GEOXYZCS_H
#define PE_GEOXYZCS_H

#include "pe/pe_geogcs.h"

/* Declares earth-centred systems, each built from a geographic system and a linear unit; that unit
   measures X, Y and Z, while angles stay in the geographic system's own unit. */
PE_EXTERN_C_BEGIN

pe_geoxyzcs_t *pe_geoxyzcs_new(const char *name, pe_geogcs_t *geogcs, pe_unit_t *linunit);
pe_geoxyzcs_t *pe_geoxyzcs_new_errext(const char *name, pe_geogcs_t *geogcs, pe_unit_t *linunit,
                                      pe_errext_t *err);
PE_DECLARE_STANDARD_ROW(geoxyzcs, pe_geoxyzcs_t)
PE_DECLARE_METADATA_ROW(geoxyzcs, pe_geoxyzcs_t)
pe_geogcs_t *pe_geoxyzcs_geogcs(const pe_geoxyzcs_t *g);
pe_unit_t *pe_geoxyzcs_unit(const pe_geoxyzcs_t *g);

PE_EXTERN_C_END

#endif
