// Spatial index tables and their triggers: the names, the trigger texts and
// InsertIndexEntry / UpdateIndexEntry, which the triggers of non-GeoPackage
// tables call because only they can read a compressed blob's envelope.
#include "spatial_sql/index_triggers.h"

#include "spatial_sql/coordref.h"
#include "spatial_sql/engine_messages.h"
#include "spatial_sql/entry.h"
#include "spatial_sql/index_entry_batch.h"
#include "spatial_sql/lookups.h"
#include "spatial_sql/statement_cache.h"

#include <cstdio>
#include <new>

namespace Gavlin_spatial_sql {

namespace {

// Appends the quoted database name and a dot, or nothing for a null or empty schema, so the name
// that follows is left unqualified. As with the other text makers here, 0 means success and a
// nonzero value stops the caller.
int schema_prefix_(const wchar16* schema, db_wide_buffer* out)
{
  return schema != nullptr && *schema != 0 ? VMS_wsprintf(out, "\"%U\".", schema) : 0;
}

// Maps trigger types 0 to 3 to the word in the trigger's name. The null for other values also
// serves the create and drop makers as their test of the type.
const char* spindex_trigger_word_(int type)
{
  static const char* words[] = {"insert", "delete", "update", "update1"};
  return type >= 0 && type <= 3 ? words[type] : nullptr;
}

// Type 2 has no GeoPackage trigger, so its slot is null and the makers treat it like a number out
// of range. The update triggers are types 3 to 6.
const char* geopackage_trigger_suffix_(int type)
{
  static const char* suffixes[] = {"insert",  "delete",  nullptr,  "update1",
                                   "update2", "update3", "update4"};
  return type >= 0 && type <= 6 ? suffixes[type] : nullptr;
}

// The UPDATE OF list: the geometry column, and the row-id alias column when
// the table has one, so that a changed row id fires the update triggers.
int update_of_(const wchar16* column, const wchar16* id_column, db_wide_buffer* out)
{
  // "_ROWID_" is what db_table_has_rowid_alias reports when no alias column was found, so it is
  // not listed as a column. With geometry column geom and alias fid the text is AFTER UPDATE OF
  // "geom", "fid" ON.
  if (id_column != nullptr && *id_column != 0 && VMS_wa_strcasecmp(id_column, "_ROWID_") != 0)
    return VMS_wsprintf(out, "AFTER UPDATE OF \"%U\", \"%U\" ON ", column, id_column);
  return VMS_wsprintf(out, "AFTER UPDATE OF \"%U\" ON ", column);
}

} // namespace

// Makes the quoted name that SQL text can use directly: schema main, table roads and column geom
// give "main"."st_spindex__roads_geom". An unsupported kind returns 0 with nothing appended, so
// success alone does not mean that a name was written.
int db_make_spindex_table_name(const wchar16* schema, const wchar16* table, const wchar16* column,
                               int kind, db_wide_buffer* out)
{
  if (kind != SPINDEX_KIND_RTREE_XY)
    return 0;
  int rc = schema_prefix_(schema, out);
  return rc != 0 ? rc : VMS_wsprintf(out, "\"st_spindex__%U_%U\"", table, column);
}

// The same name without quotes or schema, for use as a plain value instead of as an identifier. It
// has to stay in step with the quoted form above.
int db_make_spindex_table_bare_name(const wchar16* table, const wchar16* column,
                                    db_wide_buffer* out)
{
  return VMS_wsprintf(out, "st_spindex__%U_%U", table, column);
}

// The GeoPackage counterpart, with the prefix rtree_ in place of st_spindex__. An unsupported kind
// again returns 0 and leaves the buffer as it was.
int db_make_geopackage_spindex_table_name(const wchar16* schema, const wchar16* table,
                                          const wchar16* column, int kind, db_wide_buffer* out)
{
  if (kind != SPINDEX_KIND_RTREE_XY)
    return 0;
  int rc = schema_prefix_(schema, out);
  return rc != 0 ? rc : VMS_wsprintf(out, "\"rtree_%U_%U\"", table, column);
}

// The schema goes in front of the trigger's name, since a trigger is qualified by its own name and
// not by its table. Type 3 on roads and geom gives "st_update1_trigger_roads_geom".
int db_make_spindex_trigger_name(const wchar16* schema, const wchar16* table, const wchar16* column,
                                 int kind, int type, db_wide_buffer* out)
{
  const char* word = spindex_trigger_word_(type);
  if (kind != SPINDEX_KIND_RTREE_XY || word == nullptr)
    return 0;
  int rc = schema_prefix_(schema, out);
  return rc != 0 ? rc : VMS_wsprintf(out, "\"st_%s_trigger_%U_%U\"", word, table, column);
}

// Here and in the drop maker kinds 2 to 5 are accepted, while the create maker takes
// SPINDEX_KIND_RTREE_XY alone. Type 4 on roads and geom gives "rtree_roads_geom_update2".
int db_make_geopackage_spindex_trigger_name(const wchar16* schema, const wchar16* table,
                                            const wchar16* column, int kind, int type,
                                            db_wide_buffer* out)
{
  const char* suffix = geopackage_trigger_suffix_(type);
  if (kind < 2 || kind > 5 || suffix == nullptr)
    return 0;
  int rc = schema_prefix_(schema, out);
  return rc != 0 ? rc : VMS_wsprintf(out, "\"rtree_%U_%U_%s\"", table, column, suffix);
}

// Builds the whole CREATE TRIGGER text: the name first, then the event, condition and body for the
// type. Table names in the body carry no schema, because SQLite does not allow qualified names in
// the statements of a trigger. On a nonzero return the buffer can hold a partial text and must not
// be run.
int db_make_spindex_trigger_create_statement(const wchar16* schema, const wchar16* table,
                                             const wchar16* column, const wchar16* id_column,
                                             int kind, int type, db_wide_buffer* out)
{
  if (kind != SPINDEX_KIND_RTREE_XY || spindex_trigger_word_(type) == nullptr)
    return 0;
  int rc = VMS_wsprintf(out, "CREATE TRIGGER ");
  if (rc == 0)
    rc = db_make_spindex_trigger_name(schema, table, column, kind, type, out);
  if (rc != 0)
    return rc;
  switch (type) {
  // The arguments are the index table as a string, the new geometry, its row id and the index
  // kind. The last one, 2, is what update_index_entry_ compares with SPINDEX_KIND_RTREE_XY.
  case 0:
    return VMS_wsprintf(out,
                        " AFTER INSERT ON \"%U\" FOR EACH ROW BEGIN SELECT InsertIndexEntry("
                        "'st_spindex__%U_%U', NEW.\"%U\", NEW._ROWID_, 2); END",
                        table, table, column, column);
  // Removing a box needs no envelope, so plain SQL does it without calling a function.
  case 1:
    return VMS_wsprintf(
        out,
        " AFTER DELETE ON \"%U\" FOR EACH ROW BEGIN DELETE FROM \"st_spindex__%U_%U\""
        " WHERE pkid = OLD._ROWID_; END",
        table, table, column);
  // Fires when the row id stayed the same. UpdateIndexEntry then replaces the box under that id,
  // or removes it when the new geometry is empty.
  case 2:
    rc = VMS_wsprintf(out, " ");
    if (rc == 0)
      rc = update_of_(column, id_column, out);
    return rc != 0 ? rc
                   : VMS_wsprintf(out,
                                  "\"%U\" FOR EACH ROW WHEN OLD._ROWID_ = NEW._ROWID_ BEGIN SELECT "
                                  "UpdateIndexEntry("
                                  "'st_spindex__%U_%U', NEW.\"%U\", NEW._ROWID_, 2); END",
                                  table, table, column, column);
  // Type 3 fires when the row id changed; its condition is the opposite of type 2, so one updated
  // row fires one of the two. The four-argument call passes just the new id, so the function
  // cannot know the old one and the body deletes that box itself. For a change from 7 to 9 it
  // deletes pkid 7, then writes pkid 9.
  default:
    rc = VMS_wsprintf(out, " ");
    if (rc == 0)
      rc = update_of_(column, id_column, out);
    return rc != 0 ? rc
                   : VMS_wsprintf(
                         out,
                         "\"%U\" FOR EACH ROW WHEN OLD._ROWID_ != NEW._ROWID_ BEGIN DELETE FROM "
                         "\"st_spindex__%U_%U\" WHERE pkid = OLD._ROWID_; SELECT UpdateIndexEntry("
                         "'st_spindex__%U_%U', NEW.\"%U\", NEW._ROWID_, 2); END",
                         table, table, column, table, column, column);
  }
}

// Uses the same name maker and the same tests as the create text, so both address the same
// trigger. IF EXISTS lets the statement succeed when the trigger is absent.
int db_make_spindex_trigger_drop_statement(const wchar16* schema, const wchar16* table,
                                           const wchar16* column, int kind, int type,
                                           db_wide_buffer* out)
{
  if (kind != SPINDEX_KIND_RTREE_XY || spindex_trigger_word_(type) == nullptr)
    return 0;
  int rc = VMS_wsprintf(out, "DROP TRIGGER IF EXISTS ");
  return rc != 0 ? rc : db_make_spindex_trigger_name(schema, table, column, kind, type, out);
}

// Assembles the trigger from parts that several types share: event, id comparison, geometry
// condition, DELETE, INSERT. The order of the blocks below is the order of the SQL text, so none
// can be moved. The boxes come from ST_MinX and its companions, without a call to
// InsertIndexEntry.
int db_make_geopackage_spindex_trigger_create_statement(const wchar16* schema, const wchar16* table,
                                                        const wchar16* column,
                                                        const wchar16* id_column, int kind,
                                                        int type, db_wide_buffer* out)
{
  if (kind != SPINDEX_KIND_RTREE_XY || geopackage_trigger_suffix_(type) == nullptr)
    return 0;
  // The alias column is the id when there is one; otherwise the row id itself is compared and
  // stored.
  const wchar16* id = id_column != nullptr && *id_column != 0 ? id_column : u"_ROWID_";
  int rc = VMS_wsprintf(out, "CREATE TRIGGER ");
  if (rc == 0)
    rc = db_make_geopackage_spindex_trigger_name(schema, table, column, kind, type, out);
  if (rc == 0)
    rc = VMS_wsprintf(out, " ");
  if (rc == 0) {
    // Types 0 and 1 handle insert and delete; the four update types share one column list that
    // includes the row-id alias.
    if (type == 0)
      rc = VMS_wsprintf(out, "AFTER INSERT ON ");
    else if (type == 1)
      rc = VMS_wsprintf(out, "AFTER DELETE ON ");
    else
      rc = update_of_(column, id_column, out);
  }
  if (rc == 0)
    rc = VMS_wsprintf(out, "\"%U\" WHEN ", table);
  if (rc != 0)
    return rc;
  // Types 3 and 4 cover an unchanged id, 5 and 6 a changed one. Insert and delete have no pair of
  // rows to compare, so the text is appended from type 3 on.
  const char* same =
      type == 3 || type == 4 ? "OLD.\"%U\" = NEW.\"%U\" AND " : "OLD.\"%U\" != NEW.\"%U\" AND ";
  if (type >= 3)
    rc = VMS_wsprintf(out, same, id, id);
  if (rc == 0) {
    // A null or empty geometry has no box. Types 0, 3 and 5 therefore require a geometry with an
    // extent, and types 4 and 6 take the opposite case, so an update falls to one of the four
    // update triggers by id and by geometry.
    if (type == 0 || type == 3 || type == 5)
      rc = VMS_wsprintf(out, "(NEW.\"%U\" NOT NULL AND NOT ST_IsEmpty(NEW.\"%U\")) BEGIN ", column,
                        column);
    else if (type == 1)
      rc = VMS_wsprintf(out, "OLD.\"%U\" NOT NULL BEGIN ", column);
    else
      rc = VMS_wsprintf(out, "(NEW.\"%U\" IS NULL OR ST_IsEmpty(NEW.\"%U\")) BEGIN ", column,
                        column);
  }
  // The old box has to go when the row is deleted (1), when its geometry became null or empty (4)
  // or when its id changed (5). Type 3 needs no DELETE, as its INSERT OR REPLACE overwrites the
  // box under the same id.
  if (rc == 0 && (type == 1 || type == 4 || type == 5))
    rc =
        VMS_wsprintf(out, "DELETE FROM \"rtree_%U_%U\" WHERE id = OLD.\"%U\"; ", table, column, id);
  // With a new id and no geometry, neither id may keep a box. A change from 7 to 9 deletes both 7
  // and 9.
  if (rc == 0 && type == 6)
    rc = VMS_wsprintf(out, "DELETE FROM \"rtree_%U_%U\" WHERE id IN (OLD.\"%U\", NEW.\"%U\"); ",
                      table, column, id, id);
  // The values follow the column order of the index: id, then a minimum and maximum for x, then
  // for y. A plain INSERT for type 0 makes a box already stored under the id an error, while the
  // update types replace it.
  if (rc == 0 && (type == 0 || type == 3 || type == 5))
    rc = VMS_wsprintf(
        out,
        "%s INTO \"rtree_%U_%U\" VALUES (NEW.\"%U\", ST_MinX(NEW.\"%U\"), ST_MaxX(NEW.\"%U\"), "
        "ST_MinY(NEW.\"%U\"), ST_MaxY(NEW.\"%U\")); ",
        type == 0 ? "INSERT" : "INSERT OR REPLACE", table, column, id, column, column, column,
        column);
  return rc != 0 ? rc : VMS_wsprintf(out, "END");
}

// Takes the same types as the create maker, so the missing type 2 appends nothing and returns 0.
int db_make_geopackage_spindex_trigger_drop_statement(const wchar16* schema, const wchar16* table,
                                                      const wchar16* column, int kind, int type,
                                                      db_wide_buffer* out)
{
  if (kind < 2 || kind > 5 || geopackage_trigger_suffix_(type) == nullptr)
    return 0;
  int rc = VMS_wsprintf(out, "DROP TRIGGER IF EXISTS ");
  return rc != 0 ? rc
                 : db_make_geopackage_spindex_trigger_name(schema, table, column, kind, type, out);
}

namespace {

// The statements on an index table that the trigger functions keep, for
// the id column of each kind of index.
int plain_box_insert_(const wchar16* index_table, db_wide_buffer* out)
{
  // OR REPLACE lets an update with an unchanged id overwrite its box without a DELETE. The order
  // of the five columns is the order of the bindings in update_index_entry_.
  return VMS_wsprintf(out,
                      "INSERT OR REPLACE INTO \"%U\" (pkid,minx,maxx,miny,maxy) VALUES (?,?,?,?,?)",
                      index_table);
}

// Differs from the plain form in the id column alone, so one set of bindings serves both.
int geopackage_box_insert_(const wchar16* index_table, db_wide_buffer* out)
{
  return VMS_wsprintf(out,
                      "INSERT OR REPLACE INTO \"%U\" (id,minx,maxx,miny,maxy) VALUES (?,?,?,?,?)",
                      index_table);
}

int plain_box_delete_(const wchar16* index_table, db_wide_buffer* out)
{
  return VMS_wsprintf(out, "DELETE FROM \"%U\" WHERE pkid = ?", index_table);
}

int geopackage_box_delete_(const wchar16* index_table, db_wide_buffer* out)
{
  return VMS_wsprintf(out, "DELETE FROM \"%U\" WHERE id = ?", index_table);
}

// Tests the numeric type, so a text such as '12' passes as an integer, while null or 1.5 does not.
// On false the error is already set on ctx and the caller just returns. position counts from 1, as
// the message shows it.
bool require_integer_(sqlite3_context* ctx, sqlite3_value* value, int position,
                      const char* function)
{
  if (sqlite3_value_numeric_type(value) == SQLITE_INTEGER)
    return true;
  char text[512];
  std::snprintf(text, sizeof text, "Invalid type for argument %d for %s", position, function);
  sqlite3_result_error(ctx, text, -1);
  return false;
}

// mode 0 inserts, 2 updates (removing the old box first when needed).
void update_index_entry_(sqlite3_context* ctx, int argc, sqlite3_value** argv, int mode,
                         const char* function)
{
  // Takes (table, geometry, id, kind) or (table, geometry, old id, new id, kind). With ids 7 and
  // 9, mode 2 deletes box 7 and writes box 9; the four-argument form uses one id for both. The
  // result is the new id, or NULL when the geometry is empty and no box is written.
  char text[512];
  if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
    std::snprintf(text, sizeof text, "Invalid type for argument 1 for %s", function);
    sqlite3_result_error(ctx, text, -1);
    return;
  }
  // UTF-8, as SQL holds it: the key of the kept statements.
  const auto* index_table = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  // The value is known to be text here, so a null pointer means that memory ran out.
  if (index_table == nullptr) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  index_entry_envelope entry;
  if (!db_get_index_entry_envelope(ctx, argv, 1, function, 0, &entry))
    return;
  if (!require_integer_(ctx, argv[2], 3, function))
    return;
  // The extra argument moves the kind from the fourth place to the fifth, which also changes the
  // position named in its error.
  const bool five = argc == 5;
  const sqlite3_int64 old_id = sqlite3_value_int64(argv[2]);
  if (five && !require_integer_(ctx, argv[3], 4, function))
    return;
  const sqlite3_int64 new_id = five ? sqlite3_value_int64(argv[3]) : old_id;
  sqlite3_value* kind_value = argv[five ? 4 : 3];
  if (!require_integer_(ctx, kind_value, five ? 5 : 4, function))
    return;

  sqlite3* db = sqlite3_context_db_handle(ctx);
  auto* context = db_context_of(ctx);
  const bool empty = db_envelope_is_empty(entry.envelope);
  // Without this write, the DELETE below would miss a box that is still held, and that older box
  // would reach the index after this update.
  if (mode == 2 && context->index_batch != nullptr) {
    // An update goes after the boxes held back for the same index.
    const int rc = db_index_batch_write_if_held(db, context, index_table);
    if (rc != SQLITE_OK) {
      db_result_sqlite_error(ctx, function, rc, 6);
      return;
    }
  }
  // When the id is unchanged and there is a new box, the DELETE is skipped, because the INSERT OR
  // REPLACE further down does the same work in one statement.
  if (mode == 2 && (empty || old_id != new_id)) {
    // The index table is named unqualified: SQLite finds it in the database
    // that holds it, as it finds the indexed table of the trigger.
    sqlite3_stmt* stmt = nullptr;
    // The kept statement is chosen by file type, since the id column is id in a GeoPackage and
    // pkid elsewhere.
    int rc = db_statement_cache_prepare(
        db, &context->statements,
        context->is_geopackage ? geopackage_box_delete_ : plain_box_delete_, index_table, &stmt);
    if (rc == SQLITE_OK) {
      sqlite3_bind_int64(stmt, 1, old_id);
      rc = sqlite3_step(stmt);
      // Deleting an id that has no box also ends in SQLITE_DONE, so a row that was not indexed
      // before is no error.
      rc = rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
    }
    db_statement_cache_done(&context->statements, stmt);
    if (rc == SQLITE_NOMEM) {
      sqlite3_result_error_nomem(ctx);
      return;
    }
    if (rc != SQLITE_OK) {
      // The engine's message is 16-bit text, so it is appended in a step of its own. For old id 7
      // and code 1 the message starts "UpdateIndexEntry: Unable to delete spatial index for row
      // 7:1:'". SQLite copies the error text, so the buffer can be freed right after.
      db_wide_buffer message;
      if (VMS_wsprintf(&message, "%s: Unable to delete spatial index for row %lld:%d:'", function,
                       static_cast<long long>(old_id), rc) != 0 ||
          db_wide_buffer_append(&message, static_cast<const wchar16*>(sqlite3_errmsg16(db))) != 0 ||
          VMS_wsprintf(&message, "%s", "'") != 0)
        sqlite3_result_error_nomem(ctx);
      else
        sqlite3_result_error16(ctx, db_wide_buffer_text(&message), -1);
      db_wide_buffer_free(&message);
      return;
    }
  }
  // Nothing to store. In mode 2 the old box is already gone by now. This comes before the test of
  // the kind, so an empty geometry does not report a wrong kind.
  if (empty)
    return;
  if (sqlite3_value_int(kind_value) != SPINDEX_KIND_RTREE_XY) {
    std::snprintf(text, sizeof text, "Invalid index type for %s", function);
    sqlite3_result_error(ctx, text, -1);
    return;
  }

  // Inserts alone can be held back; an update has written the held boxes for its index above and
  // goes straight to the table.
  if (mode == 0 && context->index_batch != nullptr) {
    bool held = false;
    // An exception must not leave this function, because the frames above it belong to SQLite,
    // which is C code.
    try {
      held = db_index_batch_take(context, index_table, new_id, entry.envelope.min_x,
                                 entry.envelope.max_x, entry.envelope.min_y, entry.envelope.max_y);
    } catch (const std::bad_alloc&) {
      sqlite3_result_error_nomem(ctx);
      return;
    }
    // A held box reports the same result as a written one. When the batch does not take it, the
    // insert below writes it at once.
    if (held) {
      sqlite3_result_int64(ctx, new_id);
      return;
    }
  }
  // Also reached in mode 2, where it either adds the new box or replaces the one under the same
  // id.
  sqlite3_stmt* stmt = nullptr;
  int rc = db_statement_cache_prepare(
      db, &context->statements, context->is_geopackage ? geopackage_box_insert_ : plain_box_insert_,
      index_table, &stmt);
  if (rc != SQLITE_OK) {
    db_result_sqlite_error(ctx, function, rc, 4);
    return;
  }
  sqlite3_bind_int64(stmt, 1, new_id);
  // Minimum and maximum alternate by axis, as in the column list of the statement; binding both
  // minimums first would mix x with y.
  sqlite3_bind_double(stmt, 2, entry.envelope.min_x);
  sqlite3_bind_double(stmt, 3, entry.envelope.max_x);
  sqlite3_bind_double(stmt, 4, entry.envelope.min_y);
  sqlite3_bind_double(stmt, 5, entry.envelope.max_y);
  rc = sqlite3_step(stmt);
  // An INSERT returns no rows, so SQLITE_DONE is the one good outcome. The statement is given back
  // to the cache on this path as well as on the good one.
  if (rc != SQLITE_DONE) {
    db_result_sqlite_error(ctx, function, rc, 5);
    db_statement_cache_done(&context->statements, stmt);
    return;
  }
  db_statement_cache_done(&context->statements, stmt);
  sqlite3_result_int64(ctx, new_id);
}

} // namespace

// Mode 0 removes nothing beforehand and lets the box wait in a batch. The insert trigger, type 0,
// calls it.
void sql_insert_index_entry(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  update_index_entry_(ctx, argc, argv, 0, "InsertIndexEntry");
}

// Called by trigger types 2 and 3. Mode 2 writes the held boxes of the index first, then deletes
// and inserts as the ids and the geometry require.
void sql_update_index_entry(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  update_index_entry_(ctx, argc, argv, 2, "UpdateIndexEntry");
}

} // namespace Gavlin_spatial_sql
