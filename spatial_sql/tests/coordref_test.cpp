// Coordinate references and the per-connection lookup with its cache, in
// databases with a spatial reference table and in a GeoPackage.
#include "spatial_sql/coordref.h"

#include "spatial_sql/entry.h"

#include "test_db.h"

#include <gtest/gtest.h>

using namespace Gavlin_spatial_sql;
using namespace spatial_sql_test;

// Checks the rounding step derived from grid units, a reference set from text that names no
// system, and the lookup that finds references by database name and id. The lookup tests open a
// real connection, take its context from context_of, and let db_get_coordref fill that context's
// cache. The lookup answers in two ways, a SQLite result as its return value and a separate code
// through its last argument, so the tests check both. References it hands out are compared by
// pointer and not freed here, unlike the one made by SgCoordRefCreate.
TEST(Coordinate_reference, rounding_of_units)
{
  // The rounding is the largest power of ten not above 1/units, capped at 1. For 1001 units, 0.001
  // would already exceed 1/1001, so the answer drops to 0.0001; for 2 units, 0.5 drops to 0.1; for
  // 0.5 units, 2 is capped to 1.
  const struct {
    double units, rounding;
  } cases[] = {{10000, 0.0001}, {1, 1.0}, {0.5, 1.0}, {1000, 0.001}, {1001, 0.0001}, {2, 0.1}};
  for (const auto& c : cases) {
    // Starts at a value no case expects, so a call that returns 0 without writing the result fails
    // the comparison.
    double r = -1;
    EXPECT_EQ(SgsCalcCRound(c.units, &r), 0);
    EXPECT_DOUBLE_EQ(r, c.rounding) << c.units;
  }
}

TEST(Coordinate_reference, description_that_names_no_coordinate_system)
{
  SgCoordRef* r = nullptr;
  ASSERT_EQ(SgCoordRefCreate(&r), 0);
  // Unknown text is no failure: the call returns 0 and leaves both system pointers null, so code
  // that uses coordsys has to test it first.
  EXPECT_EQ(SgCoordRefSetByDescription(r, "not a coordinate system"), 0);
  EXPECT_EQ(r->coordsys, nullptr);
  EXPECT_EQ(r->vertcs, nullptr);
  SgCoordRefFree(r);
}

TEST(Coordinate_reference, lookup_caches_per_database_without_regard_to_case)
{
  const std::string other_path = temp_path("coordref_other.db");
  // A file left by an interrupted run would still hold the table and make the CREATE TABLE below
  // fail.
  std::remove(other_path.c_str());
  Db db;
  ASSERT_EQ(db.exec(spatial_reference_table_sql), "");
  ASSERT_EQ(db.exec("INSERT INTO st_spatial_reference_systems VALUES "
                    "(7, -100, -200, 10, -5, 1000, 0, 100, 3, 'no text')"),
            "");
  ASSERT_EQ(db.exec("ATTACH '" + other_path + "' AS other"), "");
  // Skips the 13 characters of "CREATE TABLE " so that the schema name can be put before the table
  // name. The shared constant has to begin with exactly that text.
  ASSERT_EQ(db.exec(std::string("CREATE TABLE other.") + (spatial_reference_table_sql + 13)), "");
  ASSERT_EQ(
      db.exec(
          "INSERT INTO other.st_spatial_reference_systems VALUES (7, 1, 2, 3, 4, 5, 6, 7, 8, '')"),
      "");

  spatial_sql_context* context = context_of(db);
  ASSERT_NE(context, nullptr);
  SgCoordRef* first = nullptr;
  SgCoordRef* again = nullptr;
  SgCoordRef* other = nullptr;
  int code = 1;
  ASSERT_EQ(db_get_coordref(db.get(), context, u"main", 7, &first, &code), SQLITE_OK);
  EXPECT_EQ(code, 0);
  // The values come from the row inserted into main: -100, 10, 1000 and 3 are its second, fourth,
  // sixth and ninth columns.
  EXPECT_EQ(first->false_x, -100);
  EXPECT_EQ(first->xy_units, 10);
  EXPECT_EQ(first->z_units, 1000);
  EXPECT_EQ(first->object_flags, 3);
  EXPECT_EQ(first->srid, 7);
  ASSERT_EQ(db_get_coordref(db.get(), context, u"MAIN", 7, &again, &code), SQLITE_OK);
  // The same pointer and an unchanged count show that "MAIN" was answered from the entry made for
  // "main".
  EXPECT_EQ(again, first);
  EXPECT_EQ(context->coordref_cache_count, 1);
  ASSERT_EQ(db_get_coordref(db.get(), context, u"other", 7, &other, &code), SQLITE_OK);
  EXPECT_NE(other, first);
  EXPECT_EQ(other->false_x, 1);
  EXPECT_EQ(context->coordref_cache_count, 2);

  // A missing id is reported, not cached: once the row exists it is found.
  SgCoordRef* missing = nullptr;
  // A missing id still returns SQLITE_OK; the failure is told through code alone.
  ASSERT_EQ(db_get_coordref(db.get(), context, u"main", 8, &missing, &code), SQLITE_OK);
  EXPECT_EQ(code, VMS_ERR_NO_SPATIAL_REFERENCE);
  EXPECT_EQ(context->coordref_cache_count, 2);
  ASSERT_EQ(
      db.exec("INSERT INTO st_spatial_reference_systems VALUES (8, 0, 0, 1, 0, 1, 0, 1, 0, '')"),
      "");
  ASSERT_EQ(db_get_coordref(db.get(), context, u"main", 8, &missing, &code), SQLITE_OK);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(missing->srid, 8);

  // The row functions pass the context's own schema: it finds main's
  // entry, never another database's entry of the same id.
  ASSERT_EQ(
      db.exec(
          "INSERT INTO other.st_spatial_reference_systems VALUES (9, 0, 0, 1, 0, 1, 0, 1, 0, '')"),
      "");
  SgCoordRef* own = nullptr;
  // Loads id 9 from the other database first, so the cache holds an entry with that id. A cache
  // search by id alone would then wrongly succeed in the next lookup.
  ASSERT_EQ(db_get_coordref(db.get(), context, u"other", 9, &other, &code), SQLITE_OK);
  ASSERT_EQ(code, 0);
  ASSERT_EQ(db_get_coordref(db.get(), context, context->schema, 9, &own, &code), SQLITE_OK);
  EXPECT_EQ(code, VMS_ERR_NO_SPATIAL_REFERENCE);
  ASSERT_EQ(db_get_coordref(db.get(), context, context->schema, 7, &own, &code), SQLITE_OK);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(own, first);

  // A database name with a quote is a quoted identifier, not SQL.
  EXPECT_EQ(db_get_coordref(db.get(), context, u"main\".st_x; --", 7, &missing, &code),
            SQLITE_ERROR);
  // Detaching closes the file before it is removed.
  ASSERT_EQ(db.exec("DETACH other"), "");
  std::remove(other_path.c_str());
}

TEST(Coordinate_reference, geopackage_references_take_the_library_defaults)
{
  Data_copy file("shapes.gpkg", "coordref.gpkg");
  Db db(file.path());
  spatial_sql_context* context = context_of(db);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(context->is_geopackage, 1);
  SgCoordRef* wgs84 = nullptr;
  int code = 1;
  // A null database name is accepted and finds the GeoPackage's own references.
  ASSERT_EQ(db_get_coordref(db.get(), context, nullptr, 4326, &wgs84, &code), SQLITE_OK);
  ASSERT_EQ(code, 0);
  EXPECT_NE(wgs84->coordsys, nullptr);
  EXPECT_EQ(wgs84->object_flags, 589952);
  EXPECT_GT(wgs84->xy_units, 1);
  EXPECT_GT(wgs84->xy_tolerance, 0);

  // "undefined" names no coordinate system the library knows: the
  // reference without one, with the placeholder grid.
  SgCoordRef* undefined = nullptr;
  ASSERT_EQ(db_get_coordref(db.get(), context, nullptr, 0, &undefined, &code), SQLITE_OK);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(undefined->coordsys, nullptr);
  EXPECT_EQ(undefined->false_x, -45035996.0495);
  EXPECT_EQ(undefined->xy_units, 10000000);
  // The rounding follows from the units as in the first test: 1/10000000 is 1e-7.
  EXPECT_DOUBLE_EQ(undefined->xy_rounding, 1e-7);
  EXPECT_STREQ(undefined->description, "UNKNOWN");
}
