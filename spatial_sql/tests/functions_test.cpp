// The scalar and aggregate SQL functions on real connections: geometry
// accessors over both blob formats (and a GeoPackage written by GDAL),
// approximate comparison, standard deviations and the id generators.

#include <gtest/gtest.h>

#include "functions_fixture.h"
#include "test_data_dir.h"

using namespace Gavlin_spatial_sql;
using namespace spatial_sql_test;

namespace {

// Runs the SQL functions on real connections and compares their answers with hand-worked values,
// with data files, or with values computed elsewhere. Blob builders make the geometry inputs,
// db.text binds them to the statement's parameters, and it returns a value, "NULL" or "ERROR: ..."
// as one string, so a single table of cases can hold all three outcomes. The geometry, comparison
// and deviation cases are independent of each other. The Next_RowID and GeoDatabaseType cases
// change the database as they go and have to stay in their order.
Bytes compressed_point(int points = 1)
{
  Compressed c;
  // Points step along x on the grid: (5, 7), then (6, 7) and so on.
  for (int i = 0; i < points; ++i)
    c.positions.push_back({5 + i, 7});
  return c.bytes();
}

} // namespace

TEST(Spatial_sql_functions, accessors_of_compressed_blobs)
{
  Db db;
  ASSERT_EQ(db.exec(spatial_reference_table_sql), "");
  // Grid values become coordinates as origin + grid / units. With the origin at (-100, -200) and
  // 10 units, grid point (5, 7) is (-99.5, -199.3), which the ST_MinX and ST_MaxY cases expect.
  ASSERT_EQ(
      db.exec(
          "INSERT INTO st_spatial_reference_systems VALUES (1, -100, -200, 10, 0, 1, 0, 1, 0, '')"),
      "");
  Compressed empty;
  empty.entity_byte = 0;
  empty.shape_type = 0;
  Bytes empty18 = empty.bytes();
  // The same empty geometry brought to exactly 18 bytes. ST_MinX has to answer NULL for it and not
  // an error.
  empty18.resize(18, 0);
  Compressed polygon;
  polygon.shape_type = 17;
  polygon.entity_byte = 8;
  // The last position repeats the first, which closes the ring.
  polygon.positions = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
  // A vertex at the least grid integer a blob can hold.
  Compressed least;
  // The least 64-bit integer must be converted to a double without wrapping: -2^63 / 10 - 100 is
  // about -9.22337e17.
  least.positions = {{std::numeric_limits<std::int64_t>::min(), 7}};
  // Six points in parts of the given sizes.
  const auto parts = [](std::vector<std::int64_t> table) {
    Compressed c;
    c.entity_byte = 0x42;
    c.shape_type = 9;
    c.positions = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    c.with_part_table = true;
    // The part sizes come from the case and need not add up to the six positions. With 3 and 2^63
    // - 1 the sum passes the largest 64-bit integer, so a validity check that simply adds the
    // sizes would overflow.
    c.part_table = std::move(table);
    return c.bytes();
  };
  // Blobs are bound to the parameters, and cases that write their argument in the SQL leave the
  // list empty. The functions treat bad input differently: ST_IsValid answers 0 for text and 1 for
  // NULL, while ST_IsEmpty raises one error for a value that is no blob and another for a blob it
  // cannot read.
  const struct {
    const char* sql;
    std::vector<Bytes> blobs;
    const char* expected;
  } cases[] = {
      {"SELECT ST_IsEmpty(?)", {empty.bytes()}, "1"},
      {"SELECT ST_IsEmpty(?)", {compressed_point()}, "0"},
      {"SELECT ST_IsEmpty(NULL)", {}, "NULL"},
      {"SELECT ST_IsEmpty('x')", {}, "ERROR: Invalid argument type, ST_IsEmpty"},
      {"SELECT ST_IsEmpty(x'6401')", {}, "ERROR: Invalid geometry type ST_IsEmpty"},
      {"SELECT ST_SRID(?)", {compressed_point()}, "1"},
      {"SELECT ST_GeometryType(?)", {polygon.bytes()}, "ST_POLYGON"},
      {"SELECT ST_GeometryType(?)", {empty.bytes()}, "UNKNOWN"},
      {"SELECT ST_IsValid('text')", {}, "0"},
      {"SELECT ST_IsValid(NULL)", {}, "1"},
      {"SELECT ST_IsValid(?)", {compressed_point()}, "1"},
      {"SELECT ST_IsValid(?)", {compressed_point(2)}, "0"},
      {"SELECT ST_IsValid(?)", {polygon.bytes()}, "1"},
      // Parts that hold more points than the integers can count.
      {"SELECT ST_IsValid(?)", {parts({3, std::numeric_limits<std::int64_t>::max()})}, "0"},
      {"SELECT ST_MinX(?)", {compressed_point()}, "-99.5"},
      {"SELECT ST_MaxY(?)", {compressed_point()}, "-199.3"},
      {"SELECT ST_MinX(?)", {empty18}, "NULL"},
      {"SELECT ST_MinX(?)", {least.bytes()}, "-9.22337203685478e+17"},
      {"SELECT ST_MaxX(NULL)", {}, "NULL"},
      {"SELECT ST_MinY(1)", {}, "ERROR: Invalid argument 1 type, ST_MinY"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(db.text(c.sql, c.blobs), c.expected) << c.sql;
}

TEST(Spatial_sql_functions, accessors_agree_with_gdal_on_its_geopackage)
{
  // The test inserts a row further down, so it works on a copy and leaves the shared data file as
  // it was.
  Data_copy file("shapes.gpkg", "functions.gpkg");
  Db db(file.path());
  std::ifstream csv(std::string(GAVLIN_TEST_DATA_DIR) + "/shapes_envelopes.csv");
  std::string line;
  // Drops the heading line, which would otherwise reach std::stod and throw.
  std::getline(csv, line);
  int rows = 0;
  while (std::getline(csv, line)) {
    std::stringstream fields(line);
    std::string id, type;
    double expected[4];
    std::getline(fields, id, ',');
    // The four numbers are read in the order minimum x, maximum x, minimum y, maximum y, and the
    // bounds array below has to list its functions in that order.
    for (double& v : expected) {
      std::string f;
      std::getline(fields, f, ',');
      v = std::stod(f);
    }
    std::getline(fields, type, ',');
    const char* bounds[] = {"ST_MinX", "ST_MaxX", "ST_MinY", "ST_MaxY"};
    // The doubles are compared exactly, with no tolerance, so the CSV has to carry enough digits
    // to give back the same values.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(db.real(std::string("SELECT ") + bounds[i] + "(geom) FROM shapes WHERE id = '" +
                        id + "'"),
                expected[i])
          << id << " " << bounds[i];
    EXPECT_EQ(db.text("SELECT ST_GeometryType(geom) FROM shapes WHERE id = '" + id + "'"), type)
        << id;
    EXPECT_EQ(db.text("SELECT ST_IsValid(geom) FROM shapes WHERE id = '" + id + "'"), "1") << id;
    EXPECT_EQ(db.text("SELECT ST_SRID(geom) FROM shapes WHERE id = '" + id + "'"), "4326") << id;
    ++rows;
  }
  // Guards against a silent pass: if the CSV could not be opened, the loop would run no rounds and
  // check nothing.
  EXPECT_EQ(rows, 6);

  // Hand-made GeoPackage blobs in the same connection.
  const struct {
    const char* sql;
    // The first argument of geopackage is the flags byte: 0x01 means little-endian, 0x10 an empty
    // geometry and 0x20 the extended kind, which is refused. WKB type 3003 is a polygon with z and
    // m and still reports ST_POLYGON. Type 8 is reported as UNKNOWN and counts as invalid.
    Bytes blob;
    const char* expected;
  } cases[] = {
      {"SELECT ST_IsEmpty(?)", geopackage(0x11, 4326, wkb_points(1, {{NAN, NAN}})), "1"},
      {"SELECT ST_MinX(?)", geopackage(0x11, 4326, wkb_points(1, {{NAN, NAN}})), "NULL"},
      {"SELECT ST_GeometryType(?)", geopackage(0x01, 4326, wkb_points(3003, {})), "ST_POLYGON"},
      {"SELECT ST_GeometryType(?)", geopackage(0x01, 4326, wkb_points(8, {})), "UNKNOWN"},
      {"SELECT ST_IsValid(?)", geopackage(0x01, 4326, wkb_points(8, {})), "0"},
      {"SELECT ST_SRID(?)", geopackage(0x21, 4326, wkb_points(1, {{1, 1}})),
       "ERROR: Invalid geometry type ST_SRID"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(db.text(c.sql, {c.blob}), c.expected) << c.sql;

  // GDAL's own triggers on its table call these functions and keep its
  // R-tree current.
  sqlite3_stmt* stmt = db.prepare("INSERT INTO shapes (id, geom) VALUES ('9', ?)",
                                  {geopackage(0x01, 4326, wkb_points(2, {{-7, 1}, {2, 30}}))});
  // A trigger that calls a missing or failing function would make this step fail, and the message
  // shows which.
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db.get());
  sqlite3_finalize(stmt);
  // The R-tree is keyed by fid, not by the text id, hence the inner query. The line from (-7, 1)
  // to (2, 30) has minimum x -7 and maximum y 30; both are exact in the 32-bit floats an R-tree
  // stores.
  EXPECT_EQ(db.text("SELECT minx || ',' || maxy FROM rtree_shapes_geom WHERE id = "
                    "(SELECT fid FROM shapes WHERE id = '9')"),
            "-7.0,30.0");
}

// Every header layout and every failure the envelope functions and
// ST_IsEmpty meet on a GeoPackage connection: envelopes of 4, 6 and 8
// values in both byte orders (the WKB read behind them), headers without
// one, empty geometries and blobs they must refuse.
TEST(Spatial_sql_functions, envelope_functions_over_every_geopackage_header)
{
  Data_copy file("shapes.gpkg", "envelopes.gpkg");
  Db db(file.path());
  // A polygon without rings has no coordinates of its own, so the bounds in those cases can come
  // from the header alone.
  const Bytes polygon = wkb_points(3, {});
  Bytes bad_order = geopackage(0x03, 4326, polygon, {1, 2, 3, 4});
  // The header takes 8 bytes and the four envelope doubles 32, so byte 40 is the first of the WKB,
  // its byte order. Only 0 and 1 are defined there.
  bad_order[40] = 2;
  const Bytes xyzm = geopackage(0x09, 4326, polygon, {7, 8, 9, 10, 0, 0, 0, 0});
  // Four ranges take 64 bytes after the 8-byte header, so the WKB would start at byte 72. Cutting
  // at 60 ends the blob inside its envelope.
  const Bytes cut(xyzm.begin(), xyzm.begin() + 60);
  // The columns differ in what they depend on. An unknown reference stops the envelope functions,
  // but not ST_IsEmpty or ST_GeometryType. A minimum above its maximum gives NULL bounds without
  // making the geometry empty, and the empty flag wins over an envelope that is present.
  const struct {
    const char* name;
    // Bits 1 to 3 of the flags byte tell which envelope follows: 0x03 holds 1 (xy), 0x05 holds 2
    // (xyz), 0x06 holds 3 (xym) and 0x09 holds 4 (xyzm), while 5 in 0x0B is undefined. Bit 0 is
    // the byte order, clear for big-endian. Values come as minimum and maximum pairs, so {-1, 2,
    // -3, 4, ...} has minimum x -1 and maximum y 4.
    Bytes blob;
    // ST_MinX, ST_MaxY, ST_IsEmpty, ST_GeometryType
    const char* expected[4];
  } cases[] = {
      {"xy, little-endian",
       geopackage(0x03, 4326, polygon, {1, 2, 3, 4}),
       {"1.0", "4.0", "0", "ST_POLYGON"}},
      {"xy, big-endian",
       geopackage(0x02, 4326, polygon, {1, 2, 3, 4}),
       {"1.0", "4.0", "0", "ST_POLYGON"}},
      {"xyz",
       geopackage(0x05, 4326, polygon, {-1, 2, -3, 4, 5, 6}),
       {"-1.0", "4.0", "0", "ST_POLYGON"}},
      {"xym, big-endian",
       geopackage(0x06, 4326, polygon, {-1, 2, -3, 4, 5, 6}),
       {"-1.0", "4.0", "0", "ST_POLYGON"}},
      {"xyzm", xyzm, {"7.0", "10.0", "0", "ST_POLYGON"}},
      {"xyzm, big-endian",
       geopackage(0x08, 4326, polygon, {7, 8, 9, 10, 0, 0, 0, 0}),
       {"7.0", "10.0", "0", "ST_POLYGON"}},
      {"no envelope: the WKB's",
       geopackage(0x01, 4326, wkb_points(2, {{3, -1}, {-2, 6}})),
       {"-2.0", "6.0", "0", "ST_LINESTRING"}},
      {"no envelope: the collection's parts'",
       geopackage(0x01, 4326,
                  wkb_collection({wkb_points(1, {{3, -1}}),
                                  wkb_collection({wkb_points(2, {{-2, 6}, {1, 1}})}, false)})),
       {"-2.0", "6.0", "0", "ST_GEOMETRYCOLLECTION"}},
      {"reversed envelope",
       geopackage(0x03, 4326, polygon, {2, 1, 3, 4}),
       {"NULL", "NULL", "0", "ST_POLYGON"}},
      {"empty with an envelope",
       geopackage(0x13, 4326, polygon, {1, 2, 3, 4}),
       {"NULL", "NULL", "1", "ST_POLYGON"}},
      {"unknown reference",
       geopackage(0x03, 999, polygon, {1, 2, 3, 4}),
       {"ERROR: ST_MinX failed with Velm error -255:'Spatial reference entry does not exist':[1]",
        "ERROR: ST_MaxY failed with Velm error -255:'Spatial reference entry does not exist':[1]",
        "0", "ST_POLYGON"}},
      {"extended",
       geopackage(0x23, 4326, polygon, {1, 2, 3, 4}),
       {"ERROR: ST_MinX: Invalid geometry type ", "ERROR: ST_MaxY: Invalid geometry type ",
        "ERROR: Invalid geometry type ST_IsEmpty", "ERROR: Invalid geometry type ST_GeometryType"}},
      {"indicator 5",
       geopackage(0x0B, 4326, polygon, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
       {"ERROR: ST_MinX: Invalid geometry type ", "ERROR: ST_MaxY: Invalid geometry type ",
        "ERROR: Invalid geometry type ST_IsEmpty", "ERROR: Invalid geometry type ST_GeometryType"}},
      {"WKB byte order 2",
       bad_order,
       {"ERROR: ST_MinX: Invalid geometry type ", "ERROR: ST_MaxY: Invalid geometry type ",
        "ERROR: Invalid geometry type ST_IsEmpty", "ERROR: Invalid geometry type ST_GeometryType"}},
      {"cut before its WKB",
       cut,
       {"ERROR: ST_MinX: Invalid geometry type ", "ERROR: ST_MaxY: Invalid geometry type ",
        "ERROR: Invalid geometry type ST_IsEmpty", "ERROR: Invalid geometry type ST_GeometryType"}},
  };
  // Has to keep the order of the expected texts, since both are read with the same index.
  const char* functions[] = {"ST_MinX", "ST_MaxY", "ST_IsEmpty", "ST_GeometryType"};
  for (const auto& c : cases)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(db.text(std::string("SELECT ") + functions[i] + "(?)", {c.blob}), c.expected[i])
          << c.name << " " << functions[i];

  // Arguments that are no blob, or a blob too short for any header.
  const struct {
    // The type of the argument is judged before its content: the text 'GP' is refused as a wrong
    // type, while an empty blob is refused as a wrong geometry. The last blob ends after 8 bytes,
    // although its flags byte 03 announces an envelope.
    const char* sql;
    const char* expected;
  } arguments[] = {
      {"SELECT ST_MinX(NULL)", "NULL"},
      {"SELECT ST_IsEmpty(NULL)", "NULL"},
      {"SELECT ST_MaxY('GP')", "ERROR: Invalid argument 1 type, ST_MaxY"},
      {"SELECT ST_IsEmpty(2.5)", "ERROR: Invalid argument type, ST_IsEmpty"},
      {"SELECT ST_MinX(x'')", "ERROR: ST_MinX: Invalid geometry type "},
      {"SELECT ST_IsEmpty(x'')", "ERROR: Invalid geometry type ST_IsEmpty"},
      {"SELECT ST_MinX(x'47500003E6100000')", "ERROR: ST_MinX: Invalid geometry type "},
  };
  for (const auto& a : arguments)
    EXPECT_EQ(db.text(a.sql), a.expected) << a.sql;
}

TEST(Spatial_sql_functions, approximate_equality)
{
  // Expected values from Python's math.ulp and struct bit patterns.
  const double big = 1e300;
  // The distance from 1e300 to the next larger double, so the cases below can count representable
  // steps: 16 steps apart is equal and 40 is not.
  const double ulp = std::nextafter(big, INFINITY) - big;
  // Counting steps between doubles is not enough by itself. 0 and 1e-300 have to be equal although
  // very many doubles lie between them, and infinity has to differ from the largest double
  // although they are neighbours.
  const struct {
    double a, b;
    bool equal;
  } cases[] = {
      {1.0, 1.0 + 1e-15, true},
      {1.0, 1.0001, false},
      {0.0, 1000.0, false},
      {0.0, 1e-300, true},
      {big, big + 16 * ulp, true},
      {big, big + 40 * ulp, false},
      {-big, big, false},
      {-2.5, -2.5, true},
      // Magnitudes whose mean or difference is past the largest double.
      {INFINITY, 5.0, false},
      {INFINITY, -INFINITY, false},
      {INFINITY, INFINITY, true},
      // An infinity is next to the largest double in the bits' order.
      {INFINITY, std::numeric_limits<double>::max(), false},
      {-INFINITY, -std::numeric_limits<double>::max(), false},
      {1.7e308, 1.6e308, false},
      {-1.7e308, -1e308, false},
      {1.7e308, -1.7e308, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(approx_equal(c.a, c.b), c.equal) << c.a << " " << c.b;

  Db db;
  EXPECT_EQ(db.text("SELECT ApproxEq(1.0, 1.0 + 1e-15)"), "1");
  EXPECT_EQ(db.text("SELECT ApproxEq(1.0, 1.0001)"), "0");
  // 9e999 is too large for a double, so SQLite reads it as infinity.
  EXPECT_EQ(db.text("SELECT ApproxEq(9e999, 5)"), "0");
  EXPECT_EQ(db.text("SELECT ApproxEq(9e999, 1.7976931348623157e308)"), "0");
  EXPECT_EQ(db.text("SELECT ApproxEq(NULL, 1)"), "NULL");
  // Text that reads as a number is converted and compared; other text is an error, as the next
  // case shows.
  EXPECT_EQ(db.text("SELECT ApproxEq('2', 2)"), "1");
  EXPECT_EQ(db.text("SELECT ApproxEq('abc', 1)"), "ERROR: Invalid argument type for ApproxEq");
}

TEST(Spatial_sql_functions, standard_deviations)
{
  Db db;
  // Text and NULL are skipped, so v counts as 2 and 4: the mean is 3 and the squared differences
  // add up to 2. The sample deviation is sqrt(2 / 1) = 1.414 and the population deviation sqrt(2 /
  // 2) = 1.
  ASSERT_EQ(
      db.exec("CREATE TABLE v (x); INSERT INTO v VALUES (2), (4), ('skip'), (NULL);"
              "CREATE TABLE w (x); INSERT INTO w VALUES (1.5), (2.25), (1e6), (-3.75), (42.0);"
              "CREATE TABLE one (x); INSERT INTO one VALUES (7);"
              "CREATE TABLE none (x); INSERT INTO none VALUES ('a');"
              // Squares past the largest double, and squares of denormals.
              "CREATE TABLE huge (x); INSERT INTO huge VALUES (1e308), (-1e308);"
              "CREATE TABLE spread (x); INSERT INTO spread VALUES (1e200), (3e200), (-5e200);"
              "CREATE TABLE tiny (x); INSERT INTO tiny VALUES (1e-320), (3e-320), (7e-321);"),
      "");
  // Expected values from Python's statistics.stdev and pstdev.
  const struct {
    // stddev is the sample form, the same as stddev_samp. A single value gives 0 in both forms,
    // although the sample formula would divide by n - 1 = 0. In huge the squares overflow, yet the
    // result, sqrt(2) * 1e308, still fits in a double.
    const char* sql;
    double expected;
  } cases[] = {
      {"SELECT stddev(x) FROM v", 1.4142135623730951},
      {"SELECT stddev_samp(x) FROM v", 1.4142135623730951},
      {"SELECT stddev_pop(x) FROM v", 1.0},
      {"SELECT stddev(x) FROM w", 447208.9001329734},
      {"SELECT stddev_pop(x) FROM w", 399995.80033609725},
      {"SELECT stddev(x) FROM one", 0.0},
      {"SELECT stddev_pop(x) FROM one", 0.0},
      {"SELECT stddev(x) FROM huge", 1.4142135623730951e+308},
      {"SELECT stddev_pop(x) FROM huge", 1e+308},
      {"SELECT stddev(x) FROM spread", 4.163331998932266e+200},
      {"SELECT stddev_pop(x) FROM spread", 3.39934634239519e+200},
  };
  // The tolerance is relative, because the expected values run from 0 to about 1e308. For an
  // expected 0 it is 0, so the answer has to be exact.
  for (const auto& c : cases)
    EXPECT_NEAR(db.real(c.sql), c.expected, std::fabs(c.expected) * 1e-15) << c.sql;
  // Denormals hold few digits: the answer is good to their last one.
  EXPECT_NEAR(db.real("SELECT stddev(x) FROM tiny"), 1.2505e-320, 1e-323);
  EXPECT_NEAR(db.real("SELECT stddev_pop(x) FROM tiny"), 1.0207e-320, 1e-323);
  // An infinite value leaves no deviation to tell.
  EXPECT_EQ(db.text("SELECT stddev(x) FROM (SELECT 9e999 AS x UNION ALL SELECT 1)"), "NULL");
  EXPECT_EQ(db.text("SELECT stddev(x) FROM none"), "NULL");
  // No rows at all give NULL, just as rows without a numeric value do.
  EXPECT_EQ(db.text("SELECT stddev_pop(x) FROM v WHERE 0"), "NULL");
}

TEST(Spatial_sql_functions, next_rowid_draws_from_the_generators)
{
  Db db;
  // Has to run before the tables are created, since their absence is what causes this error.
  EXPECT_EQ(db.text("SELECT Next_RowID('Parcels')"), "ERROR: Next_RowID requires a Geodatabase.");
  ASSERT_EQ(db.exec(id_tables_sql), "");
  // The columns are registration, base id, ids left and last id given. Parcels has one counted id,
  // 100, and an unlimited generator from 500, marked by -1. Roads has three ids from 20. Broken
  // has none left, which counts as corrupt.
  ASSERT_EQ(db.exec("INSERT INTO GDB_RowidGenerators VALUES (1, 100, 1, NULL), (1, 500, -1, NULL),"
                    "(2, 20, 3, NULL), (3, 9, 0, NULL)"),
            "");
  // Shows each generator as base/left/last. The ifnull is needed because joining a NULL makes the
  // whole string NULL, and group_concat would then skip that generator.
  auto generators = [&](int registration) {
    return db.text(
        "SELECT group_concat(base_id || '/' || num_ids || '/' || ifnull(last_id, '-'), ' ') FROM "
        "GDB_RowidGenerators WHERE registration_id = " +
        std::to_string(registration));
  };
  // The counted generator first, deleted with its last id; then the
  // unlimited one, which stays unlimited.
  EXPECT_EQ(db.text("SELECT Next_RowID('parcels')"), "100");
  // Generator 100 had one id left, so its row is gone after the draw; the unlimited one is still
  // untouched.
  EXPECT_EQ(generators(1), "500/-1/-");
  EXPECT_EQ(db.text("SELECT Next_RowID('main', 'Parcels')"), "500");
  EXPECT_EQ(db.text("SELECT Next_RowID(NULL, 'Parcels')"), "501");
  // Two draws gave 500 and 501, so the base is now 502 and the last id 501. The count stays at -1.
  EXPECT_EQ(generators(1), "502/-1/501");
  EXPECT_EQ(db.text("SELECT Next_RowID('Roads')"), "20");
  // One draw from 20/3/- moves the base to 21, leaves 2 ids and records 20 as the last one.
  EXPECT_EQ(generators(2), "21/2/20");

  const struct {
    const char* sql;
    const char* expected;
  } errors[] = {
      {"SELECT Next_RowID('Broken')", "ERROR: Next_RowID: Corrupted Generator entry."},
      {"SELECT Next_RowID('Nowhere')",
       "ERROR: Next_RowID: table not found or is not registered with geodatabase."},
      {"SELECT Next_RowID(5)", "ERROR: Invalid type for table argument for Next_RowID"},
      {"SELECT Next_RowID(5, 'Roads')", "ERROR: Invalid type for argument 1 for Next_RowID"},
      // Qualified by a database without the generators: no geodatabase either.
      {"SELECT Next_RowID('nodb', 'Roads')", "ERROR: Next_RowID requires a Geodatabase."},
  };
  for (const auto& e : errors)
    EXPECT_EQ(db.text(e.sql), e.expected) << e.sql;
  // The refused draw left the corrupt generator as it was.
  EXPECT_EQ(generators(3), "9/0/-");

  // Inside an open transaction the draw joins it.
  ASSERT_EQ(db.exec("BEGIN"), "");
  EXPECT_EQ(db.text("SELECT Next_RowID('Roads')"), "21");
  ASSERT_EQ(db.exec("ROLLBACK"), "");
  // The rollback also takes back the draw: 21 is the next id again, so an id drawn in a
  // transaction that is rolled back can be handed out a second time.
  EXPECT_EQ(generators(2), "21/2/20");

  // A generator ends at the largest integer, whether unlimited or counted,
  // and one whose base id is no integer is corrupt: each would give one id
  // over and over.
  ASSERT_EQ(db.exec("INSERT INTO GDB_TableRegistry VALUES (4, 'Unlimited'), (5, 'Counted'), "
                    "(6, 'Text'), (7, 'Real');"
                    "INSERT INTO GDB_RowidGenerators VALUES (4, 9223372036854775806, -1, NULL), "
                    "(5, 9223372036854775807, 5, NULL), (6, 'twelve', 3, NULL), (7, 2.5, 3, NULL)"),
            "");
  // The order matters, since each draw uses up an id. Unlimited starts one below the largest
  // integer and gives two ids before its row is gone. Counted starts at the largest integer and
  // gives one id, although its count says 5. After that, the error is the one for an unregistered
  // table.
  const struct {
    const char* sql;
    const char* expected;
  } ends[] = {
      {"SELECT Next_RowID('Unlimited')", "9223372036854775806"},
      {"SELECT Next_RowID('Unlimited')", "9223372036854775807"},
      {"SELECT Next_RowID('Unlimited')",
       "ERROR: Next_RowID: table not found or is not registered with geodatabase."},
      {"SELECT Next_RowID('Counted')", "9223372036854775807"},
      {"SELECT Next_RowID('Counted')",
       "ERROR: Next_RowID: table not found or is not registered with geodatabase."},
      {"SELECT Next_RowID('Text')", "ERROR: Next_RowID: Corrupted Generator entry."},
      {"SELECT Next_RowID('Real')", "ERROR: Next_RowID: Corrupted Generator entry."},
  };
  for (const auto& e : ends)
    EXPECT_EQ(db.text(e.sql), e.expected) << e.sql;
  // An INTEGER column keeps a value that it cannot convert without loss, so 'twelve' and 2.5
  // really are stored, and the refused draws leave them unchanged.
  EXPECT_EQ(generators(6) + " " + generators(7), "twelve/3/- 2.5/3/-");
}

TEST(Spatial_sql_functions, next_global_id_is_a_random_guid)
{
  Db db;
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string id = db.text("SELECT Next_GlobalID()");
    // 32 hexadecimal digits, 4 dashes and 2 braces make 38 characters. This is an ASSERT because
    // the checks below index into the string.
    ASSERT_EQ(id.size(), 38u);
    EXPECT_EQ(id.front(), '{');
    EXPECT_EQ(id.back(), '}');
    // Counting the opening brace, position 15 holds the version digit, 4 for a random GUID, and
    // position 20 holds the variant digit, which can be 8, 9, A or B.
    EXPECT_EQ(id[15], '4');
    EXPECT_NE(std::string("89AB").find(id[20]), std::string::npos) << id;
    for (int dash : {9, 14, 19, 24})
      EXPECT_EQ(id[std::size_t(dash)], '-');
    EXPECT_EQ(id.find_first_not_of("{}-0123456789ABCDEF"), std::string::npos);
    seen.insert(id);
  }
  // The set drops duplicates, so a size of 50 means that no id came twice.
  EXPECT_EQ(seen.size(), 50u);
}

TEST(Spatial_sql_functions, geodatabase_type)
{
  Db db;
  const std::string other = temp_path("kind_other.db");
  std::remove(other.c_str());
  ASSERT_EQ(db.exec("ATTACH '" + other + "' AS other"), "");
  EXPECT_EQ(db.text("SELECT GeoDatabaseType()"), "None");
  // The marker tables pile up in main, so each answer also shows which marker wins: the
  // geodatabase registry over the spatial type table, and the SpatiaLite table over both. The
  // answer changes on an open connection, so it cannot be fixed when the connection opens.
  ASSERT_EQ(db.exec("CREATE TABLE st_vtspindex_interface (x)"), "");
  EXPECT_EQ(db.text("SELECT GeoDatabaseType()"), "WexoSpatialType");
  ASSERT_EQ(db.exec("CREATE TABLE gdb_tableregistry (x)"), "");
  EXPECT_EQ(db.text("SELECT GeoDatabaseType(NULL)"), "WexoGeoDatabase");
  ASSERT_EQ(db.exec("CREATE TABLE spatialite_history (x)"), "");
  EXPECT_EQ(db.text("SELECT GeoDatabaseType('main')"), "SpatiaLite");
  // The markers in main do not affect the answer for another attached database.
  EXPECT_EQ(db.text("SELECT GeoDatabaseType('other')"), "None");
  ASSERT_EQ(db.exec("CREATE TABLE other.gpkg_contents (x)"), "");
  // gpkg_contents alone is enough for this answer, and the database name is matched without regard
  // to case.
  EXPECT_EQ(db.text("SELECT GeoDatabaseType('OTHER')"), "GeoPackage");
  EXPECT_EQ(db.text("SELECT GeoDatabaseType(1)"),
            "ERROR: Invalid argument type for GeoDatabaseType");
  // The text is the function's own, not SQLite's message for a wrong number of arguments, so the
  // function has to be registered in a way that accepts two.
  EXPECT_EQ(db.text("SELECT GeoDatabaseType('a', 'b')"),
            "ERROR: Too many arguments for GeoDatabaseType");
  // Only the start is compared, because the rest quotes SQLite's own message.
  EXPECT_EQ(db.text("SELECT GeoDatabaseType('nodb')")
                .rfind("ERROR: GeoDatabaseType failed with SQLite error 1:", 0),
            0u);
  ASSERT_EQ(db.exec("DETACH other"), "");
  std::remove(other.c_str());
}
