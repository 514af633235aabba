// The read-only virtual tables through which SQL asks a spatial index for
// the row ids whose boxes meet a query shape: in databases with the spatial
// type schema (st_vtspindex_interface, module "VTSpIndex") and in
// GeoPackages (module "GPVTSpIndex").
#pragma once

#include <sqlite3.h>

namespace Gavlin_spatial_sql {

struct spatial_sql_context;

// Registers the module on a connection; SQLite's code.
int register_vtspindex_module(sqlite3* db, spatial_sql_context* context);
// The GeoPackage module, with its table in the connection's temp schema
// (st_gpvtspindex_interface); SQLite's code.
int register_gpvtspindex_module(sqlite3* db, spatial_sql_context* context);

} // namespace Gavlin_spatial_sql
