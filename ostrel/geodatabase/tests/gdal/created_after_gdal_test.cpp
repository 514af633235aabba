// A program that uses GDAL on GeoPackages before it makes a geodatabase:
// GDAL's GeoPackage driver clears SQLite's process-wide automatic
// extensions, which is how the spatial SQL functions used to reach every
// new connection. Kept in an executable of its own, so that GDAL's effect
// on the process is the only thing that runs before the geodatabase.
#include "catalog_fixture.h"

#include "geodatabase/query_filter.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include "geometry/point.h"

#include <gdal.h>
#include <ogr_api.h>

#include <gtest/gtest.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

// Creates a GeoPackage with one point layer through GDAL, then opens and
// closes it again, as an application reading its own data with GDAL would.
void use_a_geopackage_with_gdal(const std::string& file)
{
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName("GPKG");
  ASSERT_NE(nullptr, driver);
  GDALDatasetH created = GDALCreate(driver, file.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
  ASSERT_NE(nullptr, created);
  ASSERT_NE(nullptr, GDALDatasetCreateLayer(created, "wells", nullptr, wkbPoint, nullptr));
  GDALClose(created);
  GDALDatasetH opened = GDALOpenEx(file.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, opened);
  EXPECT_NE(nullptr, GDALDatasetGetLayerByName(opened, "wells"));
  GDALClose(opened);
}

std::shared_ptr<Geometry::Geometry> point(double x, double y)
{
  return std::make_shared<Geometry::Point>(x, y);
}

std::shared_ptr<Geometry::Point> point_of(const Cursor& cursor)
{
  return std::static_pointer_cast<Geometry::Point>(
      static_cast<std::shared_ptr<Geometry::Geometry>>(Row_value(cursor["SHAPE"])));
}

class Created_after_gdal : public storage_test::Temp_folder_test {};

TEST_F(Created_after_gdal, a_geodatabase_is_created_edited_and_read)
{
  ASSERT_NO_FATAL_FAILURE(use_a_geopackage_with_gdal(path("gdal.gpkg")));

  std::shared_ptr<Database> db = create_database(path("after.geodatabase"));
  ASSERT_TRUE(db);
  Table_definition definition;
  definition.set_name("Wells");
  definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("NAME", Value_type::text, Field_definition::nullable, 50),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("SHAPE", Geometry::Geometry::enum_point, 4326),
                       Create_option::fail_existing);
  definition.add_index(Index_definition("", Index_definition::Index_type::spatial, "SHAPE"),
                       Create_option::fail_existing);
  std::shared_ptr<Table> table =
      Details::Table_schema::create(db, definition, Create_option::fail_existing);
  ASSERT_TRUE(table);

  const long long first = table->insert({{"NAME", "a"}, {"SHAPE", point(1, 2)}});
  const long long second = table->insert({{"NAME", "b"}, {"SHAPE", point(3, 4)}});
  table->update(second, {{"NAME", "moved"}, {"SHAPE", point(5, 6)}});

  Query_filter filter;
  filter.set_where_clause("OBJECTID = " + std::to_string(second));
  Cursor cursor = table->query(filter);
  ASSERT_TRUE(cursor.next());
  EXPECT_EQ("moved", static_cast<std::string>(Row_value(cursor["NAME"])));
  const std::shared_ptr<Geometry::Point> moved = point_of(cursor);
  ASSERT_TRUE(moved);
  // Stored coordinates are snapped to the layer's grid.
  EXPECT_NEAR(5, moved->get_x(), 1e-9);
  EXPECT_NEAR(6, moved->get_y(), 1e-9);
  EXPECT_FALSE(cursor.next());

  // The file opened again, on a new connection, still has its rows.
  db.reset();
  table.reset();
  db = open_database(path("after.geodatabase"));
  ASSERT_TRUE(db);
  std::shared_ptr<Table> reopened = Details::Table_schema::open(db, "Wells");
  ASSERT_TRUE(reopened);
  Query_filter all;
  all.set_where_clause("OBJECTID = " + std::to_string(first));
  Cursor again = reopened->query(all);
  ASSERT_TRUE(again.next());
  EXPECT_EQ("a", static_cast<std::string>(Row_value(again["NAME"])));
}

} // namespace
