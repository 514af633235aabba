// The SQL functions that check GeoPackage content: the metadata tables of a
// whole file, one geometry blob, and whether a geometry type may be stored
// in a column declared with another.
#pragma once

#include <sqlite3.h>

namespace Gavlin_spatial_sql {

// GPKG_IsAssignable(expected type, actual type): 1 or 0. Registered on
// GeoPackage connections only.
void sql_gpkg_is_assignable(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// CheckGpkgGeometry(geometry): NULL when the blob can be used, otherwise a
// text that says why.
void sql_check_gpkg_geometry(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// CheckGpkgMetadata([schema [, test_geometries [, test_srs]]]): NULL when
// the GeoPackage tables of the schema are as they should be, otherwise one
// line per problem. Reads the database and nothing else.
void sql_check_gpkg_metadata(sqlite3_context* ctx, int argc, sqlite3_value** argv);

} // namespace Gavlin_spatial_sql
