// The parameter check that the conic modules share: a conic needs at least
// one standard parallel, and a missing pair is reported once under both names.
#ifndef PE_SRC_PROJECTIONS_CONIC_PARAMETERS_H
#define PE_SRC_PROJECTIONS_CONIC_PARAMETERS_H

#include "projections/module_support.h"

namespace pe_prj {

// False_Easting, False_Northing and Latitude_Of_Origin may be absent
// (warnings), Central_Meridian may not; then an error when neither standard
// parallel is present (nor the latitude of origin, where it may stand in for
// them). 1 when the definition passes.
int check_conic_parameters(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err,
                           bool origin_stands_in);

}  // namespace pe_prj

#endif
