// CreateSpatialIndex, RebuildSpatialIndex, RebuildAllSpatialIndexes and
// DropSpatialIndex on real tables registered by AddGeometryColumn: the boxes
// read back from the R*Tree, the triggers and the registration's index type.
#include "blob_builders.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace spatial_sql_test;

namespace {

// Inserts into st_spatial_reference_systems, so it has to run after spatial_reference_table_sql.
// Reference 2 has the x offset 100 and the scale 10: the stored (50, 70) means x = 50 / 10 + 100 =
// 105 and y = 70 / 10 = 7.
constexpr const char* registry_sql =
    "CREATE TABLE st_geometry_columns (gcid INTEGER PRIMARY KEY AUTOINCREMENT, f_table_name CLOB "
    "NOT NULL, "
    "f_geometry_column CLOB NOT NULL, geometry_type INT32, coord_dimension INT32, srid INTEGER NOT "
    "NULL, "
    "spatial_index_type CLOB,CONSTRAINT gc_uk UNIQUE (f_table_name,f_geometry_column));"
    // Reference 1 counts whole units, reference 2 tenths: the same stored
    // positions mean different coordinates.
    "INSERT INTO st_spatial_reference_systems VALUES (1, 0, 0, 1, 0, 1, 0, 1, 0, ''), "
    "(2, 100, 0, 10, 0, 1, 0, 1, 0, '');";

Bytes point(std::int64_t x, std::int64_t y, int srid)
{
  Compressed c;
  c.srid = srid;
  c.positions = {{x, y}};
  return c.bytes();
}

// roads has no integer key column, so SQLite numbers its rows 1, 2, 3 in the order of the inserts,
// and those numbers are the pkid values of the index.
class Spatial_indexes : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_EQ(db.exec(std::string(spatial_reference_table_sql) + registry_sql +
                      "CREATE TABLE roads (name TEXT, other BLOB);"),
              "");
    // Adds the shape column to roads and registers it with index type NONE. The result is the
    // registration id, 1 for the first row; CreateSpatialIndex and DropSpatialIndex return the
    // same id later.
    ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 'roads', 'shape', 1, 'point')"), "1");
  }
  // The name goes into the SQL between quotes, so it must not contain one; the blob is bound.
  void insert(const char* name, const Bytes& blob)
  {
    sqlite3_stmt* stmt = db.prepare(
        std::string("INSERT INTO roads (name, shape) VALUES ('") + name + "', ?)", {blob});
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db.get());
    sqlite3_finalize(stmt);
  }
  std::string boxes()
  {
    // An index without boxes gives "NULL". A missing index table gives a text that begins with
    // ERROR instead, so the two cannot be mixed up.
    return db.text("SELECT group_concat(b, ' ') FROM (SELECT pkid || ':' || minx || ',' || maxx || "
                   "',' || miny || "
                   "',' || maxy AS b FROM st_spindex__roads_shape ORDER BY pkid)");
  }
  std::string triggers()
  {
    // Lists the triggers of the whole main database, not just those of roads, so "NULL" means that
    // none is left anywhere in it.
    return db.text("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type "
                   "= 'trigger' "
                   "ORDER BY name)");
  }
  // Reads the first registration row, which is enough because the fixture registers a single
  // column.
  std::string index_type() { return db.text("SELECT spatial_index_type FROM st_geometry_columns"); }
  Db db;
};

} // namespace

// The boxes of rows 1 and 2 come from different references, so the fill has to convert each blob
// by the srid inside it, not by the one registered for the column.
TEST_F(Spatial_indexes, create_fills_one_box_per_row_with_its_own_reference)
{
  insert("a", point(5, 7, 1));
  insert("b", point(50, 70, 2)); // (105, 7) in reference 2
  ASSERT_EQ(db.exec("INSERT INTO roads (name, shape) VALUES ('c', NULL)"), "");
  // A readable but empty shape as row 4. Like the NULL row 3 it gets no box, but it does use up a
  // row id, which is why the row added after the index is number 5.
  Compressed empty;
  empty.entity_byte = 0;
  empty.shape_type = 0;
  Bytes empty_blob = empty.bytes();
  empty_blob.resize(18, 0);
  insert("d", empty_blob);

  // A value set here, so that the check below can tell a restored cache size from one that was
  // left enlarged.
  ASSERT_EQ(db.exec("PRAGMA cache_size = 100"), "");
  EXPECT_EQ(db.text("SELECT CreateSpatialIndex('main', 'roads', 'shape', 'rtreexy')"), "1");
  EXPECT_EQ(boxes(), "1:5.0,5.0,7.0,7.0 2:105.0,105.0,7.0,7.0");
  // The larger page cache of the fill is the caller's again.
  EXPECT_EQ(db.text("PRAGMA cache_size"), "100");
  // The type was passed in lower case and is recorded in capitals.
  EXPECT_EQ(index_type(), "RTREEXY");
  // In ASCII the digit 1 sorts before the underscore, so update1 comes before update_.
  EXPECT_EQ(triggers(), "st_delete_trigger_roads_shape st_insert_trigger_roads_shape "
                        "st_update1_trigger_roads_shape st_update_trigger_roads_shape");
  // The triggers keep the new index current.
  insert("e", point(-1, 2, 1));
  EXPECT_EQ(boxes(), "1:5.0,5.0,7.0,7.0 2:105.0,105.0,7.0,7.0 5:-1.0,-1.0,2.0,2.0");

  // A NULL database stands for main, and the message shows the table as the caller wrote it. The
  // second call is refused even though ROADS is spelled differently from the registered roads.
  EXPECT_EQ(db.text("SELECT CreateSpatialIndex(NULL, 'ROADS', 'shape', 'RTREEXY')"),
            "ERROR: CreateSpatialIndex: Column main.ROADS.shape already has a spatial index.");
}

TEST_F(Spatial_indexes, create_refusals_leave_nothing_behind)
{
  // Exists but is not registered, which makes its refusal differ from that of the missing table.
  ASSERT_EQ(db.exec("CREATE TABLE plain (x);"), "");
  // The messages are compared letter by letter, so they stand here exactly as the functions give
  // them. printf('%.33c', 'c') repeats the letter 33 times, a column name that is refused for its
  // length.
  struct Case {
    const char* call;
    const char* expected;
  } cases[] = {
      {"CreateSpatialIndex('main', 'roads', 'shape', 'RTREE')",
       "CreateSpatialIndex: Unsuppported Spatial Index type"},
      {"CreateSpatialIndex('main', 'roads', 'shape', 2)",
       "Invalid type for argument 4 for CreateSpatialIndex"},
      {"CreateSpatialIndex(3, 'roads', 'shape', 'RTREEXY')",
       "Invalid type for argument 1 for CreateSpatialIndex"},
      {"CreateSpatialIndex('main', 'nothing', 'shape', 'RTREEXY')",
       "CreateSpatialIndex: Table main.nothing not found."},
      {"CreateSpatialIndex('main', 'plain', 'x', 'RTREEXY')",
       "CreateSpatialIndex: Column main.plain.x not is registered in the GEOMETRY COLUMNS table."},
      // Another column of a registered table has no registration of its own.
      {"CreateSpatialIndex('main', 'roads', 'other', 'RTREEXY')",
       "CreateSpatialIndex: Column main.roads.other not is registered in the GEOMETRY COLUMNS "
       "table."},
      {"CreateSpatialIndex('main', 'roads', printf('%.33c', 'c'), 'RTREEXY')",
       "Column name too long for CreateSpatialIndex"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(db.text(std::string("SELECT ") + c.call), std::string("ERROR: ") + c.expected)
        << c.call;
    // Checked after each call, so a refusal that left a mark is reported with the call that made
    // it. The pattern also covers the R*Tree's own storage tables, whose names begin with that of
    // the index.
    EXPECT_EQ(index_type(), "NONE") << c.call;
    EXPECT_EQ(triggers(), "NULL") << c.call;
    EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master WHERE name LIKE 'st_spindex%'"), "0")
        << c.call;
  }
  // A geometry whose reference is unknown stops the fill and undoes the
  // index table.
  insert("a", point(1, 1, 1));
  // Row a can be indexed and row b cannot, so the fill has already begun when it fails. The index
  // table must still disappear and the registration stay at NONE.
  insert("b", point(1, 1, 99));
  const std::string result =
      db.text("SELECT CreateSpatialIndex('main', 'roads', 'shape', 'RTREEXY')");
  // The start and the end of the message are tested apart, leaving the text between them open.
  EXPECT_EQ(result.rfind("ERROR: CreateSpatialIndex failed with Velm error -255:", 0), 0u)
      << result;
  EXPECT_EQ(result.substr(result.size() - 3), "[7]");
  EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master WHERE name LIKE 'st_spindex%'"), "0");
  EXPECT_EQ(index_type(), "NONE");

  // A database without the registration table is not an error for this function: it returns 0.
  Db bare;
  ASSERT_EQ(bare.exec("CREATE TABLE t (g);"), "");
  EXPECT_EQ(bare.text("SELECT CreateSpatialIndex('main', 't', 'g', 'RTREEXY')"), "0");
}

TEST_F(Spatial_indexes, rebuild_restores_the_boxes)
{
  insert("a", point(5, 7, 1));
  ASSERT_EQ(db.text("SELECT CreateSpatialIndex('main', 'roads', 'shape', 'RTREEXY')"), "1");
  // The right box is gone and a wrong one stands under 9, a row that does not exist. A rebuild
  // that just added boxes would leave 9 in place, so the single box expected below proves that the
  // index was emptied first.
  ASSERT_EQ(db.exec("DELETE FROM st_spindex__roads_shape; INSERT INTO st_spindex__roads_shape "
                    "VALUES (9, 0, 1, 0, 1);"),
            "");
  EXPECT_EQ(db.text("SELECT RebuildSpatialIndex('main', 'roads', 'shape')"), "1");
  EXPECT_EQ(boxes(), "1:5.0,5.0,7.0,7.0");

  ASSERT_EQ(db.exec("DELETE FROM st_spindex__roads_shape;"), "");
  // The result is 1 here, with one index rebuilt, and 0 in the next test, where the sole indexed
  // table is skipped.
  EXPECT_EQ(db.text("SELECT RebuildAllSpatialIndexes()"), "1");
  EXPECT_EQ(boxes(), "1:5.0,5.0,7.0,7.0");

  // One case each for too many arguments, an argument that is no text, and the name of a database
  // that is not attached. The last is found by SQLite itself when the registrations are read.
  struct Case {
    const char* call;
    const char* expected;
  } cases[] = {
      {"RebuildAllSpatialIndexes('main', 'x')", "Too many arguments for RebuildAllSpatialIndexes"},
      {"RebuildAllSpatialIndexes(1)", "Invalid argument type for RebuildAllSpatialIndexes"},
      {"RebuildAllSpatialIndexes('nowhere')", "RebuildAllSpatialIndexes failed with SQLite error "
                                              "1:'no such table: nowhere.st_geometry_columns':[1]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(db.text(std::string("SELECT ") + c.call), std::string("ERROR: ") + c.expected)
        << c.call;
  // Dropping returns the registration to NONE, so a rebuild by name must now refuse the column,
  // although it is still registered.
  ASSERT_EQ(db.text("SELECT DropSpatialIndex('main', 'roads', 'shape')"), "1");
  EXPECT_EQ(db.text("SELECT RebuildSpatialIndex('main', 'roads', 'shape')"),
            "ERROR: RebuildSpatialIndex: Column main.roads.shape doesn't have a spatial index.");
}

TEST(Spatial_indexes_rebuild_all, tables_with_an_integer_key_are_left_alone)
{
  Db db;
  ASSERT_EQ(db.exec(std::string(spatial_reference_table_sql) + registry_sql +
                    "CREATE TABLE keyed (id INTEGER PRIMARY KEY);"),
            "");
  ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 'keyed', 'shape', 1, 1)"), "1");
  ASSERT_EQ(db.text("SELECT CreateSpatialIndex('main', 'keyed', 'shape', 'RTREEXY')"), "1");
  // keyed has no rows, so a rebuild would leave its index empty. The planted box 9 is a marker:
  // the count of 1 below shows that the index was not touched.
  ASSERT_EQ(db.exec("INSERT INTO st_spindex__keyed_shape VALUES (9, 0, 1, 0, 1);"), "");
  EXPECT_EQ(db.text("SELECT RebuildAllSpatialIndexes()"), "0");
  EXPECT_EQ(db.text("SELECT count(*) FROM st_spindex__keyed_shape"), "1");
}

TEST_F(Spatial_indexes, drop_removes_index_and_triggers)
{
  insert("a", point(5, 7, 1));
  // Unindexed: the registration id, nothing else changes.
  EXPECT_EQ(db.text("SELECT DropSpatialIndex('main', 'roads', 'shape')"), "1");
  EXPECT_EQ(index_type(), "NONE");

  // Create and drop are run as a pair to check that the registration, the four triggers and the
  // index table with its storage tables all go together.
  ASSERT_EQ(db.text("SELECT CreateSpatialIndex('main', 'roads', 'shape', 'RTREEXY')"), "1");
  EXPECT_EQ(db.text("SELECT DropSpatialIndex('main', 'roads', 'shape')"), "1");
  EXPECT_EQ(index_type(), "NONE");
  EXPECT_EQ(triggers(), "NULL");
  EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master WHERE name LIKE 'st_spindex%'"), "0");
  // And it can be made again.
  EXPECT_EQ(db.text("SELECT CreateSpatialIndex('main', 'roads', 'shape', 'RTREEXY')"), "1");
  EXPECT_EQ(boxes(), "1:5.0,5.0,7.0,7.0");

  // An unregistered column of an existing table: leftover triggers go, 0.
  ASSERT_EQ(
      db.exec(
          "CREATE TABLE loose (g);"
          "CREATE TRIGGER st_insert_trigger_loose_g AFTER INSERT ON loose BEGIN SELECT 1; END;"),
      "");
  // The 0 says that there is no registration, not that nothing happened: the trigger bears the
  // name an index on loose.g would give it, and it is removed.
  EXPECT_EQ(db.text("SELECT DropSpatialIndex('main', 'loose', 'g')"), "0");
  EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master WHERE name = 'st_insert_trigger_loose_g'"),
            "0");
  // A table that does not exist gives 0 as well, without an error.
  EXPECT_EQ(db.text("SELECT DropSpatialIndex('main', 'gone', 'g')"), "0");
}

namespace {

// The index query table over the indexed roads of the fixture: row ids as
// one text, in order.
class Index_query_table : public Spatial_indexes {
protected:
  // The base SetUp comes first because the rows go into its roads table. No index is made here:
  // one test needs to query before there is one, so each test creates it itself.
  void SetUp() override
  {
    Spatial_indexes::SetUp();
    ASSERT_EQ(db.exec("CREATE VIRTUAL TABLE st_vtspindex_interface USING VTSpindex()"), "");
    insert("a", point(0, 0, 1));
    insert("b", point(10, 10, 1));
    insert("c", point(20, 20, 1));
    insert("d", point(-50, 5, 2)); // (95, 5) in reference 2
  }
  // where must contain filter_shape = ? for the shape to count. A query that fails returns a text
  // beginning with ERROR, one that finds nothing returns "NULL", and the tests rely on that
  // difference.
  std::string query(const std::string& where, const Bytes& shape)
  {
    return db.text(
        "SELECT group_concat(rowid, ',') FROM (SELECT rowid FROM st_vtspindex_interface WHERE " +
            where + " ORDER BY rowid)",
        {shape});
  }
  // The positions are in reference 1, so the numbers passed are the coordinates of the box.
  static Bytes box(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
  {
    Compressed c;
    c.srid = 1;
    c.shape_type = 5; // a line from corner to corner spans the box
    c.positions = {{x0, y0}, {x1, y1}};
    return c.bytes();
  }
};

} // namespace

TEST_F(Index_query_table, finds_the_rows_whose_boxes_meet_the_shape)
{
  // With the index in place the query table compares boxes; rows 1 to 4 lie at x = 0, 10, 20 and
  // 95.
  ASSERT_EQ(db.text("SELECT CreateSpatialIndex('main', 'roads', 'shape', 'RTREEXY')"), "1");
  const std::string table = "filter_shape = ? AND f_table_name = 'roads'";
  EXPECT_EQ(query(table, box(5, 5, 15, 15)), "2");
  // Row 2 lies at (10, 10), exactly on the corner of this window, and is found: touching counts as
  // meeting.
  EXPECT_EQ(query(table, box(-1, -1, 10, 10)), "1,2");
  // The stored x of row 4 is -50 in reference 2, which means 95. Compared without the conversion
  // it would lie far left of 90 and be missed.
  EXPECT_EQ(query(table, box(90, 0, 100, 10)), "4");
  EXPECT_EQ(query(table, box(1000, 1000, 1001, 1001)), "NULL");
  // The database may be named too, alone with the shape or with the table.
  EXPECT_EQ(query(table + " AND f_database = 'main'", box(5, 5, 15, 15)), "2");
  EXPECT_EQ(query("f_database = 'main' AND filter_shape = ? AND f_table_name = 'roads'",
                  box(15, 15, 25, 25)),
            "3");
  // A plain R*Tree query gives the same rows.
  EXPECT_EQ(db.text("SELECT group_concat(pkid, ',') FROM st_spindex__roads_shape WHERE minx <= 15 "
                    "AND maxx >= -1 "
                    "AND miny <= 15 AND maxy >= -1"),
            "1,2");
  // The named columns take values in but give none back: f_table_name reads as NULL although the
  // query asked for 'roads'. SQLite would drop such a row if it tested the equality again, so the
  // query table has to take over that test itself.
  EXPECT_EQ(
      db.text("SELECT f_table_name IS NULL FROM st_vtspindex_interface WHERE filter_shape = ? AND "
              "f_table_name = 'roads'",
              {box(5, 5, 15, 15)}),
      "1");
  // A correlated use: the filter runs again per outer row, the last run's
  // rows count.
  EXPECT_EQ(
      db.text("SELECT group_concat(name, ',') FROM roads r WHERE r.rowid IN (SELECT rowid FROM "
              "st_vtspindex_interface WHERE filter_shape = r.shape AND f_table_name = 'roads')"),
      "a,b,c,d");
}

TEST_F(Index_query_table, without_index_or_usable_shape)
{
  const std::string table = "filter_shape = ? AND f_table_name = 'roads'";
  // No index: every row is a candidate.
  EXPECT_EQ(query(table, box(1000, 1000, 1001, 1001)), "1,2,3,4");
  ASSERT_EQ(db.text("SELECT CreateSpatialIndex('main', 'roads', 'shape', 'RTREEXY')"), "1");
  // Without a shape there is nothing to compare, so the result is empty, not the full list that a
  // missing index gives.
  EXPECT_EQ(query("f_table_name = 'roads'", box(5, 5, 15, 15)), "NULL");
  EXPECT_EQ(db.text("SELECT count(*) FROM st_vtspindex_interface WHERE filter_shape = NULL AND "
                    "f_table_name = "
                    "'roads'"),
            "0");
  // Three bytes are no readable shape. Like NULL, text or a number as table name, that gives no
  // rows and no error, so a join over mixed data does not break off.
  EXPECT_EQ(query(table, Bytes{0x64, 1, 2}), "NULL");
  EXPECT_EQ(db.text("SELECT count(*) FROM st_vtspindex_interface WHERE filter_shape = 'text' AND "
                    "f_table_name = "
                    "'roads'"),
            "0");
  EXPECT_EQ(query("filter_shape = ? AND f_table_name = 7", box(5, 5, 15, 15)), "NULL");
  // A database name that is no database is an error of the query, never SQL.
  EXPECT_EQ(query("filter_shape = ? AND f_table_name = 'roads' AND f_database = 'x\"; --'",
                  box(5, 5, 15, 15))
                .rfind("ERROR", 0),
            0u);
  // Renaming a virtual table asks its module for consent; the text is SQLite's standard message
  // for SQLITE_AUTH, so the module refuses with that code.
  EXPECT_EQ(db.exec("ALTER TABLE st_vtspindex_interface RENAME TO other"), "authorization denied");
}

namespace {

// The GeoPackage tables the functions read, with one reference system and the feature table pois.
// pois has no geometry column yet: each test adds it with AddGeometryColumn, which also registers
// it.
constexpr const char* geopackage_sql =
    "CREATE TABLE gpkg_spatial_ref_sys (srs_name TEXT NOT NULL, srs_id INTEGER PRIMARY KEY, "
    "organization TEXT NOT "
    "NULL, organization_coordsys_id INTEGER NOT NULL, definition TEXT NOT NULL, description TEXT);"
    "INSERT INTO gpkg_spatial_ref_sys VALUES ('WGS 84', 4326, 'EPSG', 4326, 'GEOGCS[\"WGS "
    "84\",DATUM[\"WGS_1984\","
    "SPHEROID[\"WGS "
    "84\",6378137,298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]', "
    "NULL);"
    "CREATE TABLE gpkg_contents (table_name TEXT NOT NULL PRIMARY KEY, data_type TEXT NOT NULL, "
    "identifier TEXT "
    "UNIQUE, description TEXT DEFAULT '', last_change DATETIME, min_x DOUBLE, min_y DOUBLE, max_x "
    "DOUBLE, max_y "
    "DOUBLE, srs_id INTEGER);"
    "CREATE TABLE gpkg_geometry_columns (table_name TEXT NOT NULL, column_name TEXT NOT NULL, "
    "geometry_type_name "
    "TEXT NOT NULL, srs_id INTEGER NOT NULL, z TINYINT NOT NULL, m TINYINT NOT NULL, CONSTRAINT "
    "pk_geom_cols "
    "PRIMARY KEY (table_name, column_name));"
    "CREATE TABLE gpkg_extensions (table_name TEXT, column_name TEXT, extension_name TEXT NOT "
    "NULL, definition "
    "TEXT NOT NULL, scope TEXT NOT NULL, CONSTRAINT ge_tce UNIQUE (table_name, column_name, "
    "extension_name));"
    "CREATE TABLE pois (fid INTEGER PRIMARY KEY, name TEXT);"
    "INSERT INTO gpkg_contents (table_name, data_type, identifier) VALUES ('pois', 'features', "
    "'pois');";

} // namespace

TEST(Spatial_indexes_geopackage, create_and_drop_record_the_extension)
{
  const std::string path = temp_path("index.gpkg");
  // A file left by an interrupted run would make the CREATE TABLEs fail. The return value is
  // ignored because normally there is nothing to delete.
  std::remove(path.c_str());
  {
    // The tables are made through a connection of their own, which closes at the end of the block.
    // The next one therefore opens a file that already is a GeoPackage.
    Db setup(path);
    ASSERT_EQ(setup.exec(geopackage_sql), "");
  }
  {
    Db db(path);
    ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 'pois', 'geom', 4326, 'POINT')"), "1");
    for (auto xy : {std::pair<double, double>{1.5, 2.5}, {-3, 4}}) {
      sqlite3_stmt* stmt = db.prepare("INSERT INTO pois (geom) VALUES (?)",
                                      {geopackage(1, 4326, wkb_points(1, {xy}))});
      ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db.get());
      sqlite3_finalize(stmt);
    }
    // For a GeoPackage 0 is the result of success, since its registrations have no number. The
    // lines below therefore check the work itself: the boxes, the extension row and the triggers.
    EXPECT_EQ(db.text("SELECT CreateSpatialIndex('main', 'pois', 'geom', 'RTREEXY')"), "0");
    EXPECT_EQ(db.text("SELECT group_concat(id || ':' || minx || ',' || maxx || ',' || miny || ',' "
                      "|| maxy, ' ') "
                      "FROM rtree_pois_geom"),
              "1:1.5,1.5,2.5,2.5 2:-3.0,-3.0,4.0,4.0");
    // An R*Tree index is an extension in a GeoPackage and has to be recorded with these names and
    // this scope, so that other programs know that writing needs the functions its triggers call.
    EXPECT_EQ(
        db.text(
            "SELECT table_name || ',' || column_name || ',' || extension_name || ',' || scope FROM "
            "gpkg_extensions"),
        "pois,geom,gpkg_rtree_index,write-only");
    // Six, one for each of the types 0, 1, 3, 4, 5 and 6 that the GeoPackage builder knows.
    EXPECT_EQ(
        db.text("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'pois'"),
        "6");
    EXPECT_EQ(db.text("SELECT CreateSpatialIndex('main', 'pois', 'geom', 'RTREEXY')"),
              "ERROR: CreateSpatialIndex: Column main.pois.geom already has a spatial index.");
    EXPECT_EQ(db.text("SELECT DropSpatialIndex('main', 'pois', 'geom')"), "0");
    // If the row stayed, the file would claim an index that it no longer has.
    EXPECT_EQ(db.text("SELECT count(*) FROM gpkg_extensions"), "0");
    EXPECT_EQ(
        db.text("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' OR name LIKE 'rtree%'"),
        "0");
  }
  // Comes after the block, when the connection is closed, since an open file cannot be deleted on
  // each platform.
  std::remove(path.c_str());
}

// roads lives in the attached file alone, so a function that lost the schema name on the way would
// either fail or write to main.
TEST(Spatial_indexes_attached, boxes_land_in_the_attached_schema)
{
  const std::string path = temp_path("aux_index.db");
  std::remove(path.c_str());
  {
    Db setup(path);
    ASSERT_EQ(setup.exec(std::string(spatial_reference_table_sql) + registry_sql +
                         "CREATE TABLE roads (name TEXT);"),
              "");
  }
  {
    Db db;
    ASSERT_EQ(db.exec("ATTACH '" + path + "' AS aux;"), "");
    ASSERT_EQ(db.text("SELECT AddGeometryColumn('aux', 'roads', 'shape', 2, 'point')"), "1");
    // Reference 2 turns (10, 20) into x = 10 / 10 + 100 = 101 and y = 20 / 10 = 2, the values read
    // from the index below. The lookup must therefore use the reference table of aux, because main
    // has none.
    sqlite3_stmt* stmt =
        db.prepare("INSERT INTO aux.roads (name, shape) VALUES ('a', ?)", {point(10, 20, 2)});
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db.get());
    sqlite3_finalize(stmt);
    EXPECT_EQ(db.text("SELECT CreateSpatialIndex('aux', 'roads', 'shape', 'RTREEXY')"), "1");
    EXPECT_EQ(db.text("SELECT pkid || ':' || minx || ',' || miny FROM aux.st_spindex__roads_shape"),
              "1:101.0,2.0");
    // main is still completely empty: the index table, its storage tables and the triggers all
    // went to aux.
    EXPECT_EQ(db.text("SELECT count(*) FROM main.sqlite_master"), "0");
    EXPECT_EQ(db.text("SELECT spatial_index_type FROM aux.st_geometry_columns"), "RTREEXY");
    EXPECT_EQ(db.text("SELECT DropSpatialIndex('aux', 'roads', 'shape')"), "1");
    EXPECT_EQ(db.text("SELECT count(*) FROM aux.sqlite_master WHERE name LIKE 'st_spindex%' OR "
                      "type = 'trigger'"),
              "0");
  }
  std::remove(path.c_str());
}

TEST_F(Index_query_table, a_view_stands_for_the_registered_table_behind_it)
{
  ASSERT_EQ(db.text("SELECT CreateSpatialIndex('main', 'roads', 'shape', 'RTREEXY')"), "1");
  // named_roads renames both columns, so the geometry column has to be traced back to roads.shape
  // by more than its name. names leaves the geometry out, and plain has a column declared as
  // geometry but no registration.
  ASSERT_EQ(db.exec("CREATE VIEW named_roads AS SELECT name AS label, shape AS outline FROM roads;"
                    "CREATE VIEW names AS SELECT name FROM roads;"
                    "CREATE TABLE plain (shape geometryblob)"),
            "");
  // The view is named in other letters than it was created with, and the answer comes from the
  // index of roads: row 2 at (10, 10).
  EXPECT_EQ(query("filter_shape = ? AND f_table_name = 'Named_Roads'", box(5, 5, 15, 15)), "2");
  // A view without a geometry column, and a table that is not registered,
  // are errors of the query.
  for (const char* name : {"names", "plain", "nothing"})
    EXPECT_EQ(
        query(std::string("filter_shape = ? AND f_table_name = '") + name + "'", box(5, 5, 15, 15))
            .rfind("ERROR", 0),
        0u)
        << name;
}

TEST(Index_query_table_geopackage, finds_rows_through_the_rtree_of_the_table)
{
  const std::string path = temp_path("query.gpkg");
  std::remove(path.c_str());
  {
    Db setup(path);
    ASSERT_EQ(setup.exec(geopackage_sql), "");
  }
  {
    Db db(path);
    ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 'pois', 'geom', 4326, 'POINT')"), "1");
    for (auto xy : {std::pair<double, double>{1.5, 2.5}, {-3, 4}, {10, 10}}) {
      sqlite3_stmt* stmt = db.prepare("INSERT INTO pois (geom) VALUES (?)",
                                      {geopackage(1, 4326, wkb_points(1, {xy}))});
      ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db.get());
      sqlite3_finalize(stmt);
    }
    ASSERT_EQ(db.exec("CREATE VIEW named AS SELECT fid AS key, geom AS where_it_is FROM pois"), "");
    // A line between two corners serves as the window. The interface table needs no CREATE in this
    // test, unlike st_vtspindex_interface in the fixture above.
    auto query = [&db](const std::string& where, double x0, double y0, double x1, double y1) {
      return db.text("SELECT group_concat(rowid, ',') FROM (SELECT rowid FROM "
                     "st_gpvtspindex_interface WHERE " +
                         where + " ORDER BY rowid)",
                     {geopackage(1, 4326, wkb_points(2, {{x0, y0}, {x1, y1}}))});
    };
    const std::string pois =
        "filter_shape = ? AND f_geometry_column = 'geom' AND f_table_name = 'pois'";
    // Without an index every row is a candidate; with one, the boxes decide.
    EXPECT_EQ(query(pois, 0, 0, 2, 3), "1,2,3");
    ASSERT_EQ(db.text("SELECT CreateSpatialIndex('main', 'pois', 'geom', 'RTREEXY')"), "0");
    // Of the points (1.5, 2.5), (-3, 4) and (10, 10) only the first lies within 0 to 2 by 0 to 3.
    EXPECT_EQ(query(pois, 0, 0, 2, 3), "1");
    EXPECT_EQ(query(pois + " AND f_database = 'main'", -5, 0, 2, 5), "1,2");
    EXPECT_EQ(query(pois, 100, 100, 101, 101), "NULL");
    // Both the table and the column are named as the view has them. They lead back to pois.geom
    // and its index, where row 3 at (10, 10) lies in the window.
    EXPECT_EQ(
        query("filter_shape = ? AND f_geometry_column = 'where_it_is' AND f_table_name = 'named'",
              9, 9, 11, 11),
        "3");
    // The geometry column is required.
    EXPECT_EQ(query("filter_shape = ? AND f_table_name = 'pois'", 0, 0, 2, 3), "NULL");
    // The interface table stands in the temp schema, so it belongs to the connection and adds
    // nothing to the GeoPackage file.
    EXPECT_EQ(
        db.text("SELECT count(*) FROM temp.sqlite_master WHERE name = 'st_gpvtspindex_interface'"),
        "1");
  }
  std::remove(path.c_str());
}

// The tree keeps 32-bit floats: a coordinate past their range is stored as
// an infinity (one beyond the largest float rounds to it, both ways). A
// query bound past that range must stand for the float just outside it, so
// that the query finds what such boxes hold and no more.
TEST(Index_query_table_geopackage, bounds_past_the_float_range_keep_the_query_exact)
{
  const std::string path = temp_path("far.gpkg");
  std::remove(path.c_str());
  {
    Db setup(path);
    ASSERT_EQ(setup.exec(geopackage_sql), "");
  }
  {
    Db db(path);
    ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 'pois', 'geom', 4326, 'POINT')"), "1");
    const double inf = std::numeric_limits<double>::infinity();
    // The header's envelope is what the index reads: points on the x axis.
    auto at = [](double x, double y) {
      // 0x03 is little-endian with an x and y envelope in the header, in the order minx, maxx,
      // miny, maxy.
      return geopackage(0x03, 4326, wkb_points(1, {{x, y}}), {x, x, y, y});
    };
    // Rows 1 to 5: near the origin, within the floats' range, past it on
    // either side, and at infinity.
    for (double x : {1.0, 3e38, 1e39, -1e39, inf}) {
      sqlite3_stmt* stmt = db.prepare("INSERT INTO pois (geom) VALUES (?)", {at(x, 0)});
      ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db.get());
      sqlite3_finalize(stmt);
    }
    ASSERT_EQ(db.text("SELECT CreateSpatialIndex('main', 'pois', 'geom', 'RTREEXY')"), "0");
    // 1e39 and infinity are stored alike, so no query can tell row 3 from row 5: they are found
    // together or not at all. 3e38 is still below the largest float, about 3.4e38, so row 2 keeps
    // a finite box and is missing where the window starts at 1e39.
    struct {
      double min_x, max_x;
      const char* rows;
    } cases[] = {
        // Wholly past the largest float: the rows stored at +infinity.
        {1e39, 1e40, "3,5"},
        {-1e40, -1e39, "4"},
        // One side past the range reaches as far as the tree can.
        {-1e39, 2, "1,4"},
        {0, 1e39, "1,2,3,5"},
        {inf, inf, "3,5"},
        {-inf, inf, "1,2,3,4,5"},
        {0, 2, "1"},
    };
    for (const auto& c : cases) {
      // y runs from -1 to 1 around the points at y = 0, so x alone decides. The line has the same
      // corners as the envelope, so both readings of the shape agree.
      const Bytes shape = geopackage(0x03, 4326, wkb_points(2, {{c.min_x, -1}, {c.max_x, 1}}),
                                     {c.min_x, c.max_x, -1, 1});
      EXPECT_EQ(db.text("SELECT group_concat(rowid, ',') FROM (SELECT rowid FROM "
                        "st_gpvtspindex_interface WHERE filter_shape = ? AND f_geometry_column = "
                        "'geom' AND f_table_name = 'pois' ORDER BY rowid)",
                        {shape}),
                c.rows)
          << c.min_x << " to " << c.max_x;
    }
  }
  std::remove(path.c_str());
}

// A header whose envelope holds NaN without the empty flag has no usable
// envelope: the row is indexed where its geometry lies, whether the index
// is filled at once or by the triggers, and not at the origin, where the
// R*Tree puts the NULLs that NaN bounds become.
TEST(Index_query_table_geopackage, a_nan_header_envelope_is_read_from_the_geometry)
{
  const std::string path = temp_path("nan.gpkg");
  std::remove(path.c_str());
  {
    Db setup(path);
    ASSERT_EQ(setup.exec(geopackage_sql), "");
  }
  {
    Db db(path);
    ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 'pois', 'geom', 4326, 'POINT')"), "1");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Used before and after the index is made, so the same kind of blob passes once through the
    // fill and once through the triggers.
    auto insert = [&db](const Bytes& blob) {
      sqlite3_stmt* stmt = db.prepare("INSERT INTO pois (geom) VALUES (?)", {blob});
      ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db.get());
      sqlite3_finalize(stmt);
    };
    // Row 1 before the index, row 3 after it (through the triggers), both
    // at (10, 20); row 2 an ordinary point at (30, 40). Row 4 keeps only its
    // maximum y as NaN, which spoils the envelope as much.
    insert(geopackage(0x03, 4326, wkb_points(1, {{10, 20}}), {nan, nan, nan, nan}));
    // Flag byte 0x01 carries no envelope, so this box comes from the geometry in the ordinary way
    // and serves for comparison.
    insert(geopackage(0x01, 4326, wkb_points(1, {{30, 40}})));
    ASSERT_EQ(db.text("SELECT CreateSpatialIndex('main', 'pois', 'geom', 'RTREEXY')"), "0");
    insert(geopackage(0x03, 4326, wkb_points(1, {{10, 20}}), {nan, nan, nan, nan}));
    insert(geopackage(0x03, 4326, wkb_points(1, {{10, 20}}), {10, 10, 20, nan}));
    // Rows 1, 3 and 4 have the same box although their headers differ and they were indexed on
    // different paths.
    EXPECT_EQ(db.text("SELECT group_concat(id || ':' || minx || ',' || maxx || ',' || miny || ',' "
                      "|| maxy, ' ') FROM (SELECT * FROM rtree_pois_geom ORDER BY id)"),
              "1:10.0,10.0,20.0,20.0 2:30.0,30.0,40.0,40.0 3:10.0,10.0,20.0,20.0 "
              "4:10.0,10.0,20.0,20.0");
    // The ST_ functions read the same header, so they too must go to the geometry and not return
    // NaN or NULL.
    EXPECT_EQ(db.text("SELECT ST_MinX(geom) || ',' || ST_MaxX(geom) || ',' || ST_MinY(geom) || "
                      "',' || ST_MaxY(geom) FROM pois WHERE fid = 1"),
              "10.0,10.0,20.0,20.0");
    auto query = [&db](double x0, double y0, double x1, double y1) {
      return db.text("SELECT group_concat(rowid, ',') FROM (SELECT rowid FROM "
                     "st_gpvtspindex_interface WHERE filter_shape = ? AND f_geometry_column = "
                     "'geom' AND f_table_name = 'pois' ORDER BY rowid)",
                     {geopackage(1, 4326, wkb_points(2, {{x0, y0}, {x1, y1}}))});
    };
    // Bounds stored as NULL would count as 0, so wrongly indexed rows would turn up in this window
    // around the origin.
    EXPECT_EQ(query(-1, -1, 1, 1), "NULL");
    // The other half of the check: the three rows are found where their points lie, and row 2 at
    // (30, 40) is outside.
    EXPECT_EQ(query(9, 19, 11, 21), "1,3,4");
    // A query shape with such a header is read from its geometry as well.
    EXPECT_EQ(db.text("SELECT group_concat(rowid, ',') FROM (SELECT rowid FROM "
                      "st_gpvtspindex_interface WHERE filter_shape = ? AND f_geometry_column = "
                      "'geom' AND f_table_name = 'pois' ORDER BY rowid)",
                      {geopackage(0x03, 4326, wkb_points(2, {{29, 39}, {31, 41}}),
                                  {nan, nan, nan, nan})}),
              "2");
  }
  std::remove(path.c_str());
}

// A large fill is packed into the R*Tree's tables directly; the tree must
// hold exactly the boxes inserts would have stored, pass SQLite's own tree
// check, answer windows alike and keep working under the triggers.
TEST(Spatial_index_fill, a_packed_tree_holds_what_inserts_would)
{
  for (const bool defensive : {false, true}) {
    Db db;
    if (defensive) {
      int on = 0;
      // Sets the defensive flag, under which SQLite refuses direct writes to the storage tables of
      // a virtual table; on receives the resulting state. The fill cannot pack then and has to
      // insert, and the same checks must hold for both ways.
      sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, &on);
    }
    ASSERT_EQ(db.text("SELECT CreateGpkgTables()"), "10");
    ASSERT_EQ(db.exec("CREATE TABLE pts (fid INTEGER PRIMARY KEY)"), "");
    ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 'pts', 'geom', 4326, 'LINESTRING')"), "1");
    // One transaction for the 6000 inserts, because each would otherwise commit on its own.
    ASSERT_EQ(db.exec("BEGIN"), "");
    sqlite3_stmt* insert = db.prepare("INSERT INTO pts (geom) VALUES (?)");
    // Three levels of nodes; coordinates that 32-bit floats cannot hold,
    // on both sides of zero.
    for (int i = 0; i < 6000; ++i) {
      // The points form a grid of 97 columns: i % 97 gives x from -4.05 to 5.55, and the
      // whole-number division i / 97 gives y from 7.7 down to -10.6. For each seventh i the
      // segment has no width, so the tree also gets boxes that are flat in x.
      const double x = (i % 97) * 0.1 - 4.05, y = (i / 97) * -0.3 + 7.7;
      const Bytes blob =
          geopackage(1, 4326, wkb_points(2, {{x, y}, {x + 0.011 * (i % 7), y + 0.013}}));
      // SQLITE_TRANSIENT makes SQLite copy the bytes. sqlite3_reset keeps the binding, so without
      // a copy the statement would still point at a blob that is gone after the round.
      sqlite3_bind_blob(insert, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
      ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ASSERT_EQ(db.exec("COMMIT"), "");
    ASSERT_EQ(db.text("SELECT CreateSpatialIndex('main', 'pts', 'geom', 'rtreexy')"), "0");
    // The yardstick: a plain R*Tree filled by ordinary inserts from the bounds of the same
    // geometries, so SQLite itself does the rounding to floats that the packed tree has to match.
    ASSERT_EQ(db.exec("CREATE VIRTUAL TABLE ref USING rtree (id, minx, maxx, miny, maxy);"
                      "INSERT INTO ref SELECT fid, ST_MinX(geom), ST_MaxX(geom), ST_MinY(geom), "
                      "ST_MaxY(geom) "
                      "FROM pts"),
              "");
    EXPECT_EQ(db.text("SELECT rtreecheck('rtree_pts_geom')"), "ok") << defensive;
    // Packed: 118 full leaves of 51 boxes, 3 nodes above them and the root.
    // A defensive connection may not write the tree's tables: it inserts.
    if (!defensive) {
      // A node holds 51 entries: 6000 / 51 rounds up to 118 leaves, 118 / 51 to 3 nodes, and the
      // root is one more, 122 together. Trees built by inserts have looser nodes, so this number
      // shows that the boxes were packed.
      EXPECT_EQ(db.text("SELECT count(*) FROM rtree_pts_geom_node"), "122");
    }
    // The bounds are compared for equality, float against float, so a different rounding of a
    // single bound would lower the count.
    EXPECT_EQ(
        db.text(
            "SELECT count(*) FROM rtree_pts_geom a JOIN ref b USING (id) WHERE a.minx = b.minx AND "
            "a.maxx = b.maxx AND a.miny = b.miny AND a.maxy = b.maxy"),
        "6000")
        << defensive;
    // The join above sees just the ids that both trees have; this count rules out extra boxes in
    // the packed one.
    EXPECT_EQ(db.text("SELECT count(*) FROM rtree_pts_geom"), "6000");
    // The same text is used for both trees. Its four bounds are exact as floats, so rounding of
    // the window plays no part in the comparison.
    const std::string window = " WHERE minx <= 0.5 AND maxx >= -1.25 AND miny <= 3 AND maxy >= -20";
    EXPECT_EQ(
        db.text("SELECT group_concat(id) FROM (SELECT id FROM rtree_pts_geom" + window +
                " ORDER BY id)"),
        db.text("SELECT group_concat(id) FROM (SELECT id FROM ref" + window + " ORDER BY id)"));
    // The index query table finds the same rows in the packed tree; the
    // window's corners are floats, widened by the layer's margin.
    const Bytes shape = geopackage(1, 4326, wkb_points(2, {{-1.25, -20}, {0.5, 3}}));
    // This is 2^-22, kept as text so that it enters the SQL with all its digits. The first query
    // below has no ORDER BY while the second sorts, so the texts match only if the query table
    // hands out its row ids in ascending order.
    const std::string e = "2.384185791015625e-7";
    EXPECT_EQ(db.text("SELECT group_concat(rowid) FROM (SELECT rowid FROM st_gpvtspindex_interface "
                      "WHERE filter_shape "
                      "= ? AND f_geometry_column = 'geom' AND f_table_name = 'pts')",
                      {shape}),
              db.text("SELECT group_concat(id) FROM (SELECT id FROM ref WHERE minx <= 0.5 + " + e +
                      " AND maxx >= -1.25 - " + e + " AND miny <= 3 + " + e +
                      " AND maxy >= -20 - " + e + " ORDER BY id)"));
    // The triggers keep changing the packed tree as their own.
    ASSERT_EQ(db.exec("DELETE FROM pts WHERE fid % 3 = 0; UPDATE pts SET fid = fid + 100000 WHERE "
                      "fid % 5 = 0"),
              "");
    // Lies far outside the grid, so the nodes above it have to grow to hold it, and the window
    // from 500 to 501 below can find this box alone.
    const Bytes far = geopackage(1, 4326, wkb_points(1, {{500.5, -600.25}}));
    sqlite3_stmt* add = db.prepare("INSERT INTO pts (geom) VALUES (?)", {far});
    ASSERT_EQ(sqlite3_step(add), SQLITE_DONE);
    sqlite3_finalize(add);
    // Deletes, moves and an insert have changed nodes that were written directly, so the structure
    // is checked again, and the count of boxes against the rows that are left.
    EXPECT_EQ(db.text("SELECT rtreecheck('rtree_pts_geom')"), "ok");
    EXPECT_EQ(db.text("SELECT count(*) FROM rtree_pts_geom"), db.text("SELECT count(*) FROM pts"));
    EXPECT_EQ(db.text("SELECT count(*) FROM rtree_pts_geom WHERE minx <= 501 AND maxx >= 500"),
              "1");
    // A rebuild packs again.
    EXPECT_EQ(db.text("SELECT RebuildSpatialIndex('main', 'pts', 'geom')"), "0");
    EXPECT_EQ(db.text("SELECT rtreecheck('rtree_pts_geom')"), "ok");
  }
}

// Without a journal the fill takes a transaction of its own, which must end
// with the call, also when a writing statement runs the call.
TEST(Spatial_index_fill, without_a_journal_the_connection_ends_in_autocommit)
{
  const std::string path = temp_path("no_journal.gpkg");
  std::remove(path.c_str());
  {
    Db db(path);
    ASSERT_EQ(db.text("PRAGMA journal_mode = OFF"), "off");
    ASSERT_EQ(db.text("SELECT CreateGpkgTables()"), "10");
    ASSERT_EQ(db.exec("CREATE TABLE pts (fid INTEGER PRIMARY KEY); CREATE TABLE log (v)"), "");
    ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 'pts', 'geom', 4326, 'POINT')"), "1");
    for (int i = 0; i < 300; ++i) {
      sqlite3_stmt* insert =
          db.prepare("INSERT INTO pts (geom) VALUES (?)",
                     {geopackage(1, 4326, wkb_points(1, {{i * 0.5, -i * 0.25}}))});
      ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
      sqlite3_finalize(insert);
    }
    EXPECT_EQ(db.text("SELECT CreateSpatialIndex('main', 'pts', 'geom', 'rtreexy')"), "0");
    // 1 means that no transaction is open. If the fill left its own open, later statements would
    // silently become part of it and be lost at closing.
    EXPECT_EQ(sqlite3_get_autocommit(db.get()), 1);
    EXPECT_EQ(db.text("SELECT count(*) FROM rtree_pts_geom"), "300");
    // Here the call runs inside a statement that is itself writing, to log, so the transaction
    // cannot simply be committed in the middle of it.
    EXPECT_EQ(db.exec("INSERT INTO log SELECT RebuildSpatialIndex('main', 'pts', 'geom')"), "");
    EXPECT_EQ(sqlite3_get_autocommit(db.get()), 1);
    // The outer insert was completed too: log holds the result of the rebuild, 0 for a GeoPackage.
    EXPECT_EQ(db.text("SELECT v FROM log"), "0");
    EXPECT_EQ(db.text("SELECT rtreecheck('rtree_pts_geom') || count(*) FROM rtree_pts_geom"),
              "ok300");
  }
  // A new connection sees just what was committed to the file. The x values are i * 0.5, so 10 to
  // 20 covers i = 20 to 40, which is 21 rows.
  Db again(path);
  EXPECT_EQ(again.text("SELECT count(*) FROM rtree_pts_geom WHERE minx >= 10 AND maxx <= 20"),
            "21");
  std::remove(path.c_str());
}
