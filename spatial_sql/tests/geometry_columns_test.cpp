// AddGeometryColumn, DropGeometryMetadata and RenameGeometryTable on real
// databases whose registry tables are made as the geodatabase makes them;
// results read back with plain SQL on the registry and sqlite_master.
#include "spatial_sql/index_triggers.h"
#include "spatial_sql/wide_text.h"

#include "test_db.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace Gavlin_spatial_sql;
using namespace spatial_sql_test;

namespace {

constexpr const char* geometry_columns_sql =
    "CREATE TABLE st_geometry_columns (gcid               INTEGER PRIMARY KEY AUTOINCREMENT, "
    "f_table_name       "
    "CLOB NOT NULL, f_geometry_column  CLOB NOT NULL, geometry_type      INT32, coord_dimension    "
    "INT32, srid      "
    "         INTEGER NOT NULL, spatial_index_type CLOB,CONSTRAINT gc_uk UNIQUE "
    "(f_table_name,f_geometry_column));";

// A database with the registry, references 0 and 4326 and an empty table t.
void make_registry(Db& db, const std::string& schema = "main")
{
  std::string script = std::string(spatial_reference_table_sql) + geometry_columns_sql +
                       "INSERT INTO st_spatial_reference_systems (srid) VALUES (0), (4326);"
                       "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);";
  if (schema != "main") {
    std::string prefixed;
    for (std::size_t p = 0; p < script.size();) {
      // Qualify every object this script creates or fills.
      static const char* const verbs[] = {"CREATE TABLE ", "INSERT INTO "};
      bool done = false;
      for (const char* verb : verbs) {
        const std::size_t n = std::strlen(verb);
        if (script.compare(p, n, verb) == 0) {
          prefixed += verb + schema + ".";
          p += n;
          done = true;
        }
      }
      if (!done)
        prefixed += script[p++];
    }
    script = prefixed;
  }
  ASSERT_EQ(db.exec(script), "");
}

std::string registrations(Db& db, const std::string& schema = "main")
{
  return db.text(
      "SELECT group_concat(r, ';') FROM (SELECT f_table_name || ',' || f_geometry_column || ',' || "
      "geometry_type || ',' || coord_dimension || ',' || srid || ',' || spatial_index_type AS r "
      "FROM " +
      schema + ".st_geometry_columns ORDER BY gcid)");
}

TEST(AddGeometryColumn, GeometryTypesAndDimensions)
{
  struct Case {
    const char* type;      // SQL literal
    const char* dimension; // SQL literal or null
    const char* expected;  // registration row or the error
  } cases[] = {
      {"'ST_PointZ'", nullptr, "t,g,1001,3,4326,NONE"},
      {"'st_pointzm'", nullptr, "t,g,3001,4,4326,NONE"},
      {"'MultiPolygon'", "'xy'", "t,g,6,2,4326,NONE"},
      {"'linestringm'", nullptr, "t,g,2002,3,4326,NONE"},
      {"2001", "'xym'", "t,g,2001,3,4326,NONE"},
      {"3003", "4", "t,g,3003,4,4326,NONE"},
      {"0", "'NOT NULL'", "t,g,0,2,4326,NONE"},
      {"1", "3", "ERROR: Dimension and geometry type mismatch for AddGeometryType"},
      {"'pointz'", "'xym'", "ERROR: Dimension and geometry type mismatch for AddGeometryType"},
      {"7", nullptr, "ERROR: Unsupported geometry type for AddGeometryColumn"},
      {"'ST_CurveM'", nullptr, "ERROR: Unsupported geometry type for AddGeometryColumn"},
      {"1015", nullptr, "ERROR: Unsupported geometry type for AddGeometryColumn"},
      {"8", nullptr, "ERROR: Unrecognized geometry type for AddGeometryColumn"},
      {"4001", nullptr, "ERROR: Unrecognized geometry type for AddGeometryColumn"},
      {"-1", nullptr, "ERROR: Unrecognized geometry type for AddGeometryColumn"},
      {"'pointmz'", nullptr, "ERROR: Unrecognized geometry type for AddGeometryColumn"},
      {"1.5", nullptr, "ERROR: Invalid type for argument 5 for AddGeometryColumn"},
      {"1", "6", "ERROR: Invalid dimension for AddGeometryColumn"},
      {"1", "'xyzmm'", "ERROR: Invalid dimension for AddGeometryColumn"},
      {"1", "2.0", "ERROR: Invalid type for argument 6 for AddGeometryColumn"},
  };
  for (const Case& c : cases) {
    Db db;
    make_registry(db);
    const std::string call = std::string("SELECT AddGeometryColumn('main', 't', 'g', 4326, ") +
                             c.type +
                             (c.dimension != nullptr ? std::string(", ") + c.dimension : "") + ")";
    const std::string result = db.text(call);
    if (std::string(c.expected).rfind("ERROR", 0) == 0) {
      EXPECT_EQ(result, c.expected) << call;
      // A refused call leaves the table as it was.
      EXPECT_EQ(db.text("SELECT count(*) FROM pragma_table_info('t')"), "2") << call;
    } else {
      EXPECT_EQ(result, "1") << call;
      EXPECT_EQ(registrations(db), c.expected) << call;
    }
  }
}

TEST(AddGeometryColumn, ArgumentsAndTableChecks)
{
  struct Case {
    const char* call;
    const char* expected;
  } cases[] = {
      {"AddGeometryColumn('main', 't', 'g', 4326)",
       "Invalid number of arguments for AddGeometryColumn"},
      {"AddGeometryColumn(1, 't', 'g', 4326, 1)",
       "Invalid type for argument 1 for AddGeometryColumn"},
      {"AddGeometryColumn('main', 5, 'g', 4326, 1)",
       "Invalid type for argument 2 for AddGeometryColumn"},
      {"AddGeometryColumn('main', 't', 'g', '4326', 1)",
       "Invalid type for argument 4 for AddGeometryColumn"},
      {"AddGeometryColumn('main', 't', 'g', 4326, 1, 2, 'maybe')",
       "Invalid not_null option for AddGeometryColumn"},
      {"AddGeometryColumn('main', 't', 'g', 4326, 1, 2, 3)",
       "Invalid type for not_null for AddGeometryColumn"},
      {"AddGeometryColumn('main', 't', printf('%.33c', 'c'), 4326, 1)",
       "Column name too long for AddGeometryColumn"},
      {"AddGeometryColumn('main', printf('%.161c', 't'), 'g', 4326, 1)",
       "Table name too long for AddGeometryColumn"},
      {"AddGeometryColumn('main', 'missing', 'g', 4326, 1)",
       "AddGeometryColumn: Table main.missing not found."},
      {"AddGeometryColumn('main', 't', 'g', 99, 1)", "AddGeometryColumn: srid not found."},
      {"AddGeometryColumn('main', 'w', 'g', 4326, 1)",
       "WITHOUT ROWID tables may not have geometry columns."},
      {"AddGeometryColumn('main', 'full', 'g', 4326, 1, 'NOT NULL')",
       "AddGeometryColumn: NOT NULL can only be specified for empty tables"},
      {"AddGeometryColumn('main', 'full', 'g', 4326, 1, 2, 'not null')",
       "AddGeometryColumn: NOT NULL can only be specified for empty tables"},
      {"AddGeometryColumn('main', 't', 'id', 4326, 1)",
       "AddGeometryColumn: Unable to add column id to main.t:1:'duplicate column name: id'"},
      {"AddGeometryColumn('nowhere', 't', 'g', 4326, 1)",
       "AddGeometryColumn failed with SQLite error 1:'no such table: nowhere.sqlite_master':[1]"},
  };
  for (const Case& c : cases) {
    Db db;
    make_registry(db);
    ASSERT_EQ(db.exec("CREATE TABLE w (a TEXT PRIMARY KEY) WITHOUT  ROWID;"
                      "CREATE TABLE full (id INTEGER PRIMARY KEY); INSERT INTO full VALUES (1);"),
              "");
    EXPECT_EQ(db.text(std::string("SELECT ") + c.call), std::string("ERROR: ") + c.expected)
        << c.call;
    EXPECT_EQ(registrations(db), "NULL") << c.call;
  }

  Db bare;
  ASSERT_EQ(bare.exec("CREATE TABLE t (id INTEGER PRIMARY KEY);"), "");
  EXPECT_EQ(bare.text("SELECT AddGeometryColumn('main', 't', 'g', 0, 1)"),
            "ERROR: OGC metadata tables not found, run CreateOGCTables before AddGeometryColumn");
}

TEST(AddGeometryColumn, RegistersOnceUnderTheStoredNameWithSridZeroForMinusOne)
{
  Db db;
  make_registry(db);
  ASSERT_EQ(db.exec("CREATE TABLE Roads (id INTEGER PRIMARY KEY);"), "");
  EXPECT_EQ(db.text("SELECT AddGeometryColumn(NULL, 'ROADS', 'Shape', -1, 'ST_LINESTRING')"), "1");
  EXPECT_EQ(registrations(db), "Roads,Shape,2,2,0,NONE");
  EXPECT_EQ(db.text("SELECT AddGeometryColumn('main', 'roads', 'other', 0, 2)"),
            "ERROR: AddGeometryColumn: Only 1 geometry column is currently allowed per table");
  EXPECT_EQ(db.text("SELECT count(*) FROM pragma_table_info('Roads') WHERE name = 'other'"), "0");
  // The next registration gets the next gcid.
  EXPECT_EQ(db.text("SELECT AddGeometryColumn('main', 't', 'g', 4326, 1)"), "2");
}

TEST(AddGeometryColumn, ColumnAcceptsOnlyCompressedBlobs)
{
  Db db;
  make_registry(db);
  ASSERT_EQ(db.exec("CREATE TABLE n (id INTEGER PRIMARY KEY);"), "");
  ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 't', 'g', 0, 1)"), "1");
  ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 'n', 'g', 0, 1, 'NOT NULL')"), "2");
  struct Case {
    const char* value;
    bool nullable_ok;
    bool not_null_ok;
  } cases[] = {
      {"x'64000000000000000000000000000000000000'", true, true}, // 19 bytes
      {"x'640000000000000000000000000000000000'", true, true},   // 18 bytes
      {"x'6400000000000000000000000000000000'", false, false},   // 17 bytes
      {"x'650000000000000000000000000000000000'", false, false}, // wrong first byte
      {"'d00000000000000000'", false, false},                    // text, 18 characters
      {"1", false, false},
      {"NULL", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(db.exec(std::string("INSERT INTO t (g) VALUES (") + c.value + ")").empty(),
              c.nullable_ok)
        << c.value;
    EXPECT_EQ(db.exec(std::string("INSERT INTO n (g) VALUES (") + c.value + ")").empty(),
              c.not_null_ok)
        << c.value;
  }
  // A row without a geometry is refused by the NOT NULL column.
  EXPECT_NE(db.exec("INSERT INTO n (id) VALUES (100)"), "");
}

TEST(AddGeometryColumn, NamesAreIdentifiersNeverStatementText)
{
  Db db;
  make_registry(db);
  const std::string table = "a\"b'; DROP TABLE t; --";
  ASSERT_EQ(db.exec("CREATE TABLE \"a\"\"b'; DROP TABLE t; --\" (id INTEGER PRIMARY KEY);"), "");
  EXPECT_EQ(db.text("SELECT AddGeometryColumn('main', 'a\"b''; DROP TABLE t; --', 'g\"''x', 0, 1)"),
            "1");
  EXPECT_EQ(db.text("SELECT f_table_name || '|' || f_geometry_column FROM st_geometry_columns"),
            table + "|g\"'x");
  EXPECT_EQ(db.text("SELECT count(*) FROM pragma_table_info('a\"b''; DROP TABLE t; --') WHERE name "
                    "= 'g\"''x'"),
            "1");
  EXPECT_EQ(db.text("SELECT count(*) FROM t"), "0");
  // A schema name that is no database is an error, never text of a statement.
  EXPECT_EQ(db.text("SELECT AddGeometryColumn('main\".t; --', 't', 'g', 0, 1)").rfind("ERROR: ", 0),
            0u);
  EXPECT_EQ(db.text("SELECT AddGeometryColumn(printf('%.300c', 's'), 't', 'g', 0, 1)")
                .rfind("ERROR: ", 0),
            0u);
}

TEST(AddGeometryColumn, ALeadingByteOrderMarkStaysInTheNames)
{
  // U+FEFF, handed to SQLite as the first unit of a UTF-16 text, is
  // dropped as a byte order mark; the table then seems not to exist.
  const std::string mark = "\xEF\xBB\xBF";
  {
    Db db;
    make_registry(db);
    const std::string table = mark + "t2";
    const std::string column = mark + "g";
    ASSERT_EQ(db.exec("CREATE TABLE \"" + table + "\" (id INTEGER PRIMARY KEY);"), "");
    EXPECT_EQ(db.text("SELECT AddGeometryColumn('main', '" + table + "', '" + column + "', 0, 1)"),
              "1");
    EXPECT_EQ(db.text("SELECT f_table_name || '|' || f_geometry_column FROM st_geometry_columns"),
              table + "|" + column);
    EXPECT_EQ(
        db.text("SELECT CreateSpatialIndex('main', '" + table + "', '" + column + "', 'rtreexy')"),
        "1");
    EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master WHERE name = 'st_spindex__" + table +
                      "_" + column + "'"),
              "1");
  }
}

TEST(AddGeometryColumn, AttachedSchemaGetsTheRegistration)
{
  const std::string path = temp_path("aux_geocols.db");
  std::remove(path.c_str());
  {
    Db db;
    make_registry(db);
    ASSERT_EQ(db.exec("ATTACH '" + path + "' AS aux;"), "");
    make_registry(db, "aux");
    EXPECT_EQ(db.text("SELECT AddGeometryColumn('aux', 't', 'g', 4326, 1)"), "1");
    EXPECT_EQ(registrations(db, "aux"), "t,g,1,2,4326,NONE");
    EXPECT_EQ(registrations(db), "NULL");
    EXPECT_EQ(db.text("SELECT count(*) FROM pragma_table_info('t') WHERE name = 'g'"), "0");
    EXPECT_EQ(db.text("SELECT count(*) FROM pragma_table_info('t', 'aux') WHERE name = 'g'"), "1");
  }
  std::remove(path.c_str());
}

// The index table and the four triggers of t.g, made by the index layer's
// own builders.
void make_index(Db& db, const char16_t* table)
{
  std::string name = "st_spindex__";
  for (const char16_t* p = table; *p; ++p)
    name += static_cast<char>(*p);
  ASSERT_EQ(db.exec("CREATE VIRTUAL TABLE \"" + name +
                    "_g\" USING rtree(pkid, minx, maxx, miny, maxy);"
                    "UPDATE st_geometry_columns SET spatial_index_type = 'RTREEXY';"),
            "");
  for (int type = 0; type < 4; ++type) {
    db_wide_buffer sql;
    ASSERT_EQ(
        db_make_spindex_trigger_create_statement(u"main", table, u"g", nullptr, 2, type, &sql), 0);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare16_v2(db.get(), db_wide_buffer_text(&sql), -1, &stmt, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db.get());
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    db_wide_buffer_free(&sql);
  }
}

std::string schema_objects(Db& db)
{
  return db.text("SELECT group_concat(type || ':' || name || '@' || tbl_name, ' ') FROM (SELECT "
                 "type, name, tbl_name "
                 "FROM sqlite_master WHERE type = 'trigger' OR sql LIKE 'CREATE VIRTUAL TABLE%' "
                 "ORDER BY type, name)");
}

TEST(DropGeometryMetadata, RemovesRegistrationIndexAndTriggersButKeepsTheColumn)
{
  Db db;
  make_registry(db);
  ASSERT_EQ(db.exec("CREATE TABLE u (id INTEGER PRIMARY KEY);"), "");
  EXPECT_EQ(db.text("SELECT DropGeometryMetadata('main', 'u')"), "0");
  EXPECT_EQ(db.text("SELECT DropGeometryMetadata('main', 'nothing')"), "0");

  ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 't', 'g', 4326, 1)"), "1");
  make_index(db, u"t");
  ASSERT_EQ(schema_objects(db).find("st_insert_trigger_t_g") != std::string::npos, true);
  EXPECT_EQ(db.text("SELECT DropGeometryMetadata(NULL, 'T')"), "1");
  EXPECT_EQ(registrations(db), "NULL");
  EXPECT_EQ(schema_objects(db), "NULL");
  EXPECT_EQ(db.text("SELECT count(*) FROM pragma_table_info('t') WHERE name = 'g'"), "1");

  // Triggers left behind by an index that is no longer recorded go too.
  ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 'u', 'g', 4326, 1)"), "2");
  make_index(db, u"u");
  ASSERT_EQ(db.exec("UPDATE st_geometry_columns SET spatial_index_type = 'NONE'"), "");
  EXPECT_EQ(db.text("SELECT DropGeometryMetadata('main', 'u')"), "1");
  EXPECT_EQ(schema_objects(db), "table:st_spindex__u_g@st_spindex__u_g");
}

// Another connection's write lock (shared cache: the table is locked) stops
// the drop, and the call says so instead of reporting a count.
TEST(DropGeometryMetadata, LockedDatabaseIsAFailure)
{
  const std::string path = temp_path("busy_drop.db");
  std::remove(path.c_str());
  {
    Db db(path);
    make_registry(db);
    ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 't', 'g', 4326, 1)"), "1");
    make_index(db, u"t");
    Db other(path);
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE;"), "");
    const std::string result = db.text("SELECT DropGeometryMetadata('main', 't')");
    EXPECT_EQ(result.rfind("ERROR: DropGeometryMetadata failed with SQLite error ", 0), 0u)
        << result;
    const std::string index_result = db.text("SELECT DropSpatialIndex('main', 't', 'g')");
    EXPECT_EQ(index_result.rfind("ERROR: DropSpatialIndex failed with SQLite error ", 0), 0u)
        << index_result;
    ASSERT_EQ(other.exec("ROLLBACK;"), "");
    EXPECT_EQ(registrations(db), "t,g,1,2,4326,RTREEXY");
    EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master WHERE name = 'st_spindex__t_g'"), "1");
  }
  std::remove(path.c_str());
}

TEST(RenameGeometryTable, CarriesRegistrationIndexAndTriggers)
{
  for (bool caller_renamed_first : {false, true}) {
    Db db;
    make_registry(db);
    ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 't', 'g', 4326, 1)"), "1");
    make_index(db, u"t");
    if (caller_renamed_first) {
      ASSERT_EQ(db.exec("ALTER TABLE t RENAME TO t2;"), "");
    }
    EXPECT_EQ(db.text("SELECT RenameGeometryTable('main', 't', 't2')"), "1");
    EXPECT_EQ(registrations(db), "t2,g,1,2,4326,RTREEXY");
    EXPECT_EQ(schema_objects(db),
              "table:st_spindex__t2_g@st_spindex__t2_g trigger:st_delete_trigger_t2_g@t2 "
              "trigger:st_insert_trigger_t2_g@t2 trigger:st_update1_trigger_t2_g@t2 "
              "trigger:st_update_trigger_t2_g@t2");
  }
}

TEST(RenameGeometryTable, NothingToDo)
{
  Db db;
  make_registry(db);
  ASSERT_EQ(db.exec("CREATE TABLE t2 (id INTEGER PRIMARY KEY);"), "");
  ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 't', 'g', 4326, 1)"), "1");
  // Both names present: nothing changes.
  EXPECT_EQ(db.text("SELECT RenameGeometryTable('main', 't', 't2')"), "0");
  EXPECT_EQ(registrations(db), "t,g,1,2,4326,NONE");
  // An unregistered table is renamed and nothing else happens.
  EXPECT_EQ(db.text("SELECT RenameGeometryTable('main', 't2', 't3')"), "0");
  EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master WHERE name = 't3'"), "1");
  EXPECT_EQ(db.text("SELECT RenameGeometryTable('main', 1, 't4')"),
            "ERROR: Invalid type for argument 2 for RenameGeometryTable");
  EXPECT_EQ(db.text("SELECT RenameGeometryTable('main', 't', printf('%.161c', 'n'))"),
            "ERROR: New Table name too long for RenameGeometryTable");
}

} // namespace

namespace {

// The registry tables with a feature table already in the contents.
const std::string geopackage_registry_sql = std::string(geopackage_metadata_sql) +
                                            "CREATE TABLE Roads (fid INTEGER PRIMARY KEY);"
                                            "INSERT INTO gpkg_contents (table_name, data_type, "
                                            "identifier) VALUES ('Roads', 'features', 'roads');";

TEST(AddGeometryColumn, GeoPackageColumnsTakeTheGeoPackageTypeNames)
{
  struct Case {
    const char* type;
    const char* expected; // registration, declared type
  } cases[] = {
      {"'ST_PointZ'", "roads,shape,POINT,0,1,0|POINT"},
      {"3006", "roads,shape,MULTIPOLYGON,0,1,1|MULTIPOLYGON"},
      {"'LineStringM'", "roads,shape,LINESTRING,0,0,1|LINESTRING"},
      {"0", "roads,shape,GEOMETRY,0,0,0|GEOMETRY"},
  };
  for (const Case& c : cases) {
    const std::string path = temp_path("add_column.gpkg");
    std::remove(path.c_str());
    {
      Db setup(path);
      ASSERT_EQ(setup.exec(geopackage_registry_sql), "");
    }
    {
      Db db(path);
      EXPECT_EQ(db.text(std::string("SELECT AddGeometryColumn('main', 'ROADS', 'Shape', -1, ") +
                        c.type + ")"),
                "1");
      EXPECT_EQ(db.text("SELECT (SELECT table_name || ',' || column_name || ',' || "
                        "geometry_type_name || ',' || "
                        "srs_id || ',' || z || ',' || m FROM gpkg_geometry_columns) || '|' || "
                        "(SELECT type FROM "
                        "pragma_table_info('Roads') WHERE name = 'Shape')"),
                c.expected)
          << c.type;
      // The table is in the contents already: its row stays as it was.
      EXPECT_EQ(db.text("SELECT group_concat(identifier) FROM gpkg_contents"), "roads");
      EXPECT_EQ(db.text("SELECT DropGeometryMetadata('main', 'roads')"), "1");
      EXPECT_EQ(db.text("SELECT count(*) FROM gpkg_geometry_columns"), "0");
      EXPECT_EQ(db.text("SELECT count(*) FROM gpkg_contents"), "0");
    }
    std::remove(path.c_str());
  }
}

TEST(RenameGeometryTable, GeoPackageContentsFollowTheTable)
{
  const std::string path = temp_path("rename.gpkg");
  std::remove(path.c_str());
  {
    Db setup(path);
    ASSERT_EQ(setup.exec(geopackage_registry_sql), "");
  }
  {
    Db db(path);
    ASSERT_EQ(db.text("SELECT AddGeometryColumn('main', 'Roads', 'geom', 0, 'LINESTRING')"), "1");
    EXPECT_EQ(db.text("SELECT RenameGeometryTable('main', 'Roads', 'Streets')"), "1");
    EXPECT_EQ(db.text("SELECT table_name || ',' || column_name FROM gpkg_geometry_columns"),
              "Streets,geom");
    EXPECT_EQ(db.text("SELECT group_concat(table_name || ',' || identifier || ',' || data_type) "
                      "FROM gpkg_contents"),
              "streets,Streets,features");
    EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master WHERE name = 'Streets'"), "1");
  }
  std::remove(path.c_str());
}

} // namespace
