/*
 * Horizon, facts and defaults functions of a projection object, handed out by
 * the projection list from the horizon list of its code. Null when the object
 * is null, its code has no horizon record, or this build has no horizon list.
 */
#ifndef PE_PROJECTION_LIST_HORIZONS_H
#define PE_PROJECTION_LIST_HORIZONS_H

#include "pe/pe_projcs.h"
#include "pe/pe_projection.h"

typedef int (*pe_prj_defaults_func)(pe_parameter_t *parms[PE_PARM_MAX]);

PE_EXTERN_C_BEGIN

pe_prj_horizon_func pe_projlist_get_horizon_gcs(const pe_projection_t *projection);
pe_prj_horizon_func pe_projlist_get_horizon_pcs(const pe_projection_t *projection);
pe_prj_horizon_func pe_projlist_get_raster_gcs(const pe_projection_t *projection);
pe_prj_horizon_func pe_projlist_get_raster_pcs(const pe_projection_t *projection);
pe_pcsinfo_func pe_projlist_get_infofunc(const pe_projection_t *projection);
pe_prj_defaults_func pe_projlist_get_dfltsfunc(const pe_projection_t *projection);

PE_EXTERN_C_END

#endif
