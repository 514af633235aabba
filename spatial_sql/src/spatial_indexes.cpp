// CreateSpatialIndex, RebuildSpatialIndex, RebuildAllSpatialIndexes and
// DropSpatialIndex. Every row's box is computed with the coordinate
// reference of that row's own spatial reference id (the connection's cache
// keeps this cheap), and a column other than the registered one is refused,
// so the registration never claims an index it does not have.
#include "spatial_sql/spatial_indexes.h"

#include "spatial_sql/blob.h"
#include "spatial_sql/coordref.h"
#include "spatial_sql/engine_messages.h"
#include "spatial_sql/entry.h"
#include "spatial_sql/index_triggers.h"
#include "spatial_sql/lookups.h"
#include "spatial_sql/rtree_fill.h"
#include "spatial_sql/schema_calls.h"
#include "spatial_sql/table_names.h"
#include "spatial_sql/wide_text.h"

#include <cstdio>
#include <cstring>
#include <vector>
#include <strings.h>

namespace Gavlin_spatial_sql {

using namespace schema_calls;

namespace {

// The pointers borrow the text of the SQL argument values, or the literal "main" for a NULL
// schema. Nothing here owns them, so they are not freed and must not be kept after the call ends.
struct column_args {
  const wchar16* schema;
  const wchar16* table;
  const wchar16* column;
};

// Reads schema, table and column from the first three arguments in that order. Each later read
// runs only while status is 0, so the first bad argument decides the error message, and the fields
// after it stay as the caller initialised them.
int read_column_args_(sqlite3_context* ctx, sqlite3_value** argv, const char* function,
                      column_args* out)
{
  int status = 0;
  out->schema = schema_arg(ctx, argv[0], function, &status);
  if (status == 0)
    out->table =
        name_arg(ctx, argv[1], 2, function, max_table_units, "Table name too long", &status);
  if (status == 0)
    out->column =
        name_arg(ctx, argv[2], 3, function, max_column_units, "Column name too long", &status);
  return status;
}

// "<function>: <what>" with schema, table and column named.
int fail_column_(sqlite3_context* ctx, const char* function, const char* what, const column_args& a)
{
  // The what argument is itself a format and must hold exactly three %U, taken as schema, table
  // and column. On success fail_wide releases the buffer; when a format step fails it has to be
  // released here.
  db_wide_buffer message;
  if (VMS_wsprintf(&message, "%s: ", function) != 0 ||
      VMS_wsprintf(&message, what, a.schema, a.table, a.column) != 0) {
    db_wide_buffer_free(&message);
    return fail_nomem(ctx);
  }
  return fail_wide(ctx, &message);
}

// find_registration_'s answer when the call goes on.
constexpr int proceed = -1;

// The existence check and the registration of a column: proceed, 0 with
// the result set (no registration table), or a failure status.
// table_found tells whether the table itself exists.
int find_registration_(sqlite3_context* ctx, const char* function, const column_args& a,
                       bool require_table, int* registration_id, db_spindex_info* index,
                       int* not_registered, int* table_found)
{
  sqlite3* db = sqlite3_context_db_handle(ctx);
  spatial_sql_context* context = context_of(ctx);
  // The registry is looked up in the same query as the table, so one call tells both whether the
  // database has spatial registrations and whether the table exists.
  const wchar16* registry =
      context->is_geopackage ? geopackage_geocol_name : u"st_geometry_columns";
  int has_registry = 0;
  int rc = db_tables_exist(db, a.schema, a.table, registry, nullptr, table_found, &has_registry,
                           nullptr);
  if (rc != SQLITE_OK)
    return fail_sqlite(ctx, function, rc, 1);
  // This 0 differs from proceed, so the callers return it at once as a finished call whose SQL
  // result is already 0.
  if (!has_registry) {
    result_count(ctx, 0);
    return 0;
  }
  // Create and rebuild pass true because they read the table's rows. Drop passes false, so that
  // the index of a table that is already gone can still be removed.
  if (require_table && !*table_found) {
    db_wide_buffer message;
    if (VMS_wsprintf(&message, "%s: Table %U.%U not found.", function, a.schema, a.table) != 0) {
      db_wide_buffer_free(&message);
      return fail_nomem(ctx);
    }
    return fail_wide(ctx, &message);
  }
  int type = 0, dimension = 0;
  // Only the GeoPackage lookup is given the column, since there each column has its own entry.
  // type and dimension are filled because the lookups deliver them; nothing here reads them.
  rc = context->is_geopackage ? db_get_geopackage_geocol_info(db, a.schema, a.table, a.column,
                                                              context, registration_id, &type,
                                                              &dimension, index, not_registered)
                              : db_get_geocol_info(db, a.schema, a.table, registration_id, &type,
                                                   &dimension, index, not_registered);
  if (rc != SQLITE_OK)
    return fail_sqlite(ctx, function, rc, 2);
  // Outside a GeoPackage the registration is the table's: another column
  // of that table has none.
  if (*not_registered != NOT_REGISTERED && !context->is_geopackage &&
      VMS_wstrcasecmp(index->column, a.column) != 0)
    *not_registered = NOT_REGISTERED;
  return proceed;
}

// The name comes back with schema and quotes, ready to be placed in a statement by a bare %U. The
// caller frees the buffer, also when this fails.
int make_index_table_name_(bool geopackage, const column_args& a, db_wide_buffer* out)
{
  return geopackage
             ? db_make_geopackage_spindex_table_name(a.schema, a.table, a.column,
                                                     SPINDEX_KIND_RTREE_XY, out)
             : db_make_spindex_table_name(a.schema, a.table, a.column, SPINDEX_KIND_RTREE_XY, out);
}

// Messages and step numbers of the fill, which differ between the two
// functions that fill an index.
struct fill_steps {
  // The five numbers are passed along with a failure to tell which step of the SQL function it
  // came from. They are initialised by position, so a new field must be added to both tables below
  // in the same place.
  const char* function;
  const char* short_blob;
  const char* bad_header;
  const char* bad_extent;
  int reader, writer, coordref, engine, insert;
};

// By position: reader 5, writer 6, coordref 8, engine 7, insert 10. A box refused during creation
// therefore ends its message with [10].
const fill_steps create_steps = {"CreateSpatialIndex",
                                 "CreateSpatialIndex: Invalid geometry blob",
                                 "CreateSpatialIndex:Invalid geometry blob.",
                                 "CreateSpatialIndex:Invalid geometry blob.",
                                 5,
                                 6,
                                 8,
                                 7,
                                 10};
// Here 6 stands both for preparing the insert and for an engine error, so the number alone does
// not tell these two apart.
const fill_steps rebuild_steps = {"RebuildSpatialIndex",
                                  "RebuildSpatialIndex: Invalid geometry blob",
                                  "RebuildSpatialIndex:Invalid geometry blob.",
                                  "RebuildSpatialIndex:Invalid geometry blob ",
                                  5,
                                  6,
                                  7,
                                  6,
                                  9};

// Writes one box for every row whose geometry has a non-empty envelope.
// The fill touches the pages of a growing R*Tree again and again; for its
// time the database's page cache holds at least 64 MiB, so they are not read
// back from the file each time. The caller's setting is put back after.
constexpr sqlite3_int64 fill_cache_kib = 65536;

sqlite3_int64 cache_size_(sqlite3* db, const wchar16* schema, bool* known)
{
  db_wide_buffer sql;
  const int b = VMS_wsprintf(&sql, "PRAGMA \"%U\".cache_size", schema);
  sqlite3_stmt* stmt = nullptr;
  *known = false;
  sqlite3_int64 size = 0;
  if (prepare_bound(db, &sql, b, &stmt, {}) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    size = sqlite3_column_int64(stmt, 0);
    *known = true;
  }
  // On a failed preparation stmt is null, which sqlite3_finalize accepts as a no-op, so both
  // outcomes share this line.
  sqlite3_finalize(stmt);
  return size;
}

void set_cache_size_(sqlite3* db, const wchar16* schema, sqlite3_int64 size)
{
  db_wide_buffer sql;
  const int b =
      VMS_wsprintf(&sql, "PRAGMA \"%U\".cache_size = %lld", schema, static_cast<long long>(size));
  exec_bound(db, &sql, b, {});
}

// Inserts the boxes one by one, where the tree cannot be packed; a refused
// box is reported with its row.
int insert_entries_(sqlite3_context* ctx, const fill_steps& steps,
                    const std::vector<rtree_entry>& entries, sqlite3_stmt* writer)
{
  sqlite3* db = sqlite3_context_db_handle(ctx);
  for (const rtree_entry& e : entries) {
    // The order follows the columns of the index table: id, minx, maxx, miny, maxy. All five are
    // bound anew for each box, because a reset keeps the old bindings.
    sqlite3_bind_int64(writer, 1, e.id);
    sqlite3_bind_double(writer, 2, e.min_x);
    sqlite3_bind_double(writer, 3, e.max_x);
    sqlite3_bind_double(writer, 4, e.min_y);
    sqlite3_bind_double(writer, 5, e.max_y);
    const int rc = sqlite3_step(writer);
    // The reset comes before the check, so the statement is ready for the next box and is not left
    // running when the function returns early. The error text stays available for the message
    // below.
    sqlite3_reset(writer);
    if (rc == SQLITE_DONE)
      continue;
    // Memory failure is reported through SQLite's own out-of-memory result instead of the
    // formatted text below.
    if (rc == SQLITE_NOMEM)
      return fail_nomem(ctx);
    char text[512];
    std::snprintf(text, sizeof text, "%s failed with SQLite error %d:'%s':%d,%lf,%lf,%lf,%lf:[%d]",
                  steps.function, rc, sqlite3_errmsg(db), static_cast<int>(e.id), e.min_x, e.max_x,
                  e.min_y, e.max_y, steps.insert);
    return fail(ctx, text);
  }
  return 0;
}

// Whether a statement that writes is running on the connection (other than
// the fill's own): SQLite cannot commit a transaction under it.
bool writer_running_(sqlite3* db, sqlite3_stmt* own)
{
  // A statement is busy once it has been stepped and is neither finished nor reset. A plain SELECT
  // that calls CreateSpatialIndex counts as read-only and does not stop the fill's transaction,
  // while an INSERT whose SELECT part makes the call does.
  for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s != nullptr;
       s = sqlite3_next_stmt(db, s)) {
    if (s != own && sqlite3_stmt_busy(s) && !sqlite3_stmt_readonly(s))
      return true;
  }
  return false;
}

// The index table's own name, without schema or quotes.
int bare_index_name_(bool geopackage, const column_args& a, db_wide_buffer* out)
{
  // For table roads and column geom a GeoPackage gives rtree_roads_geom. The packing call needs
  // this form because it takes the schema as a separate argument.
  return geopackage ? VMS_wsprintf(out, "rtree_%U_%U", a.table, a.column)
                    : db_make_spindex_table_bare_name(a.table, a.column, out);
}

// Expects index_table to exist and to be empty; both callers see to that first. It reads every box
// into memory, then packs or inserts them. On failure the SQL error is already set; on success no
// result is set, which is left to the caller.
int fill_index_(sqlite3_context* ctx, const fill_steps& steps, const column_args& a,
                const wchar16* index_table)
{
  sqlite3* db = sqlite3_context_db_handle(ctx);
  spatial_sql_context* context = context_of(ctx);
  const bool geopackage = context->is_geopackage != 0;
  sqlite3_stmt* reader = nullptr;
  sqlite3_stmt* writer = nullptr;
  db_wide_buffer sql;
  // Rows with a NULL geometry are left out by the query itself, so a NULL blob met in the loop is
  // not simply a missing geometry.
  int b = VMS_wsprintf(&sql, "SELECT _ROWID_, \"%U\" FROM \"%U\".\"%U\" WHERE \"%U\" IS NOT NULL",
                       a.column, a.schema, a.table, a.column);
  int rc = prepare_bound(db, &sql, b, &reader, {});
  if (rc != SQLITE_OK)
    return fail_sqlite(ctx, steps.function, rc, steps.reader);
  // index_table goes in without added quotes because the name already carries them. Values are
  // given by position, so the same insert fits both layouts, whose first column is id in one and
  // pkid in the other.
  b = VMS_wsprintf(&sql, "INSERT INTO %U VALUES (?,?,?,?,?) ", index_table);
  rc = prepare_bound(db, &sql, b, &writer, {});
  if (rc != SQLITE_OK) {
    sqlite3_finalize(reader);
    return fail_sqlite(ctx, steps.function, rc, steps.writer);
  }
  bool known = false;
  // A setting of -2000 means 2000 KiB and is enlarged. 2000 pages count as at least 1000 KiB and
  // are enlarged too. 200000 pages count as at least 100000 KiB, above 65536, and are left as they
  // are.
  const sqlite3_int64 previous_cache = cache_size_(db, a.schema, &known);
  // Negative sizes are KiB; positive ones pages (at least 512 bytes each).
  const bool enlarge = known && (previous_cache < 0 ? -previous_cache < fill_cache_kib
                                                    : previous_cache / 2 < fill_cache_kib);
  if (enlarge)
    set_cache_size_(db, a.schema, -fill_cache_kib);
  // The boxes are gathered first: a whole set is packed into the tree far
  // faster than it is inserted box by box.
  std::vector<rtree_entry> entries;
  int status = 0;
  // From here until the cache is put back no path may return directly. Failures set status and
  // leave the loop, so that both statements are finalized and the cache size is restored.
  while (status == 0 && (rc = sqlite3_step(reader)) == SQLITE_ROW) {
    const sqlite3_int64 row_id = sqlite3_column_int64(reader, 0);
    const void* blob = sqlite3_column_blob(reader, 1);
    const int length = sqlite3_column_bytes(reader, 1);
    // Checked before any header is read, so the header functions are not handed less than this
    // minimum. SQLite gives a null pointer for a zero-length blob, which is refused here as well.
    if (blob == nullptr || length < (geopackage ? 17 : 18)) {
      status = fail(ctx, steps.short_blob);
      break;
    }
    int srid = 0;
    if (geopackage) {
      geopackage_geometry_header header;
      if (db_geopackage_blob_get_geometry_header(blob, length, &header) != 0)
        status = fail(ctx, steps.bad_header);
      else
        srid = header.srs_id;
    } else {
      compressed_feature_header header;
      if (db_blob_get_compressed_feature_header(blob, length, &header) != 0)
        status = fail(ctx, steps.bad_header);
      else
        srid = header.srid;
    }
    if (status != 0)
      break;
    SgCoordRef* reference = nullptr;
    int engine_code = 0;
    // Two results need checking: rc for the SQLite side of the lookup, and engine_code for a
    // reference that the engine refuses although the lookup itself went well. The reference is not
    // released here, since the connection's cache holds it.
    rc = db_get_coordref(db, context, a.schema, srid, &reference, &engine_code);
    if (rc != SQLITE_OK) {
      status = fail_sqlite(ctx, steps.function, rc, steps.coordref);
      break;
    }
    if (engine_code != 0) {
      // A missing spatial reference is reported with its own code; other codes are first mapped
      // from shape errors. The call sets the SQL error but yields no status used here, so status
      // is set by hand below.
      db_result_velm_error(ctx, steps.function,
                           engine_code == VMS_ERR_NO_SPATIAL_REFERENCE
                               ? engine_code
                               : VMS_map_shape_error_to_velm(engine_code),
                           steps.engine);
      status = failed;
      break;
    }
    db_envelope envelope;
    const int extent = geopackage
                           ? db_geopackage_blob_get_extent(blob, length, reference, &envelope)
                           : db_geometry_blob_get_extent(blob, length, reference, &envelope);
    if (extent != 0) {
      status = fail(ctx, steps.bad_extent);
      break;
    }
    // An empty geometry shows as a box whose minimum lies above its maximum. It has no place in
    // the tree, so the row is passed over without an error and simply has no index entry.
    if (envelope.min_x > envelope.max_x || envelope.min_y > envelope.max_y)
      continue;
    entries.push_back({row_id, envelope.min_x, envelope.max_x, envelope.min_y, envelope.max_y});
  }
  // The loop reuses rc for the coordinate reference lookup, but a failure there also sets status.
  // With status still 0, rc is therefore the last step's code, and anything but SQLITE_DONE means
  // the scan broke off early.
  if (status == 0 && rc != SQLITE_DONE)
    status = fail_sqlite(ctx, steps.function, rc, steps.reader);
  sqlite3_finalize(reader);
  // Without a journal the layer's functions run outside a savepoint, so
  // each write would commit (and sync) on its own: the boxes go in as one
  // transaction, kept whatever happens, as the single writes would be.
  const bool own_transaction = status == 0 && !entries.empty() && sqlite3_get_autocommit(db) != 0 &&
                               !writer_running_(db, writer) &&
                               sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  // With no boxes the index is left empty and no transaction was begun. When autocommit is already
  // off, an outer transaction or savepoint holds the writes, and a BEGIN inside it would fail.
  if (status == 0 && !entries.empty()) {
    if (db_rtree_can_pack(db, entries)) {
      db_wide_buffer name;
      // A name that cannot be built is turned into SQLITE_NOMEM, so it takes the same failure path
      // as a packing error. The name must stay alive until the pack returns and is freed just
      // after.
      rc = bare_index_name_(geopackage, a, &name) == 0
               ? db_rtree_pack(db, a.schema, db_wide_buffer_text(&name), entries)
               : SQLITE_NOMEM;
      db_wide_buffer_free(&name);
      if (rc != SQLITE_OK)
        status = fail_sqlite(ctx, steps.function, rc, steps.insert);
    } else {
      status = insert_entries_(ctx, steps, entries, writer);
    }
  }
  // The writer is prepared before the choice between packing and inserting is made, so it has to
  // be released even when packing left it unused.
  sqlite3_finalize(writer);
  // COMMIT is also run after a refused box, which keeps the boxes written before it. A failed
  // COMMIT is reported only if status is still 0, so an earlier error is not overwritten.
  if (own_transaction && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK &&
      status == 0)
    status = fail_sqlite(ctx, steps.function, sqlite3_errcode(db), steps.insert);
  // Restored after the commit, so the larger cache serves the whole write. The old value goes back
  // in its old unit, with its sign.
  if (enlarge)
    set_cache_size_(db, a.schema, previous_cache);
  return status;
}

// ------------------------------------------------------ CreateSpatialIndex

constexpr const char* create_function = "CreateSpatialIndex";

// Works in a fixed order: check the arguments, find the registration, make or empty the index
// table, fill it, create the triggers, and record the index last. A failure on the way thus
// returns before the registration says that an index exists.
int create_spatial_index_(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  sqlite3* db = sqlite3_context_db_handle(ctx);
  spatial_sql_context* context = context_of(ctx);
  const bool geopackage = context->is_geopackage != 0;
  column_args a{};
  int status = read_column_args_(ctx, argv, create_function, &a);
  if (status != 0)
    return status;
  if (sqlite3_value_type(argv[3]) != SQLITE_TEXT)
    return fail(ctx, "Invalid type for argument 4 for CreateSpatialIndex");
  const auto* kind = reinterpret_cast<const char*>(sqlite3_value_text(argv[3]));
  if (kind == nullptr)
    return fail_nomem(ctx);
  // The comparison ignores case, so 'rtreexy' is accepted too. It is the only kind this function
  // builds, which is why the later steps use SPINDEX_KIND_RTREE_XY directly.
  if (strcasecmp(kind, "RTREEXY") != 0)
    return fail(ctx, "CreateSpatialIndex: Unsuppported Spatial Index type");

  int registration_id = 0, not_registered = 0, table_found = 0;
  db_spindex_info index{};
  status = find_registration_(ctx, create_function, a, true, &registration_id, &index,
                              &not_registered, &table_found);
  if (status != proceed)
    return status;
  if (not_registered == NOT_REGISTERED)
    return fail_column_(ctx, create_function,
                        "Column %U.%U.%U not is registered in the GEOMETRY COLUMNS table.", a);
  // A second call for the same column fails here instead of refilling; renewing the boxes of an
  // existing index is the work of RebuildSpatialIndex.
  if (index.kind != SPINDEX_KIND_NONE)
    return fail_column_(ctx, create_function, "Column %U.%U.%U already has a spatial index.", a);

  db_wide_buffer index_table;
  if (make_index_table_name_(geopackage, a, &index_table) != 0) {
    db_wide_buffer_free(&index_table);
    return fail_nomem(ctx);
  }
  db_wide_buffer sql;
  int b = VMS_wsprintf(&sql, "CREATE VIRTUAL TABLE %U USING RTREE %s",
                       db_wide_buffer_text(&index_table),
                       geopackage ? "(id,minx,maxx,miny,maxy)" : "(pkid,minx,maxx,miny,maxy)");
  int rc = exec_bound(db, &sql, b, {});
  // SQLite reports an existing table with the general code SQLITE_ERROR, so the message text has
  // to decide. Both parts must match; other errors fall through to the failure below. exec_bound
  // has already released sql, so the buffer can be used again.
  if (rc == SQLITE_ERROR && message_starts_with(db, "table ") &&
      std::strstr(sqlite3_errmsg(db), "already exists") != nullptr) {
    // An index table left behind is reused, emptied.
    b = VMS_wsprintf(&sql, "DELETE FROM %U", db_wide_buffer_text(&index_table));
    rc = exec_bound(db, &sql, b, {});
  }
  if (rc != SQLITE_OK) {
    db_wide_buffer_free(&index_table);
    return fail_sqlite(ctx, create_function, rc, 3);
  }
  status = fill_index_(ctx, create_steps, a, db_wide_buffer_text(&index_table));
  db_wide_buffer_free(&index_table);
  if (status != 0)
    return status;

  // The update triggers also watch the row-id alias column, so that a
  // changed row id moves the box.
  wchar16 id_column[32] = u"_ROWID_";
  {
    // has_alias is not read afterwards; the call matters for id_column, which otherwise keeps
    // _ROWID_. The name is handed to each trigger statement below.
    int has_alias = 0;
    rc = db_table_has_rowid_alias(db, a.schema, a.table, &has_alias, id_column);
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, create_function, rc, 11);
  }
  const int* types = geopackage ? geopackage_trigger_types : plain_trigger_types;
  // The counts must match the lengths of the two type arrays and the counts in drop_triggers, or a
  // later drop would leave triggers behind.
  const int type_count = geopackage ? 6 : 4;
  for (int t = 0; t < type_count; ++t) {
    const int type = types[t];
    db_wide_buffer create;
    b = geopackage
            ? db_make_geopackage_spindex_trigger_create_statement(
                  a.schema, a.table, a.column, id_column, SPINDEX_KIND_RTREE_XY, type, &create)
            : db_make_spindex_trigger_create_statement(a.schema, a.table, a.column, id_column,
                                                       SPINDEX_KIND_RTREE_XY, type, &create);
    // Unlike exec_bound, db_run_statement is given only the text, so the buffer is freed here
    // whatever the outcome.
    rc = b != 0 ? SQLITE_NOMEM : db_run_statement(db, db_wide_buffer_text(&create), nullptr);
    db_wide_buffer_free(&create);
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, create_function, rc, 12);
  }

  // Outside a GeoPackage the index is recorded in the registration row itself, found by its id.
  // DropSpatialIndex sets the same field back to 'NONE'.
  if (!geopackage) {
    db_wide_buffer update;
    b = VMS_wsprintf(
        &update,
        "UPDATE \"%U\".st_geometry_columns SET spatial_index_type = 'RTREEXY' WHERE gcid = %d",
        a.schema, registration_id);
    rc = exec_bound(db, &update, b, {});
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, create_function, rc, 13);
    return result_count(ctx, registration_id);
  }
  // Older GeoPackage writers made the extensions table without the later
  // columns: the record falls back to the columns the table has.
  static const char* const records[] = {
      "INSERT OR REPLACE INTO \"%U\".gpkg_extensions (table_name, column_name, extension_name, "
      "definition, scope) "
      "VALUES (?, ?, 'gpkg_rtree_index', 'Rtree Spatial Index Extension', 'write-only')",
      "INSERT OR REPLACE INTO \"%U\".gpkg_extensions (table_name, column_name, extension_name, "
      "scope) VALUES (?, ?, "
      "'gpkg_rtree_index', 'write-only')",
      "INSERT OR REPLACE INTO \"%U\".gpkg_extensions (table_name, column_name, extension_name) "
      "VALUES (?, ?, "
      "'gpkg_rtree_index')",
  };
  // If definition and scope are both missing, the attempts run 0, 1, 2; if only scope is missing,
  // 0 is followed by 2. The number only grows, so the loop ends after three tries at most.
  int attempt = 0;
  for (;;) {
    db_wide_buffer record;
    b = VMS_wsprintf(&record, records[attempt], a.schema);
    rc = exec_bound(db, &record, b, {a.table, a.column});
    if (rc == SQLITE_OK)
      return result_count(ctx, registration_id);
    // Only SQLITE_ERROR can mean a missing column. A busy or full database, for example, gives
    // another code and would not be helped by a shorter column list.
    if (rc != SQLITE_ERROR)
      break;
    const char* why = sqlite3_errmsg(db);
    if (attempt == 0 && std::strstr(why, "has no column named definition") != nullptr)
      attempt = 1;
    else if (attempt < 2 && std::strstr(why, "has no column named scope") != nullptr)
      attempt = 2;
    else
      break;
  }
  return fail_sqlite(ctx, create_function, rc, 14);
}

// ----------------------------------------------------- RebuildSpatialIndex

constexpr const char* rebuild_function = "RebuildSpatialIndex";

// Empties the existing index table and fills it again from the rows. The triggers and the
// registration are left untouched, since neither depends on the boxes.
int rebuild_spatial_index_(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  sqlite3* db = sqlite3_context_db_handle(ctx);
  spatial_sql_context* context = context_of(ctx);
  column_args a{};
  int status = read_column_args_(ctx, argv, rebuild_function, &a);
  if (status != 0)
    return status;
  int registration_id = 0, not_registered = 0, table_found = 0;
  db_spindex_info index{};
  status = find_registration_(ctx, rebuild_function, a, true, &registration_id, &index,
                              &not_registered, &table_found);
  if (status != proceed)
    return status;
  if (not_registered == NOT_REGISTERED)
    return fail_column_(ctx, rebuild_function,
                        "Column %U.%U.%U not is registered in the GEOMETRY COLUMNS table.", a);
  if (index.kind == SPINDEX_KIND_NONE)
    return fail_column_(ctx, rebuild_function, "Column %U.%U.%U doesn't have a spatial index.", a);
  // An index of another kind is not an error: the call reports the registration id as if it had
  // worked, but changes nothing.
  if (index.kind != SPINDEX_KIND_RTREE_XY)
    return result_count(ctx, registration_id);
  db_wide_buffer index_table;
  if (make_index_table_name_(context->is_geopackage != 0, a, &index_table) != 0) {
    db_wide_buffer_free(&index_table);
    return fail_nomem(ctx);
  }
  db_wide_buffer sql;
  // The old boxes must go first. The fill only adds entries, so the old ones would clash with it
  // on the same row ids, and those of deleted rows would stay.
  const int b = VMS_wsprintf(&sql, "DELETE FROM %U", db_wide_buffer_text(&index_table));
  const int rc = exec_bound(db, &sql, b, {});
  if (rc != SQLITE_OK) {
    db_wide_buffer_free(&index_table);
    return fail_sqlite(ctx, rebuild_function, rc, 3);
  }
  status = fill_index_(ctx, rebuild_steps, a, db_wide_buffer_text(&index_table));
  db_wide_buffer_free(&index_table);
  return status != 0 ? status : result_count(ctx, registration_id);
}

// -------------------------------------------------------- DropSpatialIndex

constexpr const char* drop_function = "DropSpatialIndex";

// Removes the index table, then the triggers, then the record. A missing table or registration is
// tolerated, so the call can also clear triggers left behind by an index that is no longer
// recorded.
int drop_spatial_index_(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  sqlite3* db = sqlite3_context_db_handle(ctx);
  spatial_sql_context* context = context_of(ctx);
  const bool geopackage = context->is_geopackage != 0;
  column_args a{};
  int status = read_column_args_(ctx, argv, drop_function, &a);
  if (status != 0)
    return status;
  int registration_id = 0, not_registered = 0, table_found = 0;
  db_spindex_info index{};
  status = find_registration_(ctx, drop_function, a, false, &registration_id, &index,
                              &not_registered, &table_found);
  if (status != proceed)
    return status;
  const bool registered = not_registered != NOT_REGISTERED;
  // The lookup may have filled index from another column of the same table. If geom is registered
  // with an index and the call names geom2, the kind must be cleared here, or the steps below
  // would treat geom2 as indexed.
  if (!registered)
    index.kind = SPINDEX_KIND_NONE;
  if (!table_found && index.kind == SPINDEX_KIND_NONE)
    return result_count(ctx, 0);
  int rc = SQLITE_OK;
  if (index.kind != SPINDEX_KIND_NONE) {
    // Only a finished drop counts: a busy or locked database fails the call.
    db_wide_buffer sql;
    const int b = make_index_table_name_(geopackage, a, &sql) != 0 ? SQLITE_NOMEM : 0;
    db_wide_buffer drop;
    // A failure to build the name is carried on in d, so exec_bound releases drop and returns
    // SQLITE_NOMEM without running anything. IF EXISTS lets a recorded index whose table is
    // already gone pass.
    const int d =
        b != 0 ? b : VMS_wsprintf(&drop, "DROP TABLE IF EXISTS %U", db_wide_buffer_text(&sql));
    db_wide_buffer_free(&sql);
    rc = exec_bound(db, &drop, d, {});
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, drop_function, rc, 3);
  }
  // Triggers are dropped even when no index is recorded, to catch leftovers. If the geometry table
  // is gone there is nothing to do, because SQLite removes a table's triggers together with the
  // table.
  if (table_found && (index.kind == SPINDEX_KIND_NONE || index.kind == SPINDEX_KIND_RTREE_XY)) {
    // A copy is changed because the trigger names are built from entry.column, which must be the
    // column asked for and not the one the lookup found.
    db_spindex_info entry = index;
    VMS_wstrncpy(entry.column, sizeof entry.column / sizeof entry.column[0], a.column);
    rc = drop_triggers(db, geopackage, a.schema, a.table, entry);
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, drop_function, rc, 4);
  }
  // Leftover triggers may have been dropped by now, yet the result is 0, because there is no
  // registration id to report.
  if (!registered)
    return result_count(ctx, 0);
  db_wide_buffer sql;
  int b = 0;
  if (geopackage) {
    b = VMS_wsprintf(&sql,
                     "DELETE FROM \"%U\".gpkg_extensions WHERE table_name = ? COLLATE nocase AND "
                     "column_name = ? "
                     "COLLATE nocase AND extension_name = 'gpkg_rtree_index' COLLATE nocase",
                     a.schema);
    rc = exec_bound(db, &sql, b, {a.table, a.column});
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, drop_function, rc, 6);
  } else {
    // The registration row stays; only its index type is reset, so the column remains a registered
    // geometry column.
    b = VMS_wsprintf(
        &sql, "UPDATE \"%U\".st_geometry_columns SET spatial_index_type = 'NONE' WHERE gcid = %d",
        a.schema, registration_id);
    rc = exec_bound(db, &sql, b, {});
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, drop_function, rc, 5);
  }
  return result_count(ctx, registration_id);
}

// ------------------------------------------------ RebuildAllSpatialIndexes

constexpr const char* rebuild_all_function = "RebuildAllSpatialIndexes";

// 1 to rebuild the registration the reader stands on, 0 to skip it, or a
// negative value when the call has failed (result set).
int rebuild_wanted_(sqlite3_context* ctx, sqlite3* db, bool geopackage, const wchar16* schema,
                    sqlite3_stmt* reader, const wchar16* table, const wchar16* column)
{
  // The GeoPackage query returns no index type, so the presence of the index table decides. This
  // rtree_ name must agree with the one bare_index_name_ builds.
  if (geopackage) {
    db_wide_buffer name;
    int found = 0;
    int rc = VMS_wsprintf(&name, "rtree_%U_%U", table, column) != 0
                 ? SQLITE_NOMEM
                 : db_tables_exist(db, schema, db_wide_buffer_text(&name), nullptr, nullptr, &found,
                                   nullptr, nullptr);
    db_wide_buffer_free(&name);
    if (rc != SQLITE_OK) {
      fail_sqlite(ctx, rebuild_all_function, rc, 2);
      return -1;
    }
    if (!found)
      return 0;
  } else {
    const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(reader, 2));
    if (kind == nullptr) {
      fail_nomem(ctx);
      return -1;
    }
    // Kinds other than RTREEXY also go on from here. RebuildSpatialIndex returns for them without
    // doing work, but they still add to the final count.
    if (strcasecmp(kind, "NONE") == 0)
      return 0;
  }
  // A table whose row id has an INTEGER PRIMARY KEY alias keeps its boxes
  // through any rewrite of the file: nothing to rebuild.
  int has_alias = 0;
  // Without such an alias, VACUUM may renumber the rows, and the stored boxes would then point at
  // the wrong ones. Only these tables need their index filled again.
  const int rc = db_table_has_rowid_alias(db, schema, table, &has_alias, nullptr);
  if (rc != SQLITE_OK) {
    fail_sqlite(ctx, rebuild_all_function, rc, 3);
    return -1;
  }
  return has_alias ? 0 : 1;
}

} // namespace

// Not wrapped in db_run_in_subtransaction itself: each RebuildSpatialIndex call it issues has its
// own. When one fails, the function stops there and does not undo the rebuilds already done.
void sql_rebuild_all_spatial_indexes(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  if (argc > 1) {
    fail(ctx, "Too many arguments for RebuildAllSpatialIndexes");
    return;
  }
  const wchar16* schema = u"main";
  // Without an argument the schema is "main". An explicit NULL is refused here, whereas the other
  // three functions take it as "main".
  if (argc == 1) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
      fail(ctx, "Invalid argument type for RebuildAllSpatialIndexes");
      return;
    }
    schema = static_cast<const wchar16*>(sqlite3_value_text16(argv[0]));
    if (schema == nullptr) {
      fail_nomem(ctx);
      return;
    }
  }
  sqlite3* db = sqlite3_context_db_handle(ctx);
  const bool geopackage = context_of(ctx)->is_geopackage != 0;
  db_wide_buffer sql;
  const int b =
      VMS_wsprintf(&sql,
                   geopackage ? "SELECT table_name, column_name FROM \"%U\".gpkg_geometry_columns"
                              : "SELECT f_table_name, f_geometry_column, spatial_index_type FROM "
                                "\"%U\".st_geometry_columns",
                   schema);
  sqlite3_stmt* reader = nullptr;
  int rc = prepare_bound(db, &sql, b, &reader, {});
  if (rc != SQLITE_OK) {
    fail_sqlite(ctx, rebuild_all_function, rc, 1);
    return;
  }
  int count = 0;
  while ((rc = sqlite3_step(reader)) == SQLITE_ROW) {
    // These pointers belong to the reader's current row and last until its next step. The reader
    // therefore stays on the row while the rebuild below uses them.
    const auto* table = static_cast<const wchar16*>(sqlite3_column_text16(reader, 0));
    const auto* column = static_cast<const wchar16*>(sqlite3_column_text16(reader, 1));
    if (table == nullptr || column == nullptr) {
      sqlite3_finalize(reader);
      fail_nomem(ctx);
      return;
    }
    const int wanted = rebuild_wanted_(ctx, db, geopackage, schema, reader, table, column);
    if (wanted < 0) {
      sqlite3_finalize(reader);
      return;
    }
    if (wanted == 0)
      continue;
    db_wide_buffer call;
    // The rebuild goes through SQL, so it gets the same argument checks and subtransaction as a
    // direct call. RebuildSpatialIndex must be registered on this connection under that name.
    const int c = VMS_wsprintf(&call, "SELECT RebuildSpatialIndex(?, ?, ?)");
    sqlite3_stmt* rebuild = nullptr;
    int r = prepare_bound(db, &call, c, &rebuild, {schema, table, column});
    if (r == SQLITE_OK)
      r = run_to_end(rebuild);
    if (r != SQLITE_OK) {
      sqlite3_finalize(reader);
      fail_sqlite(ctx, rebuild_all_function, r, 4);
      return;
    }
    ++count;
  }
  sqlite3_finalize(reader);
  // Leaving the loop with a code other than SQLITE_DONE means the list was not read to its end, so
  // an error is given instead of a count that looks complete.
  if (rc != SQLITE_DONE) {
    fail_sqlite(ctx, rebuild_all_function, rc, 5);
    return;
  }
  result_count(ctx, count);
}

// A build takes many statements, from the index table to the record, so they are run as one unit
// by the wrapper, which calls create_spatial_index_ with the same arguments.
void sql_create_spatial_index(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  db_run_in_subtransaction(ctx, argc, argv, create_spatial_index_, "CreateSpatialIndex");
}

// The emptying and the refill belong together: the wrapper groups them, since a failure between
// the two would otherwise leave a registered index without its boxes.
void sql_rebuild_spatial_index(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  db_run_in_subtransaction(ctx, argc, argv, rebuild_spatial_index_, "RebuildSpatialIndex");
}

// The wrapper groups the dropped table, the dropped triggers and the changed record, so that they
// stand or fall together where a savepoint is in use.
void sql_drop_spatial_index(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  db_run_in_subtransaction(ctx, argc, argv, drop_spatial_index_, "DropSpatialIndex");
}

} // namespace Gavlin_spatial_sql
