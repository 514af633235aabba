// The SQL functions that make and keep a GeoPackage's metadata tables: the
// table set with its triggers and spatial references, and the contents row
// of a feature table. Each runs inside its own savepoint.
#pragma once

#include <sqlite3.h>

namespace Gavlin_spatial_sql {

// Registered on every connection.
void sql_create_gpkg_tables(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// Registered on GeoPackage connections only.
void sql_enter_gpkg_contents(sqlite3_context* ctx, int argc, sqlite3_value** argv);

} // namespace Gavlin_spatial_sql
