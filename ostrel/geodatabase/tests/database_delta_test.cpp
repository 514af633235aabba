// Upload deltas and the sync lock on real files: a delta of the edits since
// the acknowledged upload starts an upload that is acknowledged once, no
// edits leave no file, taken paths and the database's own file are never
// overwritten, the lock admits only its device from its file path (a copy
// elsewhere is refused, snapshots are not), and applying a delta needs a
// replica.
#include "change_fixture.h"

#include "geodatabase/delta_database.h"
#include "geodatabase/geodatabase_exception.h"

#include <filesystem>
#include <fstream>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using change_test::at;
using Common::Date_time;

namespace {

class Database_delta : public change_test::Change_test {
protected:
  // Parcels with one row at 10:00 and, unless edited is false, one at
  // 14:00; a per-replica replica acknowledged at 12:00.
  std::shared_ptr<Table> replica_with_edits(bool edited = true)
  {
    std::shared_ptr<Table> table = parcels();
    edit_at(at(10), [&] { table->insert({{"NAME", "uploaded"}}); });
    store_replica("Field", at(12), at(12), {"Parcels"});
    Sync_replica_definition replica;
    db_->get_sync_replica_definition_(replica);
    Sync_dataset_definition dataset = replica.sync_datasets.at(0);
    dataset.layer_id = 0;
    replica.alter_sync_dataset(dataset);
    catalog().update_replica_definition(replica);
    if (edited)
      edit_at(at(14), [&] { table->insert({{"NAME", "local"}}); });
    return table;
  }
  Sync_replica_definition replica()
  {
    Sync_replica_definition definition;
    db_->get_sync_replica_definition_(definition);
    return definition;
  }
  static std::string file_text(const std::string& file)
  {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::int64_t ms(const Date_time& moment) { return moment.to_unix_milliseconds(); }
  std::shared_ptr<Table> parcels_table_() { return db_->open<Table>("Parcels"); }
  const std::vector<unsigned char> device{1, 2, 3};
};

TEST_F(Database_delta, a_delta_of_the_edits_starts_an_upload_that_is_acknowledged_once)
{
  replica_with_edits();
  const std::string file = path("upload.delta");
  std::shared_ptr<Database> delta =
      db_->create_delta_database(file, Create_option::fail_existing, false);
  ASSERT_TRUE(delta);
  EXPECT_TRUE(Catalog_delta_dataset::is_delta_database(delta));
  close(delta);
  ASSERT_TRUE(std::filesystem::exists(file));

  const Sync_replica_definition sent = replica();
  EXPECT_GT(sent.replica_client_upload_gen, ms(at(14)));
  EXPECT_EQ(ms(at(12)), sent.replica_client_acknowledge_upload_gen);
  db_->acknowledge_upload();
  EXPECT_EQ(sent.replica_client_upload_gen, replica().replica_client_acknowledge_upload_gen);
  EXPECT_THROW(db_->acknowledge_upload(), Replica_no_upload_to_acknowledge_exception);

  // Acknowledged, nothing is left to send, and no file is made for it.
  const std::string empty = path("nothing.delta");
  EXPECT_THROW(db_->create_delta_database(empty, Create_option::fail_existing, false),
               Database_does_not_have_changes_exception);
  EXPECT_FALSE(std::filesystem::exists(empty));
}

TEST_F(Database_delta, no_edits_since_the_acknowledged_upload_leave_no_file_and_no_upload)
{
  replica_with_edits(false);
  const std::string file = path("none.delta");
  try {
    db_->create_delta_database(file, Create_option::fail_existing, false);
    ADD_FAILURE() << "nothing changed";
  } catch (const Database_does_not_have_changes_exception& error) {
    EXPECT_EQ(3060, error.code());
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(ms(at(12)), replica().replica_client_upload_gen);
}

TEST_F(Database_delta, a_taken_path_or_the_database_itself_is_never_written_over)
{
  replica_with_edits();
  const std::string taken = path("taken.delta");
  std::ofstream(taken) << "kept";
  for (const Create_option option : {Create_option::fail_existing, static_cast<Create_option>(2)}) {
    EXPECT_THROW(db_->create_delta_database(taken, option, false),
                 Database_already_exists_exception);
    EXPECT_EQ("kept", file_text(taken));
  }
  // The database's own file under another spelling of its path.
  const std::string self = (std::filesystem::path(db_->get_file()).parent_path() / "." /
                            std::filesystem::path(db_->get_file()).filename())
                               .string();
  EXPECT_THROW(db_->create_delta_database(self, Create_option::overwrite_existing, false),
               Database_already_exists_exception);
  EXPECT_EQ("ok", value("PRAGMA integrity_check"));
  EXPECT_EQ(ms(at(12)), replica().replica_client_upload_gen);

  // Another file may be replaced when the caller asks for it.
  std::shared_ptr<Database> delta =
      db_->create_delta_database(taken, Create_option::overwrite_existing, false);
  EXPECT_TRUE(Catalog_delta_dataset::is_delta_database(delta));
  close(delta);
}

TEST_F(Database_delta, the_lock_admits_only_its_device_from_its_file)
{
  replica_with_edits();
  // Unlocked: no device is needed.
  std::shared_ptr<Database> delta =
      db_->create_delta_database(path("free.delta"), Create_option::fail_existing, false);
  close(delta);

  db_->lock_for_sync(device);
  for (const std::vector<unsigned char>& again : {device, std::vector<unsigned char>{9}})
    EXPECT_THROW(db_->lock_for_sync(again), Cannot_sync_copy_exception);
  std::shared_ptr<Table> table = db_->open<Table>("Parcels");
  edit_at(at(15), [&] { table->insert({{"NAME", "more"}}); });
  try {
    db_->create_delta_database(path("no device.delta"), Create_option::fail_existing, false);
    ADD_FAILURE() << "locked to a device";
  } catch (const Cannot_sync_copy_exception& error) {
    EXPECT_EQ(3074, error.code());
  }
  EXPECT_FALSE(std::filesystem::exists(path("no device.delta")));
  delta =
      db_->create_delta_database(path("device.delta"), device, Create_option::fail_existing, false);
  close(delta);

  // A copy of the file elsewhere is refused with the same device, but
  // may still take a snapshot.
  edit_at(at(16), [&] { table->insert({{"NAME", "copied"}}); });
  const std::string original = db_->get_file();
  table.reset();
  close(db_);
  const std::string copied = path("copy.geodatabase");
  std::filesystem::copy_file(original, copied);
  db_ = open_database(copied);
  EXPECT_THROW(
      db_->create_delta_database(path("copy.delta"), device, Create_option::fail_existing, false),
      Cannot_sync_copy_exception);
  delta = db_->create_snapshot_database(path("copy.snapshot"), Create_option::fail_existing);
  EXPECT_TRUE(Catalog_delta_dataset::is_delta_database(delta));
  close(delta);

  // Registered again from here with its own device, the copy uploads.
  const std::vector<unsigned char> other{7, 7};
  const boost::uuids::uuid id =
      boost::uuids::string_generator()("{11111111-2222-4333-8444-555555555555}");
  db_->reregister_replica(id, other, "");
  EXPECT_EQ(id, replica().replica_id);
  EXPECT_THROW(db_->create_delta_database(path("copy old device.delta"), device,
                                          Create_option::fail_existing, false),
               Cannot_sync_copy_exception);
  delta =
      db_->create_delta_database(path("copy.delta"), other, Create_option::fail_existing, false);
  close(delta);
}

TEST_F(Database_delta, reregistering_without_user_or_device_moves_only_the_replica_id)
{
  replica_with_edits();
  db_->set_user("field worker");
  db_->lock_for_sync(device);
  const std::string workspace = value("select Definition from GDB_Items where Name = 'Workspace'");
  const boost::uuids::uuid id =
      boost::uuids::string_generator()("{11111111-2222-4333-8444-555555555555}");
  db_->reregister_replica(id, {}, "");
  EXPECT_EQ(id, replica().replica_id);
  EXPECT_EQ(workspace, value("select Definition from GDB_Items where Name = 'Workspace'"));

  db_->reregister_replica(id, {}, "inspector");
  EXPECT_NE(std::string::npos,
            value("select Definition from GDB_Items where Name = 'Workspace'").find("inspector"));
}

TEST_F(Database_delta, applying_a_delta_needs_a_replica)
{
  replica_with_edits();
  std::shared_ptr<Database> delta =
      db_->create_delta_database(path("upload.delta"), Create_option::fail_existing, false);
  const std::string source = db_->get_file();
  close(db_);
  db_ = create_database(path("plain.geodatabase"));
  parcels();
  const std::vector<std::string> before = rows("select count(*) from Parcels");
  try {
    db_->sync_replica_database(delta);
    ADD_FAILURE() << "no replica";
  } catch (const Replica_does_not_exist_exception& error) {
    EXPECT_EQ(3061, error.code());
  }
  EXPECT_EQ(before, rows("select count(*) from Parcels"));
  close(delta);
}

TEST_F(Database_delta, deltas_in_memory_or_in_a_private_file_start_an_upload_too)
{
  for (const bool in_memory : {true, false}) {
    SCOPED_TRACE(in_memory);
    TearDown();
    SetUp();
    replica_with_edits();
    std::shared_ptr<Database> delta = db_->create_delta_database(in_memory, false);
    ASSERT_TRUE(delta);
    EXPECT_TRUE(Catalog_delta_dataset::is_delta_database(delta));
    EXPECT_EQ("1", storage_test::query_text(storage_test::connection_of(delta).handle(),
                                            "select count(*) from GDB_DataChangesDatasets"));
    // Neither form has a file name anyone could open or leave behind.
    EXPECT_EQ("", delta->get_file());
    close(delta);
    EXPECT_GT(replica().replica_client_upload_gen, ms(at(14)));

    db_->acknowledge_upload();
    EXPECT_THROW(db_->create_delta_database(in_memory, false),
                 Database_does_not_have_changes_exception);
    // The lock holds for these forms as for a named file.
    parcels_table_()->insert({{"NAME", "again"}});
    db_->lock_for_sync(device);
    EXPECT_THROW(db_->create_delta_database(in_memory, false), Cannot_sync_copy_exception);
    EXPECT_TRUE(db_->create_delta_database(in_memory, device, false));
    EXPECT_TRUE(db_->create_snapshot_database(in_memory));
  }
}

TEST_F(Database_delta, edit_results_of_a_delta_leave_out_the_successes_when_asked)
{
  replica_with_edits();
  std::shared_ptr<Database> delta = db_->create_delta_database(true, false);
  // As the service writes them back into the delta it was sent, with the
  // kind of object each result is for.
  delta->execute_sql_("ALTER TABLE GDB_DataChangesEditResults ADD COLUMN ObjectType int32");
  delta->execute_sql_(
      "insert into GDB_DataChangesEditResults (ObjectId, ObjectGuid, Success, Code, Description,"
      " ChangeType, SyncedLayerId, ObjectType) values"
      " (1, '{00000000-0000-4000-8000-000000000001}', 1, 0, '', 1, 0, 0),"
      " (2, '{00000000-0000-4000-8000-000000000002}', 1, 0, '', 2, 0, 0)");
  EXPECT_TRUE(db_->get_data_changes_edit_results(delta, true).empty());
  const std::vector<Sync_error> all = db_->get_data_changes_edit_results(delta, false);
  ASSERT_EQ(2u, all.size());
  EXPECT_EQ(2, all[1].object_id);
  EXPECT_EQ("Parcels", all[1].table_name);
}

// The results table as the delta's creation made it, with no ObjectType
// column: its results are read as rows' results.
TEST_F(Database_delta, edit_results_of_the_table_as_created_are_read)
{
  replica_with_edits();
  std::shared_ptr<Database> delta = db_->create_delta_database(true, false);
  delta->execute_sql_(
      "insert into GDB_DataChangesEditResults (ObjectId, ObjectGuid, Success, Code, Description,"
      " ChangeType, SyncedLayerId) values"
      " (1, '{00000000-0000-4000-8000-000000000001}', 1, 0, '', 1, 0),"
      " (2, '{00000000-0000-4000-8000-000000000002}', 0, 1001, 'too big', 2, 0)");
  const std::vector<Sync_error> failures = db_->get_data_changes_edit_results(delta, true);
  ASSERT_EQ(1u, failures.size());
  EXPECT_EQ(2, failures[0].object_id);
  EXPECT_EQ("Parcels", failures[0].table_name);
  EXPECT_FALSE(failures[0].is_attachment);
  EXPECT_EQ(2u, db_->get_data_changes_edit_results(delta, false).size());
}

TEST_F(Database_delta, a_reregistration_that_fails_moves_neither_lock_nor_replica)
{
  replica_with_edits();
  db_->lock_for_sync(device);
  const std::string before =
      value("select group_concat(Definition, '|') from GDB_Items where Name in ('Workspace', "
            "'Field')");
  const boost::uuids::uuid id =
      boost::uuids::string_generator()("{11111111-2222-4333-8444-555555555555}");
  // The workspace is written first; the replica after it cannot be.
  db_->execute_sql_("create temp trigger injected before update on GDB_Items when NEW.Name = "
                    "'Field' begin select raise(abort, 'injected'); end");
  EXPECT_ANY_THROW(db_->reregister_replica(id, {9, 9}, "inspector"));
  db_->execute_sql_("drop trigger injected");
  EXPECT_EQ(before, value("select group_concat(Definition, '|') from GDB_Items where Name in "
                          "('Workspace', 'Field')"));
  EXPECT_NE(id, replica().replica_id);
  // The old device still holds the lock.
  EXPECT_TRUE(db_->create_delta_database(true, device, false));
}

} // namespace
