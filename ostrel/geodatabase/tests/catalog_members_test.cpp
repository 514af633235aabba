// The members the storage layer asks of its Database about the catalog
// (which tables exist, which the catalog lists, upload moments) and the
// description of a stored table it rebuilds triggers from.
#include "gdb_fixture.h"

#include "geodatabase/change_tracking.h"
#include "geodatabase/table_schema.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Strings = std::vector<std::string>;

namespace {

// Checks what the storage layer learns about tables from three sources: exists_ for tables and
// views in the SQLite schema, list_ for the rows of GDB_Items, and Table_schema::describe for the
// definition rebuilt from a stored table. Each test sets up the source it needs itself, since
// creating a table with create_table_basic does not list it in the catalog.
class Catalog_members : public storage_test::Gdb_file_test {};

TEST_F(Catalog_members, tables_and_views_exist_in_any_letter_case)
{
  create_table_basic(db_, storage_test::feature_class("Roads", false));
  db_->execute_sql_("create view Roads_view as select 1");
  for (const char* name : {"Roads", "ROADS", "\"roads\"", "roads_VIEW"})
    EXPECT_TRUE(db_->exists_(Database::table_item_type, name)) << name;
  EXPECT_FALSE(db_->exists_(Database::table_item_type, "Rivers"));
  // Quote characters in a name are part of the name, so this matches no table.
  EXPECT_FALSE(db_->exists_(Database::table_item_type, "Roads' or '1'='1"));
  // Other kinds live in the catalog only.
  EXPECT_FALSE(db_->exists_(3, "Roads"));
}

TEST_F(Catalog_members, the_catalog_lists_its_tables_and_feature_classes_unqualified)
{
  EXPECT_EQ(db_->list_(Database::table_item_type), Strings{});
  // The second type GUID is in lower case and must still count as a feature class. The third row
  // is a folder and must be left out. Names come back without qualifier or quotes.
  db_->execute_sql_(
      "insert into GDB_Items (UUID, Type, Name) values "
      "('{00000000-0000-4000-8000-000000000001}', '{CD06BC3B-789D-4C51-AAFA-A467912B8965}', "
      "'main.Parcels'), "
      "('{00000000-0000-4000-8000-000000000002}', '{70737809-852c-4a03-9e22-2cecea5b9bfa}', "
      "'main.\"my roads\"'), "
      "('{00000000-0000-4000-8000-000000000003}', '{F3783E6F-65CA-4514-8315-CE3985DAD3B1}', "
      "'Folder')");
  EXPECT_EQ(db_->list_(Database::table_item_type), (Strings{"Parcels", "my roads"}));
  EXPECT_EQ(db_->list_(4), Strings{});

  // A database without the geodatabase tables gives neutral answers, an empty list and the epoch
  // as upload time, instead of an error about missing tables.
  std::shared_ptr<Database> plain = Sqlite::create_temp_database(true, 4096);
  EXPECT_EQ(plain->list_(Database::table_item_type), Strings{});
  EXPECT_EQ(Common::Date_time::from_time_t(0), plain->get_last_upload_time_("Parcels", 2));
}

TEST_F(Catalog_members, a_stored_tracked_table_is_described_with_its_id_fields)
{
  const Table_definition roads = storage_test::feature_class("Roads", true);
  // The table must exist before change tracking is set up on it. describe then gets the tracked
  // state and the id fields from what is stored, not from the definition above, and finds the
  // table in another letter case.
  create_table_basic(db_, roads);
  setup_change_tracking(db_, roads, Database::table_item_type);
  const Table_definition described = Details::Table_schema::describe(db_, "roads");
  EXPECT_TRUE(described.get_change_tracked());
  EXPECT_EQ("OBJECTID", described.get_field_name(Value_type::OID));
  EXPECT_EQ("GlobalID", described.get_field_name(Value_type::globalID));
  Strings names;
  for (const Field_definition& field : described.get_fields_())
    names.push_back(field.get_name());
  EXPECT_EQ(names, (Strings{"OBJECTID", "NAME", "GlobalID", "SHAPE"}));

  // The same call on a table without tracking set up shows that the flag reflects the stored state
  // of each table.
  create_table_basic(db_, storage_test::feature_class("Plain", false));
  EXPECT_FALSE(Details::Table_schema::describe(db_, "Plain").get_change_tracked());
}

} // namespace
