// Installation of the spatial SQL layer and what it does for every new
// connection: the context record, GeoPackage detection, the registration of
// the layer's SQL functions, the two functions that read the context, the
// table-existence check and the savepoint wrapper.
#include "spatial_sql/entry.h"

#include "spatial_sql/coordref.h"
#include "spatial_sql/engine_messages.h"
#include "spatial_sql/functions.h"
#include "spatial_sql/geometry_columns.h"
#include "spatial_sql/geometry_dump.h"
#include "spatial_sql/geopackage_checks.h"
#include "spatial_sql/geopackage_tables.h"
#include "spatial_sql/index_entry_batch.h"
#include "spatial_sql/index_query_table.h"
#include "spatial_sql/index_triggers.h"
#include "spatial_sql/reference_table.h"
#include "spatial_sql/spatial_indexes.h"
#include "spatial_sql/statement_cache.h"
#include "spatial_sql/table_names.h"
#include "spatial_sql/wide_binding.h"

#include "pe/pe_numbers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Gavlin_spatial_sql {

namespace {

constexpr char default_geometry_type_column[] = "geometry_type_name";

void free_context_(void* p)
{
  auto* context = static_cast<spatial_sql_context*>(p);
  if (context == nullptr)
    return;
  for (int i = 0; i < context->coordref_cache_count; ++i) {
    SgCoordRefFree(context->coordref_cache[i].reference);
    std::free(context->coordref_cache[i].database);
  }
  sqlite3_free(context->coordref_cache);
  sqlite3_free(context->geometry_type_column);
  db_statement_cache_clear(&context->statements);
  db_index_batch_free(context);
  sqlite3_free(context);
}

// Reads the geometry-type column's name from the GeoPackage geometry-columns
// table: the last column whose name begins with "geometry_type".
int read_geometry_type_column_(sqlite3* db, spatial_sql_context* context)
{
  db_wide_buffer sql;
  if (VMS_wsprintf(&sql, "pragma table_info(\"%U\")", geopackage_geocol_name) != 0) {
    db_wide_buffer_free(&sql);
    return SQLITE_NOMEM;
  }
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare16_v2(db, db_wide_buffer_text(&sql), -1, &stmt, nullptr);
  db_wide_buffer_free(&sql);
  if (rc != SQLITE_OK)
    return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    if (name == nullptr) {
      rc = SQLITE_NOMEM;
      break;
    }
    if (strncasecmp(name, "geometry_type", 13) != 0)
      continue;
    char* copy = sqlite3_mprintf("%s", name);
    if (copy == nullptr) {
      rc = SQLITE_NOMEM;
      break;
    }
    sqlite3_free(context->geometry_type_column);
    context->geometry_type_column = copy;
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void get_authorizer_info_(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  const int type = sqlite3_value_type(argv[0]);
  if (type != SQLITE_INTEGER && type != SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  auto* context = static_cast<spatial_sql_context*>(sqlite3_user_data(ctx));
  switch (sqlite3_value_int64(argv[0])) {
  case 0:
    // The address, in a blob as wide as a pointer. Nothing here ever reads
    // an address back from SQL.
    {
      const void* address = context;
      sqlite3_result_blob(ctx, &address, sizeof address, SQLITE_TRANSIENT);
    }
    break;
  case 1:
    sqlite3_result_text16(ctx, context->schema, -1, SQLITE_TRANSIENT);
    break;
  case 2:
    sqlite3_result_text16(ctx, context->info_text_2, -1, SQLITE_TRANSIENT);
    break;
  case 3:
    sqlite3_result_int(ctx, context->info_value_3);
    break;
  case 4:
    sqlite3_result_int(ctx, context->info_value_4);
    break;
  case 5:
    sqlite3_result_text16(ctx, context->info_text_5, -1, SQLITE_TRANSIENT);
    break;
  case 6:
    sqlite3_result_int(ctx, context->info_value_6);
    break;
  default:
    sqlite3_result_null(ctx);
  }
}

void actual_main_is_read_only_(sqlite3_context* ctx, int, sqlite3_value**)
{
  auto* context = static_cast<spatial_sql_context*>(sqlite3_user_data(ctx));
  sqlite3_result_int(ctx, context->read_only_probe);
  context->read_only_probe = 1;
}

struct Registration {
  const char* name;
  int args;
  bool deterministic;
  bool with_context;
  void (*scalar)(sqlite3_context*, int, sqlite3_value**);
  void (*step)(sqlite3_context*, int, sqlite3_value**);
  void (*final)(sqlite3_context*);
};

// The functions after the two context readers, in registration order.
const Registration registrations[] = {
    {"stddev", 1, true, false, nullptr, sql_stddev_step, sql_stddev_samp_final},
    {"stddev_samp", 1, true, false, nullptr, sql_stddev_step, sql_stddev_samp_final},
    {"stddev_pop", 1, true, false, nullptr, sql_stddev_step, sql_stddev_pop_final},
    {"ST_IsValid", 1, true, true, sql_st_is_valid, nullptr, nullptr},
    {"InsertIndexEntry", 4, false, true, sql_insert_index_entry, nullptr, nullptr},
    {"UpdateIndexEntry", 4, false, true, sql_update_index_entry, nullptr, nullptr},
    {"UpdateIndexEntry", 5, false, true, sql_update_index_entry, nullptr, nullptr},
    {"ApproxEq", 2, true, false, sql_approx_eq, nullptr, nullptr},
    {"ST_IsEmpty", 1, true, true, sql_st_is_empty, nullptr, nullptr},
    {"ST_SRID", 1, true, true, sql_st_srid, nullptr, nullptr},
    {"ST_GeometryType", 1, true, true, sql_st_geometry_type, nullptr, nullptr},
    {"ST_MinX", 1, true, true, sql_st_min_x, nullptr, nullptr},
    {"ST_MaxX", 1, true, true, sql_st_max_x, nullptr, nullptr},
    {"ST_MinY", 1, true, true, sql_st_min_y, nullptr, nullptr},
    {"ST_MaxY", 1, true, true, sql_st_max_y, nullptr, nullptr},
    {"BeginIndexEntryBatch", 2, false, true, sql_begin_index_entry_batch, nullptr, nullptr},
    {"EndIndexEntryBatch", 0, false, true, sql_end_index_entry_batch, nullptr, nullptr},
    {"Next_RowID", 2, false, true, sql_next_rowid, nullptr, nullptr},
    {"Next_RowID", 1, false, true, sql_next_rowid, nullptr, nullptr},
    {"Next_GlobalID", 0, false, false, sql_next_global_id, nullptr, nullptr},
    // Its answer depends on the schema, which a statement may change: never
    // deterministic.
    {"GeoDatabaseType", -1, false, true, sql_geodatabase_type, nullptr, nullptr},
    // Schema changers: any argument count, so that a wrong one gets their own
    // message.
    {"CreateOGCTables", -1, false, true, sql_create_ogc_tables, nullptr, nullptr},
    {"CreateGpkgTables", -1, false, true, sql_create_gpkg_tables, nullptr, nullptr},
    {"AddGeometryColumn", -1, false, true, sql_add_geometry_column, nullptr, nullptr},
    {"DropGeometryMetadata", 2, false, true, sql_drop_geometry_metadata, nullptr, nullptr},
    {"RenameGeometryTable", 3, false, true, sql_rename_geometry_table, nullptr, nullptr},
    {"CreateSpatialIndex", 4, false, true, sql_create_spatial_index, nullptr, nullptr},
    {"RebuildSpatialIndex", 3, false, true, sql_rebuild_spatial_index, nullptr, nullptr},
    {"RebuildAllSpatialIndexes", -1, false, true, sql_rebuild_all_spatial_indexes, nullptr,
     nullptr},
    {"DropSpatialIndex", 3, false, true, sql_drop_spatial_index, nullptr, nullptr},
};

} // namespace

int spatial_sql_deterministic_flags(int libversion_number)
{
  return libversion_number >= 3008003 ? (spatial_sql_plain_flags | SQLITE_DETERMINISTIC)
                                      : spatial_sql_plain_flags;
}

void register_geopackage_functions(sqlite3* db, spatial_sql_context* context)
{
  sqlite3_create_function(db, "EnterGpkgContents", -1, spatial_sql_plain_flags, context,
                          sql_enter_gpkg_contents, nullptr, nullptr);
  // The checks read the database, which a statement may change between
  // rows: never deterministic.
  sqlite3_create_function(db, "CheckGpkgMetadata", -1, spatial_sql_plain_flags, context,
                          sql_check_gpkg_metadata, nullptr, nullptr);
  sqlite3_create_function(db, "CheckGpkgGeometry", 1, spatial_sql_plain_flags, context,
                          sql_check_gpkg_geometry, nullptr, nullptr);
  sqlite3_create_function(db, "GPKG_IsAssignable", 2,
                          spatial_sql_deterministic_flags(sqlite3_libversion_number()), context,
                          sql_gpkg_is_assignable, nullptr, nullptr);
  sqlite3_create_function(db, "DumpGpkgGeometry", 1,
                          spatial_sql_deterministic_flags(sqlite3_libversion_number()), context,
                          sql_dump_gpkg_geometry, nullptr, nullptr);
}

int Velm_SQL_funcs_init(sqlite3* db, char** error_message, const void*)
{
  if (error_message != nullptr)
    *error_message = nullptr;
  auto* context = static_cast<spatial_sql_context*>(sqlite3_malloc(sizeof(spatial_sql_context)));
  if (context == nullptr)
    return SQLITE_NOMEM;
  std::memset(context, 0, sizeof *context);
  std::memcpy(context->schema, u"main", sizeof u"main");
  context->info_value_3 = -1;
  context->info_value_4 = -1;
  context->geometry_type_column = sqlite3_mprintf("%s", default_geometry_type_column);
  if (context->geometry_type_column == nullptr) {
    sqlite3_free(context);
    return SQLITE_NOMEM;
  }

  sqlite3_busy_timeout(db, 2000);

  int rc = db_tables_exist(db, context->schema, geopackage_contents_name, nullptr, nullptr,
                           &context->is_geopackage, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    if (error_message != nullptr)
      *error_message = sqlite3_mprintf("%s", sqlite3_errmsg(db));
    free_context_(context);
    return rc;
  }
  context->host_little_endian = pe_is_little_endian() ? 1 : 0;
  if (context->is_geopackage) {
    rc = read_geometry_type_column_(db, context);
    if (rc != SQLITE_OK) {
      free_context_(context);
      return rc;
    }
  }

  const int deterministic = spatial_sql_deterministic_flags(sqlite3_libversion_number());
  // From here the context belongs to this registration; the close notice
  // empties its statement cache before SQLite checks for open statements.
  db_statement_cache_watch_close(db, &context->statements);
  sqlite3_create_function_v2(db, "GetAuthorizerInfo", 1, spatial_sql_plain_flags, context,
                             get_authorizer_info_, nullptr, nullptr, free_context_);
  // Reads and changes the context: never deterministic, so SQLite cannot
  // factor it out of a statement.
  sqlite3_create_function(db, "ActualMainIsReadOnly", 0, spatial_sql_plain_flags, context,
                          actual_main_is_read_only_, nullptr, nullptr);
  for (const Registration& r : registrations) {
    sqlite3_create_function(db, r.name, r.args,
                            r.deterministic ? deterministic : spatial_sql_plain_flags,
                            r.with_context ? context : nullptr, r.scalar, r.step, r.final);
  }
  // The GeoPackage-only functions exist only where SQLite can find their
  // tables.
  if (context->is_geopackage)
    register_geopackage_functions(db, context);
  int modules = register_vsrs_module(db, context);
  if (modules == SQLITE_OK)
    modules = context->is_geopackage ? register_gpvtspindex_module(db, context)
                                     : register_vtspindex_module(db, context);
  return modules;
}

int install_spatial_sql_functions(sqlite3* db)
{
  // A connection that has the functions knows this one: preparing (without
  // running) a statement that calls it tells, without a second context.
  sqlite3_stmt* probe = nullptr;
  const int found = sqlite3_prepare_v2(db, "SELECT ActualMainIsReadOnly()", -1, &probe, nullptr);
  sqlite3_finalize(probe);
  if (found == SQLITE_OK)
    return SQLITE_OK;
  return Velm_SQL_funcs_init(db, nullptr, nullptr);
}

int install_velm_sql_extension()
{
  static const int rc = [] {
    // SQLite's memory statistics take a process-wide mutex on every
    // allocation and free, several times for each row written: about a
    // sixth of a bulk import. Nothing here reads them. These settings are
    // only taken before SQLite is first initialised; an application that
    // made SQLite ready earlier keeps its own choice.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    // A statement that fires triggers (every write through a spatial index
    // or an edit view) keeps a journal of the pages it changes, so that it
    // can be undone alone. SQLite moves that journal to a temporary file
    // once it passes 64 KiB and keeps writing there, a system call per
    // page, for the rest of the transaction: one row that splits a few
    // index pages is enough, and every later row of a bulk edit then pays
    // for it (about a third of a tracked insert). The journal stays in
    // memory, as it always does where SQLite keeps its temporary files in
    // memory. No other threshold: with 64 KiB pages a journal moved to disk
    // part-way through a statement fails that statement as if the disk
    // were full.
    sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1);
    sqlite3_enable_shared_cache(1);
    return sqlite3_auto_extension(reinterpret_cast<void (*)()>(Velm_SQL_funcs_init));
  }();
  return rc;
}

namespace {
// Installed when the library is loaded, before any connection is opened.
const int installed_at_load = install_velm_sql_extension();
} // namespace

namespace {

// The look db_context_of takes on every call while the tables may still be
// rolled back, kept prepared on the connection: a row when the main
// database has its GeoPackage contents table.
int geopackage_contents_probe_(const wchar16*, db_wide_buffer* out)
{
  return VMS_wsprintf(out, "SELECT 1 FROM main.sqlite_master WHERE tbl_name = '%U' COLLATE nocase",
                      geopackage_contents_name);
}

} // namespace

spatial_sql_context* db_context_of_uncommitted_(sqlite3_context* ctx, spatial_sql_context* context)
{
  // The flag was raised in a transaction that may since have gone back past
  // the tables: a ROLLBACK, or a ROLLBACK TO a savepoint of the caller's,
  // which no hook reports. The tables themselves are the only sound witness,
  // so look for them while that transaction may still take them away. A
  // commit hook could not do this (it may run no SQL) and the look covers a
  // whole rollback too, so the layer leaves the commit and rollback hooks to
  // the caller. The cost is one run of a kept statement per call until the
  // tables are seen outside a transaction.
  sqlite3* db = sqlite3_context_db_handle(ctx);
  sqlite3_stmt* probe = nullptr;
  int rc = db_statement_cache_prepare(db, &context->statements, geopackage_contents_probe_, nullptr,
                                      &probe);
  if (rc == SQLITE_OK)
    rc = sqlite3_step(probe);
  db_statement_cache_done(&context->statements, probe);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    return context; // unknown: keep what the connection was told last
  if (rc == SQLITE_DONE) {
    context->is_geopackage = 0;
    context->geopackage_uncommitted = 0;
  } else if (sqlite3_get_autocommit(db)) {
    // Out of any transaction the tables are committed: no more looking.
    context->geopackage_uncommitted = 0;
  }
  return context;
}

int db_tables_exist(sqlite3* db, const wchar16* database, const wchar16* name1,
                    const wchar16* name2, const wchar16* name3, int* found1, int* found2,
                    int* found3)
{
  const wchar16* names[3] = {name1, name2, name3};
  int* found[3] = {found1, found2, found3};
  int count = 1;
  while (count < 3 && names[count] != nullptr && *names[count] != 0)
    ++count;
  // name3 without name2 is not a case the callers have; it is simply unused.

  db_wide_buffer sql;
  int rc = VMS_wsprintf(
      &sql, "SELECT tbl_name FROM \"%U\".sqlite_master WHERE tbl_name = ? COLLATE nocase",
      database != nullptr && *database != 0 ? database : u"main");
  for (int i = 1; i < count && rc == 0; ++i)
    rc = VMS_wsprintf(&sql, " OR tbl_name = ? COLLATE nocase");
  if (rc != 0) {
    db_wide_buffer_free(&sql);
    return SQLITE_NOMEM;
  }
  sqlite3_stmt* stmt = nullptr;
  rc = sqlite3_prepare16_v2(db, db_wide_buffer_text(&sql), -1, &stmt, nullptr);
  db_wide_buffer_free(&sql);
  if (rc != SQLITE_OK)
    return rc;
  for (int i = 0; i < count; ++i) {
    rc = db_bind_wide_text(stmt, i + 1, names[i]);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return rc;
    }
  }
  int flags[3] = {0, 0, 0};
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* name = static_cast<const wchar16*>(sqlite3_column_text16(stmt, 0));
    if (name == nullptr) {
      sqlite3_finalize(stmt);
      return SQLITE_NOMEM;
    }
    for (int i = 0; i < count; ++i) {
      if (flags[i] == 0 && VMS_wstrcasecmp(name, names[i]) == 0) {
        flags[i] = 1;
        break;
      }
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE)
    return rc;
  for (int i = 0; i < 3; ++i)
    if (found[i] != nullptr)
      *found[i] = flags[i];
  return SQLITE_OK;
}

namespace {

int exec_savepoint_command_(sqlite3* db, const char* verb, const char* name)
{
  char* sql = sqlite3_mprintf("%s \"%w\"", verb, name);
  if (sql == nullptr)
    return SQLITE_NOMEM;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  sqlite3_free(sql);
  return rc;
}

bool journal_is_off_(sqlite3* db)
{
  sqlite3_stmt* stmt = nullptr;
  bool off = false;
  if (sqlite3_prepare_v2(db, "pragma journal_mode", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    off = mode != nullptr && strcasecmp(mode, "off") == 0;
  }
  sqlite3_finalize(stmt);
  return off;
}

} // namespace

void db_run_in_subtransaction(sqlite3_context* ctx, int argc, sqlite3_value** argv,
                              subtransaction_body body, const char* savepoint_name)
{
  sqlite3* db = sqlite3_context_db_handle(ctx);
  const bool journal_off = journal_is_off_(db);
  const bool autocommit = sqlite3_get_autocommit(db) != 0;
  if (journal_off) {
    body(ctx, argc, argv);
    return;
  }
  int rc = exec_savepoint_command_(db, "SAVEPOINT", savepoint_name);
  if (rc != SQLITE_OK) {
    if (rc == SQLITE_NOMEM)
      sqlite3_result_error_nomem(ctx);
    else
      sqlite3_result_error(ctx, "Unable to start subtransaction", -1);
    return;
  }
  const int status = body(ctx, argc, argv);
  if (status == 0) {
    rc = exec_savepoint_command_(db, "RELEASE", savepoint_name);
    if (rc == SQLITE_NOMEM)
      sqlite3_result_error_nomem(ctx);
    else if (rc != SQLITE_OK)
      sqlite3_result_error(ctx, "Unable to release subtransaction", -1);
    return;
  }
  // Failure, out of memory included: undo the savepoint's work and close it,
  // so no savepoint is left open behind the caller's back.
  if (autocommit) {
    rc = sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  } else {
    rc = exec_savepoint_command_(db, "ROLLBACK TO", savepoint_name);
    if (rc == SQLITE_OK)
      rc = exec_savepoint_command_(db, "RELEASE", savepoint_name);
  }
  if (rc == SQLITE_NOMEM || status == SQLITE_NOMEM)
    sqlite3_result_error_nomem(ctx);
}

void db_result_sqlite_error(sqlite3_context* ctx, const char* function, int rc, int step)
{
  if (rc == SQLITE_NOMEM) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  char text[512];
  std::snprintf(text, sizeof text, "%s failed with SQLite error %d:'%s':[%d]", function, rc,
                sqlite3_errmsg(sqlite3_context_db_handle(ctx)), step);
  sqlite3_result_error(ctx, text, -1);
  // A lock held by another connection stays recognisable, so that the
  // caller can try the statement again.
  if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
    sqlite3_result_error_code(ctx, rc);
}

void db_result_velm_error(sqlite3_context* ctx, const char* function, int code, int step)
{
  const char* message = nullptr;
  db_vm_error_get_string(code, &message);
  char text[512];
  std::snprintf(text, sizeof text, "%s failed with Velm error %d:'%s':[%d]", function, code,
                message, step);
  sqlite3_result_error(ctx, text, -1);
}

} // namespace Gavlin_spatial_sql
