// CreateGpkgTables: completes a database's set of GeoPackage metadata
// tables with their triggers and standard spatial references, marks the
// file as a GeoPackage and turns the connection into a GeoPackage
// connection when the tables are those of the main database, until the
// transaction that made them rolls back.
// EnterGpkgContents: adds or replaces the gpkg_contents row of a feature
// table, with its spatial reference taken from the table's registered
// geometry columns. An identifier that another table's row already uses is
// refused, so that one table's entry never removes another's.
#include "spatial_sql/geopackage_tables.h"

#include "spatial_sql/entry.h"
#include "spatial_sql/index_query_table.h"
#include "spatial_sql/reference_table.h"
#include "spatial_sql/schema_calls.h"
#include "spatial_sql/table_names.h"
#include "spatial_sql/wide_text.h"
#include "spatial_sql/wide_binding.h"

#include "geopackage_texts.h"

#include "pe/pe_authority.h"
#include "pe/pe_factory.h"
#include "pe/pe_geogcs.h"
#include "pe/pe_object.h"

#include <strings.h>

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
      if (VMS_wsprintf(
              &message,
              "Table %U has multiple spatial columns with different srids -- can not be added.",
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
      const int built =
          other == nullptr ||
          VMS_wsprintf(&message,
                       "EnterGpkgContents: Identifier '%U' is already used by table '%U'.",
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
    b = VMS_wsprintf(
        &sql, " (table_name,data_type,identifier,description,last_change,min_x,min_y,max_x,max_y,"
              "srs_id) VALUES (lower(?),'features',?,?,?,?,?,?,?,?)");
  sqlite3_stmt* stmt = nullptr;
  int rc = b != 0 ? SQLITE_NOMEM
                  : sqlite3_prepare16_v2(db, db_wide_buffer_text(&sql), -1, &stmt, nullptr);
  db_wide_buffer_free(&sql);
  if (rc != SQLITE_OK)
    return fail_sqlite(ctx, enter_function, rc, 4);
  rc = db_bind_wide_text(stmt, 1, table);
  if (rc == SQLITE_OK)
    rc = db_bind_wide_text(stmt, 2, identifier);
  if (rc == SQLITE_OK)
    rc = description != nullptr ? db_bind_wide_text(stmt, 3, description)
                                : sqlite3_bind_null(stmt, 3);
  if (rc == SQLITE_OK)
    rc = last_change != nullptr ? db_bind_wide_text(stmt, 4, last_change)
                                : sqlite3_bind_null(stmt, 4);
  for (int i = 0; i < 4 && rc == SQLITE_OK; ++i)
    rc = have_envelope ? sqlite3_bind_double(stmt, 5 + i, envelope[i])
                       : sqlite3_bind_null(stmt, 5 + i);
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

// ------------------------------------------------------------ the tables

constexpr char create_function[] = "CreateGpkgTables";
// "GP10" read as a big-endian 32-bit number.
constexpr int geopackage_application_id = 0x47503130;
constexpr char geometry_type_column[] = "geometry_type_name";

// "CREATE TABLE" + the schema + the name and its definition, whose %s and
// %U take the arguments given.
int create_table_(sqlite3* db, const wchar16* schema, const wchar16* name, const char* definition,
                  const char* text_arg = nullptr, const wchar16* first = nullptr,
                  const wchar16* second = nullptr)
{
  db_wide_buffer sql;
  int b = VMS_wsprintf(&sql, "CREATE TABLE \"%U\".%U ", schema, name);
  if (b == 0)
    b = text_arg != nullptr ? VMS_wsprintf(&sql, definition, text_arg, first, second)
                            : VMS_wsprintf(&sql, definition, first, second);
  return exec_bound(db, &sql, b, {});
}

// The triggers guarding a table, one step each from first_step.
int create_triggers_(sqlite3_context* ctx, sqlite3* db, const wchar16* schema, const wchar16* table,
                     const char* const* texts, int count, int first_step)
{
  for (int i = 0; i < count; ++i) {
    db_wide_buffer sql;
    int b = VMS_wsprintf(&sql, "CREATE TRIGGER \"%U\".", schema);
    if (b == 0)
      b = VMS_wsprintf(&sql, texts[i], table, table, table, table);
    const int rc = exec_bound(db, &sql, b, {});
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, create_function, rc, first_step + i);
  }
  return 0;
}

// Binds a predefined coordinate system's row and steps; the object stays
// the caller's. skip_other_than (may be null): an authority of another name
// skips the row.
int insert_reference_(sqlite3_stmt* stmt, void* object, int type, int code,
                      const char* skip_other_than, bool code_as_reported)
{
  char name[PE_NAME_LEN + 1] = {0}, authority[PE_NAME_LEN + 1] = {0};
  pe_authority_t* a = pe_object_authority(object);
  if (a == nullptr || pe_authority_name(a, authority) == nullptr)
    authority[0] = 0;
  if (skip_other_than != nullptr && strcasecmp(authority, skip_other_than) != 0)
    return SQLITE_OK;
  static thread_local char definition[PE_BUFFER_MAX];
  definition[0] = 0;
  if (pe_object_to_string(object, definition) == nullptr)
    definition[0] = 0;
  if (pe_coordsys_name(object, name) == nullptr)
    name[0] = 0;
  char description[1024] = {0};
  const bool described = pe_factory_description(type, code, description) == 0;
  int rc = sqlite3_bind_text(stmt, 1, name, -1, SQLITE_TRANSIENT);
  if (rc == SQLITE_OK)
    rc = sqlite3_bind_int(stmt, 2, code);
  if (rc == SQLITE_OK)
    rc = sqlite3_bind_text(stmt, 3, authority, -1, SQLITE_TRANSIENT);
  if (rc == SQLITE_OK)
    rc = sqlite3_bind_int(stmt, 4, code_as_reported ? pe_object_code(object) : code);
  if (rc == SQLITE_OK)
    rc = sqlite3_bind_text(stmt, 5, definition, -1, SQLITE_TRANSIENT);
  if (rc == SQLITE_OK)
    rc = described ? sqlite3_bind_text(stmt, 6, description, -1, SQLITE_TRANSIENT)
                   : sqlite3_bind_null(stmt, 6);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    rc = rc == SQLITE_DONE ? sqlite3_reset(stmt) : (sqlite3_reset(stmt), rc);
  }
  return rc;
}

// The spatial reference rows of a mode: 1 the required ones, 2 every EPSG
// coordinate system, 3 every predefined one.
int insert_references_(sqlite3* db, const wchar16* schema, int mode)
{
  db_wide_buffer sql;
  int b = VMS_wsprintf(&sql,
                       "INSERT INTO \"%U\".gpkg_spatial_ref_sys(srs_name,srs_id,organization,"
                       "organization_coordsys_id,definition,description) VALUES (?,?,?,?,?,?)",
                       schema);
  sqlite3_stmt* stmt = nullptr;
  int rc = prepare_bound(db, &sql, b, &stmt, {});
  if (rc != SQLITE_OK)
    return rc;
  if (mode != 1) {
    db_predefined_code* codes = nullptr;
    int count = 0;
    rc = db_list_predefined_codes(&codes, &count);
    for (int i = 0; i < count && rc == SQLITE_OK; ++i) {
      void* object = pe_factory_by_type(codes[i].type, codes[i].code);
      if (object != nullptr && (pe_object_status(object) & 4) != 0)
        rc = insert_reference_(stmt, object, codes[i].type, codes[i].code,
                               mode == 2 ? "EPSG" : nullptr, true);
      pe_object_del(object);
    }
    sqlite3_free(codes);
  }
  for (const char* row : {"('Undefined Cartesian',-1,'NONE',-1,'undefined')",
                          "('Undefined Geographic',0,'NONE',0,'undefined')"}) {
    if (rc != SQLITE_OK)
      break;
    db_wide_buffer undefined;
    b = VMS_wsprintf(&undefined,
                     "INSERT INTO \"%U\".gpkg_spatial_ref_sys(srs_name,srs_id,organization,"
                     "organization_coordsys_id,definition) VALUES %s",
                     schema, row);
    rc = exec_bound(db, &undefined, b, {});
  }
  if (rc == SQLITE_OK && mode == 1) {
    void* object = pe_factory_by_type(PE_TYPE_GEOGCS, 4326);
    if (object != nullptr && (pe_object_status(object) & 4) != 0)
      rc = insert_reference_(stmt, object, PE_TYPE_GEOGCS, 4326, nullptr, false);
    pe_object_del(object);
  }
  sqlite3_finalize(stmt);
  return rc;
}

int create_gpkg_tables_(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  if (argc > 2)
    return fail(ctx, "Too many arguments for CreateGpkgTables");
  const wchar16* schema = u"main";
  if (argc >= 1 && sqlite3_value_type(argv[0]) != SQLITE_NULL) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
      return fail(ctx, "Invalid argument 1 for CreateGpkgTables");
    schema = static_cast<const wchar16*>(sqlite3_value_text16(argv[0]));
    if (schema == nullptr)
      return fail_nomem(ctx);
  }
  int mode = 1;
  if (argc == 2) {
    if (sqlite3_value_type(argv[1]) != SQLITE_TEXT)
      return fail(ctx, "Invalid argument 2 for CreateGpkgTables");
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (text == nullptr)
      return fail_nomem(ctx);
    mode = strcasecmp(text, "required") == 0 ? 1
           : strcasecmp(text, "epsg") == 0   ? 2
           : strcasecmp(text, "all") == 0    ? 3
                                             : 0;
    if (mode == 0) {
      char* message =
          sqlite3_mprintf("'%s' is not a legal argument value for CreateGpkgTables", text);
      if (message == nullptr)
        return fail_nomem(ctx);
      const int status = fail(ctx, message);
      sqlite3_free(message);
      return status;
    }
  }
  sqlite3* db = sqlite3_context_db_handle(ctx);
  spatial_sql_context* context = context_of(ctx);

  int ours[3] = {0, 0, 0};
  int rc = db_tables_exist(db, schema, u"st_geometry_columns", u"st_spatial_reference_systems",
                           u"st_vtspindex_interface", &ours[0], &ours[1], &ours[2]);
  if (rc != SQLITE_OK)
    return fail_sqlite(ctx, create_function, rc, 1);
  const int ours_count = ours[0] + ours[1] + ours[2];
  if (ours_count == 3)
    return fail(
        ctx,
        "Install of GeoPackage tables in a database where the Wexo Spatial Type has already been "
        "installed is not supported.");
  if (ours_count > 0)
    return fail(ctx, "This database contains a partial Wexo Spatial Type install or something "
                     "similar.  Please clean "
                     "up before attempting to install GeoPackage.");

  // Table numbers: 0 geometry columns, 1 spatial references, 2 contents,
  // 3 extensions, 4 data columns, 5 data column constraints, 6 metadata,
  // 7 metadata references, 8 tile matrix sets, 9 tile matrices.
  static const wchar16* const names[10] = {
      u"gpkg_geometry_columns", u"gpkg_spatial_ref_sys",    u"gpkg_contents",
      u"gpkg_extensions",       u"gpkg_data_columns",       u"gpkg_data_column_constraints",
      u"gpkg_metadata",         u"gpkg_metadata_reference", u"gpkg_tile_matrix_set",
      u"gpkg_tile_matrix"};
  int have[10] = {0};
  static const int probes[4][3] = {{0, 1, 2}, {3, 4, 6}, {7, 9, 8}, {5, -1, -1}};
  for (const auto& p : probes) {
    rc = db_tables_exist(db, schema, names[p[0]], p[1] >= 0 ? names[p[1]] : nullptr,
                         p[2] >= 0 ? names[p[2]] : nullptr, &have[p[0]],
                         p[1] >= 0 ? &have[p[1]] : nullptr, p[2] >= 0 ? &have[p[2]] : nullptr);
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, create_function, rc, 1);
  }
  int present = 0;
  for (int h : have)
    present += h;
  if (present == 10)
    return result_count(ctx, 0);
  if (!have[2]) {
    const int refused = refuse_foreign_spatial_type(
        ctx, db, schema, create_function,
        "Install of GeoPackage tables in a database where SpatiaLite has "
        "already been installed is not supported.",
        2);
    if (refused != 0)
      return refused;
  }

  namespace t = geopackage_texts;
  int created = 0;
  if (!have[1]) {
    rc = create_table_(db, schema, names[1], t::gpkg_spatial_ref_sys_definition);
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, create_function, rc, 3);
    rc = insert_references_(db, schema, mode);
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, create_function, rc, 4);
    ++created;
  }
  struct Plain_table {
    int number;
    const char* definition;
    const wchar16* first;
    const wchar16* second;
    int step;
  };
  const Plain_table plain[] = {
      {2, t::gpkg_contents_definition, names[1], nullptr, 5},
  };
  for (const Plain_table& p : plain) {
    if (have[p.number])
      continue;
    rc = create_table_(db, schema, names[p.number], p.definition, nullptr, p.first, p.second);
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, create_function, rc, p.step);
    ++created;
  }
  if (!have[0]) {
    rc = create_table_(db, schema, names[0], t::gpkg_geometry_columns_definition,
                       geometry_type_column, names[2], names[1]);
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, create_function, rc, 6);
    ++created;
    char* column = sqlite3_mprintf("%s", geometry_type_column);
    if (column == nullptr)
      return fail_nomem(ctx);
    sqlite3_free(context->geometry_type_column);
    context->geometry_type_column = column;
  }
  const Plain_table more[] = {
      {3, t::gpkg_extensions_definition, nullptr, nullptr, 7},
      {4, t::gpkg_data_columns_definition, names[2], nullptr, 8},
      {5, t::gpkg_data_column_constraints_definition, nullptr, nullptr, 9},
  };
  for (const Plain_table& p : more) {
    if (have[p.number])
      continue;
    rc = create_table_(db, schema, names[p.number], p.definition, nullptr, p.first, p.second);
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, create_function, rc, p.step);
    ++created;
  }
  struct Guarded_table {
    int number;
    const char* definition;
    const wchar16* first;
    const wchar16* second;
    int step;
    const char* const* triggers;
    int trigger_count;
  };
  const Guarded_table guarded[] = {
      {6, t::gpkg_metadata_definition, nullptr, nullptr, 10, t::metadata_triggers, 2},
      {7, t::gpkg_metadata_reference_definition, names[6], names[6], 13,
       t::metadata_reference_triggers, 8},
      {9, t::gpkg_tile_matrix_definition, names[2], nullptr, 22, t::tile_matrix_triggers, 10},
      {8, t::gpkg_tile_matrix_set_definition, names[2], names[1], 33, nullptr, 0},
  };
  for (const Guarded_table& g : guarded) {
    if (have[g.number])
      continue;
    rc = create_table_(db, schema, names[g.number], g.definition, nullptr, g.first, g.second);
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, create_function, rc, g.step);
    const int status =
        create_triggers_(ctx, db, schema, names[g.number], g.triggers, g.trigger_count, g.step + 1);
    if (status != 0)
      return status;
    ++created;
  }

  // The pragma names the database that received the tables.
  if (sqlite3_libversion_number() > 3007016) {
    db_wide_buffer pragma;
    const int b = VMS_wsprintf(&pragma, "PRAGMA \"%U\".application_id = %d\n", schema,
                               geopackage_application_id);
    if (exec_bound(db, &pragma, b, {}) == SQLITE_NOMEM)
      return fail_nomem(ctx);
  }
  // Only the main database decides what kind of connection this is; the
  // functions work on any database of a GeoPackage connection. The
  // connection is one at once; until it is seen committed, db_context_of
  // checks the tables survived any rollback of the caller's.
  if (VMS_wa_strcasecmp(schema, "main") == 0 && !context->is_geopackage) {
    context->is_geopackage = 1;
    context->geopackage_uncommitted = 1;
    register_gpvtspindex_module(db, context);
    register_geopackage_functions(db, context);
  }
  return result_count(ctx, created);
}

} // namespace

void sql_create_gpkg_tables(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  db_run_in_subtransaction(ctx, argc, argv, create_gpkg_tables_, create_function);
}

void sql_enter_gpkg_contents(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  db_run_in_subtransaction(ctx, argc, argv, enter_gpkg_contents_, enter_function);
}

} // namespace Gavlin_spatial_sql
