// The bookkeeping the database keeps for tables: object-id generators,
// stored extents of geodatabase layers and of a GeoPackage written by GDAL,
// virtual tables with their geometry metadata, the geometry views of a
// collection table and the statements that carry a changed key into
// related tables.
#include "catalog_fixture.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include "geometry/envelope.h"
#include "geometry/point.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Details::Table_schema;

namespace {

// Fixture for the bookkeeping tests. Its helpers read the system tables back with plain SQL, so a
// test compares what was stored and not what the table objects report.
class Table_support : public catalog_test::Catalog_test {
protected:
  void TearDown() override
  {
    // The check has to come before the base class's TearDown and is skipped when a test ends
    // without a database in db_.
    if (db_)
      expect_sound_file();
    Catalog_test::TearDown();
  }
  // A generator row carries no table name, only a registration id, so the name is looked up in the
  // registry and joined on that id.
  std::string generator(const std::string& table) const
  {
    return value("select g.base_id from GDB_RowIDGenerators g join GDB_TableRegistry r on "
                 "r.registration_id = g.registration_id where r.table_name = '" +
                 table + "'");
  }
  // Gives the eight bounds as minx|maxx|miny|maxy|minz|maxz|minm|maxm with '-' for NULL. In SQL a
  // NULL operand makes the whole || result NULL, so without coalesce one missing bound would hide
  // the other seven.
  std::string layer_bounds(const std::string& table) const
  {
    return value("select coalesce(minx, '-') || '|' || coalesce(maxx, '-') || '|' || "
                 "coalesce(miny, '-') || '|' || coalesce(maxy, '-') || '|' || coalesce(minz, "
                 "'-') || '|' || coalesce(maxz, '-') || '|' || coalesce(minm, '-') || '|' || "
                 "coalesce(maxm, '-') from GDB_Layers where table_name = '" +
                 table + "'");
  }
  std::shared_ptr<Table> create(const std::string& name)
  {
    Table_definition definition = catalog_test::table(name);
    return Table_schema::create(db_, definition, Create_option::fail_existing);
  }
  // Takes two corners, lower then upper, while layer_bounds lists minimum and maximum per axis:
  // envelope(-5, 2, 4, 20) reads there as -5|4|2|20.
  static Geometry::Envelope envelope(double x0, double y0, double x1, double y1)
  {
    return Geometry::Envelope(x0, y0, x1, y1);
  }
};

TEST_F(Table_support, the_generator_only_moves_up_past_the_id)
{
  create("Parcels");
  // A known start of 20 leaves room for ids below, at and above the generator's value.
  db_->execute_sql_("update GDB_RowIDGenerators set base_id = 20");
  struct Case {
    long long id;
    const char* after;
  };
  // The cases run in order on one row, and each starts from the value the last one left. 5 and 19
  // lie below 20 and change nothing; 20 is the next id to be given out, so the generator goes to
  // 21; 40 takes it to 41, and 7 must not pull it back.
  for (const Case& c :
       std::vector<Case>{{5, "20"}, {19, "20"}, {20, "21"}, {40, "41"}, {7, "41"}}) {
    // The name is passed in capitals although the table was created as "Parcels": the lookup must
    // ignore case.
    db_->update_oid_generator("PARCELS", c.id);
    EXPECT_EQ(c.after, generator("Parcels")) << c.id;
  }
  // All generators are joined into one text, so that a change to the row of some other table would
  // show too. An unknown table name is passed over without an exception.
  const std::string before = value("select group_concat(base_id) from GDB_RowIDGenerators");
  db_->update_oid_generator("Nowhere", 1000);
  EXPECT_EQ(before, value("select group_concat(base_id) from GDB_RowIDGenerators"));
}

TEST_F(Table_support, the_stored_extent_grows_by_the_ordinates_the_envelope_has)
{
  create("Parcels");
  // Z starts with values and M with NULL, so the updates below meet both a bound that can be
  // widened and one that has yet to be set.
  db_->execute_sql_("update GDB_Layers set minx = 0, maxx = 10, miny = 0, maxy = 10, minz = 1, "
                    "maxz = 2, minm = null, maxm = null where table_name = 'Parcels'");
  // A 2D envelope: the Z bounds stay, the M bounds stay NULL.
  db_->update_extent_("parcels", envelope(-5, 2, 4, 20));
  // Each side is widened by itself: minx is the smaller of 0 and -5, maxx stays 10 over 4, miny
  // stays 0 under 2, and maxy goes from 10 to 20.
  EXPECT_EQ("-5.0|10.0|0.0|20.0|1.0|2.0|-|-", layer_bounds("Parcels"));
  // An envelope with M fills the NULL M bounds and leaves Z.
  Geometry::Envelope measured = envelope(1, 1, 2, 2);
  measured.add_attribute(Geometry::Vertex_description::Semantics::enum_m);
  measured.set_interval(Geometry::Vertex_description::Semantics::enum_m, 0,
                        Geometry::Envelope_1D(3, 8));
  // The x and y range of 1 to 2 lies inside the stored bounds, so M is the one thing this call can
  // change.
  db_->update_extent_("Parcels", measured);
  EXPECT_EQ("-5.0|10.0|0.0|20.0|1.0|2.0|3.0|8.0", layer_bounds("Parcels"));
  // An empty envelope changes nothing.
  db_->update_extent_("Parcels", Geometry::Envelope());
  EXPECT_EQ("-5.0|10.0|0.0|20.0|1.0|2.0|3.0|8.0", layer_bounds("Parcels"));
}

// The GeoPackage written by ogr2ogr (tests/data/table_query.gpkg): an
// insert grows the contents row's x and y bounds and stamps last_change.
TEST_F(Table_support, a_geopackage_insert_grows_the_contents_bounds)
{
  const std::string file = path("wells.gpkg");
  // The test edits the GeoPackage, so it works on a copy and leaves the shared data file as it is.
  std::filesystem::copy_file(std::string(GAVLIN_TEST_DATA_DIR) + "/table_query.gpkg", file);
  std::shared_ptr<Database> gpkg = open_database(file);
  // Reads the contents row afresh at every call. last_change stands last, so the checks below can
  // cut it off at the final '|'.
  const auto contents = [&gpkg]() {
    return storage_test::query_text(
        storage_test::connection_of(gpkg).handle(),
        "select min_x || '|' || max_x || '|' || min_y || '|' || max_y || '|' || last_change "
        "from gpkg_contents where table_name = 'Wells'");
  };
  const std::string before = contents();
  // ogrinfo -so of the file: Extent: (500000, 6000000) - (505000, 6004500).
  ASSERT_EQ(0u, before.find("500000.0|505000.0|6000000.0|6004500.0|"));
  std::shared_ptr<Table> wells = Table_schema::open(gpkg, "Wells");
  // The point lies west and north of the stored extent, so min_x must drop to 499000 and max_y
  // rise to 6005000 while max_x and min_y stay.
  wells->insert({{"name", "new"},
                 {"geom", std::shared_ptr<Geometry::Geometry>(
                              std::make_shared<Geometry::Point>(499000.0, 6005000.0))}});
  const std::string after = contents();
  EXPECT_EQ(0u, after.find("499000.0|505000.0|6000000.0|6005000.0|")) << after;
  // The extent and count GDAL reports after its own driver appended the
  // same point (tests/data/table_edit_geopackage_ogrinfo.txt).
  char reported[160];
  // The strings behind the c_str() calls are temporaries that live until the end of this full
  // expression, so the pointers hold for the whole snprintf call. The extent goes in as min x, min
  // y, max x, max y, unlike the order in contents(). Text over 160 bytes would be cut and fail the
  // comparison.
  std::snprintf(reported, sizeof reported, "Feature Count: %s\nExtent: (%s, %s) - (%s, %s)\n",
                storage_test::query_text(storage_test::connection_of(gpkg).handle(),
                                         "select count(*) from Wells")
                    .c_str(),
                storage_test::query_text(storage_test::connection_of(gpkg).handle(),
                                         "select printf('%f', min_x) from gpkg_contents")
                    .c_str(),
                storage_test::query_text(storage_test::connection_of(gpkg).handle(),
                                         "select printf('%f', min_y) from gpkg_contents")
                    .c_str(),
                storage_test::query_text(storage_test::connection_of(gpkg).handle(),
                                         "select printf('%f', max_x) from gpkg_contents")
                    .c_str(),
                storage_test::query_text(storage_test::connection_of(gpkg).handle(),
                                         "select printf('%f', max_y) from gpkg_contents")
                    .c_str());
  EXPECT_EQ(storage_test::read_data_file("table_edit_geopackage_ogrinfo.txt"), reported);
  EXPECT_NE(before.substr(before.rfind('|')), after.substr(after.rfind('|')));
  // An empty envelope must leave the whole row alone, last_change included, as the comparison
  // covers the stamp too.
  gpkg->update_extent_("Wells", Geometry::Envelope());
  EXPECT_EQ(after, contents());
  // Updates and deletes stamp the table's last change as well.
  const auto stamped_after = [&](const std::function<void()>& edit) {
    // A fixed old stamp is set first, so an edit shows even when it falls within the same clock
    // tick as the edit before it.
    gpkg->execute_sql_("update gpkg_contents set last_change = '2000-01-01T00:00:00.000Z'");
    edit();
    return contents().substr(contents().rfind('|') + 1) != "2000-01-01T00:00:00.000Z";
  };
  EXPECT_TRUE(stamped_after([&] { wells->update(1, {{"name", "renamed"}}); }));
  EXPECT_TRUE(stamped_after([&] { wells->delete_rows({2}); }));
  EXPECT_EQ("0", storage_test::query_text(storage_test::connection_of(gpkg).handle(),
                                          "select count(*) from Wells where fid = 2"));
  EXPECT_EQ("renamed", storage_test::query_text(storage_test::connection_of(gpkg).handle(),
                                                "select name from Wells where fid = 1"));
  // The GeoPackage is a database of its own beside db_, so its integrity is checked here over its
  // own connection.
  EXPECT_EQ("ok", storage_test::query_text(storage_test::connection_of(gpkg).handle(),
                                           "PRAGMA integrity_check"));
}

// Virtual tables over SQLite's own fts4 module, which takes any column.
TEST_F(Table_support, virtual_tables_record_geometry_type_and_dimension)
{
  struct Case {
    int shape;
    bool z, m, indexed;
    const char* row; // geometry_type|coord_dimension|spatial_index_type
  };
  // The type code is a base number plus 1000 for Z and 2000 for M: a polygon with both is 6 + 1000
  // + 2000 = 3006, a point with M is 2001. The dimension is 2 for plain x and y, 3 with Z, 4 with
  // both, and 5 with M alone, which keeps that case apart from Z alone.
  const std::vector<Case> cases{
      {Geometry::Geometry::enum_polygon, true, true, false, "3006|4|-"},
      {Geometry::Geometry::enum_point, false, true, true, "2001|5|VIRTUALXY"},
      {Geometry::Geometry::enum_polyline, true, false, false, "1005|3|-"},
      {Geometry::Geometry::enum_multi_point, false, false, false, "4|2|-"},
      {Geometry::Geometry::enum_line, false, false, false, "2|2|-"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // All cases share one database, so the counter gives each its own table name.
    const std::string name = "Shapes" + std::to_string(n++);
    Table_definition definition;
    definition.set_name(name);
    Field_definition shape("SHAPE", c.shape, 4326);
    shape.set_has_z(c.z);
    shape.set_has_m(c.m);
    definition.add_field(shape, Create_option::fail_existing);
    // One case has a spatial index. For the others spatial_index_type must stay NULL, which the
    // query shows as '-'.
    if (c.indexed)
      definition.add_index(Index_definition("", Index_definition::Index_type::spatial, "SHAPE"),
                           Create_option::fail_existing);
    std::shared_ptr<Table> table = db_->create_virtual_table(definition, "fts4", {"SHAPE"});
    ASSERT_TRUE(table);
    EXPECT_EQ(c.row, value("select geometry_type || '|' || coord_dimension || '|' || "
                           "coalesce(spatial_index_type, '-') from st_geometry_columns where "
                           "f_table_name = '" +
                           name + "'"))
        << name;
    EXPECT_EQ("1",
              value("select count(*) from GDB_TableRegistry where table_name = '" + name + "'"));
    // Checks that some spatial reference was recorded for the column, without fixing which number
    // it has.
    EXPECT_EQ(
        "1", value("select srid > 0 from st_geometry_columns where f_table_name = '" + name + "'"));
  }
}

TEST_F(Table_support, a_virtual_table_without_geometry_is_only_an_item_and_a_table)
{
  Table_definition definition;
  definition.set_name("Words");
  definition.add_field(Field_definition("body", Value_type::text, Field_definition::nullable, 0),
                       Create_option::fail_existing);
  db_->create_virtual_table(definition, "fts4", {"body"});
  // The pattern lets the item's name carry a prefix before the table name.
  EXPECT_EQ("1", value("select count(*) from GDB_Items where Name like '%Words'"));
  // The exact name matters: fts4 adds shadow tables such as Words_content, which a pattern would
  // count as well.
  EXPECT_EQ("1", value("select count(*) from sqlite_master where name = 'Words'"));
  EXPECT_EQ("0", value("select count(*) from st_geometry_columns where f_table_name = 'Words'"));
  // Unlike the virtual tables with a shape above, one without geometry gets no registry row.
  EXPECT_EQ("0", value("select count(*) from GDB_TableRegistry where table_name = 'Words'"));
}

TEST_F(Table_support, unsupported_virtual_geometry_fields_create_nothing)
{
  for (int shape : {static_cast<int>(Geometry::Geometry::enum_envelope),
                    static_cast<int>(Geometry::Geometry::enum_bezier),
                    static_cast<int>(Geometry::Geometry::enum_elliptic_arc)}) {
    Table_definition definition;
    definition.set_name("Odd");
    // Adding the field has to succeed, since it stands outside the try block; the refusal must
    // come from create_virtual_table.
    definition.add_field(Field_definition("SHAPE", shape, 4326), Create_option::fail_existing);
    try {
      db_->create_virtual_table(definition, "fts4", {"SHAPE"});
      FAIL() << shape;
    } catch (const Invalid_shape_type_exception& e) {
      EXPECT_EQ(3007, e.code());
      EXPECT_EQ("Bezier, elliptic arc and envelope are not supported types for a geometry field",
                std::string(e.message()));
    }
    // The refusal must leave neither a catalog item nor a table. The name "Odd" serves every
    // shape, so a leftover would also upset the turns that follow.
    EXPECT_EQ("0", value("select count(*) from GDB_Items where Name like '%Odd'")) << shape;
    EXPECT_EQ("0", value("select count(*) from sqlite_master where name = 'Odd'")) << shape;
  }
}

TEST_F(Table_support, a_collection_table_opens_its_four_geometry_views_in_order)
{
  create("Parcels");
  const std::vector<std::shared_ptr<Table>> views =
      db_->create_geometry_collection_views("Parcels");
  std::vector<std::string> names;
  for (const std::shared_ptr<Table>& view : views)
    names.push_back(view->describe().get_name());
  // The names carry the temp schema, so the views belong to the connection and are not stored in
  // the file. Comparing whole vectors checks their number and order as well.
  EXPECT_EQ((std::vector<std::string>{"temp.Parcels_point", "temp.Parcels_multipoint",
                                      "temp.Parcels_line", "temp.Parcels_polygon"}),
            names);
}

// Origin keys are carried to the destination, or to the relationship table
// of an attributed class; a destination key only to a relationship table.
TEST_F(Table_support, foreign_key_updaters_rewrite_the_tables_that_hold_the_key)
{
  register_table(catalog_test::table("Owners", true));
  register_table(catalog_test::table("Parcels", true));
  register_table(catalog_test::table("Visits", true));
  // The link rows hold k1 twice and visit 5 twice, so each key change below has to reach two rows
  // and leave a third alone. Parcel b with k2 is the row that must stay in Parcels.
  db_->execute_sql_(
      "alter table Parcels add column OwnerID text; alter table Visits add column OwnerID text;"
      "create table OwnersVisits (RID integer primary key, OwnerID text, VisitID integer);"
      "insert into Parcels (OBJECTID, NAME, OwnerID) values (1, 'a', 'k1'), (2, 'b', 'k2');"
      "insert into OwnersVisits values (1, 'k1', 5), (2, 'k1', 6), (3, 'k3', 5)");
  register_relationship_class("OwnersParcels", "Owners", "Parcels");
  // A many-to-many class keeps its links in the table OwnersVisits, so both foreign keys, OwnerID
  // and VisitID, name columns of that table and not of Visits.
  Relationship_class_definition visits;
  visits.set_name("OwnersVisits");
  visits.set_origin_table("Owners");
  visits.set_destination_table("Visits");
  visits.set_origin_primary_key("GlobalID");
  visits.set_origin_foreign_key("OwnerID");
  visits.set_destination_primary_key("OBJECTID");
  visits.set_destination_foreign_key("VisitID");
  visits.set_cardinality(Relationship_class_definition::Cardinality::many_to_many);
  catalog().create_item({Item_type::relationship_class_item_type, "OwnersVisits"}, visits, nullptr);
  // The class item is tied to both its origin and its destination table, as the updaters are asked
  // for from either side.
  for (const char* table : {"Owners", "Visits"})
    catalog().create_relationship_between_items(
        Relationship_type::datasets_related_through, {Item_type::table_item_type, table},
        {Item_type::relationship_class_item_type, "OwnersVisits"});

  // Names are matched without regard to case. Two updaters are expected, one for Parcels and one
  // for OwnersVisits; Visits has an OwnerID column too but gets none, because its class has a
  // relationship table.
  std::vector<Command> owner_key = db_->create_foreign_key_updaters_("OWNERS", "globalid");
  ASSERT_EQ(2u, owner_key.size());
  // Parameter 1 is the new key and parameter 2 the old one. Swapped, the statements would look for
  // k9, find no row and change nothing.
  for (Command& command : owner_key) {
    command.bind(1, std::string("k9"));
    command.bind(2, std::string("k1"));
    command.execute();
  }
  EXPECT_EQ((std::vector<std::string>{"a:k9", "b:k2"}),
            rows("select NAME || ':' || OwnerID from Parcels order by OBJECTID"));
  EXPECT_EQ((std::vector<std::string>{"k9|5", "k9|6", "k3|5"}),
            rows("select OwnerID || '|' || VisitID from OwnersVisits order by RID"));

  std::vector<Command> visit_key = db_->create_foreign_key_updaters_("Visits", "OBJECTID");
  // Visits is the destination of one class, so the change goes to OwnersVisits alone.
  ASSERT_EQ(1u, visit_key.size());
  visit_key[0].bind(1, 50LL);
  visit_key[0].bind(2, 5LL);
  visit_key[0].execute();
  // Visit 5 becomes 50 in the first and third rows whatever their owner, and visit 6 stays. The k9
  // values come from the owner update above, so the two steps depend on their order.
  EXPECT_EQ((std::vector<std::string>{"k9|50", "k9|6", "k3|50"}),
            rows("select OwnerID || '|' || VisitID from OwnersVisits order by RID"));
  // The destination of a class without a relationship table, and a field
  // that is no key: no updater.
  EXPECT_TRUE(db_->create_foreign_key_updaters_("Parcels", "OwnerID").empty());
  EXPECT_TRUE(db_->create_foreign_key_updaters_("Owners", "NAME").empty());
}

} // namespace
