// The open table object: the system fields it derives from its definition,
// the attachment manager that follows a definition it takes over, the ids
// an upload reassigned, field lookup by name, and the last-change
// statement a GeoPackage table keeps ready.
#include "catalog_fixture.h"

#include "geodatabase/attachment_manager.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/schema_checks.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Details::Table_schema;
using System_field = Table::System_field;

namespace {

// These tests look at one Table object at a time: some build it straight from a definition, the
// others open it through Table_schema so that the file has its say.
class Table_object : public catalog_test::Catalog_test {
protected:
  // Wraps the definition in a Table over the fixture's database without registering it first. A
  // test that needs the table in the catalog has to call register_table itself.
  std::shared_ptr<Table> make(Table_definition definition)
  {
    return std::make_shared<Table>(db_, std::move(definition));
  }
};

TEST_F(Table_object, system_fields_follow_editor_tracking_and_change_tracking)
{
  struct Case {
    const char* what;
    // An unused slot holds an empty string, not a null pointer, because the loop below reads the
    // first character of a slot.
    std::array<const char*, 4> editor_fields; // creator, created, editor, edited
    bool tracked;
    // The iless order only affects lookups. Comparing two maps with == compares the keys exactly,
    // so the expected spelling matters: "Who" and "WHO" share one entry, and it must carry the
    // creator's spelling.
    std::map<std::string, System_field, iless> expected;
  };
  const std::vector<Case> cases = {
      {"nothing tracked", {"", "", "", ""}, false, {}},
      {"all four",
       {"Creator", "Created", "Editor", "Edited"},
       false,
       {{"Creator", System_field::user_field},
        {"Created", System_field::time_field},
        {"Editor", System_field::user_field},
        {"Edited", System_field::time_field}}},
      {"creator and editor in one field",
       {"Who", "", "WHO", ""},
       false,
       {{"Who", System_field::user_field}}},
      {"change tracked",
       {"", "", "", ""},
       true,
       {{"gdb_from_date", System_field::from_date_field},
        {"gdb_to_date", System_field::to_date_field}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table_definition definition = catalog_test::table("Parcels", true);
    // The creator and editor slots alone decide whether editor tracking is switched on. A new case
    // that names just the date fields would run without it.
    if (c.editor_fields[0][0] != '\0' || c.editor_fields[2][0] != '\0')
      definition.enable_editor_tracking(c.editor_fields[0], c.editor_fields[1], c.editor_fields[2],
                                        c.editor_fields[3]);
    definition.set_change_tracked(c.tracked);
    const std::shared_ptr<Table> table = make(definition);
    EXPECT_EQ(c.expected, table->get_system_fields_());
    // Only the case with the shared user field has one expected entry and no change tracking.
    // Asking for "who", a third spelling, shows that the returned map itself ignores case.
    if (c.expected.size() == 1 && !c.tracked) {
      EXPECT_EQ(1u, table->get_system_fields_().count("who"));
    }
  }
}

TEST_F(Table_object, the_attachment_manager_follows_the_definitions_it_takes_over)
{
  // Each definition is a copy of the one before with one change, attachments first and then the
  // name, so every takeover below can be traced to a known difference.
  Table_definition plain = catalog_test::table("Parcels");
  Table_definition with = plain;
  with.enable_attachments();
  Table_definition renamed = with;
  renamed.set_name("Lots");

  const std::shared_ptr<Table> table = make(plain);
  EXPECT_EQ(nullptr, table->get_attachment_manager_());
  table->update_definition_(with, false);
  // An assertion that stops the test, since the next line dereferences the manager.
  ASSERT_NE(nullptr, table->get_attachment_manager_());
  EXPECT_EQ("Parcels", table->get_attachment_manager_()->get_table_name());
  EXPECT_TRUE(table->describe().get_attachments_enabled());

  // A rename with attachments kept tells the same manager the new name.
  const std::shared_ptr<Attachment_manager> kept = table->get_attachment_manager_();
  table->update_definition_(renamed, true);
  EXPECT_EQ(kept, table->get_attachment_manager_());
  EXPECT_EQ("Lots", kept->get_table_name());

  // Going back to the plain definition drops the manager and also restores the name "Parcels", so
  // the next takeover changes the name and the attachments in one step.
  table->update_definition_(plain, true);
  EXPECT_EQ(nullptr, table->get_attachment_manager_());
  // Switched on together with a new name: a manager under that name.
  table->update_definition_(renamed, true);
  ASSERT_NE(nullptr, table->get_attachment_manager_());
  // The local pointer still keeps the first manager alive, so its address cannot have been reused
  // and different pointers do mean a different object.
  EXPECT_NE(kept, table->get_attachment_manager_());
  EXPECT_EQ("Lots", table->get_attachment_manager_()->get_table_name());
}

TEST_F(Table_object, a_taken_over_definition_rebuilds_the_system_fields)
{
  Table_definition tracked = catalog_test::table("Parcels");
  tracked.set_change_tracked(true);
  // The table starts untracked, so the two entries found later, the from and to dates, can only
  // come from the takeover.
  const std::shared_ptr<Table> table = make(catalog_test::table("Parcels"));
  EXPECT_TRUE(table->get_system_fields_().empty());
  table->update_definition_(tracked, false);
  EXPECT_EQ(2u, table->get_system_fields_().size());
}

TEST_F(Table_object, reassigned_ids_are_inserted_or_overwritten)
{
  const std::shared_ptr<Table> table = make(catalog_test::table("Parcels"));
  table->row_ids_changed_({{-1, 10}, {-2, 11}});
  // The second call merges into the first: -2 keeps 11, while -1 goes from 10 to 12. A plain
  // std::map insert would leave -1 at 10, because it does not replace an existing key.
  table->row_ids_changed_({{-1, 12}});
  EXPECT_EQ((std::map<long long, long long>{{-2, 11}, {-1, 12}}), table->get_assigned_ids_());
}

TEST_F(Table_object, the_editor_name_is_taken_from_the_database_and_follows_it)
{
  const std::shared_ptr<Table> table = make(catalog_test::table("Parcels"));
  EXPECT_EQ(Wexo_Anonymous, table->get_editor_name_());
  db_->set_user("ann");
  // The table holds its own copy of the name. Changing the user on the database does not reach
  // this table until editor_tracking_name_changed_ is called.
  EXPECT_EQ(Wexo_Anonymous, table->get_editor_name_());
  table->editor_tracking_name_changed_();
  EXPECT_EQ("ann", table->get_editor_name_());
}

TEST_F(Table_object, fields_are_found_by_unquoted_name_in_any_case_and_never_by_a_prefix)
{
  std::vector<Field_definition> fields;
  // The quotes are part of the stored name, yet the field must be found whether the caller quotes
  // it or not.
  fields.emplace_back("\"Owner Name\"", Value_type::text, Field_definition::nullable, 10);
  fields.emplace_back("AREA", Value_type::float64, Field_definition::nullable, 0);
  struct Case {
    const char* asked;
    std::ptrdiff_t expected; // -1: not found
  };
  for (const Case& c : std::vector<Case>{{"owner name", 0},
                                         {"\"OWNER NAME\"", 0},
                                         {"Owner", -1},
                                         {"Owner Name2", -1},
                                         {"area", 1},
                                         {"AR", -1},
                                         {"", -1}}) {
    const auto found = find_by_name(fields, c.asked);
    // A failed search returns the end iterator, whose distance from the start is the number of
    // fields. An expected -1 is therefore compared as 2 here.
    EXPECT_EQ(c.expected < 0 ? fields.size() : static_cast<std::size_t>(c.expected),
              static_cast<std::size_t>(found - fields.cbegin()))
        << c.asked;
  }
}

TEST_F(Table_object, a_closed_table_keeps_its_definition_but_no_database)
{
  const std::shared_ptr<Table> table = make(catalog_test::table("Parcels"));
  EXPECT_EQ(db_, table->get_database_());
  table->close_();
  EXPECT_TRUE(table->is_closed_());
  EXPECT_EQ("Parcels", table->describe().get_name());
  // The database is no longer kept alive by the table.
  std::weak_ptr<Database> watched = db_;
  // Gives up the fixture's own reference while the closed table is still in scope. The weak
  // pointer can expire only if close_ released the table's reference too.
  db_.reset();
  EXPECT_TRUE(watched.expired());
}

TEST_F(Table_object, the_geometry_field_takes_the_reference_the_file_registered)
{
  // The layer names a reference row of its own.
  register_table(catalog_test::table("Parcels"));
  // The order of the two statements matters: the insert finds the row to copy through the srid
  // still in GDB_Layers, and only then does the update point the layer at 300001.
  db_->execute_sql_("insert into st_aux_spatial_reference_systems (srid, auth_name, auth_srid, "
                    "srtext, falsex, falsey, xyunits, xycluster_tol, zcluster_tol, "
                    "mcluster_tol) select 300001, auth_name, auth_srid, srtext, falsex, falsey, "
                    "xyunits, xycluster_tol, zcluster_tol, mcluster_tol from "
                    "st_aux_spatial_reference_systems where srid = (select srid from GDB_Layers "
                    "where table_name = 'Parcels'); update GDB_Layers set srid = 300001 where "
                    "table_name = 'Parcels'");
  // The definition passed in is built without the database, so the number 300001 has to be picked
  // up from the file while the table is constructed.
  const std::shared_ptr<Table> table = make(catalog_test::table("Parcels"));
  const std::shared_ptr<Spatial_ref> reference =
      table->describe().get_field("SHAPE").get_spatial_ref();
  EXPECT_EQ(300001, reference->get_srid());
}

TEST_F(Table_object, only_a_geopackage_table_prepares_its_last_change_statement)
{
  register_table(catalog_test::table("Parcels"));
  // The getter returns null for this table, so code that uses the command has to test it before
  // executing.
  EXPECT_EQ(nullptr, Table_schema::open(db_, "Parcels")->get_gpkg_touch_command_());

  const std::string file = path("catalog.gpkg");
  // Works on a copy, because executing the command below writes to the file.
  std::filesystem::copy_file(std::string(GAVLIN_TEST_DATA_DIR) + "/geopackage_catalog.gpkg", file);
  std::shared_ptr<Database> gpkg = open_database(file);
  ASSERT_EQ(2, gpkg->get_database_type());
  sqlite3* raw = storage_test::connection_of(gpkg).handle();
  const std::string stamp = "select last_change from gpkg_contents where table_name = 'Wells'";
  const std::string before = storage_test::query_text(raw, stamp);
  // Opened in lower case although the contents row is asked for as 'Wells': the command must reach
  // the row as the file spells it.
  const std::shared_ptr<Table> wells = Table_schema::open(gpkg, "wells");
  ASSERT_NE(nullptr, wells->get_gpkg_touch_command_());
  // Opening the table and preparing the command must leave the stamp alone; only executing it may
  // change the row.
  EXPECT_EQ(before, storage_test::query_text(raw, stamp));
  wells->get_gpkg_touch_command_()->execute();
  EXPECT_NE(before, storage_test::query_text(raw, stamp));
}

// An open table answers with what the catalog stores for it (properties
// SQLite's schema cannot hold), and only from SQLite's schema when the
// catalog has no item; the editable test reads the same definition.
TEST_F(Table_object, an_open_table_describes_what_the_catalog_stores_else_the_file)
{
  Table_definition parcels = catalog_test::table("Parcels");
  parcels.set_alias_name("Land parcels");
  parcels.enable_editor_tracking();
  // Registered after the alias and editor tracking are set, so that both are in the definition the
  // catalog stores.
  register_table(parcels);
  {
    const std::shared_ptr<Table> table = Table_schema::open(db_, "parcels");
    EXPECT_EQ("Land parcels", table->describe().get_alias_name());
    EXPECT_TRUE(table->describe().get_editor_tracking_enabled());
    EXPECT_NO_THROW(if_not_editable_throw(*table));
  }
  // Edit times in local time are a stored property the tables here cannot
  // keep: such a table is not editable.
  db_->execute_sql_("update GDB_Items set Definition = replace(Definition, "
                    "'<IsTimeInUTC>true</IsTimeInUTC>', '<IsTimeInUTC>false</IsTimeInUTC>') "
                    "where Name = 'main.Parcels'");
  const std::shared_ptr<Table> local = Table_schema::open(db_, "Parcels");
  // SQLite's replace returns its input unchanged when the text is not found, so this check would
  // also fail if the stored definition spelled the element differently.
  EXPECT_FALSE(local->describe().get_is_editable());
  // Caught by hand because the message is checked as well: it is the bare table name. ADD_FAILURE
  // does not end the test, so the Notes part still runs.
  try {
    if_not_editable_throw(*local);
    ADD_FAILURE() << "a table not editable passed";
  } catch (const Table_not_editable_exception& refused) {
    EXPECT_STREQ("Parcels", refused.message());
  }

  // Created by plain SQL, so the catalog has no item for it and the declared column types are the
  // source: text(20) gives a text field of width 20, realdate a date field.
  db_->execute_sql_("create table Notes (id integer primary key, body text(20), seen realdate)");
  const std::shared_ptr<Table> notes = Table_schema::open(db_, "Notes");
  const Table_definition& described = notes->describe();
  EXPECT_EQ("Notes", described.get_name());
  EXPECT_EQ("", described.get_alias_name());
  ASSERT_EQ(3u, described.get_fields_().size());
  EXPECT_EQ(Value_type::text, described.get_field("body").get_type());
  EXPECT_EQ(20, described.get_field("body").get_width());
  EXPECT_EQ(Value_type::date, described.get_field("seen").get_type());
  // Having no catalog item does not make a table read-only.
  EXPECT_NO_THROW(if_not_editable_throw(*notes));
}

} // namespace
