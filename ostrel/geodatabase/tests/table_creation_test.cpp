// Creating and registering tables in a real geodatabase file: the stored
// CREATE TABLE texts, the rows of the registry tables (dumped as the sqlite3
// shell lists them), the layer flags, indexes, and a failure half-way.
#include "gdb_fixture.h"

#include "geodatabase/change_tracking.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/table_creation.h"

#include "common/exception.h"

#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Strings = std::vector<std::string>;

namespace {

// The shape code passed to Field_definition for the SHAPE column. With neither z nor m set it
// yields multipolygon and xy, as the test of the geometry words shows.
constexpr int polygon = 27656;
// A projection passed as text instead of by id. Its spatial reference has the id 0 until creating
// a table registers it, which the custom reference test depends on.
constexpr char custom_projection[] =
    "PROJCS[\"Custom\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
    "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
    "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
    "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",12.345],"
    "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";

// OBJECTID, NAME (text of 50) and a polygon SHAPE.
Table_definition parcels(bool tracked)
{
  // The order of the fields is relied upon: several tests reach SHAPE as get_fields_()[2] to
  // change its dimensions or its spatial reference.
  Table_definition definition;
  definition.set_name("Parcels");
  definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("NAME", Value_type::text, Field_definition::nullable, 50),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("SHAPE", polygon, 4326), Create_option::fail_existing);
  definition.set_change_tracked(tracked);
  return definition;
}

// The tests on this class write to the file database in db_ and read it back with rows() and
// value(). The Table_creation_text tests only compare generated SQL and do without a database.
class Table_creation : public storage_test::Gdb_file_test {};

TEST(Table_creation_text, fields_are_declared_with_their_types_widths_and_constraints)
{
  // Tracking changes the constraints because a tracked table stores several versions of one row.
  // OBJECTID can then be neither primary key nor autoincrement, and GlobalID loses its unique.
  // Width 0 means no width is written, and a quote inside a name is doubled.
  struct Case {
    Field_definition field;
    bool tracked;
    const char* expected;
  } cases[] = {
      {Field_definition("OBJECTID", Value_type::OID, 0), false,
       "\"OBJECTID\" integer primary key autoincrement"},
      {Field_definition("OBJECTID", Value_type::OID, 0), true, "\"OBJECTID\" integer not null"},
      {Field_definition("NAME", Value_type::text, Field_definition::nullable, 50), false,
       "\"NAME\" text (50)"},
      {Field_definition("NAME", Value_type::text, Field_definition::not_nullable, 50), true,
       "\"NAME\" text (50) not null"},
      {Field_definition("NOTE", Value_type::text, Field_definition::nullable, 0), false,
       "\"NOTE\" text"},
      {Field_definition("GlobalID", Value_type::globalID, 0), false,
       "\"GlobalID\" uuidtext unique not null"},
      {Field_definition("GlobalID", Value_type::globalID, 0), true,
       "\"GlobalID\" uuidtext not null"},
      {Field_definition("COUNT", Value_type::int32, Field_definition::not_nullable, 0), false,
       "\"COUNT\" int32 not null"},
      {Field_definition("AREA", Value_type::float64, Field_definition::nullable, 0), true,
       "\"AREA\" float64"},
      {Field_definition("my \"odd\" name", Value_type::int16, 0), false,
       "\"my \"\"odd\"\" name\" int16"},
  };
  for (const Case& c : cases) {
    std::string text;
    create_sql(c.field, text, c.tracked);
    EXPECT_EQ(c.expected, text) << c.field.get_name() << " tracked " << c.tracked;
  }
  // The change-tracking columns, written for a tracked table.
  Strings columns;
  // The version columns fill themselves on insert: the start is the transaction time, the end a
  // date in the year 9999 that marks the current version. gdb_archive_oid takes over the primary
  // key that OBJECTID gives up.
  for (const Field_definition& field : get_change_tracking_fields()) {
    std::string text;
    create_sql(field, text, true);
    columns.push_back(text);
  }
  EXPECT_EQ(columns, (Strings{"\"gdb_from_date\" realdate default (gdb_transaction_time())",
                              "\"gdb_to_date\" realdate default (julianday('9999-12-31 23:59:59'))",
                              "\"gdb_archive_oid\" integer primary key autoincrement"}));
  // A name of 128 characters is the longest allowed, so 129 is the first length to be refused.
  std::string text;
  EXPECT_THROW(
      create_sql(Field_definition(std::string(129, 'a'), Value_type::int32, 0), text, false),
      Name_longer_than_128_characters_exception);
}

TEST(Table_creation_text, tables_leave_geometry_columns_out_and_add_the_version_columns)
{
  // SHAPE appears in neither text. The geometry column is added in a separate step after the table
  // exists, which is how a refused geometry column can leave a table to be undone.
  EXPECT_EQ(create_sql(parcels(false)),
            "create table \"Parcels\" (\"OBJECTID\" integer primary key autoincrement, \"NAME\" "
            "text (50))");
  EXPECT_EQ(create_sql(parcels(true)),
            "create table \"Parcels\" (\"OBJECTID\" integer not null, \"NAME\" text (50), "
            "\"gdb_from_date\" realdate default (gdb_transaction_time()), \"gdb_to_date\" realdate "
            "default (julianday('9999-12-31 23:59:59')), \"gdb_archive_oid\" integer primary key "
            "autoincrement)");
  // With the geometry column left out this definition has no columns at all, and SQL has no create
  // table statement for that, so it is refused.
  Table_definition shapes_only;
  shapes_only.set_name("Shapes");
  shapes_only.add_field(Field_definition("SHAPE", polygon, 4326), Create_option::fail_existing);
  EXPECT_THROW(create_sql(shapes_only), Invalid_argument_exception);
}

TEST(Table_creation_text, geometry_words_follow_the_shape_type_and_dimensions)
{
  struct Case {
    int shape;
    bool z;
    bool m;
    const char* type;
    const char* dimension;
  } cases[] = {
      {513, false, false, "point", "xy"},          {5122, true, false, "linestringz", "xyz"},
      {8710, false, true, "multipointm", "xym"},   {25607, true, true, "multilinestringzm", "xyzm"},
      {27656, false, false, "multipolygon", "xy"},
  };
  // The dimension word follows the two flags: xy with neither, xyz with z, xym with m, xyzm with
  // both. The type word carries the same letters at its end, so code 5122 with z becomes
  // linestringz.
  for (const Case& c : cases) {
    Field_definition field("SHAPE", c.shape, 4326);
    field.set_has_z(c.z);
    field.set_has_m(c.m);
    EXPECT_EQ(c.type, ogc_type_string(field));
    EXPECT_EQ(c.dimension, dimension_string(field));
  }
  // A code that belongs to no known shape is an internal error, not an empty word that would end
  // up in the SQL.
  EXPECT_THROW(ogc_type_string(Field_definition("SHAPE", 1234, 4326)),
               Common::Internal_error_exception);
}

TEST_F(Table_creation, a_feature_class_is_created_with_its_geometry_column_and_registry_rows)
{
  create_table_basic(db_, parcels(false));
  // 6 is the standard geometry code of a multipolygon and 2 its number of coordinates. The spatial
  // index is NONE because the definition asks for no index.
  EXPECT_EQ(rows("select f_table_name, f_geometry_column, geometry_type, coord_dimension, srid, "
                 "spatial_index_type from st_geometry_columns where f_table_name = 'Parcels'"),
            Strings{"Parcels|SHAPE|6|2|4326|NONE"});
  const std::string registration =
      value("select registration_id from GDB_TableRegistry where table_name = 'Parcels'");
  const std::string layer = value("select layer_id from GDB_Layers where table_name = 'Parcels'");
  // The registration date is in seconds since 1970, so the test accepts up to a minute between
  // creation and this query. The flags 16391 are 0x4007, the same value a tracked table extends by
  // 0x40000.
  EXPECT_EQ(rows("select table_name, rowid_column, description, object_flags, "
                 "abs(registration_date - strftime('%s','now')) < 60, minimum_id from "
                 "GDB_TableRegistry where table_name = 'Parcels'"),
            Strings{"Parcels|OBJECTID||16391|1|1"});
  EXPECT_EQ(rows("select * from GDB_RowIDGenerators where registration_id = " + registration),
            Strings{registration + "|1|-1|1"});
  // A new layer has no extent yet: its lower bounds (9.999e+35) lie above its upper ones
  // (-9.999e+35), and the z and m bounds are null. The bit 0x40000000 is set because there is no
  // spatial index, and cdate must equal the table's registration date.
  EXPECT_EQ(rows("select description, table_name, spatial_column, eflags, layer_mask, "
                 "minx, miny, maxx, maxy, minz, minm, maxz, maxm, cdate = (select "
                 "registration_date from GDB_TableRegistry where table_name = 'Parcels'), "
                 "minimum_id, srid, base_layer_id from GDB_Layers where table_name = 'Parcels'"),
            Strings{"|Parcels|SHAPE|" + std::to_string(0x4440091 | 0x40000000) +
                    "|0|9.999e+35|9.999e+35|-9.999e+35|-9.999e+35|||||1|1|4326|0"});
  // Flag 4 marks a nullable column, so NAME has it and OBJECTID, with 3, does not. SHAPE combines
  // it with 0x8000 and is the only row to carry the layer id in its last column.
  EXPECT_EQ(rows("select * from GDB_ColumnRegistry where table_name = 'Parcels' order by rowid"),
            (Strings{"Parcels|OBJECTID|2|0|||3|", "Parcels|NAME|5|50|||4|",
                     "Parcels|SHAPE|8||||" + std::to_string(0x8000 | 4) + "|" + layer}));
  // Each registry table written got a fresh stamp.
  EXPECT_EQ(rows("select count(*) from GDB_TablesModified where time_last_modified > "
                 "julianday('now','localtime') - 0.01"),
            Strings{"3"});
  // SQLite's own check of the file: the registry rows, the table and its geometry column must
  // leave the database consistent.
  EXPECT_EQ("ok", value("pragma integrity_check"));
}

TEST_F(Table_creation, every_value_type_registers_its_code_size_and_flags)
{
  Table_definition all;
  all.set_name("AllTypes");
  // Each field stands beside its expected registry row without the table name. Some pairs differ
  // in one point only: text without a length gets code 13 and text of 80 gets code 5, while GUID
  // and globalID share code 12 and size 38 but have the flags 4 and 256.
  struct Column {
    Field_definition field;
    const char* row;
  } columns[] = {
      {Field_definition("OBJECTID", Value_type::OID, 0), "OBJECTID|2|0|||3|"},
      {Field_definition("I16", Value_type::int16, 0), "I16|1|0|||4|"},
      {Field_definition("I32", Value_type::int32, Field_definition::not_nullable, 0),
       "I32|2|0|||0|"},
      {Field_definition("I64", Value_type::int64, 0), "I64|11|0|||4|"},
      {Field_definition("G", Value_type::GUID, 0), "G|12|38|||4|"},
      {Field_definition("F32", Value_type::float32, 0), "F32|4|0|0||4|"},
      {Field_definition("F64", Value_type::float64, 0), "F64|4|0|0||4|"},
      {Field_definition("D", Value_type::date, 0), "D|7|0|||4|"},
      {Field_definition("T0", Value_type::text, 0), "T0|13|0|||4|"},
      {Field_definition("T80", Value_type::text, 80), "T80|5|80|||4|"},
      {Field_definition("GlobalID", Value_type::globalID, 0), "GlobalID|12|38|||256|"},
      {Field_definition("B", Value_type::blob, 0), "B|6||||4|"},
      {Field_definition("X", Value_type::XML, 0), "X|10||||132|"},
  };
  // The registry is read in rowid order, so the fields have to be added in the order of the
  // expected rows.
  for (const Column& column : columns)
    all.add_field(column.field, Create_option::fail_existing);
  create_table_basic(db_, all);
  Strings expected;
  for (const Column& column : columns)
    expected.push_back(std::string("AllTypes|") + column.row);
  EXPECT_EQ(rows("select * from GDB_ColumnRegistry where table_name = 'AllTypes' order by rowid"),
            expected);
  // XML fields mark the table; no geometry, no layer.
  EXPECT_EQ(rows("select object_flags from GDB_TableRegistry where table_name = 'AllTypes'"),
            Strings{std::to_string(0x3 | 0x400000)});
  EXPECT_EQ(rows("select count(*) from GDB_Layers where table_name = 'AllTypes'"), Strings{"0"});

  // Raster and null are tested through the function alone and are no columns of the table above.
  // Raster has a code, whereas null is no column type and raises an internal error.
  Field_definition raster("R", Value_type::raster, 0);
  EXPECT_EQ(9, velm_field_type(raster));
  EXPECT_THROW(velm_field_type(Field_definition("N", Value_type::null, 0)),
               Common::Internal_error_exception);
}

// An ordinary global id column is registered with the flag 256. The UUID columns of the two type
// tables are the exception with 0, while those of GDB_Items and GDB_ItemRelationships follow the
// rule.
TEST_F(Table_creation, the_item_type_tables_keep_their_global_ids_unflagged)
{
  // The fixture made the four item tables.
  EXPECT_EQ(rows("select table_name, object_flags from GDB_ColumnRegistry where column_name = "
                 "'UUID' order by rowid"),
            (Strings{"GDB_ItemTypes|0", "GDB_ItemRelationshipTypes|0", "GDB_Items|256",
                     "GDB_ItemRelationships|256"}));
}

TEST_F(Table_creation, a_tracked_table_gets_version_indexes_and_unique_indexes_over_current_rows)
{
  Table_definition definition = parcels(true);
  // A unique index of a tracked table is widened by gdb_to_date. Closed versions may repeat a name
  // because their end dates differ, but all current rows share the same far end date, so two of
  // them with one name still collide. The normal index below needs no such column.
  definition.add_index(Index_definition("UX_NAME", Index_definition::Index_type::unique, "NAME"),
                       Create_option::fail_existing);
  definition.add_index(Index_definition("IX_NAME", Index_definition::Index_type::normal, "NAME"),
                       Create_option::fail_existing);
  create_table_basic(db_, definition);
  // The names of the version indexes end in the rowid of the table's entry in sqlite_master, so
  // the expected names can only be put together once the table exists.
  const std::string id = value("select rowid from sqlite_master where name = 'Parcels'");
  EXPECT_EQ(rows("select object_flags from GDB_TableRegistry where table_name = 'Parcels'"),
            Strings{std::to_string(0x4007 | 0x40000)});
  // Indexes that SQLite makes by itself have no sql text and are left out. The rowid order shows
  // the definition's own indexes first, then the version indexes. GDB_CT2 lets an object have only
  // one version with a given end date, and so only one current version.
  EXPECT_EQ(rows("select name, sql from sqlite_master where type = 'index' and tbl_name = "
                 "'Parcels' and sql is not null order by rowid"),
            (Strings{
                "UX_NAME|CREATE UNIQUE INDEX \"UX_NAME\" on \"Parcels\" (\"NAME\", gdb_to_date)",
                "IX_NAME|CREATE INDEX \"IX_NAME\" on \"Parcels\" (\"NAME\")",
                "GDB_CT1_" + id + "|CREATE UNIQUE INDEX \"GDB_CT1_" + id +
                    "\" on \"Parcels\" (\"OBJECTID\", \"gdb_from_date\")",
                "GDB_CT2_" + id + "|CREATE UNIQUE INDEX \"GDB_CT2_" + id +
                    "\" on \"Parcels\" (\"OBJECTID\", \"gdb_to_date\")",
                "GDB_CT4_" + id + "|CREATE INDEX \"GDB_CT4_" + id +
                    "\" on \"Parcels\" (\"gdb_from_date\", \"gdb_to_date\")",
            }));
  // The list of names has four entries, GDB_CT3 included, although the table above has no index of
  // that name. Code that goes through the list cannot assume that every one of them exists.
  EXPECT_EQ(get_change_tracking_index_names(7),
            (Strings{"GDB_CT1_7", "GDB_CT2_7", "GDB_CT3_7", "GDB_CT4_7"}));
}

TEST_F(Table_creation, the_layer_flags_mark_dimensions_and_a_missing_spatial_index)
{
  Table_definition definition = parcels(false);
  definition.get_fields_()[2].set_has_z(true);
  definition.get_fields_()[2].set_has_m(true);
  create_table_basic(db_, definition);
  // The first number is the polygon layer's usual value; the other two bits come from the z and m
  // set on the field. The bit for a missing spatial index is kept apart because it is the one that
  // changes below.
  const int flags = 0x4440091 | 0x80000 | 0x10000;
  const std::string eflags = "select eflags from GDB_Layers where table_name = 'Parcels'";
  EXPECT_EQ(rows(eflags), Strings{std::to_string(flags | 0x40000000)});
  EXPECT_EQ(rows("select geometry_type, coord_dimension from st_geometry_columns where "
                 "f_table_name = 'Parcels'"),
            Strings{"3006|4"});

  const Index_definition spatial("", Index_definition::Index_type::spatial, "SHAPE");
  // Creating the spatial index has to update three places together: the index itself, the layer
  // flags, where 0x40000000 is cleared, and the index type in st_geometry_columns, which becomes
  // RTREEXY.
  create_index(db_, "Parcels", spatial, false);
  EXPECT_EQ(rows(eflags), Strings{std::to_string(flags)});
  EXPECT_EQ(rows("select spatial_index_type from st_geometry_columns where f_table_name = "
                 "'Parcels'"),
            Strings{"RTREEXY"});
  // Dropping the index sets the bit again and removes the index tables, so the layer row is back
  // to what it was before.
  drop_index(db_, "Parcels", spatial);
  EXPECT_EQ(rows(eflags), Strings{std::to_string(flags | 0x40000000)});
  EXPECT_EQ(rows("select count(*) from sqlite_master where name like 'st_spindex__Parcels%'"),
            Strings{"0"});
  // A table without a layer row has no flag to keep.
  set_has_spatial_index(db_, "NoSuchTable", true);

  // The low byte differs by kind of shape: 0x83 for points and multipoints, 0x8D for lines,
  // against 0x91 for polygons. A single point also lacks 0x40000. The z and m bits are absent even
  // for 5122 and 25607.
  struct Case {
    int shape;
    int expected;
  } shapes[] = {{513, 0x4400083}, {8710, 0x4440083}, {5122, 0x444008D}, {25607, 0x444008D}};
  int n = 0;
  for (const Case& c : shapes) {
    Table_definition layer = storage_test::feature_class("L" + std::to_string(n++), false, c.shape);
    // With the spatial index in the definition it is made along with the table, so 0x40000000 is
    // missing from all the expected values.
    layer.add_index(Index_definition("", Index_definition::Index_type::spatial, "SHAPE"),
                    Create_option::fail_existing);
    create_table_basic(db_, layer);
    EXPECT_EQ(value("select eflags from GDB_Layers where table_name = '" + layer.get_name() + "'"),
              std::to_string(c.expected))
        << c.shape;
  }
}

TEST_F(Table_creation, custom_spatial_reference_ids_are_registered_before_the_column)
{
  Table_definition definition;
  definition.set_name("Local");
  definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("SHAPE", 513, std::string(custom_projection)),
                       Create_option::fail_existing);
  // The test is only worth something if the reference has no id yet, so it stops here when one is
  // already set.
  ASSERT_EQ(0, definition.get_fields_()[1].get_spatial_ref()->get_srid());
  create_table_basic(db_, definition);
  const std::string srid =
      value("select srid from st_spatial_reference_systems where srtext like 'PROJCS[\"Custom\"%'");
  // The id given at registration is written back into the definition's own spatial reference. Both
  // registry tables must show that same id, which is why the reference is registered before the
  // column is added.
  EXPECT_EQ(std::to_string(definition.get_fields_()[1].get_spatial_ref()->get_srid()), srid);
  EXPECT_EQ(rows("select srid from st_geometry_columns where f_table_name = 'Local'"),
            Strings{srid});
  EXPECT_EQ(rows("select srid from GDB_Layers where table_name = 'Local'"), Strings{srid});

  // An id above the registered range is looked up again too.
  Table_definition again = definition;
  again.set_name("Local2");
  // No row has the id 399999, so it cannot be taken as it stands. The reference is found by its
  // contents, and the new table gets the id registered for Local.
  again.get_fields_()[1].get_spatial_ref()->set_srid(399999);
  create_table_basic(db_, again);
  EXPECT_EQ(rows("select srid from st_geometry_columns where f_table_name = 'Local2'"),
            Strings{srid});
}

// The reference table finds no row for an empty text, so a reference
// without one must be matched among the stored rows: otherwise every call
// registers it anew and then fails to find it.
TEST_F(Table_creation, a_spatial_reference_without_text_is_registered_once)
{
  const auto stored = [this] {
    return value("select count(*) from st_aux_spatial_reference_systems");
  };
  // Each call gives a separate object without text and with the id 0, so check_custom_srid has to
  // search the stored rows every time and cannot lean on an id found earlier.
  const auto local = [] {
    auto reference = Spatial_ref::initialize(Geometry::Spatial_reference::create_local());
    reference->set_coordsys("");
    reference->set_srid(0);
    return reference;
  };
  const std::string before = stored();
  auto first = local();
  first->check_custom_srid(db_);
  // Ids handed out for custom references begin at 300001, apart from ids such as 4326 that the
  // caller passes directly.
  EXPECT_GE(first->get_srid(), 300001);
  const std::string srid = std::to_string(first->get_srid());
  EXPECT_EQ(std::to_string(std::stoi(before) + 1), stored());
  // Joining with null would make the whole value null, so coalesce turns a null text into a
  // visible word and keeps it distinct from an empty one.
  EXPECT_EQ(value("select coalesce(srtext, 'null') || '|' || auth_name from "
                  "st_aux_spatial_reference_systems where srid = " +
                  srid),
            "|WEXO");

  auto second = local();
  second->check_custom_srid(db_);
  // The same id and an unchanged row count belong together: the second reference was matched with
  // the stored row and not registered again.
  EXPECT_EQ(first->get_srid(), second->get_srid());
  EXPECT_EQ(std::to_string(std::stoi(before) + 1), stored());

  // A row another program wrote without a text is the same reference.
  db_->execute_sql_("update st_aux_spatial_reference_systems set srtext = null where srid = " +
                    srid);
  auto third = local();
  third->check_custom_srid(db_);
  EXPECT_EQ(first->get_srid(), third->get_srid());
  EXPECT_EQ(std::to_string(std::stoi(before) + 1), stored());

  // Another grid is another row.
  auto other = Spatial_ref::initialize(Geometry::Spatial_reference::create_with_new_precision(
      *Geometry::Spatial_reference::create_local(), [] {
        Geometry::Spatial_reference_precision_descriptor grid;
        // Only the origin and the scale of the grid differ from the first reference. That alone
        // has to prevent a match, so this one gets an id and a row of its own.
        grid.set_grid_params(-1000.0, -1000.0, 1000.0);
        return grid;
      }()));
  other->set_coordsys("");
  other->set_srid(0);
  other->check_custom_srid(db_);
  EXPECT_NE(first->get_srid(), other->get_srid());
  EXPECT_EQ(std::to_string(std::stoi(before) + 2), stored());

  // A tolerance that is not a number could never be found again: refused
  // before anything is stored.
  auto unmatched = Spatial_ref::initialize(Geometry::Spatial_reference::create_with_new_precision(
      *Geometry::Spatial_reference::create_local(), [] {
        Geometry::Spatial_reference_precision_descriptor grid;
        // NaN is not equal even to itself, so a stored row holding it would never match a later
        // search and each call would add another.
        grid.set_tolerance(Geometry::Vertex_description::Semantics::enum_z, std::nan(""));
        return grid;
      }()));
  unmatched->set_coordsys("");
  unmatched->set_srid(0);
  EXPECT_THROW(unmatched->check_custom_srid(db_), Invalid_argument_exception);
  // The refusal leaves no trace: the reference keeps the id 0 and the number of rows stays at two
  // above the start.
  EXPECT_EQ(0, unmatched->get_srid());
  EXPECT_EQ(std::to_string(std::stoi(before) + 2), stored());
}

TEST_F(Table_creation, only_the_first_of_two_geometry_fields_becomes_a_column)
{
  Table_definition definition = parcels(false);
  Field_definition second("SHAPE2", 513, 4326);
  // The second geometry field is put straight into the list. Creating the table raises no error
  // for it; the field is passed over, and neither the table nor st_geometry_columns shows SHAPE2.
  definition.get_fields_().push_back(second);
  create_table_basic(db_, definition);
  EXPECT_EQ(rows("select name from pragma_table_info('Parcels')"),
            (Strings{"OBJECTID", "NAME", "SHAPE"}));
  EXPECT_EQ(rows("select f_geometry_column from st_geometry_columns where f_table_name = "
                 "'Parcels'"),
            Strings{"SHAPE"});
}

TEST_F(Table_creation, a_refused_geometry_column_leaves_no_table_and_no_registration)
{
  Table_definition definition = parcels(false);
  // No spatial reference of that id exists, so the function refuses it.
  definition.get_fields_()[2].get_spatial_ref()->set_srid(123456);
  // By the time the geometry column is refused the create table statement has already run, so
  // leaving nothing behind takes a rollback and not just an early check.
  EXPECT_ANY_THROW(create_table_basic(db_, definition));
  EXPECT_EQ(rows("select count(*) from sqlite_master where name = 'Parcels'"), Strings{"0"});
  const std::string before = value("select count(*) from GDB_RowIDGenerators");
  // These registries name their tables, so a leftover of the failed attempt would be found by the
  // name Parcels.
  for (const char* registry : {"GDB_TableRegistry", "GDB_Layers", "GDB_ColumnRegistry"})
    EXPECT_EQ(
        rows(std::string("select count(*) from ") + registry + " where table_name = 'Parcels'"),
        Strings{"0"})
        << registry;
  EXPECT_EQ(rows("select count(*) from st_geometry_columns where f_table_name = 'Parcels'"),
            Strings{"0"});
  EXPECT_EQ(before, value("select count(*) from GDB_RowIDGenerators"));

  // Inside a caller's transaction only the attempt is undone.
  std::unique_ptr<Transaction> outer = db_->create_transaction();
  outer->start();
  // Kept stands for work the caller did before the failing call. It must survive the commit, while
  // Parcels must not appear, so the attempt has to be undone on its own inside the open
  // transaction.
  db_->execute_sql_("create table Kept (x)");
  EXPECT_ANY_THROW(create_table_basic(db_, definition));
  outer->commit();
  EXPECT_EQ(rows("select name from sqlite_master where name in ('Kept', 'Parcels')"),
            Strings{"Kept"});
}

TEST_F(Table_creation, invalid_index_names_and_empty_indexes_are_refused_before_any_sql)
{
  create_table_basic(db_, parcels(false));
  // One character over the limit of 128, the same limit as for field names.
  EXPECT_THROW(create_index(db_, "Parcels",
                            Index_definition(std::string(129, 'i'),
                                             Index_definition::Index_type::normal, "NAME"),
                            false),
               Name_longer_than_128_characters_exception);
  // An index that names no field would have an empty column list, so it is refused as an invalid
  // argument before a statement is built.
  EXPECT_THROW(create_index(db_, "Parcels",
                            Index_definition("IX", Index_definition::Index_type::normal), false),
               Invalid_argument_exception);
  EXPECT_THROW(Sql_function(db_, "CreateSpatialIndex", 0), Invalid_argument_exception);
  // One query after all the refusals is enough: an index left by any of them would be counted
  // here. Automatic indexes, which have no sql text, are not counted.
  EXPECT_EQ(rows("select count(*) from sqlite_master where type = 'index' and tbl_name = "
                 "'Parcels' and sql is not null"),
            Strings{"0"});
}

} // namespace
