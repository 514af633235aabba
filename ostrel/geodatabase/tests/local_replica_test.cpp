// The local replica of a database never downloaded from a service, the
// replica's datasets following the tables' change tracking, and the
// maintenance over every table: trimming history, reverting all changes and
// listing the changed tables, with failures that must neither be swallowed
// nor leave the file half changed.
#include "change_fixture.h"

#include "geodatabase/change_tracking.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sync_utility.h"

#include "common/exception.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using change_test::at;
using Common::Date_time;

namespace {

class Local_replica : public change_test::Change_test {
protected:
  Sync_replica_definition replica()
  {
    Sync_replica_definition definition;
    db_->get_sync_replica_definition_(definition);
    return definition;
  }
  std::vector<std::string> dataset_names()
  {
    std::vector<std::string> names;
    for (const Sync_dataset_definition& dataset : replica().sync_datasets)
      names.push_back(dataset.get_name());
    return names;
  }
  // Every stored version of the table, archived ones included.
  int versions(const std::string& table)
  {
    return std::stoi(value("select count(*) from " + table));
  }
  // A temporary trigger that makes the statement fail inside the engine,
  // as a full disk or a lost lock would.
  void fail_on(const std::string& event, const std::string& table, const std::string& when = "1")
  {
    db_->execute_sql_("create temp trigger fail_" + table + " before " + event + " on " + table +
                      " when " + when + " begin select raise(abort, 'injected'); end");
  }
  // A replica of the service's layers, numbered in order, acknowledged at
  // 12.
  void store_service_replica(const std::vector<std::string>& tables)
  {
    store_replica("Field", at(12), at(12), tables);
    Sync_replica_definition definition = replica();
    for (std::size_t i = 0; i < tables.size(); ++i)
      definition.alter_sync_dataset(tables[i], [&](Sync_dataset_definition& dataset) {
        dataset.layer_id = static_cast<std::int64_t>(i);
      });
    catalog().update_replica_definition(definition);
  }
  // A new file for each case of a table.
  void fresh_file()
  {
    TearDown();
    SetUp();
  }
  static std::int64_t ms(const Date_time& moment) { return moment.to_unix_milliseconds(); }
};

TEST_F(Local_replica, a_new_replica_counts_what_follows_it_as_changes)
{
  std::shared_ptr<Table> parcels_table = parcels();
  std::shared_ptr<Table> wells = parcels("Wells");
  parcels("Roads", false);

  const std::int64_t before = ms(Date_time::now());
  db_->create_local_replica("Field service", Sync_model::per_replica);
  const std::int64_t after = ms(Date_time::now());

  const Sync_replica_definition created = replica();
  EXPECT_EQ(local_replica_name, created.get_name());
  EXPECT_EQ("Field service", created.service_name);
  EXPECT_EQ(Sync_model::per_replica, created.sync_model);
  // Nothing written yet: a second before the creation.
  EXPECT_GE(created.replica_client_upload_gen, before - 1000);
  EXPECT_LE(created.replica_client_upload_gen, after - 1000);
  EXPECT_EQ(created.replica_client_upload_gen, created.replica_client_acknowledge_upload_gen);
  EXPECT_EQ((std::vector<std::string>{"Parcels", "Wells"}), dataset_names());
  for (const Sync_dataset_definition& dataset : created.sync_datasets) {
    EXPECT_EQ(-1, dataset.layer_id);
    EXPECT_EQ(dataset_type_feature_class, dataset.dataset_type);
    EXPECT_EQ(Sync_direction::bidirectional, dataset.direction);
  }
  // With the local replica the default reference is the upload.
  EXPECT_EQ(created.replica_client_upload_gen, ms(db_->get_last_upload_time_("Parcels", 0)));

  // A table tracked later joins the replica.
  parcels("Valves");
  EXPECT_TRUE(db_->belongs_to_replica_("valves"));
  expect_sound_file();
}

TEST_F(Local_replica, stored_edits_are_acknowledged_and_later_ones_are_changes)
{
  std::shared_ptr<Table> table = parcels();
  std::shared_ptr<Table> wells = parcels("Wells");
  edit_at(at(9), [&] { wells->insert({{"NAME", "w"}}); });
  edit_at(at(10), [&] { table->insert({{"NAME", "before"}}); });
  db_->create_local_replica("Field", Sync_model::per_replica);
  EXPECT_EQ(ms(at(10)), replica().replica_client_upload_gen);

  EXPECT_FALSE(table->has_changes(Difference_from::default_moment));
  edit_at(at(11), [&] { table->insert({{"NAME", "after"}}); });
  EXPECT_TRUE(table->has_changes(Difference_from::default_moment));
  EXPECT_EQ(1, table->get_inserted_rows_count(Difference_from::default_moment));
  EXPECT_FALSE(wells->has_changes(Difference_from::default_moment));
}

TEST_F(Local_replica, a_failed_creation_leaves_no_replica)
{
  parcels();
  parcels("Wells");
  const std::string items = value("select count(*) from GDB_Items");
  // The second dataset's catalog row cannot be written.
  fail_on("insert", "GDB_Items", "NEW.Name = 'Wells'");
  EXPECT_ANY_THROW(db_->create_local_replica("Field", Sync_model::per_replica));
  db_->execute_sql_("drop trigger fail_GDB_Items");

  EXPECT_EQ(items, value("select count(*) from GDB_Items"));
  Sync_replica_definition left;
  EXPECT_FALSE(catalog().get_replica_definition(left));
  EXPECT_FALSE(db_->belongs_to_replica_("Parcels"));
  // Nothing half made stands in the way of a second attempt.
  db_->create_local_replica("Field", Sync_model::per_replica);
  EXPECT_EQ((std::vector<std::string>{"Parcels", "Wells"}), dataset_names());
}

TEST_F(Local_replica, datasets_are_entered_once_per_name_and_leave_with_tracking)
{
  EXPECT_FALSE(db_->belongs_to_replica_("Parcels"));
  db_->remove_from_replica_("Parcels"); // no replica: nothing to do
  std::shared_ptr<Table> table = parcels();
  parcels("Wells");
  db_->create_local_replica("Field", Sync_model::per_replica);

  const Table_definition definition = table->describe();
  for (const char* name : {"Parcels", "PARCELS", "\"parcels\""}) {
    Table_definition renamed = definition;
    renamed.set_name(name);
    db_->add_to_replica_(renamed, Item_type::table_item_type);
  }
  EXPECT_EQ((std::vector<std::string>{"Parcels", "Wells"}), dataset_names());
  EXPECT_TRUE(db_->belongs_to_replica_("\"PARCELS\""));

  db_->remove_from_replica_("Roads");
  EXPECT_EQ((std::vector<std::string>{"Parcels", "Wells"}), dataset_names());

  // Switching tracking off takes the table out of the replica.
  Table_definition untracked = definition;
  untracked.set_change_tracked(false);
  db_->update(untracked);
  EXPECT_EQ((std::vector<std::string>{"Wells"}), dataset_names());
  EXPECT_FALSE(db_->belongs_to_replica_("Parcels"));
  expect_sound_file();
}

TEST_F(Local_replica, history_is_trimmed_for_the_tracked_tables_asked_for)
{
  struct Case {
    std::vector<std::string> asked;
    int parcels_left;
    int wells_left;
  };
  // Each table: one row inserted at 10 and updated at 11, so one archived
  // version ended before the acknowledged upload at 12.
  for (const Case& c : {Case{{}, 1, 1}, Case{{"Wells", "Roads"}, 2, 1}}) {
    SCOPED_TRACE(c.asked.size());
    fresh_file();
    std::shared_ptr<Table> table = parcels();
    std::shared_ptr<Table> wells = parcels("Wells");
    std::shared_ptr<Table> roads = parcels("Roads", false);
    for (const std::shared_ptr<Table>& t : {table, wells, roads}) {
      edit_at(at(10), [&] { t->insert({{"NAME", "first"}}); });
      edit_at(at(11), [&] { t->update(1, {{"NAME", "second"}}); });
    }
    store_replica("Field", at(12), at(12), {"Parcels", "Wells"});
    ASSERT_EQ(2, versions("Parcels"));

    db_->trim_history(c.asked);
    EXPECT_EQ(c.parcels_left, versions("Parcels"));
    EXPECT_EQ(c.wells_left, versions("Wells"));
    EXPECT_EQ(1, versions("Roads"));
  }
}

TEST_F(Local_replica, history_is_trimmed_inside_a_callers_transaction_without_compacting)
{
  std::shared_ptr<Table> table = parcels();
  edit_at(at(10), [&] { table->insert({{"NAME", "first"}}); });
  edit_at(at(11), [&] { table->update(1, {{"NAME", "second"}}); });
  store_replica("Field", at(12), at(12), {"Parcels"});
  std::unique_ptr<Transaction> transaction = db_->create_transaction();
  transaction->start();
  EXPECT_NO_THROW(db_->trim_history({}));
  transaction->commit();
  EXPECT_EQ(1, versions("Parcels"));
}

TEST_F(Local_replica, a_table_that_fails_to_revert_neither_stops_the_others_nor_passes)
{
  // Wells comes first in the catalog, so a failure there is met before
  // Parcels is reached.
  std::shared_ptr<Table> wells = parcels("Wells");
  std::shared_ptr<Table> table = parcels();
  store_replica("Field", at(12), at(12), {"Wells", "Parcels"});
  edit_at(at(14), [&] {
    wells->insert({{"NAME", "new well"}});
    table->insert({{"NAME", "new parcel"}});
  });
  fail_on("delete", "Wells");
  EXPECT_THROW(db_->revert_database(Difference_from::default_moment), Common::Exception);
  EXPECT_FALSE(table->has_changes(Difference_from::default_moment));
  EXPECT_TRUE(wells->has_changes(Difference_from::default_moment));

  db_->execute_sql_("drop trigger fail_Wells");
  db_->revert_database(Difference_from::default_moment);
  EXPECT_FALSE(wells->has_changes(Difference_from::default_moment));
}

TEST_F(Local_replica, changed_tables_come_from_the_replica_or_from_the_tables)
{
  std::shared_ptr<Table> table = parcels();
  std::shared_ptr<Table> wells = parcels("Wells");
  std::shared_ptr<Table> roads = parcels("Roads", false);
  edit_at(at(10), [&] { wells->insert({{"NAME", "old"}}); });
  edit_at(at(14), [&] {
    table->insert({{"NAME", "new"}});
    roads->insert({{"NAME", "untracked"}});
  });
  // No replica: the tracked tables changed after the moment.
  EXPECT_EQ(std::vector<std::string>{"Parcels"},
            db_->get_changed_tables(Difference_from::given_moment, at(12)));
  EXPECT_EQ((std::vector<std::string>{"Parcels", "Wells"}),
            db_->get_changed_tables(Difference_from::default_moment));

  // A service replica: its datasets changed since the acknowledged upload.
  store_service_replica({"Parcels", "Wells"});
  EXPECT_EQ(std::vector<std::string>{"Parcels"},
            db_->get_changed_tables(Difference_from::default_moment));
}

TEST_F(Local_replica, a_local_replica_has_no_changed_tables_to_send)
{
  std::shared_ptr<Table> table = parcels();
  db_->create_local_replica("Field", Sync_model::per_replica);
  table->insert({{"NAME", "local"}});
  EXPECT_TRUE(table->has_changes(Difference_from::default_moment));
  EXPECT_EQ(std::vector<std::string>{}, db_->get_changed_tables(Difference_from::default_moment));
}

TEST_F(Local_replica, a_broken_replica_is_reported_not_answered_from_the_tables)
{
  std::shared_ptr<Table> table = parcels();
  edit_at(at(14), [&] { table->insert({{"NAME", "new"}}); });
  parcels("Lost");
  store_service_replica({"Parcels", "Lost"});
  // The table behind a dataset is gone from the file.
  db_->execute_sql_("drop view Lost_evw; drop table Lost");
  EXPECT_ANY_THROW(db_->get_changed_tables(Difference_from::default_moment));
}

} // namespace
