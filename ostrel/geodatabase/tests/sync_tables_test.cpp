// The replica bookkeeping that reads the replica's tables: which datasets
// have changes to send and from which moment, the exchange record, and the
// parents of attachment rows found through the attachment classes.
#include "sync_exchange_fixture.h"

#include "geodatabase/attachment_manager.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sync_utility.h"

#include <gtest/gtest.h>

using namespace sync_test;

namespace {

// Only the query helper is added here. The database, the acknowledged moment and helpers such as
// create, load, now and store_replica come from the base fixture.
class Sync_tables : public Sync_exchange_test {
protected:
  // Returns the dataset names in the order get_sync_tables gives them, so callers can compare
  // order as well as content. It also checks that each entry counts from the acknowledged moment;
  // EXPECT rather than ASSERT lets the list be completed even when one moment is wrong.
  std::vector<std::string> names(const gdb::Sync_replica_definition& replica, bool upload)
  {
    std::vector<std::string> found;
    for (const auto& [dataset, since] : gdb::get_sync_tables(
             db_, replica, gdb::Difference_from::last_acknowledged_upload, boost::none, upload)) {
      EXPECT_EQ(acknowledged_.to_unix_milliseconds(), since.to_unix_milliseconds());
      found.push_back(dataset.get_name());
    }
    return found;
  }
};

TEST_F(Sync_tables, datasets_with_changes_are_listed_in_the_replicas_order)
{
  // The tables are created in a different order from the one the replica lists, so a result in
  // creation order would fail below.
  for (const std::string table : {"Wells", "Pumps", "Notes", "Pipes"}) {
    create(wells(table));
    load(table, {{1, "a"}});
  }
  gdb::Sync_replica_definition replica = store_replica({"Pipes", "Wells", "Pumps", "Notes"});
  // Notes is edited below like Wells and Pipes, so its layer id of -1 is what keeps it off the
  // list. Pumps has a valid layer but no edit, and is left out for that reason.
  replica.sync_datasets[3].layer_id = -1;
  now([&] {
    for (const std::string table : {"Wells", "Notes", "Pipes"})
      db_->open<gdb::Table>(table)->update(1, {{"NAME", gdb::Row_value("b")}});
  });
  EXPECT_EQ((std::vector<std::string>{"Pipes", "Wells"}), names(replica, true));

  // A download-only replica sends nothing, but still lists its changes.
  replica.direction = gdb::Sync_direction::download;
  // The last argument decides whether direction filters the list: true asks for datasets that may
  // be uploaded, false for those that have changes.
  EXPECT_EQ(std::vector<std::string>{}, names(replica, true));
  EXPECT_EQ((std::vector<std::string>{"Pipes", "Wells"}), names(replica, false));

  // Per layer the dataset's own direction decides.
  replica.sync_model = gdb::Sync_model::per_layer;
  replica.direction = gdb::Sync_direction::bidirectional;
  // Index 0 is Pipes. The replica as a whole is bidirectional, so Pipes would still be listed if
  // the replica's direction were consulted.
  replica.sync_datasets[0].direction = gdb::Sync_direction::download;
  EXPECT_EQ((std::vector<std::string>{"Wells"}), names(replica, true));
}

TEST_F(Sync_tables, an_untracked_table_cannot_say_what_changed)
{
  create(wells("Wells", false));
  const gdb::Sync_replica_definition replica = store_replica({"Wells"});
  // An exception is expected rather than an empty list, since an empty list would read as "nothing
  // to send".
  EXPECT_THROW(gdb::get_sync_tables(db_, replica, gdb::Difference_from::last_acknowledged_upload,
                                    boost::none, true),
               gdb::Change_tracking_not_enabled_exception);
}

TEST_F(Sync_tables, the_exchange_record_carries_the_replica_and_each_dataset)
{
  gdb::Table_definition plain = catalog_test::table("Notes", true);
  gdb::Details::Table_schema::create(db_, plain, gdb::Create_option::fail_existing);
  create(wells("Wells"));
  gdb::Sync_replica_definition replica = store_replica({"Notes", "Wells"});
  // These values are set after the replica was stored, so the record must be built from the
  // definition passed in and not from the stored one.
  replica.sync_datasets[1].is_attachment = true;
  replica.sync_datasets[1].direction = gdb::Sync_direction::download;
  replica.service_name = "https://example.invalid/service";
  const gdb::Sync_replica_info info = gdb::get_sync_replica_info_from_replica_def(replica, db_);
  EXPECT_EQ(replica.replica_id, info.replica_id);
  EXPECT_EQ(replica.service_name, info.service_name);
  // The replica's server generation (7) differs from that of the dataset below (3), so taking one
  // for the other would show.
  EXPECT_EQ(7, info.replica_server_gen);
  EXPECT_EQ(acknowledged_.to_unix_milliseconds(), info.replica_client_acknowledge_upload_gen);
  // ASSERT, because the lines below index both elements.
  ASSERT_EQ(2u, info.sync_dataset_infos.size());
  EXPECT_EQ("Notes", info.sync_dataset_infos[0].name);
  EXPECT_EQ(0, info.sync_dataset_infos[0].layer_id);
  EXPECT_EQ("Wells", info.sync_dataset_infos[1].name);
  EXPECT_EQ(1, info.sync_dataset_infos[1].layer_id);
  EXPECT_EQ(3, info.sync_dataset_infos[1].replica_server_gen);
  EXPECT_TRUE(info.sync_dataset_infos[1].is_attachment);
  EXPECT_EQ(gdb::Sync_direction::download, info.sync_dataset_infos[1].direction);
  // No query geometry, no geometry.
  EXPECT_EQ(nullptr, info.geometry);
  // An info taken back unchanged changes nothing.
  gdb::Sync_replica_definition copy = replica;
  EXPECT_FALSE(gdb::update_replica_def_from_sync_replica_info(copy, info));
}

TEST_F(Sync_tables, attachment_errors_get_the_feature_their_attachment_belongs_to)
{
  gdb::Table_definition definition = wells("Wells", false);
  definition.enable_attachments();
  std::shared_ptr<gdb::Table> table = create(definition);
  // A first row that owns no attachment makes sure the parent is found by its global id and not
  // merely taken as the first row.
  table->insert(row(1, "a", 1));
  const long long parent = table->insert(row(2, "b", 2));
  const std::string attachments = table->get_attachment_manager_()->get_attachment_table_name();
  // An empty name would break the insert below and would also match every logged statement in the
  // count.
  ASSERT_FALSE(attachments.empty());
  // All three attachments point at the feature with guid 2, while their own ids are 21, 22 and 23.
  for (int n = 1; n <= 3; ++n)
    db_->execute_sql_("insert into " + gdb::quote_name(attachments) +
                      " (ATTACHMENTID, REL_GLOBALID, CONTENT_TYPE, ATT_NAME, DATA_SIZE, DATA, "
                      "GLOBALID) values (" +
                      std::to_string(n) + ", '" + guid_text(2) +
                      "', 'text/plain', 'a.txt', 1, x'00', '" + guid_text(20 + n) + "')");

  const Wexo_ostrel::Geodatabase::Feature_has_pending_edits_exception pending("", 6);
  std::vector<gdb::Sync_error> errors;
  // One error is appended per pair, so the attachments take indexes 0 to 2 and the Wells row added
  // later takes index 3.
  gdb::add_sync_error(errors, pending, {{guid(21), 1}, {guid(22), 2}, {guid(23), 3}}, attachments,
                      "", 1, true);
  // Already complete, and not an attachment: both left alone.
  errors[2].parent_global_id = guid(77);
  errors[2].parent_object_id = 77;
  errors[2].parent_table_name = "Other";
  gdb::add_sync_error(errors, pending, {{guid(2), 1}}, "Wells", "", 1, false);

  // The log starts after the setup, so the inserts above are not in it.
  storage_test::Sql_log log(handle());
  gdb::add_parent_ids_for_attachments(db_, errors);
  // One related-row query per attachment still without its parent.
  int queries = 0;
  for (const std::string& statement : log.statements())
    if (statement.find("select") != std::string::npos &&
        statement.find(attachments) != std::string::npos)
      ++queries;
  EXPECT_EQ(2, queries);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(guid(2), errors[i].parent_global_id) << i;
    EXPECT_EQ(parent, errors[i].parent_object_id) << i;
    EXPECT_EQ("Wells", errors[i].parent_table_name) << i;
  }
  EXPECT_EQ(77, errors[2].parent_object_id);
  EXPECT_EQ("Other", errors[2].parent_table_name);
  EXPECT_TRUE(errors[3].parent_global_id.is_nil());
  EXPECT_EQ(-1, errors[3].parent_object_id);
}

} // namespace
