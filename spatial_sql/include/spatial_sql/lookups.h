// Where geometry columns are registered and whether they have a spatial
// index, whether a table's row id has an alias column, and a runner for one
// statement. Table and column names are bound as values; qualified table
// names in statement texts carry their database as a quoted identifier.
#pragma once

#include "spatial_sql/wide_text.h"

#include <sqlite3.h>

namespace Gavlin_spatial_sql {

struct spatial_sql_context;

constexpr int NOT_REGISTERED = -268;

struct db_spindex_info {
  int kind;                 // 0 none, 2 R*Tree on x and y
  wchar16 index_table[227]; // as built for statements; empty for kind 0
  wchar16 column[33];
};

// Runs the first statement of sql and sees its first row. no_row (may be
// null) is 1 when the statement delivered no row.
int db_run_statement(sqlite3* db, const wchar16* sql, int* no_row);

// Non-GeoPackage registration of a table (its first row in
// st_geometry_columns). Names that do not fit the record give SQLITE_TOOBIG.
int db_get_geocol_info(sqlite3* db, const wchar16* schema, const wchar16* table,
                       int* registration_id, int* geometry_type, int* dimension,
                       db_spindex_info* index, int* not_registered);
int db_get_geopackage_geocol_info(sqlite3* db, const wchar16* schema, const wchar16* table,
                                  const wchar16* column, const spatial_sql_context* context,
                                  int* registration_id, int* geometry_type, int* dimension,
                                  db_spindex_info* index, int* not_registered);
int db_list_geopackage_geocols(sqlite3* db, const wchar16* schema, const wchar16* table,
                               const spatial_sql_context* context, db_spindex_info** list,
                               int* count);
int db_geopackage_rtree_registered(sqlite3* db, const wchar16* schema, const wchar16* table,
                                   const wchar16* column, int* registered);
// name (may be null, at least 32 units) receives the INTEGER PRIMARY KEY's
// name, or stays "_ROWID_".
int db_table_has_rowid_alias(sqlite3* db, const wchar16* schema, const wchar16* table,
                             int* has_alias, wchar16* name);

} // namespace Gavlin_spatial_sql
