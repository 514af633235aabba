// CreateOGCTables and the spatial reference table it makes: the schema and
// its refusals, predefined rows from the projection engine beside the
// stored ones, writes to the stored rows only, and attached databases that
// keep their own tables.
#include "blob_builders.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <string>

using namespace spatial_sql_test;

namespace {

std::string step_sql(Db& db, const std::string& sql)
{
  sqlite3_stmt* stmt = db.prepare(sql);
  if (stmt == nullptr)
    return "PREPARE: " + std::string(sqlite3_errmsg(db.get()));
  const int rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? "" : std::to_string(rc) + ": " + sqlite3_errmsg(db.get());
}

} // namespace

TEST(Spatial_type_schema, create_ogc_tables_installs_the_schema_once)
{
  Db db;
  EXPECT_EQ(db.text("SELECT CreateOGCTables()"), "3");
  EXPECT_EQ(db.text("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE "
                    "name LIKE 'st_%' "
                    "ORDER BY name)"),
            "st_aux_spatial_reference_systems st_geometry_columns st_spatial_reference_systems "
            "st_vtspindex_interface");
  EXPECT_EQ(db.text("SELECT sql FROM sqlite_master WHERE name = 'st_spatial_reference_systems'"),
            "CREATE VIRTUAL TABLE st_spatial_reference_systems USING VSRS()");
  EXPECT_EQ(db.text("PRAGMA application_id"), "1466267759");
  EXPECT_EQ(db.text("SELECT CreateOGCTables('main')"), "0");
  EXPECT_EQ(db.text("SELECT count(*) FROM st_aux_spatial_reference_systems"), "1");

  // The registry works with the references the table shows.
  ASSERT_EQ(db.exec("CREATE TABLE parcels (id INTEGER PRIMARY KEY)"), "");
  EXPECT_EQ(db.text("SELECT AddGeometryColumn('main', 'parcels', 'shape', 4326, 'polygon')"), "1");
  EXPECT_EQ(db.text("SELECT srid || ' ' || geometry_type FROM st_geometry_columns"), "4326 3");
  EXPECT_EQ(db.text("SELECT CreateSpatialIndex('main', 'parcels', 'shape', 'rtreexy')"), "1");
}

TEST(Spatial_type_schema, create_ogc_tables_refusals)
{
  const struct {
    const char* setup;
    const char* call;
    const char* expected;
  } cases[] = {
      {"", "SELECT CreateOGCTables('main', 'x')", "ERROR: Too many arguments for CreateOGCTables"},
      {"", "SELECT CreateOGCTables(1)", "ERROR: Invalid argument type for CreateOGCTables"},
      {"CREATE TABLE spatialite_history (x);", "SELECT CreateOGCTables()",
       "ERROR: Suspicious table that may be part of an incompatible spatial type install "
       "spatialite_history found "
       "-- tables not created."},
      {"CREATE TABLE Spatial_Ref_Sys (x);", "SELECT CreateOGCTables()",
       "ERROR: Suspicious table that may be part of an incompatible spatial type install "
       "spatial_ref_sys found -- "
       "tables not created."},
      {"CREATE TABLE geometry_columns (x); CREATE TABLE spatial_ref_sys (x);",
       "SELECT CreateOGCTables()",
       "ERROR: Spatial type (probably SpatiaLite or FDO) already installed in database."},
      {"CREATE TABLE geometry_columns (x); CREATE TABLE spatial_ref_sys (x); CREATE TABLE "
       "spatialite_history (x);",
       "SELECT CreateOGCTables()",
       "ERROR: Install of WEXO spatial type tables in a database where SpatiaLite has already been "
       "installed is not "
       "allowed."},
  };
  for (const auto& c : cases) {
    Db db;
    ASSERT_EQ(db.exec(c.setup), "");
    EXPECT_EQ(db.text(c.call), c.expected) << c.setup;
    // Nothing was made.
    EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master WHERE name LIKE 'st_%'"), "0") << c.setup;
  }

  const std::string path = temp_path("schema_refused.gpkg");
  std::remove(path.c_str());
  {
    Db setup(path);
    ASSERT_EQ(setup.exec("CREATE TABLE gpkg_contents (table_name TEXT)"), "");
  }
  Db geopackage(path);
  EXPECT_EQ(geopackage.text("SELECT CreateOGCTables()"),
            "ERROR: Install of WEXO spatial type tables in a GeoPackage database is not allowed.");
  std::remove(path.c_str());
}

TEST(Spatial_type_schema, reference_table_rows)
{
  Db db;
  ASSERT_EQ(db.text("SELECT CreateOGCTables()"), "3");
  // Predefined rows, by srid: 0 stands for 4326.
  EXPECT_EQ(
      db.text("SELECT count(*) || ' ' || auth_name || ' ' || auth_srid || ' ' || object_flags FROM "
              "st_spatial_reference_systems WHERE srid = 4326"),
      "1 EPSG 4326 589952");
  EXPECT_EQ(
      db.text("SELECT srid || ' ' || auth_srid FROM st_spatial_reference_systems WHERE srid = 0"),
      "0 4326");
  EXPECT_EQ(
      db.text("SELECT srtext LIKE 'GEOGCS[\"GCS_WGS_1984\"%' FROM st_spatial_reference_systems "
              "WHERE srid = 4326"),
      "1");
  EXPECT_EQ(db.text("SELECT count(*) FROM st_spatial_reference_systems WHERE srid = 123"), "0");
  // The initial stored row.
  EXPECT_EQ(db.text("SELECT auth_name || ' ' || srtext || ' ' || xyunits || ' ' || falsez || ' ' "
                    "|| zunits FROM "
                    "st_spatial_reference_systems WHERE srid = 300000"),
            "WEXO UNKNOWN 10000.0 0.0 1.0");
  // By authority and by text, predefined rows first.
  EXPECT_EQ(db.text("SELECT group_concat(srid) FROM st_spatial_reference_systems WHERE auth_name = "
                    "'epsg' AND "
                    "auth_srid = 3857"),
            "3857");
  EXPECT_EQ(db.text("SELECT group_concat(srid) FROM st_spatial_reference_systems WHERE auth_name = "
                    "'wexo' AND "
                    "auth_srid = 300000"),
            "300000");
  EXPECT_EQ(
      db.text(
          "SELECT group_concat(srid) FROM st_spatial_reference_systems WHERE srtext = 'unknown'"),
      "300000");

  // Inserts take the next stored srid whatever srid they give; the id is
  // reported.
  EXPECT_EQ(
      step_sql(
          db,
          "INSERT INTO st_spatial_reference_systems (auth_name, srtext, falsex, falsey, xyunits) "
          "VALUES ('MINE', NULL, 1, 2, 1000)"),
      "");
  EXPECT_EQ(db.text("SELECT last_insert_rowid()"), "300001");
  EXPECT_EQ(step_sql(db, "INSERT INTO st_spatial_reference_systems (srid, falsex, falsey, xyunits) "
                         "VALUES (5, 0, 0, 10)"),
            "");
  EXPECT_EQ(db.text("SELECT last_insert_rowid()"), "300002");
  EXPECT_EQ(
      db.text(
          "SELECT quote(srtext) || ' ' || zunits || ' ' || munits || ' ' || object_flags || ' ' || "
          "quote(xycluster_tol) FROM st_spatial_reference_systems WHERE srid = 300001"),
      "'' 1.0 1.0 1 NULL");

  // A change of a stored row is applied and keeps its srid.
  EXPECT_EQ(step_sql(db, "UPDATE st_spatial_reference_systems SET auth_name = 'OURS', srid = 7 "
                         "WHERE srid = 300001"),
            "");
  EXPECT_EQ(
      db.text("SELECT group_concat(srid || auth_name) FROM st_aux_spatial_reference_systems WHERE "
              "auth_name = 'OURS'"),
      "300001OURS");
  EXPECT_EQ(step_sql(db, "DELETE FROM st_spatial_reference_systems WHERE srid = 300002"), "");
  EXPECT_EQ(db.text("SELECT count(*) FROM st_aux_spatial_reference_systems"), "2");

  // Predefined and reserved rows are not ours to change.
  for (const char* refused :
       {"DELETE FROM st_spatial_reference_systems WHERE srid = 4326",
        "UPDATE st_spatial_reference_systems SET auth_name = 'X' WHERE srid = 4326"})
    EXPECT_EQ(step_sql(db, refused).substr(0, 3), "23:") << refused;
  EXPECT_NE(db.exec("ALTER TABLE st_spatial_reference_systems RENAME TO other"), "");
  EXPECT_EQ(
      db.text("SELECT count(*) FROM sqlite_master WHERE name = 'st_spatial_reference_systems'"),
      "1");
}

TEST(Spatial_type_schema, full_scan_lists_predefined_codes_in_order_then_stored_rows)
{
  Db db;
  ASSERT_EQ(db.text("SELECT CreateOGCTables()"), "3");
  sqlite3_stmt* stmt = db.prepare("SELECT srid FROM st_spatial_reference_systems");
  ASSERT_NE(stmt, nullptr);
  long long previous = -1, predefined = 0;
  bool saw_4326 = false, saw_3857 = false, ascending = true;
  std::vector<long long> stored;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const long long srid = sqlite3_column_int64(stmt, 0);
    ascending = ascending && srid > previous;
    previous = srid;
    if (srid >= 300000) {
      stored.push_back(srid);
      continue;
    }
    EXPECT_TRUE(stored.empty()) << "predefined " << srid << " after a stored row";
    ++predefined;
    saw_4326 = saw_4326 || srid == 4326;
    saw_3857 = saw_3857 || srid == 3857;
  }
  sqlite3_finalize(stmt);
  EXPECT_TRUE(ascending);
  EXPECT_TRUE(saw_4326);
  EXPECT_TRUE(saw_3857);
  EXPECT_GT(predefined, 1000);
  EXPECT_EQ(stored, std::vector<long long>{300000});
}

TEST(Spatial_type_schema, an_attached_database_gets_its_own_tables_and_rows)
{
  Db db;
  ASSERT_EQ(db.exec("ATTACH ':memory:' AS other"), "");
  EXPECT_EQ(db.text("SELECT CreateOGCTables('other')"), "3");
  EXPECT_EQ(db.text("SELECT count(*) FROM main.sqlite_master"), "0");
  EXPECT_EQ(db.text("PRAGMA main.application_id"), "0");
  EXPECT_EQ(db.text("PRAGMA other.application_id"), "1466267759");
  // Main gets its own schema beside it; a stored row of one does not reach
  // the other.
  EXPECT_EQ(db.text("SELECT CreateOGCTables()"), "3");
  EXPECT_EQ(
      step_sql(
          db, "INSERT INTO other.st_spatial_reference_systems (auth_name, falsex, falsey, xyunits) "
              "VALUES ('THERE', 0, 0, 1)"),
      "");
  EXPECT_EQ(
      db.text(
          "SELECT count(*) FROM other.st_aux_spatial_reference_systems WHERE auth_name = 'THERE'"),
      "1");
  EXPECT_EQ(db.text("SELECT count(*) FROM main.st_aux_spatial_reference_systems"), "1");
  EXPECT_EQ(db.text("SELECT auth_name FROM other.st_spatial_reference_systems WHERE srid = 300001"),
            "THERE");
  EXPECT_EQ(db.text("SELECT count(*) FROM main.st_spatial_reference_systems WHERE srid = 300001"),
            "0");
  // Dropping one reference table drops its own stored rows only.
  ASSERT_EQ(db.exec("DROP TABLE other.st_spatial_reference_systems"), "");
  EXPECT_EQ(db.text("SELECT count(*) FROM other.sqlite_master WHERE name = "
                    "'st_aux_spatial_reference_systems'"),
            "0");
  EXPECT_EQ(db.text("SELECT count(*) FROM main.st_aux_spatial_reference_systems"), "1");
}
