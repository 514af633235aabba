// A server delta imported by the sync task as an application meets it:
// something failing once the import has committed, and rows the import
// refuses, for both replica kinds. What the file holds is read through a
// connection of SQLite's own, what the sync told through its signals, and
// what the next start would do from the recovery record.
#include "sync_service_fixture.h"

#include "qt_api/geodatabase_edit_error.h"
#include "sync_recovery_record.h"

#include "geodatabase/sync_replica_definition.h"

#include <sqlite3.h>

using namespace Gavlin;
using namespace gdb_test;

namespace {

const char* const service_well = "{11111111-2222-4333-8444-555555555599}";
const char* const north_well = "{11111111-2222-4333-8444-555555555501}";

// The service's new well, and a well the service sends with north's
// GlobalID, both as rows of the delta's inserts table.
const QString service_row = QStringLiteral("(100, 'from the service', 1, 5, 1, '%1')").arg(service_well);
const QString north_row = QStringLiteral("(101, 'north from the service', 1, 9, 1, '%1')").arg(north_well);
// A new well of the service's that a rule of the file refuses.
const char* const refused_well = "{11111111-2222-4333-8444-555555555598}";
const QString refused_row = QStringLiteral("(102, 'refused by the file', 1, 9, 1, '%1')").arg(refused_well);

// A result of the upload whose GlobalID the file cannot read: reading the
// service's edit results fails, after the import.
const QString unreadable_result =
    QStringLiteral("insert into GDB_DataChangesEditResults (ObjectId, ObjectGuid, Success, Code, Description, "
                   "ChangeType, SyncedLayerId, ObjectType) values (7, 'not a guid', 0, 1000, 'refused', 1, 0, 0)");

class Server_delta_import : public Sync_service {
protected:
  // The current rows of the wells (the edit view over the table's
  // versions) with this GlobalID and, when given, this name, as another
  // program reads the file.
  int wells_with(const char* global_id, const char* name = nullptr) const
  {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return -1;
    }
    sqlite3_stmt* statement = nullptr;
    int count = -1;
    const char* const sql = "select count(*) from Wells_evw where GlobalID = ?1 and (?2 is null or Name = ?2)";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(statement, 1, global_id, -1, SQLITE_STATIC);
      if (name)
        sqlite3_bind_text(statement, 2, name, -1, SQLITE_STATIC);
      if (sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
  }

  void make_per_layer()
  {
    namespace core = Wexo_ostrel::Geodatabase;
    const auto& cache = geodatabase_->getImpl()->feature_cache;
    const auto connection = cache->lock_connection();
    core::Sync_replica_definition replica;
    cache->get_database()->get_sync_replica_definition_(replica);
    replica.sync_model = core::Sync_model::per_layer;
    // Per layer each dataset keeps its own upload generations: the
    // replica's, or every row of the file would be a pending edit.
    for (core::Sync_dataset_definition& dataset : replica.sync_datasets) {
      dataset.replica_client_upload_gen = replica.replica_client_upload_gen;
      dataset.replica_client_acknowledge_upload_gen = replica.replica_client_acknowledge_upload_gen;
    }
    cache->get_database()->update_replica_definition_(replica);
  }

  // Refuses the service's rows named so, through the file's own
  // connection, as a rule of the file would.
  void refuse_wells_named(const char* name)
  {
    const auto& cache = geodatabase_->getImpl()->feature_cache;
    const auto connection = cache->lock_connection();
    cache->get_database()->execute_sql_(std::string("CREATE TRIGGER refuse_named BEFORE INSERT ON Wells WHEN "
                                                    "NEW.Name = '") +
                                        name + "' BEGIN SELECT RAISE(ABORT, 'the file refuses this well'); END");
  }

  SyncGeodatabaseParameters download_parameters() const
  {
    SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
    parameters.setSyncDirection(SyncDirection::Download);
    return parameters;
  }
};

} // namespace

TEST_F(Server_delta_import, a_failure_after_the_import_is_told_and_the_sync_is_done)
{
  make_server_delta(88, {service_row}, {unreadable_result});
  set_states({completed_with("wexoReplicaResponseTypeEdits")});
  auto task = make_task();
  const Outcome outcome = run_sync(download_parameters(), *task);
  task.reset();

  ASSERT_EQ(outcome.errors.size(), 1) << listed(outcome.errors);
  EXPECT_TRUE(outcome.errors.at(0).startsWith(
      "The server changes were imported, but the service's edit results could not be read: "))
      << listed(outcome.errors);
  EXPECT_EQ(outcome.completions, 1) << "the server's changes are in the file";
  EXPECT_TRUE(outcome.edit_errors);
  EXPECT_EQ(wells_with(service_well), 1);
  EXPECT_EQ(service_.count("/FS/results/delta.geodatabase"), 1);
  EXPECT_FALSE(QFileInfo::exists(record_folder())) << "nothing is left for the next start to import again";
  EXPECT_EQ(geodatabase_->syncGeodatabaseParameters().getImpl().replica_server_generation, 88);
}

TEST_F(Server_delta_import, a_failure_after_the_import_leaves_a_kept_record_marked_imported)
{
  // A sync whose acknowledgement is still open keeps its record for the
  // next start: the import that committed must be marked in it, or that
  // start downloads and imports the same delta again.
  make_server_delta(88, {service_row}, {unreadable_result});
  set_states({completed_with("wexoReplicaResponseTypeEdits")});
  const SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
  auto task = make_task();
  task->setRecoveryDir(QFileInfo(path_).canonicalPath());
  const QString folder = task->getImpl()->sync_recovery_folder(parameters);
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(write_bytes(folder + "/.gavlin_replica_job", service_.url("/FS").toUtf8()));
  ASSERT_TRUE(write_bytes(folder + "/SyncParameters", parameters.toJson().toUtf8()));
  {
    // An upload the service took that the file has no record of waiting.
    Sync_recovery_record record(folder + "/SyncProcessRecoveryInfo");
    record.mark_uploaded("U0");
  }
  const Outcome outcome = run_sync(parameters, *task);
  task.reset();
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_EQ(outcome.errors.size(), 2) << listed(outcome.errors);
  EXPECT_EQ(wells_with(service_well), 1);
  EXPECT_FALSE(record().value("acknowledgedUpload").toBool());
  EXPECT_TRUE(record().value("importedServerDelta").toBool());

  auto again = make_task();
  run_sync(parameters, *again);
  again.reset();
  EXPECT_EQ(service_.count("/FS/results/delta.geodatabase"), 1) << "the delta is not downloaded again";
  EXPECT_EQ(wells_with(service_well), 1);
}

// A row of the delta the import refuses, and how the replica syncs.
struct Refused_row {
  const char* name;
  bool per_layer;
  bool refuse_by_rule; // else north is deleted locally, a pending edit
};

class Refused_rows : public Server_delta_import, public ::testing::WithParamInterface<Refused_row> {};

TEST_P(Refused_rows, are_told_as_edit_errors_of_a_complete_sync)
{
  const Refused_row& row = GetParam();
  if (row.per_layer)
    make_per_layer();
  if (row.refuse_by_rule)
    refuse_wells_named("refused by the file");
  else
    delete_a_well(1);
  make_server_delta(88, {service_row, north_row, refused_row}, {});
  set_states({completed_with("wexoReplicaResponseTypeEdits")});
  auto task = make_task();
  const Outcome outcome = run_sync(download_parameters(), *task);
  task.reset();

  EXPECT_EQ(listed(outcome.errors), "");
  EXPECT_EQ(outcome.completions, 1);
  ASSERT_EQ(outcome.feature_edit_errors.size(), 1) << "the refused row is told";
  const GeodatabaseEditError& refused = outcome.feature_edit_errors.at(0);
  EXPECT_EQ(refused.globalId(), row.refuse_by_rule ? refused_well : north_well);
  EXPECT_EQ(refused.layerId(), 0);
  EXPECT_FALSE(refused.isAttachment());
  const QString why = refused.error().description();
  EXPECT_TRUE(row.refuse_by_rule ? why.startsWith("Insert error.") : why.contains("pending edits"))
      << why.toStdString();
  EXPECT_TRUE(outcome.attachment_edit_errors.isEmpty());

  EXPECT_EQ(wells_with(service_well), 1) << "the other rows are imported";
  EXPECT_EQ(wells_with(refused_well), row.refuse_by_rule ? 0 : 1);
  EXPECT_EQ(wells_with(north_well, "north from the service"), row.refuse_by_rule ? 1 : 0);
  EXPECT_EQ(wells_with(north_well), row.refuse_by_rule ? 1 : 0) << "the local delete stays";
  EXPECT_FALSE(QFileInfo::exists(record_folder()));
}

INSTANTIATE_TEST_SUITE_P(Server_delta_import, Refused_rows,
                         ::testing::Values(Refused_row{"pending_edit_one_replica", false, false},
                                           Refused_row{"pending_edit_per_layer", true, false},
                                           Refused_row{"rule_of_the_file_per_layer", true, true}),
                         [](const ::testing::TestParamInfo<Refused_row>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Server_delta_import, a_table_a_per_layer_replica_refuses_is_told_and_keeps_its_rows)
{
  // The delta states a kind of changes this system does not know for the
  // wells: the table is refused whole and keeps its rows, the sync goes on.
  make_per_layer();
  make_server_delta(88, {service_row}, {"update GDB_DataChangesDeltas set ChangeType = 99"});
  set_states({completed_with("wexoReplicaResponseTypeEdits")});
  auto task = make_task();
  const Outcome outcome = run_sync(download_parameters(), *task);
  task.reset();

  EXPECT_EQ(listed(outcome.errors), "");
  EXPECT_EQ(outcome.completions, 1);
  ASSERT_EQ(outcome.feature_edit_errors.size(), 1) << "the refused table is told";
  const GeodatabaseEditError& refused = outcome.feature_edit_errors.at(0);
  EXPECT_EQ(refused.layerId(), 0);
  EXPECT_EQ(refused.globalId(), "") << "no row is meant";
  EXPECT_EQ(refused.objectId(), -1);
  EXPECT_EQ(refused.error().description(), "Failed to sync table.");
  EXPECT_EQ(wells_with(service_well), 0);
  EXPECT_EQ(wells_with(north_well, "north"), 1);
  EXPECT_FALSE(QFileInfo::exists(record_folder()));
  // The refused table's generation stays, so that the next sync asks for
  // its changes again.
  QList<LayerSyncInfo> layers = geodatabase_->syncGeodatabaseParameters().layerSyncInfos();
  ASSERT_FALSE(layers.isEmpty());
  for (LayerSyncInfo& layer : layers)
    EXPECT_NE(layer.getImpl().server_generation, 88) << "the next sync asks for the table's changes again";
}

TEST_F(Server_delta_import, a_row_the_service_refused_and_the_import_kept_is_told_once)
{
  // North is deleted locally again while the service refuses the upload's
  // edit of it and sends its own version: the import keeps the local
  // delete. One error tells both, naming the pending edit; a result of
  // another row stays an error of its own.
  delete_a_well(1);
  const QString result = QStringLiteral(
      "insert into GDB_DataChangesEditResults (ObjectId, ObjectGuid, Success, Code, Description, ChangeType, "
      "SyncedLayerId, ObjectType) values (%1, '%2', 0, 1000, '%3', 2, 0, 0)");
  const char* const south_well = "{11111111-2222-4333-8444-555555555502}";
  make_server_delta(88, {north_row},
                    {result.arg(1).arg(north_well, "The well is locked"),
                     result.arg(2).arg(south_well, "The depth is out of range")});
  set_states({completed_with("wexoReplicaResponseTypeEdits")});
  auto task = make_task();
  const Outcome outcome = run_sync(download_parameters(), *task);
  task.reset();

  EXPECT_EQ(listed(outcome.errors), "");
  EXPECT_EQ(outcome.completions, 1);
  ASSERT_EQ(outcome.feature_edit_errors.size(), 2);
  QMap<QString, QString> why;
  for (const GeodatabaseEditError& error : outcome.feature_edit_errors)
    why.insert(error.globalId(), error.error().description());
  ASSERT_EQ(why.size(), 2) << "each row is told once";
  EXPECT_TRUE(why.value(north_well).contains("There are pending edits on the feature."))
      << why.value(north_well).toStdString();
  EXPECT_TRUE(why.value(north_well).endsWith("The well is locked")) << why.value(north_well).toStdString();
  EXPECT_EQ(why.value(south_well), "The depth is out of range");
  EXPECT_EQ(wells_with(north_well), 0) << "the local delete stays";
}

// A rule of the file that refuses a row of the service's, the row it
// refuses, and SQLite's words for it.
struct File_rule {
  const char* name;
  const char* rule;
  const char* row_name;
  const char* reason;
};

class File_rules : public Server_delta_import, public ::testing::WithParamInterface<File_rule> {};

TEST_P(File_rules, a_refused_row_is_told_with_sqlites_reason)
{
  // The engine's error for a refused statement carries SQLite's result
  // code alone: the edit error gives the words SQLite has for it, which
  // name the rule, where it gave the prefix alone.
  const File_rule& rule = GetParam();
  make_per_layer();
  {
    const auto& cache = geodatabase_->getImpl()->feature_cache;
    const auto connection = cache->lock_connection();
    cache->get_database()->execute_sql_(rule.rule);
  }
  const QString refused = QStringLiteral("(102, '%1', 1, 9, 1, '%2')").arg(rule.row_name, refused_well);
  make_server_delta(88, {service_row, refused}, {});
  set_states({completed_with("wexoReplicaResponseTypeEdits")});
  auto task = make_task();
  const Outcome outcome = run_sync(download_parameters(), *task);
  task.reset();

  EXPECT_EQ(listed(outcome.errors), "");
  EXPECT_EQ(outcome.completions, 1);
  ASSERT_EQ(outcome.feature_edit_errors.size(), 1);
  EXPECT_EQ(outcome.feature_edit_errors.at(0).globalId(), refused_well);
  EXPECT_EQ(outcome.feature_edit_errors.at(0).error().description().toStdString(), rule.reason);
  EXPECT_EQ(wells_with(refused_well), 0);
  EXPECT_EQ(wells_with(service_well), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Server_delta_import, File_rules,
    ::testing::Values(File_rule{"trigger_raise",
                                "CREATE TRIGGER refuse_named BEFORE INSERT ON Wells WHEN NEW.Name = 'refused' "
                                "BEGIN SELECT RAISE(ABORT, 'the file refuses this well'); END",
                                "refused", "Insert error. the file refuses this well"},
                      File_rule{"unique_index", "CREATE UNIQUE INDEX one_south ON Wells(Name) WHERE Name = 'south'",
                                "south", "Insert error. UNIQUE constraint failed: Wells.Name"}),
    [](const ::testing::TestParamInfo<File_rule>& info) { return std::string(info.param.name); });
