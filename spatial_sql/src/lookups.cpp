// Registration lookups of geometry columns and their spatial indexes, in
// st_geometry_columns or, in a GeoPackage, gpkg_geometry_columns and
// gpkg_extensions; the row-id alias test; the one-statement runner.
#include "spatial_sql/lookups.h"

#include "spatial_sql/blob.h"
#include "spatial_sql/entry.h"
#include "spatial_sql/index_triggers.h"
#include "spatial_sql/table_names.h"
#include "spatial_sql/wide_binding.h"

#include <cstring>
#include <strings.h>

namespace Gavlin_spatial_sql {

namespace {

// Prepares the text that build appended; SQLITE_NOMEM when it could not.
template <class Build>
int prepare_(sqlite3* db, sqlite3_stmt** stmt, Build build)
{
  // The text is needed just for the prepare, so both paths free it here. A failed build leaves
  // *stmt untouched, which is why callers start with a null pointer that sqlite3_finalize accepts.
  db_wide_buffer sql;
  if (build(&sql) != 0) {
    db_wide_buffer_free(&sql);
    return SQLITE_NOMEM;
  }
  const int rc = sqlite3_prepare16_v2(db, db_wide_buffer_text(&sql), -1, stmt, nullptr);
  db_wide_buffer_free(&sql);
  return rc;
}

// capacity counts wchar16 units and not bytes, so callers divide sizeof by the unit size. A failed
// copy comes back as an SQLite code that callers can return directly.
int copy_name_(wchar16* destination, std::size_t capacity, const wchar16* source)
{
  return VMS_wstrncpy(destination, capacity, source) == 0 ? SQLITE_OK : SQLITE_TOOBIG;
}

// SQLite reports a missing table with the general SQLITE_ERROR, so the message has to tell it
// apart; 14 is the length of the compared prefix. Call it before another statement runs on db and
// replaces the message.
bool is_no_such_table_(sqlite3* db)
{
  return strncasecmp(sqlite3_errmsg(db), "no such table:", 14) == 0;
}

// Fills the column name for either kind. The table name is read for a real index alone and is left
// empty for SPINDEX_KIND_NONE, so callers may then pass an empty buffer.
int set_index_(db_spindex_info* index, int kind, const db_wide_buffer* table, const wchar16* column)
{
  index->kind = kind;
  index->index_table[0] = 0;
  if (kind != SPINDEX_KIND_NONE) {
    if (int rc = copy_name_(index->index_table, sizeof index->index_table / sizeof(wchar16),
                            db_wide_buffer_text(table)))
      return rc;
  }
  return copy_name_(index->column, sizeof index->column / sizeof(wchar16), column);
}

// Names are compared without regard to case. A name outside the list, such as GEOMETRY, gives 0. Z
// and M are not part of the code; callers return them through the dimension.
int geometry_type_by_name_(const char* name)
{
  static const struct {
    const char* name;
    int code;
  } types[] = {{"POINT", 1},      {"LINESTRING", 3},      {"POLYGON", 5},
               {"MULTIPOINT", 7}, {"MULTILINESTRING", 9}, {"MULTIPOLYGON", 11}};
  for (const auto& t : types)
    if (strcasecmp(name, t.name) == 0)
      return t.code;
  return 0;
}

} // namespace

// Runs the first statement of sql for one step. That completes a CREATE, DROP or INSERT, but a
// SELECT stops at its first row. *no_row, when asked for, tells whether a row came back; it stays
// untouched if the prepare fails.
int db_run_statement(sqlite3* db, const wchar16* sql, int* no_row)
{
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare16_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK)
    return rc;
  if (no_row != nullptr)
    *no_row = 1;
  // Finalized before the result is judged, so an error in the step does not leak the statement.
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW && no_row != nullptr)
    *no_row = 0;
  sqlite3_finalize(stmt);
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads the first registration row of the table, with the index columns when index is given. An
// unregistered table is success with *not_registered set and the other outputs untouched, so test
// that flag before using them.
int db_get_geocol_info(sqlite3* db, const wchar16* schema, const wchar16* table,
                       int* registration_id, int* geometry_type, int* dimension,
                       db_spindex_info* index, int* not_registered)
{
  sqlite3_stmt* stmt = nullptr;
  int rc = prepare_(db, &stmt, [&](db_wide_buffer* sql) {
    // Columns 2 and 3 exist in the longer text alone; the code that reads them below is guarded by
    // the same test of index.
    int r = VMS_wsprintf(
        sql, index != nullptr
                 ? "SELECT gcid,geometry_type,spatial_index_type,f_geometry_column FROM "
                 : "SELECT gcid,geometry_type FROM ");
    if (r == 0)
      r = db_make_geocol_table_name(schema, sql);
    return r != 0 ? r : VMS_wsprintf(sql, " WHERE f_table_name = ? COLLATE nocase");
  });
  if (rc == SQLITE_OK)
    rc = db_bind_wide_text(stmt, 1, table);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    // Turned into SQLITE_OK, as a missing registration is an answer and not an error. Other codes
    // from the step pass through to the caller.
    if (rc == SQLITE_DONE) {
      *not_registered = NOT_REGISTERED;
      rc = SQLITE_OK;
    } else if (rc == SQLITE_ROW) {
      *not_registered = 0;
      *registration_id = sqlite3_column_int(stmt, 0);
      // One stored number holds both type and dimension; this call splits it into the two outputs.
      db_new_geo_type_to_old(sqlite3_column_int(stmt, 1), geometry_type, dimension);
      rc = SQLITE_OK;
      if (index != nullptr) {
        const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        const auto* column = static_cast<const wchar16*>(sqlite3_column_text16(stmt, 3));
        // A null in either column ends the lookup with SQLITE_NOMEM, the code used here for text
        // that could not be obtained.
        if (kind == nullptr || column == nullptr) {
          rc = SQLITE_NOMEM;
        } else {
          // Just the text RTREEXY, in any case, counts as an index; other values are reported as
          // no index.
          const int k =
              strcasecmp(kind, "RTREEXY") == 0 ? SPINDEX_KIND_RTREE_XY : SPINDEX_KIND_NONE;
          // Left empty when there is no index, which set_index_ allows. It is freed after the
          // copy, whatever the result.
          db_wide_buffer name;
          if (k != SPINDEX_KIND_NONE &&
              db_make_spindex_table_name(schema, table, column, k, &name) != 0)
            rc = SQLITE_NOMEM;
          if (rc == SQLITE_OK)
            rc = set_index_(index, k, &name, column);
          db_wide_buffer_free(&name);
        }
      }
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

// Looks for the gpkg_rtree_index entry of one column. A missing entry and a missing extensions
// table both give *registered 0 with SQLITE_OK.
int db_geopackage_rtree_registered(sqlite3* db, const wchar16* schema, const wchar16* table,
                                   const wchar16* column, int* registered)
{
  sqlite3_stmt* stmt = nullptr;
  int rc = prepare_(db, &stmt, [&](db_wide_buffer* sql) {
    int r = VMS_wsprintf(sql, "SELECT extension_name FROM ");
    if (r == 0)
      r = db_make_geopackage_extensions_table_name(schema, sql);
    return r != 0
               ? r
               : VMS_wsprintf(
                     sql, " WHERE table_name = ? COLLATE nocase AND column_name = ? COLLATE nocase"
                          " AND extension_name = 'gpkg_rtree_index' COLLATE nocase");
  });
  // The missing table shows up when the statement is compiled. No statement exists on this path,
  // so there is nothing to finalize.
  if (rc != SQLITE_OK) {
    // A GeoPackage without the extensions table has no R-tree indexes.
    if (rc == SQLITE_ERROR && is_no_such_table_(db)) {
      *registered = 0;
      return SQLITE_OK;
    }
    return rc;
  }
  rc = db_bind_wide_text(stmt, 1, table);
  if (rc == SQLITE_OK)
    rc = db_bind_wide_text(stmt, 2, column);
  if (rc == SQLITE_OK) {
    // The same test for a missing table is repeated here, because SQLite may compile a statement
    // again during the step if the schema has changed.
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      rc = sqlite3_column_type(stmt, 0) == SQLITE_NULL ? SQLITE_NOMEM : SQLITE_OK;
      *registered = 1;
    } else if (rc == SQLITE_DONE) {
      *registered = 0;
      rc = SQLITE_OK;
    } else if (rc == SQLITE_ERROR && is_no_such_table_(db)) {
      *registered = 0;
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

// The GeoPackage form of db_get_geocol_info. It finds one column by table and column name, and the
// registration id is 0 because the query reads no id. As there, an unregistered column is
// SQLITE_OK with *not_registered set.
int db_get_geopackage_geocol_info(sqlite3* db, const wchar16* schema, const wchar16* table,
                                  const wchar16* column, const spatial_sql_context* context,
                                  int* registration_id, int* geometry_type, int* dimension,
                                  db_spindex_info* index, int* not_registered)
{
  sqlite3_stmt* stmt = nullptr;
  int rc = prepare_(db, &stmt, [&](db_wide_buffer* sql) {
    // The type column's name comes from the file: a quoted identifier.
    db_wide_buffer name;
    // The context holds the name in UTF-8, while %U takes wide text, so it goes through a buffer
    // of its own.
    int r = db_wide_buffer_append_utf8(&name, context->geometry_type_column);
    if (r == 0)
      r = VMS_wsprintf(sql, "SELECT \"%U\",z,m FROM ", db_wide_buffer_text(&name));
    db_wide_buffer_free(&name);
    if (r == 0)
      r = db_make_geopackage_geocol_table_name(schema, sql);
    return r != 0 ? r
                  : VMS_wsprintf(
                        sql,
                        " WHERE table_name = ? COLLATE nocase AND column_name = ? COLLATE nocase");
  });
  if (rc == SQLITE_OK)
    rc = db_bind_wide_text(stmt, 1, table);
  if (rc == SQLITE_OK)
    rc = db_bind_wide_text(stmt, 2, column);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
      *not_registered = NOT_REGISTERED;
      rc = SQLITE_OK;
    } else if (rc == SQLITE_ROW) {
      // The type is stored as a word here, so it goes through geometry_type_by_name_. The
      // dimension starts at 2 and gains 1 for z above 0 and 1 for m above 0: z 1 and m 0 give 3, z
      // 2 and m 1 give 4.
      const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      rc = type == nullptr ? SQLITE_NOMEM : SQLITE_OK;
      if (rc == SQLITE_OK) {
        *not_registered = 0;
        *registration_id = 0;
        *geometry_type = geometry_type_by_name_(type);
        *dimension = 2 + (sqlite3_column_int(stmt, 1) > 0 ? 1 : 0) +
                     (sqlite3_column_int(stmt, 2) > 0 ? 1 : 0);
      }
      if (rc == SQLITE_OK && index != nullptr) {
        int registered = 0;
        // A second statement runs while the first still stands on its row. That is allowed, since
        // the two do not share state.
        rc = db_geopackage_rtree_registered(db, schema, table, column, &registered);
        db_wide_buffer name;
        // The schema is passed as null, so the index name comes out unqualified, unlike the one
        // made by db_list_geopackage_geocols.
        if (rc == SQLITE_OK && registered &&
            db_make_geopackage_spindex_table_name(nullptr, table, column, SPINDEX_KIND_RTREE_XY,
                                                  &name) != 0)
          rc = SQLITE_NOMEM;
        if (rc == SQLITE_OK)
          rc = set_index_(index, registered ? SPINDEX_KIND_RTREE_XY : SPINDEX_KIND_NONE, &name,
                          column);
        db_wide_buffer_free(&name);
      }
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

// Reads one row at most, so *count ends as 0 or 1. With a null list it just tells whether the
// table has a geometry column. Otherwise *list receives one entry that the caller releases with
// sqlite3_free; it stays null when nothing is found or an error is returned.
int db_list_geopackage_geocols(sqlite3* db, const wchar16* schema, const wchar16* table,
                               const spatial_sql_context* context, db_spindex_info** list,
                               int* count)
{
  *count = 0;
  if (list != nullptr)
    *list = nullptr;
  sqlite3_stmt* stmt = nullptr;
  int rc = prepare_(db, &stmt, [&](db_wide_buffer* sql) {
    db_wide_buffer name;
    int r = db_wide_buffer_append_utf8(&name, context->geometry_type_column);
    // The column name is selected when there is a list to fill; the counting form does not read
    // it.
    if (r == 0)
      r = VMS_wsprintf(sql,
                       list != nullptr ? "SELECT \"%U\",column_name FROM " : "SELECT \"%U\" FROM ",
                       db_wide_buffer_text(&name));
    db_wide_buffer_free(&name);
    if (r == 0)
      r = db_make_geopackage_geocol_table_name(schema, sql);
    return r != 0 ? r : VMS_wsprintf(sql, " WHERE table_name = ? COLLATE nocase");
  });
  if (rc == SQLITE_OK)
    rc = db_bind_wide_text(stmt, 1, table);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
    } else if (rc == SQLITE_ROW && list == nullptr) {
      *count = 1;
      rc = SQLITE_OK;
    } else if (rc == SQLITE_ROW) {
      // The column text belongs to the statement and stays valid because stmt is not stepped again
      // before set_index_ copies it.
      auto* entry = static_cast<db_spindex_info*>(sqlite3_malloc(sizeof(db_spindex_info)));
      const auto* column = static_cast<const wchar16*>(sqlite3_column_text16(stmt, 1));
      rc = entry == nullptr || column == nullptr || sqlite3_column_text(stmt, 0) == nullptr
               ? SQLITE_NOMEM
               : SQLITE_OK;
      int registered = 0;
      if (rc == SQLITE_OK)
        rc = db_geopackage_rtree_registered(db, schema, table, column, &registered);
      db_wide_buffer name;
      if (rc == SQLITE_OK && registered &&
          db_make_geopackage_spindex_table_name(schema, table, column, SPINDEX_KIND_RTREE_XY,
                                                &name) != 0)
        rc = SQLITE_NOMEM;
      if (rc == SQLITE_OK)
        rc = set_index_(entry, registered ? SPINDEX_KIND_RTREE_XY : SPINDEX_KIND_NONE, &name,
                        column);
      db_wide_buffer_free(&name);
      if (rc == SQLITE_OK) {
        *list = entry;
        *count = 1;
      } else {
        // Ownership passes to the caller on success alone. The pointer may be null here, which
        // sqlite3_free accepts.
        sqlite3_free(entry);
      }
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

// Tells whether the table has a single key column declared INTEGER, which SQLite makes another
// name for the row id. name, when given, must have room for 32 units and starts as _ROWID_, so a
// table without such a column still gets a usable id name.
int db_table_has_rowid_alias(sqlite3* db, const wchar16* schema, const wchar16* table,
                             int* has_alias, wchar16* name)
{
  if (name != nullptr)
    std::memcpy(name, u"_ROWID_", sizeof u"_ROWID_");
  sqlite3_stmt* stmt = nullptr;
  int rc = prepare_(db, &stmt, [&](db_wide_buffer* sql) {
    // table_info runs against one database, so an empty schema is taken as main.
    return VMS_wsprintf(sql, "PRAGMA \"%U\".table_info(\"%U\")",
                        schema != nullptr && *schema ? schema : u"main", table);
  });
  if (rc != SQLITE_OK)
    return rc;
  int key_columns = 0;
  bool integer_key = false;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    // Field 5 is the column's place in the primary key, counted from 1, and 0 for a column outside
    // it.
    if (sqlite3_column_int(stmt, 5) == 0)
      continue;
    ++key_columns;
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
    // The declared type has to be exactly INTEGER in any case. A key declared INT is an ordinary
    // column in SQLite and not the row id.
    if (type == nullptr || strcasecmp(type, "INTEGER") != 0)
      continue;
    integer_key = true;
    if (name != nullptr) {
      const auto* column = static_cast<const wchar16*>(sqlite3_column_text16(stmt, 1));
      if (column == nullptr) {
        sqlite3_finalize(stmt);
        return SQLITE_NOMEM;
      }
      // 31 units and the terminator fill the 32 of the caller's buffer. A longer name is not cut;
      // name keeps _ROWID_, which reaches the same value.
      if (VMS_wstrlen(column) <= 31)
        VMS_wstrncpy(name, 32, column);
    }
  }
  sqlite3_finalize(stmt);
  // The loop ends on a code other than a row, and just SQLITE_DONE means that the columns were
  // read to the end. A key of two columns has key_columns 2 and so is no alias, even if one of
  // them is INTEGER.
  if (rc != SQLITE_DONE)
    return rc;
  *has_alias = key_columns == 1 && integer_key ? 1 : 0;
  return SQLITE_OK;
}

} // namespace Gavlin_spatial_sql
