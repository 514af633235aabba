// The settings a table takes from the service definition stored for it,
// one stored definition per case (tests/data/service_definitions), the
// service relationships matched with the local relationship classes, and
// the ownership checks over rows of several creators.
#include "catalog_fixture.h"

#include "geodatabase/relationship_class_definition.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include "common/exception.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Details::Table_schema;

namespace {

class Service_definition : public catalog_test::Catalog_test {
protected:
  void SetUp() override
  {
    // The base fixture goes first because the code below uses its db_.
    Catalog_test::SetUp();
    Table_definition wells = catalog_test::table("Wells");
    // Only the creator field is named, which is all the ownership checks need; the other three
    // tracking fields stay empty.
    wells.enable_editor_tracking("Creator", "", "", "");
    Table_schema::create(db_, wells, Create_option::fail_existing);
  }
  // Creates the service table and remembers its name for store(), so it has to run first. Both
  // service tables get the same column order, which lets store() insert by position whatever the
  // id and JSON columns are called.
  void store_definitions(const std::string& table = "GDB_ServiceItems",
                         const std::string& json_column = "ItemInfo",
                         const std::string& id_column = "ItemId")
  {
    db_->execute_sql_("create table " + table + " (DatasetName text, " + id_column +
                      " integer, ItemType integer, " + json_column + " text)");
    insert_ = table;
  }
  void store(const std::string& dataset, long long id, const std::string& json)
  {
    // The values are bound and not pasted into the SQL, since the JSON may contain quotes.
    Command insert = db_->create_command("insert into " + insert_ + " values (?, ?, 1, ?)");
    insert.bind(1, dataset);
    insert.bind(2, id);
    insert.bind(3, json);
    insert.execute();
  }
  std::shared_ptr<Table> wells() { return Table_schema::open(db_, "Wells"); }
  // Lists the names in the order of the set, which compares without regard to letter case, so the
  // result does not depend on the order in the stored JSON.
  static std::string joined(const std::set<std::string, iless>& names)
  {
    std::string text;
    for (const std::string& name : names)
      text += (text.empty() ? "" : ",") + name;
    return text;
  }

  std::string insert_;
};

TEST_F(Service_definition, without_a_stored_definition_every_switch_keeps_its_default)
{
  // The second pass stores a definition for a different dataset with allowGeometryUpdates off.
  // Wells must still report true, which shows that the row is chosen by its dataset name.
  for (const bool with_table : {false, true}) {
    SCOPED_TRACE(with_table ? "no row for the table" : "no service table");
    if (with_table) {
      store_definitions();
      store("Other", 1, "{\"allowGeometryUpdates\": false}");
    }
    std::shared_ptr<Table> table = Table_schema::open(db_, "Wells");
    EXPECT_TRUE(table->get_read_only_fields_().empty());
    EXPECT_FALSE(table->get_z_default_());
    EXPECT_TRUE(table->get_allow_geometry_updates_());
    EXPECT_TRUE(table->allow_others_to_query_());
    EXPECT_TRUE(table->get_service_relationships_().empty());
    Table_schema::close(table);
  }
}

TEST_F(Service_definition, each_stored_definition_gives_its_settings)
{
  store_definitions();
  // The first row of the empty table gets id 1, the row that can_update(1) and can_delete(1) ask
  // about below. Its creator is somebody else, so the stored switches decide the answer.
  db_->execute_sql_("insert into Wells (NAME, GlobalID, Creator) values ('other', "
                    "'{10000000-0000-4000-8000-000000000000}', 'someone else')");
  // Counts the cases that ran, so that an empty or shortened list cannot pass unnoticed.
  int cases = 0;
  for (const std::string& line :
       storage_test::lines_of(storage_test::read_data_file("service_definitions/expected.tsv"))) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream in(line);
    std::vector<std::string> columns;
    // Splitting with getline gives no column after a trailing tab, so an empty last column would
    // fail the count of eight. Columns without a value carry a word or a dash instead.
    for (std::string column; std::getline(in, column, '\t');)
      columns.push_back(column);
    ASSERT_EQ(8u, columns.size()) << line;
    const std::string& name = columns[0];
    SCOPED_TRACE(name);
    db_->execute_sql_("delete from GDB_ServiceItems");
    // The dataset is stored as WELLS while the table is Wells, so each case also relies on a match
    // that ignores letter case.
    store("WELLS", 1, storage_test::read_data_file("service_definitions/" + name + ".json"));
    std::shared_ptr<Table> table = Table_schema::open(db_, "Wells");
    ++cases;

    // The last column tells how reading must end: a dash for success, the word parser for a
    // Common::Exception that is not an internal error, and otherwise the exact message of an
    // internal error with code 19.
    if (columns[7] != "-") {
      try {
        table->read_service_definition_();
        FAIL() << "the definition was taken";
      } catch (const Common::Internal_error_exception& e) {
        EXPECT_EQ(19, e.code());
        EXPECT_STREQ(columns[7].c_str(), e.message());
      } catch (const Common::Exception& e) {
        EXPECT_EQ("parser", columns[7]) << e.what();
      }
      // Not taken as read: the next call reads again (and fails again
      // until the stored text is mended).
      EXPECT_ANY_THROW(table->read_service_definition_());
      // Once the text is mended to an empty object, the same Table reads it. The checks below run
      // for these cases too, so their columns hold the settings of an empty definition.
      db_->execute_sql_("update GDB_ServiceItems set ItemInfo = '{}'");
      EXPECT_NO_THROW(table->read_service_definition_());
    }
    const boost::optional<double>& z = table->get_z_default_();
    // The number is printed with the stream's default format, so 7.25 compares as "7.25"; an unset
    // default compares as "none".
    EXPECT_EQ(columns[1], z ? (std::ostringstream() << *z).str() : std::string("none"));
    EXPECT_EQ(columns[2] == "1", table->get_allow_geometry_updates_());
    EXPECT_EQ(columns[3], joined(table->get_read_only_fields_()));
    // With tracking on, the switches decide for another creator's row.
    EXPECT_EQ(columns[4] == "1", table->can_update(1));
    EXPECT_EQ(columns[5] == "1", table->can_delete(1));
    EXPECT_EQ(columns[6] == "1", table->allow_others_to_query_());
    Table_schema::close(table);
  }
  EXPECT_EQ(8, cases);
}

TEST_F(Service_definition, the_read_only_set_ignores_letter_case)
{
  store_definitions();
  store("Wells", 1, "{\"fields\": [{\"name\": \"Note\", \"editable\": false}]}");
  const std::shared_ptr<Table> table = wells();
  // The set's ordering ignores identifier quotes as well as letter case, so "note" in quotes finds
  // Note. A mere beginning such as Not does not.
  const std::set<std::string, iless>& read_only = table->get_read_only_fields_();
  EXPECT_EQ(1u, read_only.count("NOTE"));
  EXPECT_EQ(1u, read_only.count("\"note\""));
  EXPECT_EQ(0u, read_only.count("Not"));
}

TEST_F(Service_definition, the_other_service_table_serves_as_well)
{
  store_definitions("GDB_ServiceLayerInfo", "LayerInfo", "LayerId");
  // zDefault is given as JSON text and must still be read as the number 7.25.
  store("Wells", 1, "{\"enableZDefaults\": true, \"zDefault\": \"7.25\"}");
  EXPECT_EQ(7.25, *wells()->get_z_default_());
}

// Local classes: Owners (origin) to Wells on OwnerID, and Wells (origin)
// to Visits on its GlobalID; the service spells the keys otherwise.
TEST_F(Service_definition, service_relationships_meet_the_local_classes_by_dataset_and_key)
{
  register_table(catalog_test::table("Owners", true));
  register_table(catalog_test::table("Visits", true));
  register_relationship_class("OwnersWells", "Owners", "Wells");
  // Built by hand because this class is keyed on GlobalID and WellID, and the test needs two
  // classes that differ in their keys and in the side Wells is on.
  Relationship_class_definition visits;
  visits.set_name("WellsVisits");
  visits.set_origin_table("Wells");
  visits.set_destination_table("Visits");
  visits.set_origin_primary_key("GlobalID");
  visits.set_origin_foreign_key("WellID");
  const Catalog_item_reference item{Item_type::relationship_class_item_type, "WellsVisits"};
  catalog().create_item(item, visits, nullptr);
  for (const char* end : {"Wells", "Visits"})
    catalog().create_relationship_between_items(Relationship_type::datasets_related_through,
                                                {Item_type::table_item_type, end}, item);
  store_definitions();
  // The datasets are stored as owners and VISITS, in other letter case than the local tables, and
  // each has the id by which a service relationship can refer to it.
  store("owners", 7, "{}");
  store("VISITS", 8, "{}");
  store("Wells", 1, storage_test::read_data_file("service_definitions/full.json"));

  // Maps the id of each service relationship to the name of the local class it was matched with.
  // The extra parentheses keep the commas of the map from splitting the macro's arguments.
  EXPECT_EQ((std::map<long long, std::string>{{3, "OwnersWells"}, {4, "WellsVisits"}}),
            wells()->get_service_relationships_());
}

class Ownership : public Service_definition {
protected:
  void SetUp() override
  {
    Service_definition::SetUp();
    // The user is Ann while row 1 was created by ANN, so ownership has to be compared without
    // regard to letter case.
    db_->set_user("Ann");
    // 1 Ann's (other case), 2 Bob's, 3 anonymous, 4 nobody's (empty),
    // 5 a null creator.
    db_->execute_sql_("insert into Wells (OBJECTID, NAME, GlobalID, Creator) values "
                      "(1, 'a', '{10000000-0000-4000-8000-000000000000}', 'ANN'),"
                      "(2, 'b', '{20000000-0000-4000-8000-000000000000}', 'Bob'),"
                      "(3, 'c', '{30000000-0000-4000-8000-000000000000}', 'Wexo_Anonymous'),"
                      "(4, 'd', '{40000000-0000-4000-8000-000000000000}', ''),"
                      "(5, 'e', '{50000000-0000-4000-8000-000000000000}', null)");
    store_definitions();
    store("Wells", 1,
          "{\"ownershipBasedAccessControlForFeatures\": {\"allowOthersToUpdate\": false, "
          "\"allowOthersToDelete\": false}}");
  }
};

TEST_F(Ownership, only_own_anonymous_and_unowned_rows_pass)
{
  const std::shared_ptr<Table> table = wells();
  struct Case {
    std::vector<long long> ids;
    bool allowed;
  };
  // A list passes when none of its existing rows is refused and at least one exists. So {4, 99}
  // passes although 99 is missing, {98, 99} does not, and Bob's row spoils {1, 2}. An empty
  // creator counts as unowned, but a null one is refused.
  for (const Case& c : std::vector<Case>{{{1}, true},
                                         {{2}, false},
                                         {{3}, true},
                                         {{4}, true},
                                         {{5}, false},
                                         {{99}, false},
                                         {{1, 2}, false},
                                         {{1, 3, 4}, true},
                                         {{4, 99}, true},
                                         {{98, 99}, false}}) {
    std::string ids;
    for (long long id : c.ids)
      ids += std::to_string(id) + " ";
    EXPECT_EQ(c.allowed, table->can_delete_(c.ids)) << ids;
    // can_update takes a single id, so only the cases with one id can be compared with it.
    if (c.ids.size() == 1) {
      EXPECT_EQ(c.allowed, table->can_update(c.ids.front())) << ids;
    }
  }
}

TEST_F(Ownership, without_editor_tracking_or_with_downloaded_changes_every_row_passes)
{
  const std::shared_ptr<Table> table = wells();
  // While this is on, the ownership checks are passed over and Bob's row 2 may be changed. The
  // check after switching it off shows that the refusal comes back on the same Table.
  table->use_last_upload_as_transaction_time_(true);
  EXPECT_TRUE(table->can_update(2));
  EXPECT_TRUE(table->can_delete_({1, 2}));
  table->use_last_upload_as_transaction_time_(false);
  EXPECT_FALSE(table->can_update(2));

  Table_definition untracked = table->describe();
  untracked.disable_editor_tracking();
  // The Table is made straight from the changed definition, so the catalog still has Wells with
  // tracking. Without a creator field nothing is refused, not even the null creator of row 5 or
  // the missing row 99.
  const std::shared_ptr<Table> plain = std::make_shared<Table>(db_, untracked);
  EXPECT_TRUE(plain->can_update(2));
  EXPECT_TRUE(plain->can_delete_({2, 5, 99}));
}

// Field names come from the definition, which a downloaded service may
// have written: they reach the SQL quoted, never as text of their own.
TEST_F(Ownership, field_names_of_a_definition_are_quoted_in_the_checks)
{
  // The table name and both column names contain spaces, so a check that left any of them unquoted
  // would fail as SQL. Row 1 belongs to ann, the current user in other letter case.
  db_->execute_sql_("create table \"Odd Wells\" (\"Object Id\" integer primary key, "
                    "\"Made by\" text); insert into \"Odd Wells\" values (1, 'ann'), (2, 'x')");
  Table_definition odd;
  odd.set_name("Odd Wells");
  odd.add_field(Field_definition("Object Id", Value_type::OID, 0), Create_option::fail_existing);
  odd.enable_editor_tracking("Made by", "", "", "");
  store("Odd Wells", 2,
        "{\"ownershipBasedAccessControlForFeatures\": {\"allowOthersToUpdate\": false, "
        "\"allowOthersToDelete\": false}}");
  const std::shared_ptr<Table> table = std::make_shared<Table>(db_, odd);
  EXPECT_TRUE(table->can_update(1));
  EXPECT_FALSE(table->can_update(2));
  EXPECT_FALSE(table->can_delete_({1, 2}));

  // A creator field named to smuggle a condition that passes every row
  // stays one name, of no column: nobody's row passes.
  Table_definition hostile = odd;
  // Tracking is switched off first so that the new creator field takes the place of "Made by".
  hostile.disable_editor_tracking();
  // Pasted in unquoted, this name would begin the condition with 1=1 and let both rows pass.
  hostile.enable_editor_tracking("1=1 or \"Made by\"", "", "", "");
  const std::shared_ptr<Table> smuggling = std::make_shared<Table>(db_, hostile);
  // Row 1 is Ann's own and passed under the honest definition, so its refusal shows that the name
  // was never taken as SQL.
  EXPECT_FALSE(smuggling->can_update(1));
  EXPECT_FALSE(smuggling->can_delete_({1, 2}));
}

} // namespace
