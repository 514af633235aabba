// EnterGpkgContents: adds or replaces the gpkg_contents row of a feature
// table, with its spatial reference taken from the table's registered
// geometry columns. An identifier that another table's row already uses is
// refused, so that one table's entry never removes another's.
#include "spatial_sql/geopackage_tables.h"

#include "spatial_sql/entry.h"
#include "spatial_sql/schema_calls.h"
#include "spatial_sql/table_names.h"
#include "spatial_sql/wide_text.h"

namespace Gavlin_spatial_sql {

using namespace schema_calls;

namespace {

constexpr char enter_function[] = "EnterGpkgContents";

int enter_gpkg_contents_(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  if (argc != 3 && argc != 4 && argc != 5 && argc != 9)
    return fail(ctx, "Invalid number of arguments for EnterGpkgContents");
  int status = 0;
  const wchar16* schema = schema_arg(ctx, argv[0], enter_function, &status);
  if (schema == nullptr)
    return status;
  if (sqlite3_value_type(argv[1]) != SQLITE_TEXT)
    return fail(ctx, "Invalid type for argument 2 for EnterGpkgContents");
  const auto* table = static_cast<const wchar16*>(sqlite3_value_text16(argv[1]));
  if (table == nullptr)
    return fail_nomem(ctx);
  if (VMS_wstrlen(table) > max_table_units)
    return fail(ctx, "Table name too long for EnterGpkgContents");
  if (sqlite3_value_type(argv[2]) != SQLITE_TEXT)
    return fail(ctx, "Invalid type for argument 3 for EnterGpkgContents");
  const auto* identifier = static_cast<const wchar16*>(sqlite3_value_text16(argv[2]));
  if (identifier == nullptr)
    return fail_nomem(ctx);
  const wchar16* description = nullptr;
  if (argc >= 4 && sqlite3_value_type(argv[3]) != SQLITE_NULL) {
    if (sqlite3_value_type(argv[3]) != SQLITE_TEXT)
      return fail(ctx, "Invalid type for argument 4 for EnterGpkgContents");
    description = static_cast<const wchar16*>(sqlite3_value_text16(argv[3]));
    if (description == nullptr)
      return fail_nomem(ctx);
  }
  sqlite3* db = sqlite3_context_db_handle(ctx);

  // The last change, normalised by SQLite's own reading of times.
  sqlite3_stmt* normalised = nullptr;
  const wchar16* last_change = nullptr;
  if (argc >= 5 && sqlite3_value_type(argv[4]) != SQLITE_NULL) {
    if (sqlite3_value_type(argv[4]) != SQLITE_TEXT)
      return fail(ctx, "Invalid type for argument 5 for EnterGpkgContents");
    const auto* given = static_cast<const wchar16*>(sqlite3_value_text16(argv[4]));
    if (given == nullptr)
      return fail_nomem(ctx);
    if (VMS_wstrlen(given) > 40)
      return fail(ctx, "Last Change date too long for EnterGpkgContents");
    db_wide_buffer sql;
    const int b = VMS_wsprintf(&sql, "SELECT strftime('%%Y-%%m-%%dT%%H:%%M:%%fZ', ?)");
    int rc = prepare_bound(db, &sql, b, &normalised, {given});
    if (rc == SQLITE_OK)
      rc = sqlite3_step(normalised);
    if (rc != SQLITE_ROW) {
      sqlite3_finalize(normalised);
      return fail_sqlite(ctx, enter_function, rc, 1);
    }
    last_change = static_cast<const wchar16*>(sqlite3_column_text16(normalised, 0));
    if (last_change == nullptr) {
      sqlite3_finalize(normalised);
      // The given text stands between the quotes as it is.
      db_wide_buffer full;
      const int built = VMS_wsprintf(&full, "EnterGpkgContents: Invalid date string '") != 0 ||
                        db_wide_buffer_append(&full, given) != 0 ||
                        VMS_wsprintf(&full, "' for last change.") != 0;
      if (built) {
        db_wide_buffer_free(&full);
        return fail_nomem(ctx);
      }
      return fail_wide(ctx, &full);
    }
  }
  // From here the normalised text lives in its statement until the end.
  struct Finalizer {
    sqlite3_stmt* stmt;
    ~Finalizer() { sqlite3_finalize(stmt); }
  } keep{normalised};

  bool have_envelope = argc == 9;
  double envelope[4] = {0, 0, 0, 0};
  if (have_envelope) {
    static const char* const messages[4] = {
      "EnterGpkgContents: Invalid minx value", "EnterGpkgContents: Invalid miny value",
      "EnterGpkgContents: Invalid maxx value", "EnterGpkgContents: Invalid maxy value"};
    for (int i = 0; i < 4; ++i) {
      const int type = sqlite3_value_numeric_type(argv[5 + i]);
      if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        return fail(ctx, messages[i]);
      envelope[i] = sqlite3_value_double(argv[5 + i]);
    }
    if (envelope[0] > envelope[2] || envelope[1] > envelope[3])
      return fail(ctx, "EnterGpkgContents: Invalid envelope");
  }

  // The spatial reference of the table's geometry columns: one for all.
  sqlite3_int64 srs_id = 0;
  {
    db_wide_buffer sql;
    int b = VMS_wsprintf(&sql, "SELECT Min(srs_id),Max(srs_id) FROM ");
    if (b == 0)
      b = db_make_geopackage_geocol_table_name(schema, &sql);
    if (b == 0)
      b = VMS_wsprintf(&sql, " WHERE table_name = ? COLLATE nocase");
    sqlite3_stmt* stmt = nullptr;
    int rc = prepare_bound(db, &sql, b, &stmt, {table});
    if (rc == SQLITE_OK)
      rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) {
      sqlite3_finalize(stmt);
      return fail_sqlite(ctx, enter_function, rc, 2);
    }
    const sqlite3_int64 low = sqlite3_column_int64(stmt, 0), high = sqlite3_column_int64(stmt, 1);
    sqlite3_finalize(stmt);
    if (low != high) {
      db_wide_buffer message;
      if (VMS_wsprintf(&message, "Table %U has multiple spatial columns with different srids -- can not be added.",
                       table) != 0) {
        db_wide_buffer_free(&message);
        return fail_nomem(ctx);
      }
      return fail_wide(ctx, &message);
    }
    srs_id = low;
  }

  // An identifier of another table's row would make the replacement below
  // delete that row: refused.
  {
    db_wide_buffer sql;
    int b = VMS_wsprintf(&sql, "SELECT table_name FROM ");
    if (b == 0)
      b = db_make_geopackage_contents_table_name(schema, &sql);
    if (b == 0)
      b = VMS_wsprintf(&sql, " WHERE identifier = ?1 AND lower(table_name) <> lower(?2)");
    sqlite3_stmt* stmt = nullptr;
    int rc = prepare_bound(db, &sql, b, &stmt, {identifier, table});
    if (rc == SQLITE_OK)
      rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto* other = static_cast<const wchar16*>(sqlite3_column_text16(stmt, 0));
      db_wide_buffer message;
      const int built = other == nullptr ||
                        VMS_wsprintf(&message, "EnterGpkgContents: Identifier '%U' is already used by table '%U'.",
                                     identifier, other) != 0;
      sqlite3_finalize(stmt);
      if (built) {
        db_wide_buffer_free(&message);
        return fail_nomem(ctx);
      }
      return fail_wide(ctx, &message);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
      return fail_sqlite(ctx, enter_function, rc, 2);
  }

  db_wide_buffer sql;
  int b = VMS_wsprintf(&sql, "INSERT OR REPLACE INTO ");
  if (b == 0)
    b = db_make_geopackage_contents_table_name(schema, &sql);
  if (b == 0)
    b = VMS_wsprintf(&sql, " (table_name,data_type,identifier,description,last_change,min_x,min_y,max_x,max_y,"
                           "srs_id) VALUES (lower(?),'features',?,?,?,?,?,?,?,?)");
  sqlite3_stmt* stmt = nullptr;
  int rc = b != 0 ? SQLITE_NOMEM : sqlite3_prepare16_v2(db, db_wide_buffer_text(&sql), -1, &stmt, nullptr);
  db_wide_buffer_free(&sql);
  if (rc != SQLITE_OK)
    return fail_sqlite(ctx, enter_function, rc, 4);
  rc = sqlite3_bind_text16(stmt, 1, table, -1, SQLITE_STATIC);
  if (rc == SQLITE_OK)
    rc = sqlite3_bind_text16(stmt, 2, identifier, -1, SQLITE_STATIC);
  if (rc == SQLITE_OK)
    rc = description != nullptr ? sqlite3_bind_text16(stmt, 3, description, -1, SQLITE_STATIC)
                                : sqlite3_bind_null(stmt, 3);
  if (rc == SQLITE_OK)
    rc = last_change != nullptr ? sqlite3_bind_text16(stmt, 4, last_change, -1, SQLITE_STATIC)
                                : sqlite3_bind_null(stmt, 4);
  for (int i = 0; i < 4 && rc == SQLITE_OK; ++i)
    rc = have_envelope ? sqlite3_bind_double(stmt, 5 + i, envelope[i]) : sqlite3_bind_null(stmt, 5 + i);
  if (rc == SQLITE_OK)
    rc = sqlite3_bind_int64(stmt, 9, srs_id);
  if (rc == SQLITE_OK)
    rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    return fail_sqlite(ctx, enter_function, rc, 5);
  sqlite3_result_int64(ctx, sqlite3_last_insert_rowid(db));
  return 0;
}

}  // namespace

void sql_enter_gpkg_contents(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  db_run_in_subtransaction(ctx, argc, argv, enter_gpkg_contents_, enter_function);
}

}  // namespace Gavlin_spatial_sql
