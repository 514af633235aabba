// CreateOGCTables: installs the spatial type schema (the spatial reference
// table, the geometry-column registry and the index query table) in one
// database of the connection, refusing GeoPackages and databases that hold
// another spatial extension's tables.
#include "spatial_sql/geometry_columns.h"

#include "spatial_sql/entry.h"
#include "spatial_sql/schema_calls.h"
#include "spatial_sql/table_names.h"
#include "spatial_sql/wide_text.h"

namespace Gavlin_spatial_sql {

using namespace schema_calls;

namespace {

constexpr char create_function[] = "CreateOGCTables";
// "Wexo" read as a big-endian 32-bit number.
constexpr int spatial_type_application_id = 0x5765786F;

int create_table_(sqlite3* db, const char* head, const wchar16* schema, const wchar16* name,
                  const char* tail)
{
  db_wide_buffer sql;
  const int b = VMS_wsprintf(&sql, "%s\"%U\".%U%s", head, schema, name, tail);
  return exec_bound(db, &sql, b, {});
}

int create_ogc_tables_(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  if (argc > 1)
    return fail(ctx, "Too many arguments for CreateOGCTables");
  const wchar16* schema = u"main";
  if (argc == 1) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
      return fail(ctx, "Invalid argument type for CreateOGCTables");
    schema = static_cast<const wchar16*>(sqlite3_value_text16(argv[0]));
    if (schema == nullptr)
      return fail_nomem(ctx);
  }
  spatial_sql_context* context = context_of(ctx);
  if (context->is_geopackage)
    return fail(ctx,
                "Install of WEXO spatial type tables in a GeoPackage database is not allowed.");
  sqlite3* db = sqlite3_context_db_handle(ctx);

  int have_registry = 0, have_references = 0, have_index_query = 0;
  int rc = db_tables_exist(db, schema, u"st_geometry_columns", u"st_spatial_reference_systems",
                           vtspindex_interface_name, &have_registry, &have_references,
                           &have_index_query);
  if (rc != SQLITE_OK)
    return fail_sqlite(ctx, create_function, rc, 1);
  const int refused = refuse_foreign_spatial_type(
      ctx, db, schema, create_function,
      "Install of WEXO spatial type tables in a database where SpatiaLite "
      "has already been installed is not allowed.",
      2);
  if (refused != 0)
    return refused;

  int created = 0;
  if (!have_references) {
    rc = create_table_(db, "CREATE VIRTUAL TABLE ", schema, u"st_spatial_reference_systems",
                       " USING VSRS()");
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, create_function, rc, 3);
    ++created;
  }
  if (!have_registry) {
    rc = create_table_(
        db, "CREATE TABLE ", schema, u"st_geometry_columns",
        " (gcid               INTEGER PRIMARY KEY AUTOINCREMENT, f_table_name       CLOB NOT NULL, "
        "f_geometry_column  CLOB NOT NULL, geometry_type      INT32, coord_dimension    INT32, "
        "srid               INTEGER NOT NULL, spatial_index_type CLOB,CONSTRAINT gc_uk UNIQUE "
        "(f_table_name,f_geometry_column))");
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, create_function, rc, 6);
    ++created;
  }
  if (!have_index_query) {
    rc = create_table_(db, "CREATE VIRTUAL TABLE ", schema, vtspindex_interface_name,
                       " USING VTSpindex()");
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, create_function, rc, 7);
    ++created;
  }
  // The pragma names the database that received the tables, so an attached
  // database is marked rather than the main one.
  if (sqlite3_libversion_number() > 3007016) {
    db_wide_buffer pragma;
    const int b = VMS_wsprintf(&pragma, "PRAGMA \"%U\".application_id = %d", schema,
                               spatial_type_application_id);
    if (exec_bound(db, &pragma, b, {}) == SQLITE_NOMEM)
      return fail_nomem(ctx);
  }
  return result_count(ctx, created);
}

} // namespace

void sql_create_ogc_tables(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  db_run_in_subtransaction(ctx, argc, argv, create_ogc_tables_, create_function);
}

} // namespace Gavlin_spatial_sql
