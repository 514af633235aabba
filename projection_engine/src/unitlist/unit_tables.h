// The built-in unit tables.
#ifndef PE_SRC_UNITLIST_UNIT_TABLES_H
#define PE_SRC_UNITLIST_UNIT_TABLES_H

#include "pe/pe_units.h"

namespace pe_impl {
extern const pe_unit_row_t angunit_table[];
extern const pe_unit_row_t linunit_table[];
extern const pe_unit_row_t areaunit_table[];
}  // namespace pe_impl

#endif
