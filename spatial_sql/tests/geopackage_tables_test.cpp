// EnterGpkgContents on GeoPackage files: the row it stores, its argument
// checks, the spatial reference taken from the registered columns, and
// AddGeometryColumn entering a table that has no contents row yet.
#include "blob_builders.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <string>

using namespace spatial_sql_test;

namespace {

// Holds a GeoPackage file with one plain table, Roads, and an open connection to it. The file is
// prepared on a separate connection because EnterGpkgContents exists only on a connection that is
// a GeoPackage connection, as the registration test below shows.
class Geopackage_contents : public ::testing::Test {
protected:
  void SetUp() override
  {
    std::remove(path.c_str());
    {
      // The inner scope closes this connection before the one under test opens, so that one meets
      // complete metadata from the start.
      Db setup(path);
      ASSERT_EQ(setup.exec(std::string(geopackage_metadata_sql) +
                           "CREATE TABLE Roads (fid INTEGER PRIMARY KEY);"),
                "");
    }
    db = std::make_unique<Db>(path);
  }
  void TearDown() override
  {
    // The connection must be closed before the file is removed; some platforms refuse to delete an
    // open file.
    db.reset();
    std::remove(path.c_str());
  }
  // Gives the stored rows as one string, sorted by table name. NULL fields are written as '-'
  // because joining a NULL with || makes the whole row NULL, and group_concat would then silently
  // skip it. With no rows the aggregate is NULL, so the result is "NULL".
  std::string contents()
  {
    return db->text(
        "SELECT group_concat(r, ' | ') FROM (SELECT table_name || ',' || data_type || ',' || "
        "identifier || ',' || ifnull(description, '-') || ',' || ifnull(min_x, '-') || ',' || "
        "ifnull(max_y, '-') || ',' || srs_id AS r FROM gpkg_contents ORDER BY table_name)");
  }
  const std::string path = temp_path("contents.gpkg");
  std::unique_ptr<Db> db;
};

} // namespace

TEST_F(Geopackage_contents, enters_and_replaces_a_table_row)
{
  // The table name is stored in lower case while the identifier keeps its spelling. With no
  // registered column to take a reference from, srs_id is 0.
  EXPECT_EQ(db->text("SELECT EnterGpkgContents('main', 'Roads', 'roads')"), "1");
  EXPECT_EQ(contents(), "roads,features,roads,-,-,-,0");
  // No date was given, so the current time is stored; the pattern checks its ISO form with T and Z
  // and not the value.
  EXPECT_EQ(db->text("SELECT last_change GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T*Z' FROM "
                     "gpkg_contents"),
            "1");
  // The same table again replaces its own row, with what is given now.
  EXPECT_EQ(db->text("SELECT EnterGpkgContents(NULL, 'roads', 'Main roads', 'All of them', "
                     "'2014-02-03 04:05:06', "
                     "'12.5', 1, 20, 3)"),
            "2");
  EXPECT_EQ(contents(), "roads,features,Main roads,All of them,12.5,3.0,0");
  // The date was given with a space and no fraction; it is stored in the same normal form as a
  // generated one.
  EXPECT_EQ(db->text("SELECT last_change FROM gpkg_contents"), "2014-02-03T04:05:06.000Z");

  // The srs_id of the table's registered columns.
  ASSERT_EQ(
      db->exec(
          "CREATE TABLE rivers (fid INTEGER PRIMARY KEY);"
          "INSERT INTO gpkg_geometry_columns VALUES ('rivers', 'geom', 'LINESTRING', -1, 0, 0)"),
      "");
  EXPECT_EQ(db->text("SELECT EnterGpkgContents('main', 'rivers', 'rivers')"), "3");
  EXPECT_EQ(db->text("SELECT srs_id FROM gpkg_contents WHERE table_name = 'rivers'"), "-1");
  // Registers a second column under another spelling of the table name. The lookup ignores case,
  // so it finds both -1 and 0 for the table and cannot choose one.
  ASSERT_EQ(
      db->exec("INSERT INTO gpkg_geometry_columns VALUES ('Rivers', 'other', 'POINT', 0, 0, 0)"),
      "");
  EXPECT_EQ(
      db->text("SELECT EnterGpkgContents('main', 'Rivers', 'rivers')"),
      "ERROR: Table Rivers has multiple spatial columns with different srids -- can not be added.");
}

// An identifier belongs to one table. Rivers need not exist for the refusal, which names the owner
// of the identifier.
TEST_F(Geopackage_contents, an_identifier_of_another_table_is_refused)
{
  ASSERT_EQ(db->text("SELECT EnterGpkgContents('main', 'Roads', 'shared')"), "1");
  EXPECT_EQ(db->text("SELECT EnterGpkgContents('main', 'Rivers', 'shared')"),
            "ERROR: EnterGpkgContents: Identifier 'shared' is already used by table 'roads'.");
  // The first row must survive the refused call; a replace that acted on the identifier alone
  // would have removed it.
  EXPECT_EQ(contents(), "roads,features,shared,-,-,-,0");
}

// The envelope is given whole or not at all, so six arguments are refused. The last two cases each
// turn one axis around: min x 10 is above max x 5, then min y 4 is above max y 3. The text 'x'
// fails as a bound because it is no number, unlike '12.5' earlier.
TEST_F(Geopackage_contents, argument_errors)
{
  const struct {
    const char* call;
    const char* expected;
  } cases[] = {
      {"EnterGpkgContents('main', 'Roads')", "Invalid number of arguments for EnterGpkgContents"},
      {"EnterGpkgContents('main', 'Roads', 'r', NULL, NULL, 1)",
       "Invalid number of arguments for EnterGpkgContents"},
      {"EnterGpkgContents(1, 'Roads', 'r')", "Invalid type for argument 1 for EnterGpkgContents"},
      {"EnterGpkgContents('main', 2, 'r')", "Invalid type for argument 2 for EnterGpkgContents"},
      {"EnterGpkgContents('main', 'Roads', 3)",
       "Invalid type for argument 3 for EnterGpkgContents"},
      {"EnterGpkgContents('main', 'Roads', 'r', 4)",
       "Invalid type for argument 4 for EnterGpkgContents"},
      {"EnterGpkgContents('main', 'Roads', 'r', NULL, 5)",
       "Invalid type for argument 5 for EnterGpkgContents"},
      {"EnterGpkgContents('main', 'Roads', 'r', NULL, 'yesterday')",
       "EnterGpkgContents: Invalid date string 'yesterday' for last change."},
      {"EnterGpkgContents('main', 'Roads', 'r', NULL, '2014-02-03 04:05:06.000000000000000000000')",
       "Last Change date too long for EnterGpkgContents"},
      {"EnterGpkgContents('main', 'Roads', 'r', NULL, NULL, 'x', 1, 2, 3)",
       "EnterGpkgContents: Invalid minx value"},
      {"EnterGpkgContents('main', 'Roads', 'r', NULL, NULL, 1, x'00', 2, 3)",
       "EnterGpkgContents: Invalid miny value"},
      {"EnterGpkgContents('main', 'Roads', 'r', NULL, NULL, 10, 1, 5, 3)",
       "EnterGpkgContents: Invalid envelope"},
      {"EnterGpkgContents('main', 'Roads', 'r', NULL, NULL, 1, 4, 5, 3)",
       "EnterGpkgContents: Invalid envelope"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(db->text(std::string("SELECT ") + c.call), std::string("ERROR: ") + c.expected)
        << c.call;
  // Stands outside the table because the name of 161 characters is built at run time.
  EXPECT_EQ(db->text("SELECT EnterGpkgContents('main', '" + std::string(161, 't') + "', 'r')"),
            "ERROR: Table name too long for EnterGpkgContents");
  // None of the refused calls may have stored a row; an empty table reads as "NULL" here.
  EXPECT_EQ(contents(), "NULL");
}

TEST_F(Geopackage_contents, add_geometry_column_enters_a_new_table)
{
  // The contents row appears without a call to EnterGpkgContents. It takes the table name as given
  // for its identifier, and stores it in lower case as the key.
  EXPECT_EQ(db->text("SELECT AddGeometryColumn('main', 'Roads', 'geom', 0, 'LINESTRING')"), "1");
  EXPECT_EQ(contents(), "roads,features,Roads,-,-,-,0");
}

TEST(Geopackage_contents_registration, only_geopackage_connections_have_the_function)
{
  Db plain;
  EXPECT_EQ(plain.text("SELECT EnterGpkgContents('main', 'Roads', 'roads')"),
            "ERROR: no such function: EnterGpkgContents");
}

namespace {

// Gives a path with no file behind it, so a test starts from an empty database even after an
// aborted run. The caller removes the file when done.
std::string fresh_file(const char* name)
{
  const std::string path = temp_path(name);
  std::remove(path.c_str());
  return path;
}

} // namespace

// Follows one file from creation through use on the same connection, repair of a dropped table,
// and reopening. The steps build on each other: the numbers expected near the end depend on the
// rows added before.
TEST(Create_gpkg_tables, makes_the_table_set_on_a_new_database)
{
  const std::string path = fresh_file("created.gpkg");
  {
    Db db(path);
    // The result counts the tables made by this call: 10 on an empty database, 0 when repeated
    // further down, and 1 after a single table was dropped.
    EXPECT_EQ(db.text("SELECT CreateGpkgTables()"), "10");
    EXPECT_EQ(db.text("SELECT group_concat(srs_id || ':' || organization || ':' || "
                      "organization_coordsys_id, ' ') "
                      "FROM gpkg_spatial_ref_sys"),
              "-1:NONE:-1 0:NONE:0 4326:EPSG:4326");
    EXPECT_EQ(
        db.text("SELECT srs_name || '|' || (definition LIKE 'GEOGCS[%') FROM gpkg_spatial_ref_sys "
                "WHERE srs_id = 4326"),
        "GCS_WGS_1984|1");
    EXPECT_EQ(db.text("PRAGMA application_id"), "1196437808");
    EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"), "20");
    // The details GeoPackage readers check (GDAL's validate_gpkg.py passes
    // a file made so; tests/data/README.md).
    EXPECT_EQ(
        db.text(
            "SELECT dflt_value FROM pragma_table_info('gpkg_contents') WHERE name = 'last_change'"),
        "strftime('%Y-%m-%dT%H:%M:%fZ','now')");
    EXPECT_EQ(
        db.text(
            "SELECT dflt_value FROM pragma_table_info('gpkg_metadata') WHERE name = 'metadata'"),
        "''");
    // GLOB is case-sensitive, so the capital letters in the column names are checked too.
    EXPECT_EQ(db.text("SELECT group_concat(name) FROM "
                      "pragma_table_info('gpkg_data_column_constraints') WHERE name "
                      "GLOB '*Is*'"),
              "minIsInclusive,maxIsInclusive");
    // The connection is a GeoPackage connection at once.
    ASSERT_EQ(db.exec("CREATE TABLE roads (fid INTEGER PRIMARY KEY)"), "");
    EXPECT_EQ(db.text("SELECT AddGeometryColumn('main', 'roads', 'geom', 4326, 'LINESTRING')"),
              "1");
    EXPECT_EQ(db.text("SELECT table_name || ',' || identifier || ',' || srs_id FROM gpkg_contents"),
              "roads,roads,4326");
    EXPECT_EQ(db.text("SELECT geometry_type_name || ',' || srs_id FROM gpkg_geometry_columns"),
              "LINESTRING,4326");
    // This temporary table marks a GeoPackage connection; the test with an attached database
    // expects it to be absent.
    EXPECT_EQ(
        db.text("SELECT count(*) FROM temp.sqlite_master WHERE name = 'st_gpvtspindex_interface'"),
        "1");
    EXPECT_EQ(db.text("SELECT GeoDatabaseType()"), "GeoPackage");
    // Triggers guard the values.
    EXPECT_NE(db.exec("INSERT INTO gpkg_contents (table_name, data_type) VALUES ('tiles', 'tiles');"
                      "INSERT INTO gpkg_tile_matrix VALUES ('tiles', -1, 1, 1, 256, 256, 1, 1)"),
              "");
    // Differs from the next insert in the scope only, so the pair shows that the scope value alone
    // causes the refusal.
    EXPECT_NE(db.exec("INSERT INTO gpkg_metadata (md_scope, md_standard_uri, metadata) VALUES "
                      "('banana', 'u', 'm')"),
              "");
    EXPECT_EQ(db.exec("INSERT INTO gpkg_metadata (md_scope, md_standard_uri, metadata) VALUES "
                      "('dataset', 'u', 'm')"),
              "");
    EXPECT_EQ(db.text("SELECT CreateGpkgTables()"), "0");
    // A missing table is made again with its triggers.
    ASSERT_EQ(db.exec("DROP TABLE gpkg_metadata"), "");
    EXPECT_EQ(db.text("SELECT CreateGpkgTables()"), "1");
    EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = "
                      "'gpkg_metadata'"),
              "2");
  }
  {
    // Opened again it is a GeoPackage from the start.
    Db db(path);
    // The function is there without a call to CreateGpkgTables on this connection. The 3 follows
    // from the earlier inserts: roads was the first contents row, tiles the second, and replacing
    // roads takes a new number.
    EXPECT_EQ(db.text("SELECT EnterGpkgContents('main', 'roads', 'Roads')"), "3");
    EXPECT_EQ(
        db.text("SELECT group_concat(identifier) FROM gpkg_contents WHERE table_name = 'roads'"),
        "Roads");
  }
  std::remove(path.c_str());
}

// A refusal must come before anything is written. Each case has its own database, since the setup
// of one would change the answer of the next.
TEST(Create_gpkg_tables, arguments_and_refusals)
{
  const struct {
    const char* setup;
    const char* call;
    const char* expected;
  } cases[] = {
      {"", "CreateGpkgTables('main', NULL)", "ERROR: Invalid argument 2 for CreateGpkgTables"},
      {"", "CreateGpkgTables(1)", "ERROR: Invalid argument 1 for CreateGpkgTables"},
      {"", "CreateGpkgTables('main', 'some')",
       "ERROR: 'some' is not a legal argument value for CreateGpkgTables"},
      {"", "CreateGpkgTables('main', 'all', 3)", "ERROR: Too many arguments for CreateGpkgTables"},
      {"SELECT CreateOGCTables();", "CreateGpkgTables()",
       "ERROR: Install of GeoPackage tables in a database where the Wexo Spatial Type has already "
       "been installed is "
       "not supported."},
      {"CREATE TABLE st_geometry_columns (x);", "CreateGpkgTables()",
       "ERROR: This database contains a partial Wexo Spatial Type install or something similar.  "
       "Please clean up "
       "before attempting to install GeoPackage."},
      {"CREATE TABLE spatialite_history (x);", "CreateGpkgTables()",
       "ERROR: Suspicious table that may be part of an incompatible spatial type install "
       "spatialite_history found -- "
       "tables not created."},
  };
  for (const auto& c : cases) {
    Db db;
    ASSERT_EQ(db.exec(c.setup), "");
    EXPECT_EQ(db.text(std::string("SELECT ") + c.call), c.expected) << c.call;
    // Counts every schema object with the prefix, so a trigger or index left behind would show as
    // well as a table.
    EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master WHERE name LIKE 'gpkg%'"), "0") << c.call;
  }
}

// The mode changes how many references are listed, not how many tables are made. The size is
// checked against a lower bound, and the filter srs_id > 0 leaves out the two NONE records, -1 and
// 0.
TEST(Create_gpkg_tables, epsg_mode_lists_the_engine_references)
{
  Db db;
  EXPECT_EQ(db.text("SELECT CreateGpkgTables('main', 'EPSG')"), "10");
  EXPECT_EQ(db.text("SELECT count(*) > 1000 FROM gpkg_spatial_ref_sys"), "1");
  EXPECT_EQ(
      db.text(
          "SELECT count(*) FROM gpkg_spatial_ref_sys WHERE organization <> 'EPSG' AND srs_id > 0"),
      "0");
  EXPECT_EQ(db.text("SELECT srs_id || ',' || organization_coordsys_id FROM gpkg_spatial_ref_sys "
                    "WHERE srs_id = 3857"),
            "3857,3857");
}

// The tables and the application_id must land in the named schema. Whether the connection counts
// as a GeoPackage connection depends on main, which stays empty here.
TEST(Create_gpkg_tables, an_attached_database_keeps_the_connection_as_it_was)
{
  Db db;
  ASSERT_EQ(db.exec("ATTACH ':memory:' AS other"), "");
  EXPECT_EQ(db.text("SELECT CreateGpkgTables('other')"), "10");
  EXPECT_EQ(db.text("SELECT count(*) FROM main.sqlite_master"), "0");
  EXPECT_EQ(db.text("PRAGMA other.application_id"), "1196437808");
  EXPECT_EQ(db.text("PRAGMA main.application_id"), "0");
  // Main is no GeoPackage: its connection stays as it was.
  EXPECT_EQ(db.text("SELECT GeoDatabaseType()"), "None");
  EXPECT_EQ(
      db.text("SELECT count(*) FROM temp.sqlite_master WHERE name = 'st_gpvtspindex_interface'"),
      "0");
}

// Uses ST_IsValid as a probe: the compressed point gives "0" while the connection is a GeoPackage
// connection and "1" otherwise. So the rolled back case has to go from 0 back to 1, and the
// committed one stays at 0.
TEST(Create_gpkg_tables, the_connection_is_a_geopackage_connection_only_once_committed)
{
  // ST_IsValid reads blobs as the connection's kind says: a compressed
  // point is valid only outside a GeoPackage.
  Compressed point;
  point.positions.push_back({5, 7});
  const Bytes blob = point.bytes();
  const std::string valid = "SELECT ST_IsValid(?)";
  const struct {
    const char* name;
    const char* end;
    const char* after;
  } cases[] = {
      {"rolled back", "ROLLBACK", "1"},
      {"committed", "COMMIT", "0"},
  };
  for (const auto& c : cases) {
    const std::string path = temp_path("committed.gpkg");
    std::remove(path.c_str());
    {
      Db db(path);
      ASSERT_EQ(db.exec("BEGIN"), "");
      ASSERT_EQ(db.text("SELECT CreateGpkgTables()"), "10");
      // Inside the transaction the tables exist and the connection is a
      // GeoPackage connection already.
      EXPECT_EQ(db.text(valid, {blob}), "0") << c.name;
      ASSERT_EQ(db.exec(c.end), "") << c.name;
      EXPECT_EQ(db.text(valid, {blob}), c.after) << c.name;
    }
    // A second connection judges by the file alone, so the two answers agree only if the first
    // one's state matches what was really committed.
    Db again(path);
    EXPECT_EQ(again.text(valid, {blob}), c.after) << c.name;
    std::remove(path.c_str());
  }
  // Out of a transaction the call's own commit keeps it.
  Db db;
  ASSERT_EQ(db.text("SELECT CreateGpkgTables()"), "10");
  EXPECT_EQ(db.text(valid, {blob}), "0");
  // A later rollback that has nothing to do with the tables must not undo the state. Code that
  // reset the connection on any rollback would answer "1" next.
  ASSERT_EQ(db.exec("BEGIN; CREATE TABLE t (a); ROLLBACK"), "");
  EXPECT_EQ(db.text(valid, {blob}), "0");
}

// Each case creates the tables between two SQL fragments and then probes with ST_IsValid. The
// result depends on whether the tables survive: a savepoint set after their creation leaves them
// alone, one set before it takes them away, and creating them again brings the state back.
TEST(Create_gpkg_tables, the_connection_follows_the_tables_through_a_rollback_to_a_savepoint)
{
  // ROLLBACK TO fires no hook: the connection has to notice by itself that
  // the tables it was made a GeoPackage connection for are gone.
  Compressed point;
  point.positions.push_back({5, 7});
  const Bytes blob = point.bytes();
  const std::string valid = "SELECT ST_IsValid(?)";
  // ROLLBACK TO leaves the savepoint open, so RELEASE s is still valid after it. Where SAVEPOINT s
  // stands without BEGIN it opens the transaction itself, and its RELEASE commits.
  const struct {
    const char* name;
    const char* before; // run before CreateGpkgTables
    const char* after;  // run after it, in the same transaction
    const char* inside; // ST_IsValid then, or null for no look before the end
    const char* end;
    const char* result; // ST_IsValid after the end, and after reopening
  } cases[] = {
      {"rolled back to, then committed", "BEGIN; SAVEPOINT s", "ROLLBACK TO s", "1",
       "RELEASE s; COMMIT", "1"},
      {"rolled back to, committed unseen", "BEGIN; SAVEPOINT s", "ROLLBACK TO s", nullptr, "COMMIT",
       "1"},
      {"outermost savepoint rolled back to, released", "SAVEPOINT s", "ROLLBACK TO s", "1",
       "RELEASE s", "1"},
      {"outermost savepoint released unseen", "SAVEPOINT s", "ROLLBACK TO s", nullptr, "RELEASE s",
       "1"},
      {"a later savepoint rolled back to", "BEGIN",
       "SAVEPOINT s; CREATE TABLE t (a); ROLLBACK TO s", "0", "COMMIT", "0"},
      {"created again after the rollback to", "BEGIN; SAVEPOINT s",
       "ROLLBACK TO s; SELECT CreateGpkgTables()", "0", "COMMIT", "0"},
      {"rolled back to, then rolled back", "BEGIN; SAVEPOINT s", "ROLLBACK TO s", "1", "ROLLBACK",
       "1"},
  };
  for (const auto& c : cases) {
    const std::string path = temp_path("savepoint.gpkg");
    std::remove(path.c_str());
    {
      Db db(path);
      ASSERT_EQ(db.exec(c.before), "") << c.name;
      ASSERT_EQ(db.text("SELECT CreateGpkgTables()"), "10") << c.name;
      EXPECT_EQ(db.text(valid, {blob}), "0") << c.name;
      ASSERT_EQ(db.exec(c.after), "") << c.name;
      // The probe could itself be what makes the connection notice the change. The cases with null
      // skip it, so that the commit or release has to give the right state unaided.
      if (c.inside != nullptr) {
        EXPECT_EQ(db.text(valid, {blob}), c.inside) << c.name;
      }
      ASSERT_EQ(db.exec(c.end), "") << c.name;
      EXPECT_EQ(db.text(valid, {blob}), c.result) << c.name;
      // Out of the transaction the answer stays, whatever comes next.
      ASSERT_EQ(db.exec("BEGIN; CREATE TABLE u (a); ROLLBACK"), "") << c.name;
      EXPECT_EQ(db.text(valid, {blob}), c.result) << c.name;
    }
    // The reopened file must give the same answer, which catches a connection state that differs
    // from the stored tables.
    Db again(path);
    EXPECT_EQ(again.text(valid, {blob}), c.result) << c.name;
    std::remove(path.c_str());
  }
}

// The expected type comes first and may be a more general one: Geometry takes a polygon and CURVE
// a linestring, but a multi type does not take its single form. Case is ignored, the actual type
// carries an ST_ prefix, and GEOMCOLLECTION is accepted as an expected name.
TEST(Gpkg_is_assignable, the_geopackage_type_rules)
{
  Db db;
  ASSERT_EQ(db.text("SELECT CreateGpkgTables()"), "10");
  // The arguments are SQL literals with their own quotes, so that a bare 1 or NULL can be passed
  // too. RING with ST_CIRCLE gives 0 and not an error, so the actual type has to be judged before
  // the expected one.
  const struct {
    const char* expected;
    const char* actual;
    const char* result;
  } cases[] = {
      {"'GEOMCOLLECTION'", "'ST_MULTIPOINT'", "1"},
      {"'geometrycollection'", "'ST_GEOMETRYCOLLECTION'", "1"},
      {"'POINT'", "'ST_MULTIPOINT'", "0"},
      {"'Geometry'", "'st_polygon'", "1"},
      {"'CURVE'", "'ST_LINESTRING'", "1"},
      {"'MULTISURFACE'", "'ST_POLYGON'", "0"},
      // An unknown actual type is never assignable, whatever is expected.
      {"'RING'", "'ST_CIRCLE'", "0"},
      {"'RING'", "'ST_POINT'", "ERROR: Invalid expected type for GPKG_IsAssignable"},
      {"1", "'ST_POINT'", "ERROR: Invalid type for argument 1 for GPKG_IsAssignable"},
      {"'POINT'", "NULL", "ERROR: Invalid type for argument 2 for GPKG_IsAssignable"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(
        db.text(std::string("SELECT GPKG_IsAssignable(") + c.expected + ", " + c.actual + ")"),
        c.result)
        << c.expected << " " << c.actual;
}
