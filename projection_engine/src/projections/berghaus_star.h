// The north-polar Berghaus star that the Berghaus_Star module is built on:
// the same arguments as a forward and an inverse; reads slots 2 and 14 only.
#ifndef PE_SRC_PROJECTIONS_BERGHAUS_STAR_H
#define PE_SRC_PROJECTIONS_BERGHAUS_STAR_H

#include "pe/projection_module.h"

PE_EXTERN_C_BEGIN

pe_prj_forward_function pe_prj_berghaus_star_polar_fwd;
pe_prj_inverse_function pe_prj_berghaus_star_polar_inv;

PE_EXTERN_C_END

#endif
