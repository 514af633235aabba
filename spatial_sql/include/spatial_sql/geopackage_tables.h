// The SQL functions that keep a GeoPackage's metadata tables: the contents
// row of a feature table. Each runs inside its own savepoint.
#pragma once

#include <sqlite3.h>

namespace Gavlin_spatial_sql {

// Registered on GeoPackage connections only.
void sql_enter_gpkg_contents(sqlite3_context* ctx, int argc, sqlite3_value** argv);

}  // namespace Gavlin_spatial_sql
