// Shared steps of the SQL functions that change a database's spatial schema
// (geometry columns and spatial indexes). Each fail form sets the call's
// error and returns the status its body hands back to the savepoint wrapper.
// Statement texts come from wide buffers whose names are quoted identifiers;
// every other text is bound in order.
#pragma once

#include "spatial_sql/lookups.h"
#include "spatial_sql/wide_text.h"

#include <sqlite3.h>

#include <cstddef>
#include <initializer_list>

namespace Gavlin_spatial_sql {
namespace schema_calls {

constexpr std::size_t max_table_units = 160;
constexpr std::size_t max_column_units = 32;
// Failure status of a body whose message is already set.
constexpr int failed = SQLITE_ERROR;

// Trigger types of the index layout of each database kind, in order.
constexpr int plain_trigger_types[] = {0, 1, 2, 3};
constexpr int geopackage_trigger_types[] = {0, 1, 3, 4, 5, 6};

spatial_sql_context* context_of(sqlite3_context* ctx);
int fail(sqlite3_context* ctx, const char* message);
int fail_nomem(sqlite3_context* ctx);
int fail_sqlite(sqlite3_context* ctx, const char* function, int rc, int step);
// Reports a message built as UTF-16 and releases it.
int fail_wide(sqlite3_context* ctx, db_wide_buffer* message);
int result_count(sqlite3_context* ctx, int count);

// The schema argument: TEXT as it is, NULL "main"; null with *status set
// for other types.
const wchar16* schema_arg(sqlite3_context* ctx, sqlite3_value* value, const char* function,
                          int* status);
// A table or column name argument of at most limit units; too_long is the
// message's front ("Table name too long").
const wchar16* name_arg(sqlite3_context* ctx, sqlite3_value* value, int position,
                        const char* function, std::size_t limit, const char* too_long, int* status);

// Prepares the buffer's text (released here; build_rc is the builder's
// result) and binds the texts in order, a null text as NULL.
int prepare_bound(sqlite3* db, db_wide_buffer* sql, int build_rc, sqlite3_stmt** stmt,
                  std::initializer_list<const wchar16*> texts);
// Steps to the end and finalizes; 0 when done.
int run_to_end(sqlite3_stmt* stmt);
int exec_bound(sqlite3* db, db_wide_buffer* sql, int build_rc,
               std::initializer_list<const wchar16*> texts);
// The same on an optional GeoPackage table: a missing table is no failure.
int exec_optional(sqlite3* db, db_wide_buffer* sql, int build_rc,
                  std::initializer_list<const wchar16*> texts);
bool message_starts_with(sqlite3* db, const char* prefix);

// Refuses a database that holds another spatial extension's tables
// (geometry_columns, spatial_ref_sys, spatialite_history): 0 when it holds
// none, else the failure status with the message set; spatialite_message
// names what the caller would not install beside SpatiaLite.
int refuse_foreign_spatial_type(sqlite3_context* ctx, sqlite3* db, const wchar16* schema,
                                const char* function, const char* spatialite_message, int step);

// The registrations of a table (a GeoPackage lists them, elsewhere the
// first row stands for the table); the list comes from sqlite3_malloc.
int read_registrations(sqlite3* db, const spatial_sql_context* context, const wchar16* schema,
                       const wchar16* table, db_spindex_info** list, int* count);
// The kind whose names an entry's triggers carry.
int trigger_kind(const db_spindex_info& entry);
// Drops the layout's triggers of an entry's column; missing ones are fine.
int drop_triggers(sqlite3* db, bool geopackage, const wchar16* schema, const wchar16* table,
                  const db_spindex_info& entry);

} // namespace schema_calls
} // namespace Gavlin_spatial_sql
