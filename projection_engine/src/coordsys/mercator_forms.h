// Mercator as other writers put it in a projected system's text: the scale
// factor at the equator in place of the standard parallel, and web map
// Mercator, the sphere of the datum's semi-major axis, told only by the
// PROJ4 extension. Read into the engine's own projections, these texts
// compare equal to the built-in systems and take their codes.
#ifndef PE_SRC_COORDSYS_MERCATOR_FORMS_H
#define PE_SRC_COORDSYS_MERCATOR_FORMS_H

#include "pe/pe_geogcs.h"
#include "pe/pe_projection.h"

namespace pe_impl {

// Rewrites `*projection` and `parms` (both owned by the caller, who keeps
// owning what they hold afterwards) when they are such a form on `geogcs`;
// `proj4` is the text of the PROJ4 extension, or null. A form that cannot be
// rewritten (a scale factor above 1, a latitude of origin off the equator)
// is left as read, for the projection's check to refuse.
void settle_mercator_forms(const pe_geogcs_t *geogcs, const char *proj4, pe_projection_t **projection,
                           pe_parameter_t *parms[PE_PARM_MAX]);

}  // namespace pe_impl

#endif
