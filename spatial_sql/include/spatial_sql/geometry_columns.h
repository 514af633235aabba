// The SQL functions that install the spatial type schema in a database,
// make a table's column a geometry column, and carry its registration along
// when the table is renamed or forget it when the table goes away. Each runs
// inside its own savepoint.
#pragma once

#include <sqlite3.h>

namespace Gavlin_spatial_sql {

void sql_create_ogc_tables(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_add_geometry_column(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_drop_geometry_metadata(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_rename_geometry_table(sqlite3_context* ctx, int argc, sqlite3_value** argv);

} // namespace Gavlin_spatial_sql
