// The SQL functions that check GeoPackage content: whether a geometry type
// may be stored in a column declared with another.
#pragma once

#include <sqlite3.h>

namespace Gavlin_spatial_sql {

// GPKG_IsAssignable(expected type, actual type): 1 or 0. Registered on
// GeoPackage connections only.
void sql_gpkg_is_assignable(sqlite3_context* ctx, int argc, sqlite3_value** argv);

}  // namespace Gavlin_spatial_sql
