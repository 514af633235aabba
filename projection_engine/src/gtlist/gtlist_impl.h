// Helpers shared by the transformation-list sources.
#ifndef PE_GTLIST_GTLIST_IMPL_H
#define PE_GTLIST_GTLIST_IMPL_H

#include "pe/pe_geogcs.h"
#include "pe/pe_gtlist.h"
#include "pe/pe_transform.h"

namespace pe_gtlist_impl {

// A zeroed entry with room for `steps` steps (none for 0), or null.
pe_gtlist_extended_t *new_entry(int steps);
// Frees the steps' transformations and the step array of an entry.
void free_steps(pe_gtlist_extended_t *e);
// The geographic system of a geographic or projected system, else null.
pe_geogcs_t *geogcs_of(void *cs);

}  // namespace pe_gtlist_impl

#endif
