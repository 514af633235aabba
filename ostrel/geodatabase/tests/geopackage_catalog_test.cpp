// The read-only catalog of a GeoPackage made by GDAL: what it lists and
// finds, how feature tables are described (geometry field, spatial
// reference, extent, schema fields), and every refusal.
#include "catalog_fixture.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/geopackage_catalog.h"
#include "geodatabase/table_schema.h"
#include "geodatabase/workspace_definition.h"

#include "common/exception.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Strings = std::vector<std::string>;

namespace {

// Each test gets its own copy of the data file, because several of them run update and delete
// statements on it; the shared original must stay as it is for the others.
class Geopackage_catalog_test : public storage_test::Temp_folder_test {
protected:
  void SetUp() override
  {
    // The base set-up comes first, since path() below relies on the temporary folder.
    Temp_folder_test::SetUp();
    file_ = path("catalog.gpkg");
    // Without copy options, copy_file throws if the target already exists, so a leftover file
    // stops the set-up instead of being tested by mistake.
    std::filesystem::copy_file(std::string(GAVLIN_TEST_DATA_DIR) + "/geopackage_catalog.gpkg",
                               file_);
    db_ = open_database(file_);
  }
  void TearDown() override
  {
    // The fixture lets go of the database before the base class tears down the folder that holds
    // its file. A test that kept its own shared pointer would still hold the database at that
    // point.
    db_.reset();
    Temp_folder_test::TearDown();
  }
  Catalog_dataset_base& catalog() { return db_->get_catalog_dataset_(); }
  // Goes through the table schema instead of the catalog alone, so the result joins the geometry,
  // reference and extent with the ordinary fields such as "since" and "fid".
  Table_definition describe(const std::string& name)
  {
    return Details::Table_schema::describe(db_, name);
  }

  std::string file_;
  std::shared_ptr<Database> db_;
};

TEST_F(Geopackage_catalog_test, contents_are_listed_by_their_data_types)
{
  EXPECT_FALSE(catalog().is_geodatabase());
  EXPECT_EQ(2, db_->get_database_type());
  // The comparison is of the whole vector, so the order counts too. It is neither by name nor by
  // type: "Owners" stands between two feature tables. An entry whose data type is not recognised
  // is still listed, as unknown.
  EXPECT_EQ(catalog().list(),
            (std::vector<Catalog_item_reference>{{Item_type::tiles_item_type, "Imagery"},
                                                 {Item_type::table_item_type, "Parcels"},
                                                 {Item_type::table_item_type, "Wells"},
                                                 {Item_type::unknown_item_type, "Owners"},
                                                 {Item_type::table_item_type, "Unbounded"}}));
  // Filtering keeps the order of the full list and drops only the entries of other types, here
  // "Imagery" and "Owners".
  EXPECT_EQ((Strings{"Parcels", "Wells", "Unbounded"}), catalog().list(Item_type::table_item_type));
  EXPECT_EQ(Strings{"Imagery"}, catalog().list(Item_type::tiles_item_type));
  // The database's own listing, which the feature cache opens its sources
  // from, names the feature tables only.
  EXPECT_EQ((Strings{"Parcels", "Wells", "Unbounded"}), db_->list_(Database::table_item_type));
  // The database's listing answers a type it has nothing for with an empty list, whereas the
  // catalog's list() below throws for kinds it does not support.
  EXPECT_EQ(Strings{}, db_->list_(4));
  // Callers must know that the other kinds are not listed at all.
  for (Item_type type : {Item_type::domain_item_type, Item_type::range_domain_item_type,
                         Item_type::relationship_class_item_type})
    EXPECT_THROW(catalog().list(type), Item_not_found_exception);
}

TEST_F(Geopackage_catalog_test, only_feature_tables_exist_in_any_letter_case)
{
  // Being listed is not the same as existing: "Imagery" appears in list() as tiles, yet
  // item_exists denies it under either type. The last name contains quotes and must be compared as
  // plain text. Pasted into a query as name = '...', it would read name = 'Parcels' or '1'='1',
  // which holds for every row.
  const struct {
    Item_type type;
    const char* name;
    bool exists;
  } cases[] = {{Item_type::table_item_type, "Parcels", true},
               {Item_type::table_item_type, "pARCELS", true},
               {Item_type::table_item_type, "Owners", false},
               {Item_type::table_item_type, "Imagery", false},
               {Item_type::tiles_item_type, "Imagery", false},
               {Item_type::range_domain_item_type, "Parcels", false},
               {Item_type::workspace_item_type, "Workspace", false},
               {Item_type::table_item_type, "Parcels' or '1'='1", false}};
  for (const auto& c : cases)
    EXPECT_EQ(c.exists, catalog().item_exists({c.type, c.name})) << c.name;
}

TEST_F(Geopackage_catalog_test, a_feature_table_describes_with_its_geometry_reference_and_extent)
{
  using Semantics = Geometry::Vertex_description::Semantics;
  // Asked in another letter case than stored: the geometry is still found.
  const Table_definition parcels = describe("parcels");
  // The field is looked up by its value type, so the test need not assume the column's name. The
  // assertion after it is fatal because get_field() then uses that name.
  const std::string shape = parcels.get_field_name(Value_type::geometry);
  ASSERT_EQ("geom", shape);
  const Field_definition geometry = parcels.get_field(shape);
  EXPECT_EQ(Geometry::Geometry::enum_polygon, geometry.get_shape_type());
  EXPECT_TRUE(geometry.get_has_z());
  EXPECT_FALSE(geometry.get_has_m());
  EXPECT_EQ(Geometry_storage::geopackage, geometry.get_geometry_storage());
  // Two accessors are checked: this one carries the srid used in the file, while
  // get_spatial_reference() gives the reference object built from it, whose own id can differ.
  EXPECT_EQ(4326, geometry.get_spatial_ref()->get_srid());
  ASSERT_NE(nullptr, geometry.get_spatial_reference());
  const Geometry::Envelope extent = parcels.get_extent();
  // The four bounds are all different (10, 48, 13, 50), so swapped axes or a swapped minimum and
  // maximum would show up.
  EXPECT_EQ(10, extent.get_xmin());
  EXPECT_EQ(48, extent.get_ymin());
  EXPECT_EQ(13, extent.get_xmax());
  EXPECT_EQ(50, extent.get_ymax());
  // The geometry field has z, but the extent does not: the contents table of a GeoPackage stores
  // bounds for x and y only.
  EXPECT_FALSE(extent.has_attribute(Semantics::enum_z));
  EXPECT_EQ(10, parcels.get_field("since").get_width());
  EXPECT_EQ(Value_type::date, parcels.get_field("since").get_type());
  EXPECT_EQ("fid", parcels.get_field_name(Value_type::OID));

  const Field_definition wells = describe("Wells").get_field("geom");
  EXPECT_EQ(Geometry::Geometry::enum_point, wells.get_shape_type());
  EXPECT_FALSE(wells.get_has_z());
  EXPECT_EQ(32632, wells.get_spatial_ref()->get_srid());

  // An extent can be empty, so callers must test is_empty() before they use the corners.
  EXPECT_TRUE(describe("Unbounded").get_extent().is_empty());
  // A table that item_exists does not report can still be described. Having no geometry field
  // gives an empty name, not an exception.
  EXPECT_EQ("", describe("Owners").get_field_name(Value_type::geometry));
  // For a table, the catalog record holds no definition document, and its dataset id is -1. Code
  // that needs the definition has to go through the table schema, as describe() does.
  Item_record record = catalog().get_item_definition({Item_type::table_item_type, "Parcels"});
  EXPECT_FALSE(record.has_definition());
  EXPECT_EQ(-1, record.get_dataset_id());
}

// A reference named by an EPSG code (in any letter case) is made from the
// code and keeps its id; any other, and a code the library does not know,
// comes from the definition text. The table's srid is the file's either way.
TEST_F(Geopackage_catalog_test, a_reference_named_by_its_epsg_code_keeps_the_id)
{
  struct Case {
    const char* organization;
    int code;
    // A value of 0 is not an expected id; it selects the check on the definition text further
    // down.
    int id;
  };
  // The third row has a valid EPSG number under another organization, so the number alone must not
  // be used. The fourth has the right organization but an unknown number, and must fall back to
  // the text instead of failing.
  const Case cases[] = {
      {"EPSG", 32632, 32632}, {"epsg", 32632, 32632}, {"NONE", 32632, 0}, {"EPSG", 999999, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.organization) + " " + std::to_string(c.code));
    // Only the organization and its code change. The srs_id stays 32632, so "Wells" keeps pointing
    // at this row, and each pass overwrites both columns set by the pass before.
    db_->execute_sql_(
        "update gpkg_spatial_ref_sys set organization = '" + std::string(c.organization) +
        "', organization_coordsys_id = " + std::to_string(c.code) + " where srs_id = 32632");
    const Field_definition wells = describe("Wells").get_field("geom");
    EXPECT_EQ(32632, wells.get_spatial_ref()->get_srid());
    const auto reference = wells.get_spatial_reference();
    ASSERT_NE(nullptr, reference);
    if (c.id > 0)
      EXPECT_EQ(c.id, reference->get_ID());
    else
      EXPECT_NE(std::string::npos, reference->get_text().find("UTM")) << reference->get_text();
  }
}

TEST_F(Geopackage_catalog_test, geometry_type_names_map_without_letter_case)
{
  using G = Geometry::Geometry;
  // Single and multiple lines both become polylines, and both polygon forms become polygons, but
  // point and multipoint stay apart. Types without a counterpart, such as "CURVE", give unknown
  // and do not throw.
  const std::pair<const char*, int> cases[] = {
      {"POINT", G::enum_point},          {"multilinestring", G::enum_polyline},
      {"MultiPolygon", G::enum_polygon}, {"MULTIPOINT", G::enum_multi_point},
      {"LINESTRING", G::enum_polyline},  {"Polygon", G::enum_polygon},
      {"Geometry", G::enum_unknown},     {"GEOMETRYCOLLECTION", G::enum_unknown},
      {"CURVE", G::enum_unknown}};
  for (const auto& c : cases)
    EXPECT_EQ(c.second, Geometry_type_from_gpkg_type(c.first)) << c.first;
  EXPECT_EQ(Item_type::table_item_type, Item_type_from_gpkg_type("features"));
  EXPECT_EQ(Item_type::tiles_item_type, Item_type_from_gpkg_type("tiles"));
  // Unlike the geometry type names above, data types are matched in their exact letter case.
  EXPECT_EQ(Item_type::unknown_item_type, Item_type_from_gpkg_type("Features"));
  EXPECT_EQ("tiles", Gpkg_type_from_item_type(Item_type::tiles_item_type));
  // The two directions differ on failure: an unrecognised name gives the unknown type, but an item
  // type without a GeoPackage name throws.
  EXPECT_THROW(Gpkg_type_from_item_type(Item_type::workspace_item_type), Item_not_found_exception);
}

TEST_F(Geopackage_catalog_test, the_workspace_is_the_fixed_document)
{
  // The name "x" is arbitrary, as the workspace is found by its type alone. item_exists reports
  // false for this type, so a caller that asked there first would never get to this record.
  Item_record record = catalog().get_item_definition({Item_type::workspace_item_type, "x"});
  EXPECT_EQ(-1, record.get_dataset_id());
  const std::vector<unsigned char>& bytes = record.get_definition_bytes();
  ASSERT_FALSE(bytes.empty());
  // The bytes end with a zero that is counted in their size. The next check leaves it out with
  // end() - 1, which is why the bytes must first be known not to be empty.
  EXPECT_EQ(0, bytes.back());
  EXPECT_EQ(0, std::string(bytes.begin(), bytes.end() - 1)
                   .find("<DEWorkspace xsi:type=\"typens:DEWorkspace\" xmlns:xsi="));
  // The document is compared as text, so even the choice between an empty pair of tags and a
  // self-closing tag matters, as in the Name and Realm elements.
  EXPECT_NE(std::string::npos,
            std::string(bytes.begin(), bytes.end())
                .find("<CatalogPath>\\</CatalogPath><Name></Name><ChildrenExpanded>false"
                      "</ChildrenExpanded><WorkspaceType>wexoLocalDatabaseWorkspace"
                      "</WorkspaceType><WorkspaceFactoryProgID /><ConnectionString />"
                      "<ConnectionInfo xsi:nil=\"true\" /><Domains "
                      "xsi:type=\"typens:ArrayOfDomain\" /><MajorVersion>0</MajorVersion>"
                      "<MinorVersion>0</MinorVersion><BugfixVersion>0</BugfixVersion><Realm />"
                      "</DEWorkspace>"));
  Workspace_definition workspace;
  record.get_item_definition(workspace);
  // Starting from 1 shows that get_version() really writes the values: if it left them alone, the
  // sum would be 3 instead of 0.
  int major = 1, minor = 1, bugfix = 1;
  workspace.get_version(major, minor, bugfix);
  EXPECT_EQ(0, major + minor + bugfix);
}

TEST_F(Geopackage_catalog_test, lookups_of_other_kinds_and_missing_rows_are_refused)
{
  // The message tells the two refusals apart: an unsupported kind gives a fixed sentence, even for
  // "Imagery", which is listed, while a missing table gives the name that was asked for.
  const struct {
    Catalog_item_reference item;
    const char* message;
  } cases[] = {
      {{Item_type::range_domain_item_type, "Parcels"}, "Item type not supported by Geopackage"},
      {{Item_type::tiles_item_type, "Imagery"}, "Item type not supported by Geopackage"},
      {{Item_type::table_item_type, "Nowhere"}, "Nowhere"}};
  for (const auto& c : cases) {
    try {
      catalog().get_item_definition(c.item);
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << c.message;
    } catch (const Item_not_found_exception& error) {
      EXPECT_STREQ(c.message, error.message());
    }
  }
  // A geometry column whose spatial reference row is gone.
  db_->execute_sql_("delete from gpkg_spatial_ref_sys where srs_id = 32632");
  // The geometry column of "Wells" still refers to 32632, so the whole lookup fails; no record
  // without a reference is returned.
  EXPECT_THROW(catalog().get_item_definition({Item_type::table_item_type, "Wells"}),
               Item_not_found_exception);
}

TEST_F(Geopackage_catalog_test, every_writer_is_refused_and_the_relationship_queries_are_empty)
{
  Catalog_dataset_base& gpkg = catalog();
  const Table_definition table = catalog_test::table("New");
  const Catalog_item_reference item{Item_type::table_item_type, "Parcels"};
  const struct {
    // Each call is wrapped so that it runs inside the try block below, not while the table of
    // cases is being built. The lambdas capture by reference, so gpkg, table and item must be
    // declared before the cases.
    std::function<void()> call;
    const char* message;
  } cases[] = {{[&] { gpkg.create_catalog_dataset(db_); }, "Cannot create Geopackage databases"},
               {[&] { gpkg.create_item(item, table, nullptr); },
                "Cannot create datasets in Geopackage databases"},
               {[&] { gpkg.update_item(item, table, nullptr); },
                "Cannot update dataset schema in Geopackage databases"},
               {[&] { gpkg.delete_item(item); }, "Cannot delete datasets Geopackage databases"},
               {[&] {
                  gpkg.create_relationship_between_items(Relationship_type::dataset_in_folder, item,
                                                         item);
                },
                "Cannot create datasets in Geopackage databases"},
               {[&] { gpkg.delete_relationship_between_items(item, item); },
                "Cannot delete datasets Geopackage databases"}};
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.message;
    } catch (const Common::Not_implemented_exception& error) {
      // The texts are compared exactly, so a change of wording in the library has to be made here
      // too. Code and component are the same for every refusal, and the relationship calls share
      // their messages with create_item and delete_item.
      EXPECT_STREQ(c.message, error.message());
      EXPECT_EQ(4u, error.code());
      EXPECT_EQ(4u, error.component());
    }
  }
  EXPECT_FALSE(gpkg.relationship_exists(Relationship_type::dataset_in_folder, item, item));
  EXPECT_TRUE(gpkg.get_related_items_origins(item).empty());
  EXPECT_TRUE(gpkg.get_related_items_destinations(item).empty());
  Catalog_item_reference visited = item;
  bool called = false;
  // "Parcels" exists, yet the callback must not run even once.
  gpkg.for_each_relationship_class(visited, [&](Relationship_class_definition&) {
    called = true;
    return true;
  });
  EXPECT_FALSE(called);
}

TEST(Geopackage_catalog_open, a_file_with_neither_catalog_fails_with_the_contents_table_name)
{
  // The process id in the name keeps test runs going on at the same time from using the same file.
  const std::string file =
      (std::filesystem::temp_directory_path() / ("plain_" + std::to_string(::getpid()) + ".sqlite"))
          .string();
  {
    // The inner block releases this handle before the file is opened again below. The table gives
    // the database some content that belongs to neither kind of catalog.
    std::shared_ptr<Database> plain = Sqlite::create_database(file, false, 4096);
    plain->execute_sql_("create table t (a)");
  }
  try {
    // The failure is expected on opening, before any catalog method is called, and its message is
    // the name of the table that was not found.
    open_database(file);
    ADD_FAILURE() << "no catalog";
  } catch (const Item_not_found_exception& error) {
    EXPECT_STREQ("gpkg_contents", error.message());
  }
  // The checks above do not return from the test when they fail, so the file is removed in that
  // case too.
  Sqlite::delete_if_exists(file);
}

} // namespace
