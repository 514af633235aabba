// Lookups in the parameter definition list shared by the parameter objects
// and the projection modules.
#ifndef PE_SRC_PARMLIST_PARMLIST_ROWS_H
#define PE_SRC_PARMLIST_PARMLIST_ROWS_H

#include "pe/pe_projection.h"

namespace pe_impl {
// The row whose name is name (ignoring case), without the "Dataset_" prefix
// rule of pe_parmlist_from_name; null when none.
const pe_parmlist_row_t *parmlist_from_plain_name(const char *name);
}  // namespace pe_impl

#endif
