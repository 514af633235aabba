// The SQL functions that create, refill and remove the spatial index of a
// registered geometry column: its R*Tree table, the triggers that keep it
// current and the record that the column is indexed.
#pragma once

#include <sqlite3.h>

namespace Gavlin_spatial_sql {

void sql_create_spatial_index(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_rebuild_spatial_index(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_rebuild_all_spatial_indexes(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_drop_spatial_index(sqlite3_context* ctx, int argc, sqlite3_value** argv);

} // namespace Gavlin_spatial_sql
