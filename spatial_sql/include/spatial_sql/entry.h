// The spatial SQL layer's entry: every SQLite connection of the process
// receives it as an automatic extension before its opener gets the handle.
// The per-connection context, the table-existence check, the savepoint
// wrapper of the schema-changing functions and the failure texts that all
// SQL functions of the layer share live here.
#pragma once

#include "spatial_sql/coordref.h"
#include "spatial_sql/statement_cache.h"
#include "spatial_sql/wide_text.h"

#include <sqlite3.h>

namespace Gavlin_spatial_sql {

struct coordref_cache_entry {
  SgCoordRef* reference;
  wchar16* database; // malloc'd
  // The database is the context's schema (which never changes), in any
  // letter case.
  bool own_schema;
};

// One per connection; the user data of the layer's SQL functions. Owned by
// the registration of GetAuthorizerInfo, released when the connection closes.
// The layer takes the connection's trace callback to learn of its close; a
// caller that sets a trace callback of its own must not close the connection
// before its statement cache is empty (see statement_cache.h).
struct spatial_sql_context {
  wchar16 schema[256];
  wchar16 info_text_2[256];
  wchar16 info_text_5[256];
  int info_value_3;
  int info_value_4;
  coordref_cache_entry* coordref_cache;
  int coordref_cache_count;
  int info_value_6;
  int read_only_probe;
  int is_geopackage;
  // 1 while is_geopackage was set by CreateGpkgTables in a transaction that
  // has not been seen committed yet: db_context_of checks the tables are
  // still there before the flag is trusted.
  int geopackage_uncommitted;
  int host_little_endian;
  // Name of the geometry-type column of gpkg_geometry_columns, sized to the
  // name found in the file (sqlite3_malloc).
  char* geometry_type_column;
  // Statements the functions run for every row, kept prepared.
  db_statement_cache statements;
  // The boxes held back between BeginIndexEntryBatch and EndIndexEntryBatch.
  struct db_index_batch* index_batch;
};

// The cached coordinate reference of srid in the context's own schema, or
// null: the lookup the row functions make for every row, inline.
inline SgCoordRef* db_cached_own_coordref(const spatial_sql_context* context, int srid)
{
  for (int i = 0; i < context->coordref_cache_count; ++i) {
    const coordref_cache_entry& entry = context->coordref_cache[i];
    if (entry.own_schema && entry.reference->srid == srid)
      return entry.reference;
  }
  return nullptr;
}

// Registers the functions that exist only on GeoPackage connections; at
// open, and when CreateGpkgTables makes the main database a GeoPackage.
void register_geopackage_functions(sqlite3* db, spatial_sql_context* context);

// The context of one of the layer's SQL functions, its GeoPackage flag
// brought up to date first. Every function that reads is_geopackage takes
// its context from here; inline, since the row functions call it for
// every row and the flag is nearly always down.
spatial_sql_context* db_context_of_uncommitted_(sqlite3_context* ctx, spatial_sql_context* context);
inline spatial_sql_context* db_context_of(sqlite3_context* ctx)
{
  auto* context = static_cast<spatial_sql_context*>(sqlite3_user_data(ctx));
  return context->geopackage_uncommitted ? db_context_of_uncommitted_(ctx, context) : context;
}

// The automatic-extension entry point.
int Velm_SQL_funcs_init(sqlite3* db, char** error_message, const void* routines);

// Installs the layer's functions on one connection unless it already has
// them (from the automatic extension). Openers call it right after
// sqlite3_open_v2: another library in the process may have cleared SQLite's
// process-wide list of automatic extensions. 0 or SQLite's code.
int install_spatial_sql_functions(sqlite3* db);

// Turns SQLite's memory statistics off (when SQLite is not yet
// initialised) and shared cache on, and installs the entry as an automatic
// extension.
// Runs once at library load; later calls do nothing. 0 or SQLite's code.
int install_velm_sql_extension();

// Text encoding flags of the layer's functions (5, any encoding), and those
// of a deterministic function for a SQLite library version: with
// SQLITE_DETERMINISTIC (2053) from 3.8.3 on, which knows the flag; plain
// before.
constexpr int spatial_sql_plain_flags = SQLITE_ANY;
int spatial_sql_deterministic_flags(int libversion_number);

// Looks up to three tables (name2, name3 may be null or empty) in the
// sqlite_master of a database, names compared without regard to case.
int db_tables_exist(sqlite3* db, const wchar16* database, const wchar16* name1,
                    const wchar16* name2, const wchar16* name3, int* found1, int* found2,
                    int* found3);

// Inner operation of a schema-changing SQL function: sets the SQL result or
// error itself and returns 0, 7 (out of memory) or another failure status.
using subtransaction_body = int (*)(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// Runs body inside a savepoint named after the function; a failure rolls
// back to the savepoint (or the whole transaction the savepoint opened).
void db_run_in_subtransaction(sqlite3_context* ctx, int argc, sqlite3_value** argv,
                              subtransaction_body body, const char* savepoint_name);

// Failure reports of the layer's SQL functions. rc 7 gives SQLite's
// out-of-memory error; others "<function> failed with SQLite error
// %d:'%s':[<step>]" with the connection's message, within 512 bytes.
// A busy or locked database keeps its result code (with that text).
void db_result_sqlite_error(sqlite3_context* ctx, const char* function, int rc, int step);
// The same with " failed with Velm error %d:'%s':[" and the code's message.
void db_result_velm_error(sqlite3_context* ctx, const char* function, int code, int step);

} // namespace Gavlin_spatial_sql
