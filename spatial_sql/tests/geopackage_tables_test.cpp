// EnterGpkgContents on GeoPackage files: the row it stores, its argument
// checks, the spatial reference taken from the registered columns, and
// AddGeometryColumn entering a table that has no contents row yet.
#include "test_db.h"

#include <gtest/gtest.h>

#include <string>

using namespace spatial_sql_test;

namespace {

class Geopackage_contents : public ::testing::Test {
protected:
  void SetUp() override
  {
    std::remove(path.c_str());
    {
      Db setup(path);
      ASSERT_EQ(setup.exec(std::string(geopackage_metadata_sql) + "CREATE TABLE Roads (fid INTEGER PRIMARY KEY);"),
                "");
    }
    db = std::make_unique<Db>(path);
  }
  void TearDown() override
  {
    db.reset();
    std::remove(path.c_str());
  }
  std::string contents()
  {
    return db->text("SELECT group_concat(r, ' | ') FROM (SELECT table_name || ',' || data_type || ',' || "
                    "identifier || ',' || ifnull(description, '-') || ',' || ifnull(min_x, '-') || ',' || "
                    "ifnull(max_y, '-') || ',' || srs_id AS r FROM gpkg_contents ORDER BY table_name)");
  }
  const std::string path = temp_path("contents.gpkg");
  std::unique_ptr<Db> db;
};

}  // namespace

TEST_F(Geopackage_contents, enters_and_replaces_a_table_row)
{
  EXPECT_EQ(db->text("SELECT EnterGpkgContents('main', 'Roads', 'roads')"), "1");
  EXPECT_EQ(contents(), "roads,features,roads,-,-,-,0");
  EXPECT_EQ(db->text("SELECT last_change GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T*Z' FROM gpkg_contents"),
            "1");
  // The same table again replaces its own row, with what is given now.
  EXPECT_EQ(db->text("SELECT EnterGpkgContents(NULL, 'roads', 'Main roads', 'All of them', '2014-02-03 04:05:06', "
                     "'12.5', 1, 20, 3)"),
            "2");
  EXPECT_EQ(contents(), "roads,features,Main roads,All of them,12.5,3.0,0");
  EXPECT_EQ(db->text("SELECT last_change FROM gpkg_contents"), "2014-02-03T04:05:06.000Z");

  // The srs_id of the table's registered columns.
  ASSERT_EQ(db->exec("CREATE TABLE rivers (fid INTEGER PRIMARY KEY);"
                     "INSERT INTO gpkg_geometry_columns VALUES ('rivers', 'geom', 'LINESTRING', -1, 0, 0)"),
            "");
  EXPECT_EQ(db->text("SELECT EnterGpkgContents('main', 'rivers', 'rivers')"), "3");
  EXPECT_EQ(db->text("SELECT srs_id FROM gpkg_contents WHERE table_name = 'rivers'"), "-1");
  ASSERT_EQ(db->exec("INSERT INTO gpkg_geometry_columns VALUES ('Rivers', 'other', 'POINT', 0, 0, 0)"), "");
  EXPECT_EQ(db->text("SELECT EnterGpkgContents('main', 'Rivers', 'rivers')"),
            "ERROR: Table Rivers has multiple spatial columns with different srids -- can not be added.");
}

TEST_F(Geopackage_contents, an_identifier_of_another_table_is_refused)
{
  ASSERT_EQ(db->text("SELECT EnterGpkgContents('main', 'Roads', 'shared')"), "1");
  EXPECT_EQ(db->text("SELECT EnterGpkgContents('main', 'Rivers', 'shared')"),
            "ERROR: EnterGpkgContents: Identifier 'shared' is already used by table 'roads'.");
  EXPECT_EQ(contents(), "roads,features,shared,-,-,-,0");
}

TEST_F(Geopackage_contents, argument_errors)
{
  const struct {
    const char* call;
    const char* expected;
  } cases[] = {
    {"EnterGpkgContents('main', 'Roads')", "Invalid number of arguments for EnterGpkgContents"},
    {"EnterGpkgContents('main', 'Roads', 'r', NULL, NULL, 1)", "Invalid number of arguments for EnterGpkgContents"},
    {"EnterGpkgContents(1, 'Roads', 'r')", "Invalid type for argument 1 for EnterGpkgContents"},
    {"EnterGpkgContents('main', 2, 'r')", "Invalid type for argument 2 for EnterGpkgContents"},
    {"EnterGpkgContents('main', 'Roads', 3)", "Invalid type for argument 3 for EnterGpkgContents"},
    {"EnterGpkgContents('main', 'Roads', 'r', 4)", "Invalid type for argument 4 for EnterGpkgContents"},
    {"EnterGpkgContents('main', 'Roads', 'r', NULL, 5)", "Invalid type for argument 5 for EnterGpkgContents"},
    {"EnterGpkgContents('main', 'Roads', 'r', NULL, 'yesterday')",
     "EnterGpkgContents: Invalid date string 'yesterday' for last change."},
    {"EnterGpkgContents('main', 'Roads', 'r', NULL, '2014-02-03 04:05:06.000000000000000000000')",
     "Last Change date too long for EnterGpkgContents"},
    {"EnterGpkgContents('main', 'Roads', 'r', NULL, NULL, 'x', 1, 2, 3)", "EnterGpkgContents: Invalid minx value"},
    {"EnterGpkgContents('main', 'Roads', 'r', NULL, NULL, 1, x'00', 2, 3)", "EnterGpkgContents: Invalid miny value"},
    {"EnterGpkgContents('main', 'Roads', 'r', NULL, NULL, 10, 1, 5, 3)", "EnterGpkgContents: Invalid envelope"},
    {"EnterGpkgContents('main', 'Roads', 'r', NULL, NULL, 1, 4, 5, 3)", "EnterGpkgContents: Invalid envelope"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(db->text(std::string("SELECT ") + c.call), std::string("ERROR: ") + c.expected) << c.call;
  EXPECT_EQ(db->text("SELECT EnterGpkgContents('main', '" + std::string(161, 't') + "', 'r')"),
            "ERROR: Table name too long for EnterGpkgContents");
  EXPECT_EQ(contents(), "NULL");
}

TEST_F(Geopackage_contents, add_geometry_column_enters_a_new_table)
{
  EXPECT_EQ(db->text("SELECT AddGeometryColumn('main', 'Roads', 'geom', 0, 'LINESTRING')"), "1");
  EXPECT_EQ(contents(), "roads,features,Roads,-,-,-,0");
}

TEST(Geopackage_contents_registration, only_geopackage_connections_have_the_function)
{
  Db plain;
  EXPECT_EQ(plain.text("SELECT EnterGpkgContents('main', 'Roads', 'roads')"),
            "ERROR: no such function: EnterGpkgContents");
}
