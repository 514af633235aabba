// The spatial reference table of databases with the spatial type schema
// (st_spatial_reference_systems, module "VSRS"): every geographic and
// projected coordinate system the projection engine knows by code, read-only
// and computed on demand, followed by the references users add, which are
// kept in the ordinary table st_aux_spatial_reference_systems from srid
// 300000 upwards.
#pragma once

#include <sqlite3.h>

namespace Gavlin_spatial_sql {

struct spatial_sql_context;

// Registers the module on a connection; SQLite's code.
int register_vsrs_module(sqlite3* db, spatial_sql_context* context);

struct db_predefined_code {
  int type; // 1 geographic, 2 projected coordinate system
  int code;
};

// Every code of the engine's geographic and projected ranges that has a
// description, ascending by code, in a list from sqlite3_malloc. SQLite's
// code (SQLITE_NOMEM).
int db_list_predefined_codes(db_predefined_code** list, int* count);

// Adds the number of codes of the projection engine's ranges of a type
// (1 geographic, 2 projected coordinate systems) to *count.
void db_count_predefined_codes(int type, int* count);

} // namespace Gavlin_spatial_sql
