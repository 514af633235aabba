// Shared steps of the schema-changing SQL functions: their argument
// checks and failure reports, statements built with quoted names and bound
// values, and the registrations of a table with their index triggers.
#include "spatial_sql/schema_calls.h"

#include "spatial_sql/entry.h"
#include "spatial_sql/index_triggers.h"
#include "spatial_sql/wide_binding.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace Gavlin_spatial_sql {
namespace schema_calls {

spatial_sql_context* context_of(sqlite3_context* ctx)
{
  return db_context_of(ctx);
}

int fail(sqlite3_context* ctx, const char* message)
{
  sqlite3_result_error(ctx, message, -1);
  return failed;
}

int fail_nomem(sqlite3_context* ctx)
{
  sqlite3_result_error_nomem(ctx);
  return SQLITE_NOMEM;
}

int fail_sqlite(sqlite3_context* ctx, const char* function, int rc, int step)
{
  db_result_sqlite_error(ctx, function, rc, step);
  return rc == SQLITE_NOMEM ? SQLITE_NOMEM : failed;
}

// A successful call's count.
int result_count(sqlite3_context* ctx, int count)
{
  sqlite3_result_int(ctx, count);
  return 0;
}

// A message built from a UTF-16 template result.
int fail_wide(sqlite3_context* ctx, db_wide_buffer* message)
{
  sqlite3_result_error16(ctx, db_wide_buffer_text(message), message->length);
  db_wide_buffer_free(message);
  return failed;
}

// The schema argument: TEXT as it is, NULL "main". Null (message set) for
// other types.
const wchar16* schema_arg(sqlite3_context* ctx, sqlite3_value* value, const char* function,
                          int* status)
{
  *status = 0;
  if (sqlite3_value_type(value) == SQLITE_NULL)
    return u"main";
  if (sqlite3_value_type(value) != SQLITE_TEXT) {
    char text[160];
    std::snprintf(text, sizeof text, "Invalid type for argument 1 for %s", function);
    *status = fail(ctx, text);
    return nullptr;
  }
  const auto* schema = static_cast<const wchar16*>(sqlite3_value_text16(value));
  if (schema == nullptr)
    *status = fail_nomem(ctx);
  return schema;
}

// A table or column name argument of at most limit units.
const wchar16* name_arg(sqlite3_context* ctx, sqlite3_value* value, int position,
                        const char* function, std::size_t limit, const char* too_long, int* status)
{
  *status = 0;
  char text[160];
  if (sqlite3_value_type(value) != SQLITE_TEXT) {
    std::snprintf(text, sizeof text, "Invalid type for argument %d for %s", position, function);
    *status = fail(ctx, text);
    return nullptr;
  }
  const auto* name = static_cast<const wchar16*>(sqlite3_value_text16(value));
  if (name == nullptr) {
    *status = fail_nomem(ctx);
    return nullptr;
  }
  if (VMS_wstrlen(name) > limit) {
    std::snprintf(text, sizeof text, "%s for %s", too_long, function);
    *status = fail(ctx, text);
    return nullptr;
  }
  return name;
}

// Prepares the text of a buffer (released here) and binds the texts in
// order. A null text binds NULL.
int prepare_bound(sqlite3* db, db_wide_buffer* sql, int build_rc, sqlite3_stmt** stmt,
                  std::initializer_list<const wchar16*> texts)
{
  *stmt = nullptr;
  if (build_rc != 0) {
    db_wide_buffer_free(sql);
    return SQLITE_NOMEM;
  }
  int rc = sqlite3_prepare16_v2(db, db_wide_buffer_text(sql), -1, stmt, nullptr);
  db_wide_buffer_free(sql);
  int i = 1;
  for (const wchar16* text : texts) {
    if (rc != SQLITE_OK)
      break;
    rc = text != nullptr ? db_bind_wide_text(*stmt, i, text) : sqlite3_bind_null(*stmt, i);
    ++i;
  }
  if (rc != SQLITE_OK) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  return rc;
}

// Runs a statement to its end; SQLite's code (0 when done).
int run_to_end(sqlite3_stmt* stmt)
{
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Builds and runs one statement whose names are already quoted in sql.
int exec_bound(sqlite3* db, db_wide_buffer* sql, int build_rc,
               std::initializer_list<const wchar16*> texts)
{
  sqlite3_stmt* stmt = nullptr;
  const int rc = prepare_bound(db, sql, build_rc, &stmt, texts);
  return rc != SQLITE_OK ? rc : run_to_end(stmt);
}

bool message_starts_with(sqlite3* db, const char* prefix)
{
  const char* message = sqlite3_errmsg(db);
  return message != nullptr && strncasecmp(message, prefix, std::strlen(prefix)) == 0;
}

// ------------------------------------------------- registrations of a table

int read_registrations(sqlite3* db, const spatial_sql_context* context, const wchar16* schema,
                       const wchar16* table, db_spindex_info** list, int* count)
{
  *list = nullptr;
  *count = 0;
  if (context->is_geopackage)
    return db_list_geopackage_geocols(db, schema, table, context, list, count);
  auto* entry = static_cast<db_spindex_info*>(sqlite3_malloc(sizeof(db_spindex_info)));
  if (entry == nullptr)
    return SQLITE_NOMEM;
  int id = 0, type = 0, dimension = 0, not_registered = 0;
  const int rc =
      db_get_geocol_info(db, schema, table, &id, &type, &dimension, entry, &not_registered);
  if (rc != SQLITE_OK || not_registered == NOT_REGISTERED) {
    sqlite3_free(entry);
    return rc;
  }
  *list = entry;
  *count = 1;
  return SQLITE_OK;
}

// Trigger types of the index layout of a database kind.

// The kind whose trigger names an entry's triggers carry. Triggers left by
// an index that is no longer recorded carry the R*Tree names.
int trigger_kind(const db_spindex_info& entry)
{
  return entry.kind >= SPINDEX_KIND_RTREE_XY ? entry.kind : SPINDEX_KIND_RTREE_XY;
}

int drop_triggers(sqlite3* db, bool geopackage, const wchar16* schema, const wchar16* table,
                  const db_spindex_info& entry)
{
  const int* types = geopackage ? geopackage_trigger_types : plain_trigger_types;
  const int count = geopackage ? 6 : 4;
  for (int i = 0; i < count; ++i) {
    db_wide_buffer sql;
    const int b = geopackage
                      ? db_make_geopackage_spindex_trigger_drop_statement(
                            schema, table, entry.column, trigger_kind(entry), types[i], &sql)
                      : db_make_spindex_trigger_drop_statement(schema, table, entry.column,
                                                               trigger_kind(entry), types[i], &sql);
    const int rc = exec_bound(db, &sql, b, {});
    if (rc != SQLITE_OK && !message_starts_with(db, "no such trigger:"))
      return rc;
  }
  return SQLITE_OK;
}

// Runs a statement on an optional GeoPackage table: a missing table is
// no failure.
int exec_optional(sqlite3* db, db_wide_buffer* sql, int build_rc,
                  std::initializer_list<const wchar16*> texts)
{
  const int rc = exec_bound(db, sql, build_rc, texts);
  return rc != SQLITE_OK && rc != SQLITE_NOMEM && message_starts_with(db, "no such table:")
             ? SQLITE_OK
             : rc;
}

int refuse_foreign_spatial_type(sqlite3_context* ctx, sqlite3* db, const wchar16* schema,
                                const char* function, const char* spatialite_message, int step)
{
  const wchar16* foreign[3] = {u"geometry_columns", u"spatial_ref_sys", u"spatialite_history"};
  int found[3] = {0, 0, 0};
  const int rc = db_tables_exist(db, schema, foreign[0], foreign[1], foreign[2], &found[0],
                                 &found[1], &found[2]);
  if (rc != SQLITE_OK)
    return fail_sqlite(ctx, function, rc, step);
  if (found[0] && found[1])
    return fail(
        ctx, found[2] ? spatialite_message
                      : "Spatial type (probably SpatiaLite or FDO) already installed in database.");
  for (int i = 0; i < 3; ++i) {
    if (!found[i])
      continue;
    db_wide_buffer message;
    if (VMS_wsprintf(
            &message,
            "Suspicious table that may be part of an incompatible spatial type install %U found -- "
            "tables not created.",
            foreign[i]) != 0) {
      db_wide_buffer_free(&message);
      return fail_nomem(ctx);
    }
    return fail_wide(ctx, &message);
  }
  return 0;
}

} // namespace schema_calls
} // namespace Gavlin_spatial_sql
