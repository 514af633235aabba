// CheckGpkgMetadata and CheckGpkgGeometry: GeoPackages written by GDAL and
// by this layer's own functions pass; each kind of damage to a small
// GeoPackage gives its report line; argument errors; the checks are never
// folded by SQLite as deterministic functions.
#include "blob_builders.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <string>

using namespace spatial_sql_test;

namespace {

// Wraps a single point in a GeoPackage blob. The default srs_id of 4326 is the one the fixture
// registers for pts.geom, so a blob made with 999 disagrees with its column in the reference
// alone.
Bytes point_blob(double x, double y, int srs_id = 4326)
{
  return geopackage(1, srs_id, wkb_points(1, {{x, y}}));
}

// A two-vertex line with the column's own srs_id, so that in a POINT column its type is the
// mismatch.
Bytes line_blob()
{
  return geopackage(1, 4326, wkb_points(2, {{0, 0}, {1, 1}}));
}

// A GeoPackage made by the layer: a POINT table with three points, entered
// in the contents, with a spatial index.
class Own_geopackage : public ::testing::Test {
protected:
  // The order matters: the metadata tables must exist before AddGeometryColumn can register geom,
  // and the column must exist before rows can go in. The index is created last, over rows already
  // stored. The connection is local, so each test opens the finished file anew. A failed assertion
  // here makes googletest skip the test body.
  void SetUp() override
  {
    // Tests of this fixture share one file name, and a run that was cut short may have left the
    // file behind. On such a leftover CreateGpkgTables would not report ten new tables.
    std::remove(path.c_str());
    Db db(path);
    ASSERT_EQ(db.text("SELECT CreateGpkgTables()"), "10");
    ASSERT_EQ(db.exec("CREATE TABLE pts (fid INTEGER PRIMARY KEY)"), "");
    ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 'pts', 'geom', 4326, 'POINT')"), "1");
    // Stores the points (0, 0), (1, 2) and (2, 4), all under 4326.
    for (int i = 0; i < 3; ++i)
      insert(db, point_blob(i, 2 * i));
    ASSERT_EQ(db.text("SELECT CreateSpatialIndex('main', 'pts', 'geom', 'rtreexy')"), "0");
  }
  void TearDown() override { std::remove(path.c_str()); }

  // Stores one blob through a bound parameter. It returns void because ASSERT_NE needs that to
  // leave the function; a failure ends only this helper, and the calling test goes on with the
  // failure recorded.
  static void insert(Db& db, const Bytes& blob)
  {
    sqlite3_stmt* stmt = db.prepare("INSERT INTO pts (geom) VALUES (?)", {blob});
    ASSERT_NE(stmt, nullptr);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db.get());
    sqlite3_finalize(stmt);
  }

  const std::string path = temp_path("checked.gpkg");
};

// Argument tails to be pasted after the schema argument, hence the leading commas. The last pair
// holds reals: 1.7 is accepted as a flag, while the integer 2 is refused in argument_errors.
const char* const flag_combinations[] = {"", ", 0", ", 1", ", 0, 1", ", 1, 1", ", 1.7, 0.5"};

} // namespace

TEST_F(Own_geopackage, passes_with_every_flag_combination)
{
  Db db(path);
  // A check that finds nothing returns SQL NULL, which Db::text shows as "NULL"; an empty string
  // would fail here. The NULL schema argument has to be accepted as well.
  for (const char* flags : flag_combinations)
    EXPECT_EQ(db.text(std::string("SELECT CheckGpkgMetadata(NULL") + flags + ")"), "NULL") << flags;
  EXPECT_EQ(db.text("SELECT CheckGpkgMetadata('main', 1, 1)"), "NULL");
  // A fresh set of tables with no feature table passes too.
  Db fresh;
  ASSERT_EQ(fresh.text("SELECT CreateGpkgTables()"), "10");
  EXPECT_EQ(fresh.text("SELECT CheckGpkgMetadata('main', 1, 1)"), "NULL");
}

TEST(Check_gpkg_metadata, files_written_by_gdal_pass)
{
  for (const char* name : {"shapes.gpkg", "places.gpkg"}) {
    Data_copy copy(name, "gdal_checked.gpkg");
    Db db(copy.path());
    // Runs the same combinations with the schema named, so foreign files are also held to the
    // geometry and reference checks that the flags switch on.
    for (const char* flags : flag_combinations)
      EXPECT_EQ(db.text(std::string("SELECT CheckGpkgMetadata('main'") + flags + ")"), "NULL")
          << name << flags;
  }
  // The points read back as GDAL's own reader shows them (README.md).
  Data_copy copy("places.gpkg", "gdal_dumped.gpkg");
  Db db(copy.path());
  // The ordered subquery feeds the aggregate by fid. Each dump ends with its own newline, so the
  // pieces are joined with an empty separator. Coordinates are printed with eight decimals.
  EXPECT_EQ(db.text("SELECT group_concat(DumpGpkgGeometry(geom), '') FROM (SELECT geom FROM places "
                    "ORDER BY fid)"),
            "POINT\n12.50000000,55.75000000\nPOINT\n-3.12500000,40.50000000\nPOINT\n151.25000000,-"
            "33.87500000\n");
}

// Each case damages a private copy of the fixture's file and compares the whole report, so an
// additional line fails the test just as a missing one does. Spacing such as column"geom" or
// "none"and is part of the expected text and must match exactly.
TEST_F(Own_geopackage, each_kind_of_damage_gives_its_line)
{
  // Start of the line for a bad registration. Several problems of one entry follow it on the same
  // line, separated by commas: the type RING is reported both as an invalid name and as different
  // from the declared POINT.
  const std::string entry =
      "The gpkg_geometry_columns entry for table \"pts\", column \"geom\" has the following "
      "problems: ";
  const std::string contents =
      "The contents of the geometry column for table \"pts\", column \"geom\" has the "
      "following problems: ";
  // The report is a std::string because some cases build it from the shared prefix at run time. An
  // empty report means that the check must pass. The unreadable reference 9 appears twice with the
  // same damage: it is passed over by default and reported once the third argument is 1.
  const struct {
    const char* name;
    const char* damage;
    const char* call;
    std::string report;
  } cases[] = {
      {"z 3", "UPDATE gpkg_geometry_columns SET z = 3", "CheckGpkgMetadata()",
       entry + "z code should be 0, 1 or 2, but is 3\n"},
      {"m 5", "UPDATE gpkg_geometry_columns SET m = 5", "CheckGpkgMetadata()",
       entry + "m code should be 0, 1 or 2, but is 5\n"},
      {"unknown type name", "UPDATE gpkg_geometry_columns SET geometry_type_name = 'RING'",
       "CheckGpkgMetadata()",
       entry + "invalid geometry type name \"RING\", geometry type name \"RING\" doesn't match "
               "column declaration "
               "\"POINT\"\n"},
      {"registered table dropped",
       "DROP TABLE pts; DROP TABLE rtree_pts_geom; DELETE FROM gpkg_extensions; DELETE FROM "
       "gpkg_contents",
       "CheckGpkgMetadata()",
       "Invalid Foreign Key value in table \"gpkg_geometry_columns\", rowid 1 referencing table "
       "\"gpkg_contents\"\n" +
           entry +
           "table does not exist, geometry type name \"POINT\" doesn't match column declaration "
           "\"\"\n"},
      {"contents of a dropped table",
       "INSERT INTO gpkg_contents (table_name, data_type) VALUES ('gone', 'features')",
       "CheckGpkgMetadata()",
       "Table \"gone\" of type \"features\" is referenced in gpkg_contents but is not found in "
       "database\n"},
      {"index table dropped", "DROP TABLE rtree_pts_geom", "CheckGpkgMetadata()",
       "Table \"pts\" is supposed to have a spatial index table for geometry column\"geom\" but "
       "spatial index table "
       "\"rtree_pts_geom\" is not found in database\n"},
      {"standard record changed",
       "UPDATE gpkg_spatial_ref_sys SET organization = 'none', definition = 'x' "
       "WHERE srs_id = 0",
       "CheckGpkgMetadata()",
       "Required record with an srs_id of 0 has an incorrect organization of \"none\"and an "
       "incorrect definition of "
       "\"x\"\n"},
      {"standard record wrong in all three",
       "UPDATE gpkg_spatial_ref_sys SET organization = 'X', organization_coordsys_id = 7, "
       "definition = 'y' "
       "WHERE srs_id = -1",
       "CheckGpkgMetadata()",
       "Required record with an srs_id of -1 has an incorrect organization of \"X\", an incorrect "
       "organization_coordsys_id of 7 and an incorrect definition of \"y\"\n"},
      {"4326 unreadable",
       "UPDATE gpkg_spatial_ref_sys SET definition = 'GEOGCS[' WHERE srs_id = 4326",
       "CheckGpkgMetadata()",
       "Required spatial reference system record with a organization_coordsys_id of 4326 has an "
       "unparsable "
       "definition field\n"},
      {"stored reference checked only on request",
       "INSERT INTO gpkg_spatial_ref_sys VALUES ('odd', 9, 'other', 9, 'nonsense', NULL)",
       "CheckGpkgMetadata()", ""},
      {"stored reference unreadable",
       "INSERT INTO gpkg_spatial_ref_sys VALUES ('odd', 9, 'other', 9, 'nonsense', NULL)",
       "CheckGpkgMetadata('main', 0, 1)",
       "Spatial reference system record with a srs_id of 9 has an unparsable definition field\n"},
      {"stored reference of another code",
       "INSERT INTO gpkg_spatial_ref_sys SELECT 'moved', 3857, 'EPSG', 3857, definition, NULL FROM "
       "gpkg_spatial_ref_sys WHERE srs_id = 4326",
       "CheckGpkgMetadata('main', 0, 1)",
       "Spatial reference system record with a srs_id of 3857 has an organization_coordsys_id of "
       "3857 but matches "
       "organization_coordsys_id of 4326\n"},
      {"declared type differs",
       "ALTER TABLE pts RENAME TO old; CREATE TABLE pts (fid INTEGER PRIMARY KEY, geom "
       "LINESTRING); DROP TABLE old",
       "CheckGpkgMetadata()",
       entry + "geometry type name \"POINT\" doesn't match column declaration \"LINESTRING\"\n"},
      {"unexpected unique index", "CREATE UNIQUE INDEX odd ON gpkg_extensions (scope)",
       "CheckGpkgMetadata()",
       "Unexpected UNIQUE constraint or index on (scope) encountered in GeoPackage table "
       "\"gpkg_extensions\"\n"},
      {"unexpected column", "ALTER TABLE gpkg_contents ADD COLUMN note TEXT DEFAULT 'n'",
       "CheckGpkgMetadata()",
       "Unexpected column \"note\" encountered in GeoPackage table \"gpkg_contents\"\n"},
      {"missing tables but the references",
       "DROP TABLE gpkg_tile_matrix; DROP TABLE gpkg_metadata_reference", "CheckGpkgMetadata()",
       ""},
      // The other tables are still checked.
      {"references table dropped", "DROP TABLE gpkg_spatial_ref_sys", "CheckGpkgMetadata()",
       "Required GeoPackage table \"gpkg_spatial_ref_sys\" not found.\n"
       "Invalid Foreign Key value in table \"gpkg_geometry_columns\", rowid 1 referencing table "
       "\"gpkg_spatial_ref_sys\"\n"
       "Invalid Foreign Key value in table \"gpkg_contents\", rowid 1 referencing table "
       "\"gpkg_spatial_ref_sys\"\n"},
  };
  // Damage must not pile up, so every case starts from a new copy of the intact file.
  for (const auto& c : cases) {
    const std::string damaged = temp_path("damaged.gpkg");
    // VACUUM INTO refuses a target that already exists with content, so a leftover from an earlier
    // case or run has to go first.
    std::remove(damaged.c_str());
    {
      Db source(path);
      ASSERT_EQ(source.exec("VACUUM INTO '" + damaged + "'"), "") << c.name;
    }
    {
      Db db(damaged);
      // The damage itself must succeed. Some cases delete or drop rows and tables that others
      // still refer to, which works only while SQLite's foreign key enforcement is off on this
      // connection; the check then reports the dangling references.
      ASSERT_EQ(db.exec(c.damage), "") << c.name;
    }
    // Opened after the damaging connection has gone out of scope, so the check starts from what is
    // stored in the file and not from anything the other connection remembered.
    Db db(damaged);
    // ifnull turns the NULL of a passing check into an empty string, so passing and failing cases
    // compare in the same way.
    EXPECT_EQ(db.text(std::string("SELECT ifnull(") + c.call + ", '')"), c.report) << c.name;
    std::remove(damaged.c_str());
  }
}

// Adds faulty rows beside the three good points and expects totals per kind of fault, not a line
// per row. The two lines give the 2 wrong types, and the point under 999 gives the 1 wrong srs_id.
TEST_F(Own_geopackage, geometry_contents_are_counted_on_request)
{
  {
    Db db(path);
    // Without the index the table takes blobs the index could not box.
    ASSERT_EQ(db.text("SELECT DropSpatialIndex('main', 'pts', 'geom')"), "0");
    insert(db, line_blob());
    insert(db, line_blob());
    insert(db, point_blob(5, 5, 999));
    insert(db, Bytes{0x47, 0x50, 0, 1, 0xE6, 0x10, 0, 0}); // a header without a geometry
    // Written out here because insert() binds a blob, and this row needs a real NULL.
    sqlite3_stmt* stmt = db.prepare("INSERT INTO pts (geom) VALUES (NULL)");
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
  }
  Db db(path);
  // Without the second argument the rows are not examined: the same file passes here and fails in
  // the next call.
  EXPECT_EQ(db.text("SELECT ifnull(CheckGpkgMetadata(), '')"), "");
  EXPECT_EQ(db.text("SELECT CheckGpkgMetadata('main', 1)"),
            "The contents of the geometry column for table \"pts\", column \"geom\" has the "
            "following problems: 1 "
            "invalid shapes, 1 shapes with the wrong srs_id, 2 shapes with the wrong geometry "
            "type, 1 shapes that "
            "violate OGC geometry assertions\n");
}

// Renames the type column and breaks the z code. The column check reports the new name as
// unexpected and the old one as missing, yet the entry line names z alone. A type that could not
// be read would have added a complaint about the type to that line.
TEST(Check_gpkg_metadata, the_type_column_is_read_under_the_files_own_name)
{
  const std::string path = temp_path("type_column.gpkg");
  std::remove(path.c_str());
  {
    Db db(path);
    ASSERT_EQ(db.text("SELECT CreateGpkgTables()"), "10");
    ASSERT_EQ(db.exec("CREATE TABLE pts (fid INTEGER PRIMARY KEY)"), "");
    ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 'pts', 'geom', 4326, 'POINT')"), "1");
    ASSERT_EQ(
        db.exec(
            "ALTER TABLE gpkg_geometry_columns RENAME COLUMN geometry_type_name TO geometry_type; "
            "UPDATE gpkg_geometry_columns SET z = 3"),
        "");
  }
  // A new connection, so the renamed column is found by reading the file's schema afresh.
  Db db(path);
  EXPECT_EQ(db.text("SELECT CheckGpkgMetadata()"),
            "Unexpected column \"geometry_type\" encountered in GeoPackage table "
            "\"gpkg_geometry_columns\"\n"
            "Required column \"geometry_type_name\" not found in GeoPackage table "
            "\"gpkg_geometry_columns\"\n"
            "The gpkg_geometry_columns entry for table \"pts\", column \"geom\" has the following "
            "problems: z code "
            "should be 0, 1 or 2, but is 3\n");
  std::remove(path.c_str());
}

// Both schemas hold a full table set, but the bad row goes into the attached one only. A check
// that fell back to main would pass there and miss it.
TEST(Check_gpkg_metadata, an_attached_geopackage_is_checked_in_its_own_schema)
{
  Db db;
  ASSERT_EQ(db.text("SELECT CreateGpkgTables()"), "10");
  // The schema name contains a double quote. It is doubled inside a quoted identifier and written
  // once in a string literal, so the check has to quote the name itself in the SQL it runs.
  ASSERT_EQ(db.exec("ATTACH ':memory:' AS \"o\"\"ther\""), "");
  ASSERT_EQ(db.text("SELECT CreateGpkgTables('o\"ther')"), "10");
  ASSERT_EQ(db.exec("INSERT INTO \"o\"\"ther\".gpkg_contents (table_name, data_type) VALUES "
                    "('gone', 'features')"),
            "");
  EXPECT_EQ(db.text("SELECT CheckGpkgMetadata('main', 1, 1)"), "NULL");
  EXPECT_EQ(db.text("SELECT CheckGpkgMetadata('o\"ther', 1, 1)"),
            "Table \"gone\" of type \"features\" is referenced in gpkg_contents but is not found "
            "in database\n");
}

// The flags take 0 or 1: both 2 and -1 are refused, and so are text and NULL. The message names
// the flag at fault, test_geometries or test_srs.
TEST(Check_gpkg_metadata, argument_errors)
{
  Db db;
  ASSERT_EQ(db.text("SELECT CreateGpkgTables()"), "10");
  const struct {
    const char* args;
    const char* error;
  } cases[] = {
      {"'main', 0, 0, 0", "Too many arguments for CheckGpkgMetadata"},
      {"1", "Invalid argument 1 for CheckGpkgMetadata"},
      {"'main', 2", "CheckGpkgMetadata: Invalid test_geometries value"},
      {"'main', -1", "CheckGpkgMetadata: Invalid test_geometries value"},
      {"'main', 'yes'", "CheckGpkgMetadata: Invalid test_geometries value"},
      {"'main', 0, NULL", "CheckGpkgMetadata: Invalid test_srs value"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(db.text(std::string("SELECT CheckGpkgMetadata(") + c.args + ")"),
              std::string("ERROR: ") + c.error)
        << c.args;
}

// An unusable blob is an answer, not an error: the reason comes back as ordinary text. Only an
// argument that is neither blob nor NULL, such as 'abc', raises an SQL error, and NULL gives NULL.
TEST(Check_gpkg_geometry, tells_why_a_blob_cannot_be_used)
{
  Db db;
  // The reference is looked up in these tables. A new set holds 0 and 4326 but not 999, which is
  // what separates the first three cases.
  ASSERT_EQ(db.text("SELECT CreateGpkgTables()"), "10");
  const struct {
    const char* name;
    Bytes blob;
    const char* result;
  } cases[] = {
      {"usable", point_blob(1, 2), "NULL"},
      {"undefined reference", point_blob(1, 2, 0), "NULL"},
      {"unknown reference", point_blob(1, 2, 999), "Spatial reference entry does not exist"},
      {"no magic", Bytes{0x48, 0x50, 0, 1, 0xE6, 0x10, 0, 0, 1, 1, 0, 0, 0},
       "Invalid geometry type"},
      {"too short", Bytes{0x47, 0x50}, "Invalid geometry type"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(db.text("SELECT CheckGpkgGeometry(?)", {c.blob}), c.result) << c.name;
  EXPECT_EQ(db.text("SELECT CheckGpkgGeometry(NULL)"), "NULL");
  EXPECT_EQ(db.text("SELECT CheckGpkgGeometry('abc')"),
            "ERROR: Invalid argument type, CheckGpkgGeometry");
}

TEST(Check_gpkg_registration, the_checks_are_not_deterministic)
{
  Db db;
  ASSERT_EQ(db.text("SELECT CreateGpkgTables()"), "10");
  // SQLite may evaluate a deterministic function once per statement; the
  // checks read tables that change.
  EXPECT_EQ(db.text("SELECT group_concat(name || ':' || (flags & 0x800), ' ') FROM (SELECT "
                    "DISTINCT name, flags FROM "
                    "pragma_function_list WHERE name IN ('checkgpkgmetadata', 'checkgpkggeometry') "
                    "ORDER BY name)"),
            "checkgpkggeometry:0 checkgpkgmetadata:0");
}
