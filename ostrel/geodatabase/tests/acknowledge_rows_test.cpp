// Acknowledging an upload sent row by row on real geodatabases: rows and the
// foreign keys to them take the service's ids (chained pairs included) and
// the id generator follows, the acknowledged generation only rises, the
// pending rows' history is re-dated past the generation so that their
// edits still count, and a failure at any step leaves the file as it was.
#include "change_fixture.h"

#include "geodatabase/attachment.h"
#include "geodatabase/attachment_manager.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/relationship_class_definition.h"

#include <cstdlib>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using change_test::at;
using Common::Date_time;

namespace {

class Acknowledge_rows : public change_test::Change_test {
protected:
  static std::int64_t ms(const Date_time& moment) { return moment.to_unix_milliseconds(); }
  Sync_replica_definition replica()
  {
    Sync_replica_definition definition;
    db_->get_sync_replica_definition_(definition);
    return definition;
  }
  // Every version of the row as from..to in milliseconds (infinite as
  // "now"), newest first.
  std::vector<std::string> history(long long object_id)
  {
    return rows("select case when gdb_to_date > 5000000 then cast(round((gdb_from_date - "
                "2440587.5) * 86400000) as integer) || '..now' else cast(round((gdb_from_date "
                "- 2440587.5) * 86400000) as integer) || '..' || cast(round((gdb_to_date - "
                "2440587.5) * 86400000) as integer) end from Parcels where OBJECTID = " +
                std::to_string(object_id) + " order by gdb_from_date desc");
  }
  static std::string span(std::int64_t from, std::int64_t to)
  {
    return std::to_string(from) + ".." + std::to_string(to);
  }
  static std::string span(std::int64_t from) { return std::to_string(from) + "..now"; }
  std::set<long long> ids(Difference_cursor cursor)
  {
    std::set<long long> found;
    while (cursor.next())
      found.insert(cursor.get_id());
    return found;
  }
  std::string generator_base()
  {
    return value("select base_id from GDB_RowIDGenerators g join GDB_TableRegistry r on "
                 "g.registration_id = r.registration_id where r.table_name = 'Parcels'");
  }
  // Owners.ParcelID points at Parcels.OBJECTID.
  void owners_of_parcels()
  {
    Table_definition owners = catalog_test::table("Owners", true);
    owners.add_field(Field_definition("ParcelID", Value_type::int32, Field_definition::nullable, 0),
                     Create_option::fail_existing);
    register_table(owners);
    Relationship_class_definition relationship;
    relationship.set_name("ParcelOwners");
    relationship.set_origin_table("Parcels");
    relationship.set_destination_table("Owners");
    relationship.set_origin_primary_key("OBJECTID");
    relationship.set_origin_foreign_key("ParcelID");
    catalog().create_item({Item_type::relationship_class_item_type, "ParcelOwners"}, relationship,
                          nullptr);
    for (const char* table : {"Parcels", "Owners"})
      catalog().create_relationship_between_items(
          Relationship_type::datasets_related_through, {Item_type::table_item_type, table},
          {Item_type::relationship_class_item_type, "ParcelOwners"});
  }
};

TEST_F(Acknowledge_rows, empty_lists_only_raise_the_acknowledged_generation)
{
  std::shared_ptr<Table> table = parcels();
  edit_at(at(10), [&] { table->insert({{"NAME", "a"}}); });
  store_replica("Field", at(13), at(9), {"Parcels"});
  const std::vector<std::string> before = history(1);

  db_->acknowledge_upload(ms(at(12)), "Parcels", {}, {});
  EXPECT_EQ(ms(at(12)), replica().replica_client_acknowledge_upload_gen);
  EXPECT_EQ(before, history(1));
  // A lower generation never lowers it.
  db_->acknowledge_upload(ms(at(11)), "Parcels", {}, {});
  EXPECT_EQ(ms(at(12)), replica().replica_client_acknowledge_upload_gen);

  // Per layer the table's dataset moves, the same way.
  TearDown();
  SetUp();
  parcels();
  parcels("Wells");
  store_replica("Field", at(13), at(9), {"Parcels", "Wells"}, Sync_model::per_layer);
  db_->acknowledge_upload(ms(at(12)), "\"parcels\"", {}, {});
  db_->acknowledge_upload(ms(at(11)), "Parcels", {}, {});
  const Sync_replica_definition stored = replica();
  EXPECT_EQ(ms(at(12)), stored.sync_datasets[0].replica_client_acknowledge_upload_gen);
  EXPECT_EQ(ms(at(9)), stored.sync_datasets[1].replica_client_acknowledge_upload_gen);
  EXPECT_THROW(db_->acknowledge_upload(ms(at(12)), "Roads", {}, {}), Common::Exception);
}

TEST_F(Acknowledge_rows, pending_rows_are_redated_past_the_generation)
{
  std::shared_ptr<Table> table = parcels();
  const std::int64_t g = ms(at(12));
  const std::int64_t t = g + 90;
  // 1: inserted at 10, updated at 11 (A then B); 2: inserted at 10,
  // deleted at 11; 3: inserted at 11; 4: inserted at 10, updated at 11 and
  // again 50 ms after g, so its version begun before g ended before t;
  // 5: inserted after g, not touched.
  edit_at(at(10), [&] {
    for (const char* name : {"one", "two", "four"})
      table->insert({{"NAME", name}});
  });
  edit_at(at(11), [&] {
    table->update(1, {{"NAME", "one b"}});
    table->delete_rows({2});
    table->insert({{"NAME", "three"}});
    table->update(3, {{"NAME", "four b"}});
  });
  edit_at(Date_time::from_unix_milliseconds(g + 50), [&] {
    table->update(3, {{"NAME", "four c"}});
  });
  edit_at(at(14), [&] { table->insert({{"NAME", "five"}}); });
  // Object ids: one 1, two 2, four 3, three 4, five 5.
  store_replica("Field", at(12), at(9), {"Parcels"});

  db_->acknowledge_upload(g, "Parcels", {}, {1, 2, 3, 4, 5, 77});

  EXPECT_EQ((std::vector<std::string>{span(t), span(ms(at(10)), t)}), history(1));
  EXPECT_EQ((std::vector<std::string>{span(ms(at(10)), t)}), history(2));
  EXPECT_EQ((std::vector<std::string>{span(g + 50), span(ms(at(10)), t)}), history(3));
  EXPECT_EQ((std::vector<std::string>{span(t)}), history(4));
  EXPECT_EQ((std::vector<std::string>{span(ms(at(14)))}), history(5));

  const Difference_from from = Difference_from::last_acknowledged_upload;
  EXPECT_EQ((std::set<long long>{1, 3}), ids(table->get_changed_rows(from)));
  EXPECT_EQ((std::set<long long>{2}), ids(table->get_deleted_rows(from)));
  EXPECT_EQ((std::set<long long>{4, 5}), ids(table->get_inserted_rows(from)));
}

TEST_F(Acknowledge_rows, rows_and_their_foreign_keys_take_the_services_ids)
{
  std::shared_ptr<Table> table = parcels();
  owners_of_parcels();
  edit_at(at(10), [&] {
    for (const char* name : {"p1", "p2", "p3", "p4", "p5", "p6"})
      table->insert({{"NAME", name}});
  });
  db_->execute_sql_("insert into Owners (OBJECTID, NAME, ParcelID) values (1, 'o5', 5), "
                    "(2, 'o6', 6), (3, 'o1', 1)");
  store_replica("Field", at(12), at(9), {"Parcels"});

  // (6, 7) after (5, 6): row 5 moves to 6 once, not on to 7; 404 names no
  // row.
  db_->acknowledge_upload(ms(at(12)), "Parcels", {{1, 1001}, {5, 6}, {6, 7}, {404, 2000}}, {});
  EXPECT_EQ((std::vector<std::string>{"p2:2", "p3:3", "p4:4", "p5:6", "p6:7", "p1:1001"}),
            rows("select NAME || ':' || OBJECTID from Parcels order by OBJECTID"));
  EXPECT_EQ((std::vector<std::string>{"o5:6", "o6:7", "o1:1001"}),
            rows("select NAME || ':' || ParcelID from Owners order by ParcelID"));
  // Later local inserts stay clear of every id the service gave.
  EXPECT_EQ("2001", generator_base());
  // The generator rows as the sqlite3 shell reads them from the file
  // (tests/data/renumbered_generators.*; the README there has the command).
  if (const char* keep = std::getenv("GAVLIN_KEEP_RENUMBERED"))
    db_->execute_sql_("vacuum into '" + std::string(keep) + "'");
  const std::vector<std::string> expected =
      storage_test::lines_of(storage_test::read_data_file("renumbered_generators.expected"));
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected, rows(storage_test::read_data_file("renumbered_generators.sql")));
}

// The model's edit histories acknowledged at the 13:00 upload with rows 1
// to 16 kept pending: the changes after the new acknowledged upload are
// those of the Python model of re-dating (change_model/acknowledge_model.py,
// its output in acknowledged.csv).
TEST_F(Acknowledge_rows, pending_rows_count_as_the_redating_model_says)
{
  std::shared_ptr<Table> table = parcels();
  store_model_replica("Field");
  build_model_histories(*table);
  const auto objects = [](const std::string& kind) {
    std::set<int> found;
    for (const std::string& line : change_test::model_lines("acknowledged.csv", kind)) {
      std::istringstream words(line);
      for (int object = 0; words >> object;)
        found.insert(object);
    }
    return found;
  };
  const std::set<long long> listed = ids_of(objects("listed"));
  // Object 15 was inserted and deleted in one hour: its id has no rows.
  ASSERT_EQ(objects("listed").size(), listed.size());
  db_->acknowledge_upload(ms(at(change_test::upload_hour)), "Parcels", {},
                          std::vector<std::int64_t>(listed.begin(), listed.end()));
  EXPECT_EQ(ms(at(change_test::upload_hour)), replica().replica_client_acknowledge_upload_gen);

  const Difference_from from = Difference_from::last_acknowledged_upload;
  const std::set<int> inserted = objects("inserted");
  const std::set<int> updated = objects("updated");
  const std::set<int> deleted = objects("deleted");
  EXPECT_EQ(static_cast<long long>(inserted.size()), table->get_inserted_rows_count(from));
  EXPECT_EQ(static_cast<long long>(updated.size()), table->get_changed_rows_count(from));
  EXPECT_EQ(static_cast<long long>(deleted.size()), table->get_deleted_rows_count(from));
  EXPECT_EQ(inserted, objects_of(table->get_inserted_rows(from)));
  EXPECT_EQ(updated, objects_of(table->get_changed_rows(from)));
  EXPECT_EQ(deleted, objects_of(table->get_deleted_rows(from)));
}

TEST_F(Acknowledge_rows, a_failure_at_any_step_leaves_the_file_as_it_was)
{
  std::shared_ptr<Table> table = parcels();
  edit_at(at(10), [&] { table->insert({{"NAME", "p1"}}); });
  edit_at(at(11), [&] { table->update(1, {{"NAME", "p1 b"}}); });
  const auto dump = [&] {
    std::vector<std::string> state =
        rows("select OBJECTID || NAME || gdb_from_date || gdb_to_date from Parcels");
    state.push_back(generator_base());
    return state;
  };
  const std::vector<std::string> before = dump();

  // No replica: the renumbering goes back.
  try {
    db_->acknowledge_upload(ms(at(12)), "Parcels", {{1, 1001}}, {1});
    ADD_FAILURE() << "no replica";
  } catch (const Replica_does_not_exist_exception& error) {
    EXPECT_EQ(3061, error.code());
  }
  EXPECT_EQ(before, dump());

  // The replica cannot be written, or the re-dating fails.
  store_replica("Field", at(12), at(9), {"Parcels"});
  for (const char* failing :
       {"update on GDB_RowIDGenerators", "update on GDB_Items",
        "update of gdb_from_date on Parcels", "update of gdb_to_date on Parcels"}) {
    SCOPED_TRACE(failing);
    db_->execute_sql_(std::string("create temp trigger injected before ") + failing +
                      " begin select raise(abort, 'injected'); end");
    // The row ids name rows as the pairs left them.
    EXPECT_ANY_THROW(db_->acknowledge_upload(ms(at(12)), "Parcels", {{1, 1001}}, {1001}));
    db_->execute_sql_("drop trigger injected");
    EXPECT_EQ(before, dump());
    EXPECT_EQ(ms(at(9)), replica().replica_client_acknowledge_upload_gen);
  }
}

TEST_F(Acknowledge_rows, tables_are_acknowledged_in_order_each_on_its_own)
{
  std::shared_ptr<Table> parcels_table = parcels();
  std::shared_ptr<Table> wells = parcels("Wells");
  parcels("Zones");
  edit_at(at(10), [&] {
    parcels_table->insert({{"NAME", "p"}});
    wells->insert({{"NAME", "w"}});
  });
  // Zones is no dataset: acknowledging it fails, after Wells (pairs) and
  // before Parcels (row ids only), which comes after every table with
  // pairs.
  store_replica("Field", at(13), at(9), {"Parcels", "Wells"}, Sync_model::per_layer);
  EXPECT_THROW(db_->acknowledge_upload(ms(at(12)), {{"Wells", {{1, 50}}}, {"Zones", {}}},
                                       {{"Parcels", {1}}}),
               Replica_does_not_exist_exception);
  EXPECT_EQ("50", value("select OBJECTID from Wells"));
  const Sync_replica_definition stored = replica();
  EXPECT_EQ(ms(at(9)), stored.sync_datasets[0].replica_client_acknowledge_upload_gen);
  EXPECT_EQ(ms(at(12)), stored.sync_datasets[1].replica_client_acknowledge_upload_gen);

  db_->acknowledge_upload(ms(at(12)), {{"Wells", {}}}, {{"Parcels", {1}}});
  EXPECT_EQ(ms(at(12)), replica().sync_datasets[0].replica_client_acknowledge_upload_gen);
}

TEST_F(Acknowledge_rows, deleted_attachments_are_redated_with_their_row_when_rows_were_deleted)
{
  for (const bool delete_row : {true, false}) {
    SCOPED_TRACE(delete_row);
    TearDown();
    SetUp();
    std::shared_ptr<Table> table = parcels("Parcels", true, true);
    // Uploaded before the acknowledged upload, so its deletion counts.
    edit_at(at(8), [&] {
      table->insert({{"NAME", "p1"}});
      Query_filter filter;
      filter.set_where_clause("OBJECTID = 1");
      Cursor row = table->query(filter);
      ASSERT_TRUE(row.next());
      Attachment photo = Attachment::create_placeholder(0, "photo", "image/jpeg", 0);
      row.add_attachment(photo);
    });
    edit_at(at(11), [&] {
      if (delete_row) {
        table->delete_rows({1});
      } else {
        table->get_attachment_manager_()->delete_attachment(
            1, Attachment::create_placeholder(1, "photo", "image/jpeg", 0));
      }
    });
    store_replica("Field", at(13), at(9), {"Parcels", "Parcels__ATTACH"});
    const std::string ended = "cast(round((gdb_to_date - 2440587.5) * 86400000) as integer)";
    ASSERT_EQ(std::to_string(ms(at(11))), value("select " + ended + " from Parcels__ATTACH"));

    db_->acknowledge_upload(ms(at(12)), "Parcels", {}, {1});
    EXPECT_EQ(std::to_string(delete_row ? ms(at(12)) + 90 : ms(at(11))),
              value("select " + ended + " from Parcels__ATTACH"));
  }
}

} // namespace
