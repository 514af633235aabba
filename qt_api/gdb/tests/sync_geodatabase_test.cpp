// Synchronising a replica against the local feature service: the client
// delta uploaded through the upload routes, the synchronizeReplica items,
// the job polled, generations written or a server delta imported, and the
// recovery record at each interruption.
#include "sync_service_fixture.h"

#include "qt_api/json_conversion.h"
#include "qt_api/query.h"
#include "sync_recovery_record.h"

#include <QNetworkReply>

using namespace Gavlin;
using namespace gdb_test;

namespace {

// Adds nothing of its own: the name gives these tests their own suite, while the service, the open
// geodatabase and the helpers they use come from Sync_service.
class Sync_geodatabase : public Sync_service {};

} // namespace

// One local edit goes up and no server delta comes back. The test sets no job states itself, so
// the fixture's answers carry the job to its end, and the checks then follow the sync from the
// requests sent, through the submitted items, to what is left on disk.
TEST_F(Sync_geodatabase, uploads_local_edits_submits_and_writes_the_generations)
{
  delete_a_well();
  auto task = make_task();
  SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
  // The parameters come from the file itself, so they already name its replica; a sync started
  // with them needs no id from the caller.
  EXPECT_EQ(parameters.getImpl().replica_id, replica_id_text);
  const Outcome outcome = run_sync(parameters, *task);
  EXPECT_EQ(listed(outcome.errors), "");
  EXPECT_EQ(outcome.completions, 1);
  // The edit errors come from importing a server delta. A sync that imports none still completes,
  // but hands over no such object, so receivers must cope with its absence.
  EXPECT_FALSE(outcome.edit_errors) << "no delta was imported";
  ASSERT_FALSE(outcome.statuses.isEmpty());
  EXPECT_TRUE(outcome.statuses.contains(GeodatabaseStatus::UploadingDelta)) << "upload progress is reported";

  EXPECT_EQ(service_.count("/FS/uploads/register"), 1);
  EXPECT_EQ(service_.count("/FS/uploads/U1/commit"), 1);
  const QUrlQuery items = sync_items();
  // The names are joined in the order they were sent, so this pins the order of the items as well
  // as their presence: an item added, dropped or moved changes the text.
  QStringList names;
  for (const auto& item : items.queryItems())
    names.append(item.first);
  EXPECT_EQ(listed(names), "async|dataFormat|editsUploadFormat|replicaID|replicaServerGen|syncDirection|"
                           "syncLayers|editsUploadId|f");
  EXPECT_EQ(items.queryItemValue("editsUploadId"), "U1");
  // Full decoding is asked for because the default form may leave some characters percent-encoded,
  // and the id would then not equal its plain text.
  EXPECT_EQ(items.queryItemValue("replicaID", QUrl::FullyDecoded), replica_id_text);
  EXPECT_EQ(items.queryItemValue("syncDirection"), "bidirectional");

  // The task goes before the file and the folders are looked at, so the checks below see the state
  // left once no task is alive.
  task.reset();
  // 77 is the generation named by the job's completed status. A sync that imports a server delta
  // ends with the delta's generation instead, such as the 88 used further down.
  EXPECT_EQ(geodatabase_->syncGeodatabaseParameters().getImpl().replica_server_generation, 77);
  EXPECT_FALSE(geodatabase_->hasLocalEdits()) << "the acknowledged upload clears the local edits";
  EXPECT_EQ(listed(beside_geodatabase()), "") << "the client delta is gone";
  EXPECT_FALSE(QFileInfo::exists(sync_root()));
}

// Two ways to have nothing to upload: a file without edits, and a file with edits synced in the
// download direction. Neither may register an upload or name one in the sync request, and the
// second must not lose its edit.
TEST_F(Sync_geodatabase, nothing_to_upload_sends_no_upload)
{
  // The order of the rows matters. The edit made for the download row is still in the file
  // afterwards, so running that row first would leave the other one without its edit-free file.
  const struct {
    bool edits;
    SyncDirection direction;
  } rows[] = {{false, SyncDirection::Bidirectional}, {true, SyncDirection::Download}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.edits ? "a download sync" : "no local edits");
    if (row.edits)
      delete_a_well();
    set_states({completed_with("wexoReplicaResponseTypeNoEdits")});
    // The counts below are totals of the service's log, so it is emptied to make them speak of
    // this row alone.
    service_.clear_log();
    auto task = make_task();
    SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
    parameters.setSyncDirection(row.direction);
    const Outcome outcome = run_sync(parameters, *task);
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(listed(outcome.errors), "");
    EXPECT_EQ(service_.count("/FS/uploads/register"), 0);
    EXPECT_FALSE(sync_items().hasQueryItem("editsUploadId"));
    task.reset();
    EXPECT_EQ(listed(beside_geodatabase()), "") << "no client delta file";
    // The flag that made the edit is also the expected result: false leaves a file without edits,
    // true leaves the edit in place because a download sync acknowledges nothing.
    EXPECT_EQ(geodatabase_->hasLocalEdits(), row.edits) << "edits that were not uploaded stay local";
  }
}

// A server delta is fetched, imported and deleted in a bidirectional sync; then the same kind of
// job answer is given to an upload-only sync, which must leave the delta alone.
TEST_F(Sync_geodatabase, server_changes_are_downloaded_imported_and_removed)
{
  make_server_delta(88, true);
  set_states({completed_with("wexoReplicaResponseTypeEdits")});
  auto listener = std::make_shared<Change_counter>();
  const auto sources = geodatabase_->getImpl()->feature_cache->get_feature_sources();
  ASSERT_FALSE(sources.empty());
  // The same listener object is handed back to remove_data_changed_callback once the sync is over,
  // so it is kept in a variable here rather than made in the call.
  sources.at(0)->add_data_changed_callback(listener);
  auto task = make_task();
  const Outcome outcome = run_sync(geodatabase_->syncGeodatabaseParameters(), *task);
  EXPECT_EQ(listed(outcome.errors), "");
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_TRUE(outcome.edit_errors) << "the import's edit errors are handed over";
  // Exactly one call is expected for the whole import: none would leave layers showing old rows,
  // and more would make them draw again for nothing.
  EXPECT_EQ(listener->count, 1) << "layers over the file are told to draw again";
  sources.at(0)->remove_data_changed_callback(listener);
  Query by_name;
  by_name.setWhere("Name = 'from the service'");
  // The row exists in the server delta and not in the file before the sync, so finding it once
  // shows that the import ran, and ran a single time.
  EXPECT_EQ(geodatabase_->geodatabaseFeatureTables().value(0)->queryIdsAndWait(by_name).size(), 1)
      << "the service's new row is in the file";
  // Imported rows must not be taken for edits made here, or the next sync would send the service
  // its own changes back.
  EXPECT_FALSE(geodatabase_->hasLocalEdits()) << "the service's rows are no local edits";
  EXPECT_EQ(service_.count("/FS/results/delta.geodatabase"), 1);
  task.reset();
  EXPECT_EQ(listed(beside_geodatabase()), "") << "the server delta is removed";

  // An upload-only sync never downloads and writes the status's generations.
  set_states({completed_with("wexoReplicaResponseTypeEdits")});
  // The first sync already downloaded the delta once. Without clearing the log, the check for no
  // download would count that request.
  service_.clear_log();
  auto upload = make_task();
  SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
  parameters.setSyncDirection(SyncDirection::Upload);
  const Outcome only_up = run_sync(parameters, *upload);
  EXPECT_EQ(only_up.completions, 1);
  // The job's answer says there are edits, yet the direction decides: with no import there are no
  // edit errors to hand over.
  EXPECT_FALSE(only_up.edit_errors);
  EXPECT_EQ(service_.count("/FS/results/delta.geodatabase"), 0);
  upload.reset();
  // The import before this brought the file to the delta's 88. Reading 77 now shows that the
  // upload-only sync took the generation from the job's status rather than leaving the old value.
  EXPECT_EQ(geodatabase_->syncGeodatabaseParameters().getImpl().replica_server_generation, 77);
}

// A job that ends as CompletedWithErrors is a failed sync even though its answer also announces
// edits. A null geodatabase is then refused before any request is made for it.
TEST_F(Sync_geodatabase, jobs_that_did_not_complete_import_nothing)
{
  // The delta is ready to be fetched, so the missing download below is the sync's decision and not
  // the lack of a file.
  make_server_delta(88);
  set_states({R"({"status":"CompletedWithErrors","responseType":"wexoReplicaResponseTypeEdits"})"});
  auto task = make_task();
  QSignalSpy errors(task.get(), &GeodatabaseSyncTask::geodatabaseError);
  const Outcome outcome = run_sync(geodatabase_->syncGeodatabaseParameters(), *task);
  EXPECT_EQ(listed(outcome.errors), "Sync failed. Unable to import changes to server.");
  // An error and a completion exclude each other here: the failed job yields one error text and no
  // completion signal.
  EXPECT_EQ(outcome.completions, 0);
  EXPECT_EQ(service_.count("/FS/results/delta.geodatabase"), 0);
  ASSERT_EQ(errors.count(), 1);
  // geodatabaseError carries a ServiceError first and a text second. For a failed job the text is
  // empty, so a listener that shows the second argument alone would show nothing.
  EXPECT_EQ(errors.at(0).at(1).toString(), "");

  // A null geodatabase: only the sync error.
  QSignalSpy sync_errors(task.get(), &GeodatabaseSyncTask::syncGeodatabaseError);
  // The error is counted right after the call with no waiting, so the null check has to signal
  // before syncGeodatabase returns. The general error signal stays at the one count left by the
  // failed job.
  task->syncGeodatabase(SyncGeodatabaseParameters(), nullptr);
  ASSERT_EQ(sync_errors.count(), 1);
  EXPECT_EQ(sync_errors.at(0).at(0).value<ServiceError>().message(), "The specified Geodatabase is null.");
  EXPECT_EQ(errors.count(), 1);
}

// The job id is whatever follows the last slash of the status URL, taken literally. "/FS/jobs/S1"
// gives "S1", while "/FS/jobs/S1/" gives an empty id, and the sync still polls and completes with
// it.
TEST_F(Sync_geodatabase, the_job_id_is_the_last_segment_of_the_status_url)
{
  const struct {
    const char* path;
    const char* job;
  } rows[] = {{"/FS/jobs/S1", "S1"}, {"/FS/jobs/S1/", ""}};
  for (const auto& row : rows) {
    // The row is captured by value because the route stays with the service, which belongs to the
    // fixture and outlives the test body.
    service_.route("/FS/synchronizeReplica", [this, row](const Http_request&) {
      return Http_response::json(R"({"statusUrl":")" + service_.url(row.path).toUtf8() + R"("})");
    });
    // The second row polls the path with its trailing slash, so that path needs a completed answer
    // of its own.
    service_.route("/FS/jobs/S1/", Http_response::json(completed_with("wexoReplicaResponseTypeNoEdits").toUtf8()));
    set_states({completed_with("wexoReplicaResponseTypeNoEdits")});
    auto task = make_task();
    QSignalSpy statuses(task.get(), &GeodatabaseSyncTask::geodatabaseStatus);
    QSignalSpy complete(task.get(), &GeodatabaseSyncTask::syncGeodatabaseComplete);
    task->syncGeodatabase(geodatabase_->syncGeodatabaseParameters(), geodatabase_.get());
    ASSERT_TRUE(wait_for([&] { return complete.count() == 1; }));
    ASSERT_FALSE(statuses.isEmpty());
    // The first status reported already carries the job id, which a listener needs for cancelling
    // a job early.
    EXPECT_EQ(statuses.at(0).at(0).value<GeodatabaseSyncStatusInfo>().jobId(), row.job) << row.path;
  }
}

// A task destroyed while its job runs leaves a recovery folder behind. The test reads that folder
// file by file, then starts the same sync with a new task and checks that it goes on from the
// recorded job.
TEST_F(Sync_geodatabase, an_interrupted_sync_resumes_from_its_record)
{
  delete_a_well();
  // The job stays in progress, so the sync cannot finish by itself before the task is destroyed.
  set_states({R"({"status":"InProgress"})"});
  auto task = make_task();
  const SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
  task->syncGeodatabase(parameters, geodatabase_.get());
  // A poll can only follow an accepted submission, so by the second one the upload and the job are
  // behind the sync and due to be in the record.
  ASSERT_TRUE(wait_for([&] { return polls() >= 2; }));
  task.reset(); // the worker ends at its next poll

  // The folder is named by the replica and by a hash of the service URL, so syncs of one replica
  // with two services stay apart. The hash is taken with the fixed seed 0: a seed that changed
  // between runs would give another name, and the record would not be found again.
  const QString folder =
      sync_root() + "/" + QString(replica_id_text) + "-" + QString::number(qHash(service_.url("/FS"), 0));
  EXPECT_EQ(listed(tree_of(folder)),
            listed({".gavlin_replica_job", "GeodatabaseFile", "SyncParameters", "SyncProcessRecoveryInfo"}));
  // The parameters are kept word for word as JSON. They are what a later start is compared with
  // when it looks for a folder to resume, so a change in how they are written would orphan the
  // records already on disk.
  EXPECT_EQ(QString::fromUtf8(file_bytes(folder + "/SyncParameters")), parameters.toJson());
  EXPECT_EQ(QString::fromUtf8(file_bytes(folder + "/GeodatabaseFile")), path_);
  QVariantMap record;
  json_to_variant_map(record, QString::fromUtf8(file_bytes(folder + "/SyncProcessRecoveryInfo")));
  EXPECT_EQ(record.value("uploadId").toString(), "U1");
  EXPECT_TRUE(record.value("createdClientDelta").toBool());
  EXPECT_TRUE(record.value("uploadedClientDelta").toBool());
  // Despite its name, syncComplete does not say that the job is done: it is true here while the
  // job still runs. It goes with the recorded status URL and means that the sync request was
  // accepted.
  EXPECT_TRUE(record.value("syncComplete").toBool());
  // The upload is acknowledged only after the job has completed. Until then the file must go on
  // counting its edits as local, since the job may still fail.
  EXPECT_FALSE(record.value("acknowledgedUpload").toBool());
  EXPECT_EQ(record.value("syncStatusUrl").toString(), service_.url("/FS/jobs/S1"));

  // Started again: neither uploaded nor submitted again; the recorded job
  // is polled to its end and acknowledged.
  set_states({completed_with("wexoReplicaResponseTypeNoEdits")});
  auto again = make_task();
  const Outcome outcome = run_sync(parameters, *again);
  EXPECT_EQ(outcome.completions, 1);
  // The log was not cleared between the two starts, so one registration and one submission in
  // total mean that the second start sent neither.
  EXPECT_EQ(service_.count("/FS/uploads/register"), 1);
  EXPECT_EQ(service_.count("/FS/synchronizeReplica"), 1);
  again.reset();
  EXPECT_FALSE(geodatabase_->hasLocalEdits());
  EXPECT_FALSE(QFileInfo::exists(folder));
}

// A record that says the delta was uploaded but not submitted must lead straight to the sync
// request, with the recorded upload id. The second half covers the choice of folder when two
// different requests would share a name.
TEST_F(Sync_geodatabase, a_recorded_upload_is_sent_by_its_id)
{
  auto task = make_task();
  const SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
  // The recovery directory is set before the folder is asked for, since the folder's path lies
  // below it. The record has to be written where the sync will look for it.
  task->setRecoveryDir(QFileInfo(path_).canonicalPath());
  const QString folder = task->getImpl()->sync_recovery_folder(parameters);
  ASSERT_TRUE(QDir().mkpath(folder));
  // A folder made by hand needs what a real one has: the marker file holding the service URL, and
  // the parameters as JSON.
  ASSERT_TRUE(write_bytes(folder + "/.gavlin_replica_job", service_.url("/FS").toUtf8()));
  ASSERT_TRUE(write_bytes(folder + "/SyncParameters", parameters.toJson().toUtf8()));
  {
    // The record lives in its own block, so this object is gone before the sync opens the same
    // file.
    Sync_recovery_record record(folder + "/SyncProcessRecoveryInfo");
    // U9 is an id the upload routes do not hand out; they give U1. Seeing U9 in the sync request
    // therefore proves that it came from the record.
    record.mark_uploaded("U9");
  }
  set_states({completed_with("wexoReplicaResponseTypeNoEdits")});
  const Outcome outcome = run_sync(parameters, *task);
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_EQ(service_.count("/FS/uploads/register"), 0);
  EXPECT_EQ(sync_items().queryItemValue("editsUploadId"), "U9");

  // Another request under the same folder name gets a folder of its own.
  SyncGeodatabaseParameters other = parameters;
  // The other request differs in its direction alone. Replica and service are the same, so both
  // requests lead to the same folder name.
  other.setSyncDirection(SyncDirection::Upload);
  // The completed sync removed its folder, so it is made again to have the name taken.
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(write_bytes(folder + "/.gavlin_replica_job", service_.url("/FS").toUtf8()));
  ASSERT_TRUE(write_bytes(folder + "/SyncParameters", parameters.toJson().toUtf8()));
  // The name is taken by a folder with other parameters, so "_2" is appended. Sharing the folder
  // would let an upload-only sync resume a job submitted for a bidirectional one.
  EXPECT_EQ(task->getImpl()->sync_recovery_folder(other), folder + "_2");
  // The request whose parameters match those stored still gets the plain name: an existing folder
  // is reused when it is the request's own.
  EXPECT_EQ(task->getImpl()->sync_recovery_folder(parameters), folder);
}

// The job completes, but the replica id in its answer cannot be written to the file. The sync must
// report this and keep its record, so that a later start reads the job's answer again instead of
// submitting a second job.
TEST_F(Sync_geodatabase, generations_that_cannot_be_written_are_reported_and_retried)
{
  // The second argument is a piece of JSON that starts with its own comma, because it is joined to
  // the members of the completed status.
  set_states({completed_with("wexoReplicaResponseTypeNoEdits", R"(,"replicaID":"not a replica id")")});
  auto task = make_task();
  const SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
  const Outcome outcome = run_sync(parameters, *task);
  ASSERT_EQ(outcome.errors.size(), 1);
  EXPECT_FALSE(outcome.errors.at(0).isEmpty());
  task.reset();
  EXPECT_EQ(QDir(sync_root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1) << "the record stays for a retry";

  set_states({completed_with("wexoReplicaResponseTypeNoEdits")});
  auto again = make_task();
  const Outcome retried = run_sync(parameters, *again);
  EXPECT_EQ(listed(retried.errors), "");
  // One submission is counted over both starts, as the log was not cleared in between.
  EXPECT_EQ(service_.count("/FS/synchronizeReplica"), 1) << "the submitted job is polled again";
  again.reset();
  EXPECT_EQ(geodatabase_->syncGeodatabaseParameters().getImpl().replica_server_generation, 77);
  EXPECT_FALSE(QFileInfo::exists(sync_root()));
}

// Covers registerGeodatabase and unregisterGeodatabase: what is refused, what is sent, and which
// signals follow. The counts are read straight after each call, so both methods must have done
// their work and signalled before they return.
TEST_F(Sync_geodatabase, register_and_unregister)
{
  auto task = make_task();
  QSignalSpy errors(task.get(), &GeodatabaseSyncTask::geodatabaseError);
  QSignalSpy generate_errors(task.get(), &GeodatabaseSyncTask::generateGeodatabaseError);
  QSignalSpy statuses(task.get(), &GeodatabaseSyncTask::geodatabaseStatus);

  // A geodatabase that was never opened has no replica to register, so it is refused with a text
  // and no request goes out.
  Geodatabase not_open;
  task->registerGeodatabase(&not_open);
  ASSERT_EQ(errors.count(), 1);
  EXPECT_EQ(errors.at(0).at(1).toString(), "Sync is not enabled on this Geodatabase.");
  EXPECT_EQ(generate_errors.count(), 0);

  // The reply does not hold the registration itself but the URL of a result file; the new
  // generation is read from that second answer.
  service_.route("/FS/createReplica", [this](const Http_request&) {
    return Http_response::json(R"({"responseType":"wexoReplicaResponseTypeInfo","URL":")" +
                               service_.url("/FS/results/register.json").toUtf8() + R"("})");
  });
  service_.route(
      "/FS/results/register.json",
      Http_response::json(R"({"replicaID":"{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}","replicaServerGen":55})"));
  task->registerGeodatabase(geodatabase_.get());
  ASSERT_EQ(statuses.count(), 1);
  EXPECT_EQ(statuses.at(0).at(0).value<GeodatabaseSyncStatusInfo>().status(), GeodatabaseStatus::Completed);
  QUrlQuery items(service_.log_of("/FS/createReplica").value(0).query);
  QStringList names;
  for (const auto& item : items.queryItems())
    names.append(item.first);
  EXPECT_EQ(listed(names), "async|dataFormat|replicaOptions|transportType|f");
  // The request is not asynchronous, so its reply names the result at once and there is no job to
  // poll.
  EXPECT_EQ(items.queryItemValue("async"), "false");
  EXPECT_EQ(items.queryItemValue("dataFormat"), "json");
  // The registration refers to the replica the file already has, by the file's own id. The item is
  // decoded in full because its JSON is percent-encoded in the query.
  EXPECT_EQ(items.queryItemValue("replicaOptions", QUrl::FullyDecoded),
            R"({"registerExistingData":{"refReplicaId":"{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}",)"
            R"("refReplicaServerGen":0}})");
  // 55 is found in the result file alone, not in the first reply, so this shows that the result
  // was fetched and written to the geodatabase.
  EXPECT_EQ(geodatabase_->syncGeodatabaseParameters().getImpl().replica_server_generation, 55);
  EXPECT_EQ(listed(beside_geodatabase()), "") << "the register result is removed";

  // A reply of another kind, and a refusal, register nothing.
  service_.route("/FS/createReplica", Http_response::json(R"({"responseType":"wexoReplicaResponseTypeData"})"));
  // A reply of type Data instead of Info is a failure without a service error: it gives the Failed
  // status and no generateGeodatabaseError, which is why that signal's count is just 1 after the
  // refusal that follows.
  task->registerGeodatabase(geodatabase_.get());
  ASSERT_EQ(statuses.count(), 2);
  EXPECT_EQ(statuses.at(1).at(0).value<GeodatabaseSyncStatusInfo>().status(), GeodatabaseStatus::Failed);
  service_.route("/FS/createReplica", Http_response::json(R"({"error":{"code":403,"message":"no"}})"));
  task->registerGeodatabase(geodatabase_.get());
  ASSERT_EQ(generate_errors.count(), 1);
  EXPECT_EQ(generate_errors.at(0).at(0).value<ServiceError>().code(), 403);
  // When the service itself refuses, the reason is in the ServiceError and the text argument stays
  // empty; the texts are kept for refusals made on this side.
  EXPECT_EQ(errors.last().at(1).toString(), "");
  ASSERT_EQ(statuses.count(), 3);
  EXPECT_EQ(statuses.at(2).at(0).value<GeodatabaseSyncStatusInfo>().status(), GeodatabaseStatus::Failed);
  // Both spies start again from zero, so the counts below belong to the unregister calls.
  statuses.clear();
  generate_errors.clear();

  service_.route("/FS/unRegisterReplica", Http_response::json(R"({"success":true})"));
  task->unregisterGeodatabase(geodatabase_.get());
  ASSERT_EQ(statuses.count(), 1);
  EXPECT_EQ(statuses.at(0).at(0).value<GeodatabaseSyncStatusInfo>().status(), GeodatabaseStatus::Completed);
  EXPECT_EQ(service_.log_of("/FS/unRegisterReplica").value(0).item("replicaID"), replica_id_text);

  // As with a sync, null is refused with a text of its own.
  task->unregisterGeodatabase(nullptr);
  EXPECT_EQ(errors.last().at(1).toString(), "The specified Geodatabase is null.");
  service_.route("/FS/unRegisterReplica", Http_response::json(R"({"error":{"code":500,"message":"gone"}})"));
  task->unregisterGeodatabase(geodatabase_.get());
  EXPECT_EQ(errors.last().at(1).toString(), "");
  // The service's message reaches the listener unchanged through the first argument, together with
  // a Failed status.
  EXPECT_EQ(errors.last().at(0).value<ServiceError>().message(), "gone");
  EXPECT_EQ(statuses.last().at(0).value<GeodatabaseSyncStatusInfo>().status(), GeodatabaseStatus::Failed);
  // Unregistering reports its failures through geodatabaseError and leaves the signal for
  // generating alone, unlike a refused registration, which uses both.
  EXPECT_EQ(generate_errors.count(), 0);
}

// Writes a record that stops after each step in turn and checks that the next start does just the
// steps still missing. Steps already recorded must not be repeated, since a second upload or
// submission would send the same edits twice.
TEST_F(Sync_geodatabase, resumes_from_each_recorded_step)
{
  enum class Step { created, uploaded, submitted, acknowledged };
  const struct {
    Step step;
    int uploads;       // upload registrations sent
    int sync_requests; // synchronizeReplica requests sent
    // U1 is what the upload routes hand out, U7 what the record holds. Null marks the rows that
    // send no sync request, where there is no item to look at.
    const char* upload_id;
    bool edits_left; // local edits after the sync
  } rows[] = {
      {Step::created, 1, 1, "U1", false},
      {Step::uploaded, 0, 1, "U7", false},
      {Step::submitted, 0, 0, nullptr, false},
      // Acknowledged before: not acknowledged again.
      {Step::acknowledged, 0, 0, nullptr, true},
  };
  // A row of the table can be deleted once, so each pass takes the next well and thereby has an
  // edit of its own.
  qint64 well = 2; // one of its own for each row
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.step));
    delete_a_well(well++);
    service_.clear_log();
    set_states({completed_with("wexoReplicaResponseTypeNoEdits")});
    auto task = make_task();
    const SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
    task->setRecoveryDir(QFileInfo(path_).canonicalPath());
    const QString folder = task->getImpl()->sync_recovery_folder(parameters);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(write_bytes(folder + "/.gavlin_replica_job", service_.url("/FS").toUtf8()));
    ASSERT_TRUE(write_bytes(folder + "/SyncParameters", parameters.toJson().toUtf8()));
    const QString delta = QFileInfo(path_).canonicalPath() + "/client_delta_1.geodatabase";
    // Exported as the sync exports it: the core waits for its acknowledgement.
    {
      const auto& cache = geodatabase_->getImpl()->feature_cache;
      // The connection stays locked while the delta is exported and is released at the end of the
      // block, before the sync starts.
      const auto connection = cache->lock_connection();
      cache->get_database()->create_delta_database(delta.toStdString(),
                                                   Wexo_ostrel::Geodatabase::Create_option::fail_existing, false);
    }
    {
      Sync_recovery_record record(folder + "/SyncProcessRecoveryInfo");
      // The marks build on each other, as they do in a real sync. The submitted row, for instance,
      // has its delta created, its upload recorded as U7 and its job's URL recorded, but no
      // acknowledgement.
      record.mark_created(delta);
      if (row.step != Step::created)
        record.mark_uploaded("U7");
      if (row.step == Step::submitted || row.step == Step::acknowledged)
        record.mark_submitted(service_.url("/FS/jobs/S1"));
      if (row.step == Step::acknowledged)
        record.mark_acknowledged();
    }
    const Outcome outcome = run_sync(parameters, *task);
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(listed(outcome.errors), "");
    EXPECT_EQ(service_.count("/FS/uploads/register"), row.uploads);
    EXPECT_EQ(service_.count("/FS/synchronizeReplica"), row.sync_requests);
    if (row.upload_id) {
      EXPECT_EQ(sync_items().queryItemValue("editsUploadId"), row.upload_id);
    }
    // Even the acknowledged row asks for the job's status: the acknowledgement settles the upload,
    // while the job's result still has to be read.
    EXPECT_GE(service_.count("/FS/jobs/S1"), 1);
    task.reset();
    if (row.step == Step::created) {
      EXPECT_FALSE(QFileInfo::exists(delta)) << "an uploaded delta is removed";
    }
    // All rows use the same delta path, and the export is told to fail if the file exists. A delta
    // left by one row would therefore stop the next one.
    QFile::remove(delta);
    // In the last row the record claims an acknowledgement the file never saw, so the edit stays
    // local, which shows that the sync trusts the record. This row has to come last, or its edit
    // would still be there in the checks of the rows after it.
    EXPECT_EQ(geodatabase_->hasLocalEdits(), row.edits_left);
    EXPECT_FALSE(QFileInfo::exists(folder));
  }
}

TEST_F(Sync_geodatabase, an_upload_the_file_cannot_acknowledge_is_reported_and_kept)
{
  // A recorded delta the file never exported: the service takes it, but
  // the file has no upload waiting to be acknowledged.
  auto task = make_task();
  const SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
  task->setRecoveryDir(QFileInfo(path_).canonicalPath());
  const QString folder = task->getImpl()->sync_recovery_folder(parameters);
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(write_bytes(folder + "/.gavlin_replica_job", service_.url("/FS").toUtf8()));
  ASSERT_TRUE(write_bytes(folder + "/SyncParameters", parameters.toJson().toUtf8()));
  const QString delta = QFileInfo(path_).canonicalPath() + "/client_delta_1.geodatabase";
  ASSERT_TRUE(write_bytes(delta, "a delta from elsewhere"));
  {
    Sync_recovery_record record(folder + "/SyncProcessRecoveryInfo");
    // The record stops at the created step, so the sync uploads this delta and goes on to the
    // acknowledgement, where it fails.
    record.mark_created(delta);
  }
  set_states({completed_with("wexoReplicaResponseTypeNoEdits")});
  const Outcome outcome = run_sync(parameters, *task);
  ASSERT_EQ(outcome.errors.size(), 1) << "the failed acknowledgement is not swallowed";
  EXPECT_FALSE(outcome.errors.at(0).isEmpty());
  // The error and the completion both arrive: the job itself went through, so the sync is done
  // apart from the acknowledgement. Listeners cannot take an error to mean that no completion
  // follows.
  EXPECT_EQ(outcome.completions, 1);
  task.reset();
  QVariantMap record;
  json_to_variant_map(record, QString::fromUtf8(file_bytes(folder + "/SyncProcessRecoveryInfo")));
  EXPECT_TRUE(record.value("syncComplete").toBool());
  EXPECT_FALSE(record.value("acknowledgedUpload").toBool()) << "a restart tries again";
  EXPECT_EQ(geodatabase_->syncGeodatabaseParameters().getImpl().replica_server_generation, 77)
      << "the generations are written all the same";
}

// Three ways for the download to break off, one after another against the same recorded job. Each
// start must report the failure, leave no partial file and keep the record, until a last start
// receives the whole delta.
TEST_F(Sync_geodatabase, a_server_delta_that_does_not_arrive_is_reported_and_resumed)
{
  make_server_delta(88, true);
  set_states({completed_with("wexoReplicaResponseTypeEdits")});
  // The parameters are taken once and used for all four starts, because a record is resumed only
  // by a request with equal parameters.
  const SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
  const QString folder = record_folder();
  Http_response refused = Http_response::text("busy", 503);
  Http_response truncated;
  // The body is the real delta, but the connection ends before all of it is sent. Taking the
  // received part for the file would import a damaged delta.
  truncated.body = server_delta_;
  truncated.fault = Http_response::Fault::truncated;
  Http_response reset;
  reset.fault = Http_response::Fault::reset;
  const struct {
    const char* name;
    Http_response answer;
  } rows[] = {{"an error status", refused}, {"a truncated body", truncated}, {"a reset connection", reset}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    set_delta_download(row.answer);
    // The log runs on through the rows, so the count before the start is kept. The check asks for
    // more rather than for one more, since the network layer may repeat a request whose connection
    // dropped.
    const int downloads = service_.count("/FS/results/delta.geodatabase");
    auto task = make_task();
    QSignalSpy errors(task.get(), &GeodatabaseSyncTask::syncGeodatabaseError);
    const Outcome outcome = run_sync(parameters, *task);
    task.reset();
    EXPECT_GT(service_.count("/FS/results/delta.geodatabase"), downloads) << "each start downloads again";
    ASSERT_EQ(errors.count(), 1);
    const ServiceError error = errors.at(0).at(0).value<ServiceError>();
    // The code is the sync's own -1 in all three rows, not the 503 of the first one: the error
    // tells that the download failed, not how.
    EXPECT_EQ(error.code(), -1);
    EXPECT_EQ(error.message(), "Unable to download the server changes.");
    EXPECT_EQ(outcome.completions, 0) << "a sync without the server's changes is not done";
    EXPECT_EQ(listed(beside_geodatabase()), "") << "no part of the delta is left";
    EXPECT_TRUE(record().value("syncComplete").toBool());
    // With the submission recorded and the import not, the next start polls the known job and
    // fetches its result again.
    EXPECT_FALSE(record().value("importedServerDelta").toBool());
  }

  // Started again once the service serves the delta: the recorded job's
  // result is downloaded and imported, nothing is submitted again.
  set_delta_download(Http_response());
  auto task = make_task();
  const Outcome outcome = run_sync(parameters, *task);
  task.reset();
  EXPECT_EQ(listed(outcome.errors), "");
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_TRUE(outcome.edit_errors);
  // Four starts, one submission: the three failed ones and the last all worked on the same job.
  EXPECT_EQ(service_.count("/FS/synchronizeReplica"), 1);
  Query by_name;
  by_name.setWhere("Name = 'from the service'");
  EXPECT_EQ(geodatabase_->geodatabaseFeatureTables().value(0)->queryIdsAndWait(by_name).size(), 1);
  EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(Sync_geodatabase, a_server_delta_the_file_cannot_import_is_reported_and_resumed)
{
  // The transfer itself is whole: the service sends these bodies in full
  // with a 200, yet neither is a delta the file can take.
  delete_a_well();
  make_server_delta(88, true);
  set_states({completed_with("wexoReplicaResponseTypeEdits")});
  const SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
  Http_response not_a_geodatabase;
  not_a_geodatabase.body = "this is no geodatabase";
  Http_response cut_short;
  // Half of the delta is sent as a complete answer, so the transfer looks right and the import is
  // the first step that can notice.
  cut_short.body = server_delta_.left(server_delta_.size() / 2);
  // The two bodies differ on purpose. The same unusable body at two starts ends the recovery, as
  // the next test shows, and the record would then be gone before the final start.
  const struct {
    const char* name;
    Http_response answer;
  } rows[] = {{"not a geodatabase", not_a_geodatabase}, {"cut short", cut_short}};
  Query by_name;
  by_name.setWhere("Name = 'from the service'");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    set_delta_download(row.answer);
    auto task = make_task();
    const Outcome outcome = run_sync(parameters, *task);
    task.reset();
    EXPECT_EQ(listed(outcome.errors), "Unable to import the server changes.");
    EXPECT_EQ(outcome.completions, 0) << "a sync without the server's changes is not done";
    // A failed import must leave no rows behind, not even those from the readable half of the
    // delta.
    EXPECT_EQ(geodatabase_->geodatabaseFeatureTables().value(0)->queryIdsAndWait(by_name).size(), 0);
    // The upload is acknowledged before the delta is imported, so a failing import does not bring
    // the edits back to be sent again.
    EXPECT_FALSE(geodatabase_->hasLocalEdits()) << "the service took the upload";
    EXPECT_EQ(listed(beside_geodatabase()), "") << "no part of the delta is left";
    EXPECT_TRUE(record().value("syncComplete").toBool());
    EXPECT_FALSE(record().value("importedServerDelta").toBool());
  }

  // Started again once the service serves the whole delta: it is imported,
  // and neither the upload nor the sync is sent again.
  set_delta_download(Http_response());
  auto task = make_task();
  const Outcome outcome = run_sync(parameters, *task);
  task.reset();
  EXPECT_EQ(listed(outcome.errors), "");
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_TRUE(outcome.edit_errors);
  EXPECT_EQ(service_.count("/FS/uploads/register"), 1);
  EXPECT_EQ(service_.count("/FS/synchronizeReplica"), 1);
  EXPECT_EQ(geodatabase_->geodatabaseFeatureTables().value(0)->queryIdsAndWait(by_name).size(), 1);
  EXPECT_FALSE(QFileInfo::exists(record_folder()));
}

TEST_F(Sync_geodatabase, a_server_delta_that_fails_alike_at_two_starts_ends_the_recovery)
{
  // The job's result is one the file cannot take, whole and the same each
  // time, or one the service says it does not have: resuming the job would
  // fail so at every start. Once it failed so twice, the record goes; the
  // upload was acknowledged and the file's generation stays, so the next
  // sync asks the service afresh for the changes, and uploads nothing
  // again.
  Http_response not_a_geodatabase;
  not_a_geodatabase.body = "this is no geodatabase";
  const struct {
    const char* name;
    Http_response answer;
    const char* error;
  } rows[] = {
      {"no geodatabase", not_a_geodatabase, "Unable to import the server changes."},
      {"HTTP 404", Http_response::text("Not Found", 404), "Unable to download the server changes."},
      {"HTTP 410", Http_response::text("Gone", 410), "Unable to download the server changes."},
  };
  make_server_delta(88, true);
  qint64 well = 2;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    delete_a_well(well++);
    service_.clear_log();
    set_states({completed_with("wexoReplicaResponseTypeEdits")});
    const SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
    set_delta_download(row.answer);
    // The flag is the expected state of the record after the start: kept after the first failure,
    // gone after the second.
    for (const bool kept : {true, false}) {
      SCOPED_TRACE(kept ? "first start" : "second start");
      auto task = make_task();
      const Outcome outcome = run_sync(parameters, *task);
      task.reset();
      EXPECT_EQ(listed(outcome.errors), row.error);
      EXPECT_EQ(outcome.completions, 0);
      EXPECT_EQ(QFileInfo::exists(record_folder()), kept);
      // Still one submission after the second start, so that one resumed the recorded job and met
      // the same failure rather than asking for a new job.
      EXPECT_EQ(service_.count("/FS/synchronizeReplica"), 1);
    }
    EXPECT_FALSE(geodatabase_->hasLocalEdits()) << "the service took the upload";
    EXPECT_EQ(listed(beside_geodatabase()), "");

    set_delta_download(Http_response());
    auto task = make_task();
    // The parameters are read from the file again. Its generation was not moved by the failed
    // starts, so the new job covers the changes that were missed.
    const Outcome outcome = run_sync(geodatabase_->syncGeodatabaseParameters(), *task);
    task.reset();
    EXPECT_EQ(listed(outcome.errors), "");
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(service_.count("/FS/synchronizeReplica"), 2) << "a new job is asked for";
    EXPECT_EQ(service_.count("/FS/uploads/register"), 1) << "the acknowledged edits are not uploaded again";
    // This time the delta arrives and is imported, and the file takes over its generation of 88.
    EXPECT_EQ(geodatabase_->syncGeodatabaseParameters().getImpl().replica_server_generation, 88);
    EXPECT_FALSE(QFileInfo::exists(sync_root()));
  }
}

TEST_F(Sync_geodatabase, the_file_and_the_recovery_folder_are_let_go_before_the_sync_ends)
{
  // A receiver of the last signal may close, move or sync the file again
  // at once: the worker holds neither the file nor a folder a new sync
  // would take for its own.
  make_server_delta(88, true);
  const struct {
    const char* name;
    QString state;
    // 200 stands for the delta being served whole; another number is sent as the answer to the
    // download instead.
    int delta_status;
    // The folder stays only where the job is to be resumed. A completed sync and a job that ended
    // in failure both remove it before they signal.
    bool folder_kept;
  } rows[] = {
      {"completed", completed_with("wexoReplicaResponseTypeNoEdits"), 200, false},
      {"failed", R"({"status":"CompletedWithErrors"})", 200, false},
      {"no server delta", completed_with("wexoReplicaResponseTypeEdits"), 503, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    set_states({row.state});
    set_delta_download(row.delta_status == 200 ? Http_response() : Http_response::text("busy", row.delta_status));
    auto task = make_task();
    // A use count is never negative, so -1 would show that no ending was noted.
    std::atomic<long> holders{-1};
    std::atomic<bool> folder_left{false};
    std::atomic<int> endings{0};
    auto note = [&] {
      // Only the first ending is measured, since a sync may send both an error and a completion,
      // and the promise is about the moment of the first.
      if (endings++ == 0) {
        holders = geodatabase_->getImpl()->file.use_count();
        folder_left = QFileInfo::exists(record_folder());
      }
    };
    // The connection is made to the implementation object and is direct, so the lambda runs in the
    // emitting thread at the moment of the signal. A queued call would come later, when the worker
    // might have let go in the meantime, and would prove nothing.
    QObject::connect(
        task->getImpl(), &Geodatabase_sync_task_impl::sync_geodatabase_complete, task.get(),
        [&](GeodatabaseFeatureTableEditErrors* errors) {
          note();
          // The receiver of this signal owns the edit errors and has to delete them; deleting null
          // is harmless when nothing was imported.
          delete errors;
        },
        Qt::DirectConnection);
    QObject::connect(task->getImpl(), &Geodatabase_sync_task_impl::sync_geodatabase_error, task.get(), note,
                     Qt::DirectConnection);
    task->syncGeodatabase(geodatabase_->syncGeodatabaseParameters(), geodatabase_.get());
    ASSERT_TRUE(wait_for([&] { return endings > 0; }));
    task.reset();
    // The file is held by a shared pointer, so a count of 1 leaves the geodatabase itself as the
    // only holder. A worker still holding it would make it 2.
    EXPECT_EQ(holders, 1) << "only the geodatabase holds its file";
    EXPECT_EQ(folder_left, row.folder_kept);
    // The row without a server delta leaves its folder on purpose. Removing it keeps the rows
    // apart, so that no start resumes the job of another.
    QDir(sync_root()).removeRecursively();
  }
}

TEST_F(Sync_geodatabase, a_poll_that_fails_is_no_answer_of_the_job)
{
  // The service took the upload and runs the job; one status request
  // fails. The sync polls on and ends as the job does, with the edits
  // uploaded once.
  // The connection drops within the answer; one dropped before it would
  // be sent again by the network layer on its own.
  Http_response dropped = Http_response::json(R"({"status":"Comp)");
  dropped.fault = Http_response::Fault::truncated;
  const struct {
    const char* name;
    Http_response answer;
  } rows[] = {
      {"an error status", Http_response::text("busy", 500)},
      {"a dropped connection", dropped},
      {"an error answer", Http_response::json(R"({"error":{"code":500,"message":"Unable to read the job"}})")},
      {"no status document", Http_response::text("<html>gateway</html>")},
  };
  qint64 well = 2;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    delete_a_well(well++);
    service_.clear_log();
    set_poll_failure(row.answer);
    // An empty string stands for a poll answered with the failure set above. The job is thus seen
    // running, then not seen, then completed: three polls, which is the count expected below.
    set_states({R"({"status":"InProgress"})", "", completed_with("wexoReplicaResponseTypeNoEdits")});
    auto task = make_task();
    QSignalSpy errors(task.get(), &GeodatabaseSyncTask::geodatabaseError);
    const Outcome outcome = run_sync(geodatabase_->syncGeodatabaseParameters(), *task);
    EXPECT_EQ(listed(outcome.errors), "");
    EXPECT_EQ(errors.count(), 0) << "a poll tried again is no error of the sync";
    EXPECT_EQ(outcome.completions, 1);
    // A failed request says nothing about the job, so it must not be reported as a Failed status
    // either.
    EXPECT_FALSE(outcome.statuses.contains(GeodatabaseStatus::Failed));
    EXPECT_EQ(service_.count("/FS/jobs/S1"), 3);
    EXPECT_EQ(service_.count("/FS/uploads/register"), 1);
    task.reset();
    EXPECT_FALSE(geodatabase_->hasLocalEdits()) << "the completed job's upload is acknowledged";
    EXPECT_EQ(geodatabase_->syncGeodatabaseParameters().getImpl().replica_server_generation, 77);
    EXPECT_FALSE(QFileInfo::exists(sync_root()));
  }
}

// When no poll succeeds, the sync gives up after a fixed number of them but treats the job as
// unfinished rather than failed: the edits stay local, the record stays, and the next start asks
// for the same job.
TEST_F(Sync_geodatabase, polls_that_keep_failing_end_the_sync_and_the_next_one_resumes_the_job)
{
  delete_a_well();
  // A single empty state makes all the polls fail, as the last state is given again for the polls
  // after it.
  set_states({""});
  auto task = make_task();
  QSignalSpy errors(task.get(), &GeodatabaseSyncTask::geodatabaseError);
  const SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
  const Outcome outcome = run_sync(parameters, *task);
  EXPECT_EQ(outcome.completions, 0);
  ASSERT_EQ(outcome.errors.size(), 1);
  ASSERT_EQ(errors.count(), 1);
  const ServiceError error = errors.at(0).at(0).value<ServiceError>();
  // The code is Qt's network error value and not the HTTP status number, so it is compared with
  // the enumerator.
  EXPECT_EQ(error.code(), QNetworkReply::InternalServerError) << "the last poll's reason is handed over";
  EXPECT_EQ(outcome.errors.at(0), error.message());
  // The limit is met exactly: the sync neither stops a poll early nor tries once more.
  EXPECT_EQ(service_.count("/FS/jobs/S1"), Geodatabase_sync_task_impl::failed_polls_allowed);
  task.reset();
  EXPECT_TRUE(geodatabase_->hasLocalEdits()) << "edits of a job not known to be done are not acknowledged";
  EXPECT_TRUE(record().value("uploadedClientDelta").toBool());
  EXPECT_TRUE(record().value("syncComplete").toBool());
  EXPECT_FALSE(record().value("acknowledgedUpload").toBool());
  EXPECT_EQ(record().value("syncStatusUrl").toString(), service_.url("/FS/jobs/S1"));

  // The service finished the job meanwhile: the next sync asks for its
  // status instead of uploading and submitting the edits again.
  set_states({completed_with("wexoReplicaResponseTypeNoEdits")});
  auto again = make_task();
  // The same parameters are used again, so the folder kept by the first start is found and its job
  // resumed.
  const Outcome resumed = run_sync(parameters, *again);
  EXPECT_EQ(listed(resumed.errors), "");
  EXPECT_EQ(resumed.completions, 1);
  EXPECT_EQ(service_.count("/FS/uploads/register"), 1) << "the edits were uploaded twice";
  EXPECT_EQ(service_.count("/FS/synchronizeReplica"), 1);
  again.reset();
  EXPECT_FALSE(geodatabase_->hasLocalEdits());
  EXPECT_FALSE(QFileInfo::exists(sync_root()));
}

// A cancel has to work while the service gives no usable status, too. It must end the sync before
// the failed polls run out, and as cancelled rather than as an error.
TEST_F(Sync_geodatabase, a_cancel_reaches_a_job_whose_polls_fail)
{
  delete_a_well();
  set_states({""});
  auto task = make_task(50);
  QSignalSpy statuses(task.get(), &GeodatabaseSyncTask::geodatabaseStatus);
  QSignalSpy errors(task.get(), &GeodatabaseSyncTask::syncGeodatabaseError);
  task->syncGeodatabase(geodatabase_->syncGeodatabaseParameters(), geodatabase_.get());
  // The wait also ends on an error, so a sync that gives up too early is caught by the error count
  // below instead of by a timeout.
  ASSERT_TRUE(wait_for([&] { return polls() >= 2 || !errors.isEmpty(); }));
  GeodatabaseSyncStatusInfo job;
  // The job to cancel is found by its id alone; nothing else of the status is filled in.
  job.setJobId("S1");
  task->cancelJob(job);
  // First the worker has to end, then the event loop is run once so that signals queued from it
  // reach the spies. Reading the spies sooner could miss the last status.
  task->getImpl()->wait_for_workers();
  QCoreApplication::processEvents();
  EXPECT_EQ(errors.count(), 0);
  ASSERT_FALSE(statuses.isEmpty());
  EXPECT_EQ(statuses.last().at(0).value<GeodatabaseSyncStatusInfo>().status(), GeodatabaseStatus::Cancelled);
  // Fewer polls than the limit show that the cancel ended the sync, not the limit.
  EXPECT_LT(polls(), Geodatabase_sync_task_impl::failed_polls_allowed);
  task.reset();
  EXPECT_TRUE(record().value("syncComplete").toBool()) << "the cancelled job stays to be resumed";
}

// A status of failure is an answer about the job, unlike a poll that fails. There is nothing to
// resume, so the record is removed, and the edits stay to be uploaded by a later sync.
TEST_F(Sync_geodatabase, a_job_the_service_reports_failed_ends_the_sync)
{
  // The service's own answer that the job failed: its edits never went in,
  // so they stay local edits and the record goes.
  const char* const states[] = {R"({"status":"Failed"})", R"({"status":"FailedImportChanges"})"};
  qint64 well = 2;
  for (const char* state : states) {
    SCOPED_TRACE(state);
    delete_a_well(well++);
    service_.clear_log();
    set_states({R"({"status":"InProgress"})", state});
    auto task = make_task();
    const Outcome outcome = run_sync(geodatabase_->syncGeodatabaseParameters(), *task);
    EXPECT_EQ(listed(outcome.errors), "Sync failed. Unable to import changes to server.");
    EXPECT_EQ(outcome.completions, 0);
    EXPECT_EQ(service_.count("/FS/uploads/register"), 1);
    task.reset();
    EXPECT_TRUE(geodatabase_->hasLocalEdits());
    EXPECT_FALSE(QFileInfo::exists(sync_root()));
  }
}

// Both the service and the caller can cancel a job before any status was reported. Either way
// listeners hear Cancelled exactly once, as the last status, with neither an error nor a
// completion.
TEST_F(Sync_geodatabase, a_cancel_that_ends_the_first_status_is_told_once)
{
  const struct {
    const char* name;
    const char* answer;
    // The delay holds back the first answer, so in the second row the cancel arrives while that
    // request is still waiting.
    int delay_ms;
    bool cancel;
  } rows[] = {
      {"the service's answer", R"({"status":"Cancelled"})", 0, false},
      {"a cancel while the first poll waits", R"({"status":"InProgress"})", 500, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    delete_a_well();
    Http_response answer = Http_response::json(row.answer);
    answer.delay_ms = row.delay_ms;
    service_.route("/FS/jobs/S1", [answer](const Http_request&) { return answer; });
    auto task = make_task();
    QSignalSpy statuses(task.get(), &GeodatabaseSyncTask::geodatabaseStatus);
    QSignalSpy errors(task.get(), &GeodatabaseSyncTask::syncGeodatabaseError);
    QSignalSpy complete(task.get(), &GeodatabaseSyncTask::syncGeodatabaseComplete);
    task->syncGeodatabase(geodatabase_->syncGeodatabaseParameters(), geodatabase_.get());
    if (row.cancel) {
      // The request must have reached the service before the cancel is sent; otherwise the cancel
      // could come before there is a job to end.
      ASSERT_TRUE(wait_for([&] { return service_.count("/FS/jobs/S1") == 1; }));
      GeodatabaseSyncStatusInfo job;
      job.setJobId("S1");
      task->cancelJob(job);
    }
    task->getImpl()->wait_for_workers();
    QCoreApplication::processEvents();
    int cancelled = 0;
    // All the reported statuses are counted, not just the last one, because a second Cancelled
    // would otherwise go unnoticed.
    for (const QList<QVariant>& call : statuses)
      if (call.at(0).value<GeodatabaseSyncStatusInfo>().status() == GeodatabaseStatus::Cancelled)
        ++cancelled;
    EXPECT_EQ(cancelled, 1);
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.last().at(0).value<GeodatabaseSyncStatusInfo>().status(), GeodatabaseStatus::Cancelled);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(complete.count(), 0);
    // A single poll: after the cancel, or the service's own answer, the job is not asked about
    // again.
    EXPECT_EQ(service_.count("/FS/jobs/S1"), 1);
    task.reset();
    // The log is emptied so that the next row's wait for the first poll does not find the one made
    // here.
    service_.clear_log();
  }
}

TEST_F(Sync_geodatabase, a_job_the_service_does_not_know_ends_its_recovery)
{
  // Every poll of the submitted job fails alike. Only the service's word
  // that it knows no such job lets the record go: no start would get past
  // it. Any other failure keeps the job to be resumed, and so does a
  // forgotten job whose upload waits for acknowledgement: a service forgets
  // a job that completed too, and one that completed while no start polled
  // it took the edits, which must not go up twice.
  const struct {
    const char* name;
    Http_response answer;
    // Says whether the answer means that the job is unknown. For code 400 the code is not enough:
    // "Job not found" counts, another refusal with the same code does not.
    bool lost;
  } rows[] = {
      {"HTTP 404", Http_response::text("Not Found", 404), true},
      {"HTTP 410", Http_response::text("Gone", 410), true},
      {"an error answer of code 404", Http_response::json(R"({"error":{"code":404,"message":"Not found"}})"), true},
      {"job not found, code 400",
       Http_response::json(R"({"error":{"code":400,"message":"Job not found","details":[]}})"), true},
      {"another refusal of code 400",
       Http_response::json(R"({"error":{"code":400,"message":"Unable to complete operation."}})"), false},
      {"HTTP 503", Http_response::text("busy", 503), false},
  };
  const SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
  qint64 well = 2;
  // All six answers are run twice, without an edit and with one, since the same answer can end the
  // recovery in one case and has to keep it in the other.
  for (const bool edits : {false, true}) {
    SCOPED_TRACE(edits ? "an upload waits" : "nothing uploaded");
    for (const auto& row : rows) {
      SCOPED_TRACE(row.name);
      if (edits)
        delete_a_well(well++);
      service_.clear_log();
      set_poll_failure(row.answer);
      set_states({""});
      auto task = make_task();
      QSignalSpy errors(task.get(), &GeodatabaseSyncTask::geodatabaseError);
      const Outcome outcome = run_sync(parameters, *task);
      task.reset();
      EXPECT_EQ(outcome.completions, 0);
      EXPECT_EQ(outcome.errors.size(), 1) << listed(outcome.errors);
      EXPECT_EQ(errors.count(), 1) << "the failure is told once";
      // Even a plain 404 is asked again up to the limit before it is believed.
      EXPECT_EQ(service_.count("/FS/jobs/S1"), Geodatabase_sync_task_impl::failed_polls_allowed);
      EXPECT_EQ(geodatabase_->hasLocalEdits(), edits);
      // For example, HTTP 404 with nothing uploaded ends the recovery, HTTP 404 with an upload
      // waiting keeps it, and HTTP 503 keeps it in both cases.
      const bool ended = row.lost && !edits;
      EXPECT_EQ(QFileInfo::exists(record_folder()), !ended);

      // The job is known again (or never was forgotten): a kept record
      // resumes it, an ended one leaves the next sync to start afresh.
      set_states({completed_with("wexoReplicaResponseTypeNoEdits")});
      auto again = make_task();
      const Outcome next = run_sync(parameters, *again);
      again.reset();
      EXPECT_EQ(listed(next.errors), "");
      EXPECT_EQ(next.completions, 1);
      // Counted over both starts: with an edit there is the one upload of the first start, and the
      // second does not repeat it.
      EXPECT_EQ(service_.count("/FS/uploads/register"), edits ? 1 : 0) << "the edits go up once";
      // After an ended recovery the second start submits a new job, which makes two; a kept record
      // leads back to the first job, which leaves one.
      EXPECT_EQ(service_.count("/FS/synchronizeReplica"), ended ? 2 : 1);
      EXPECT_FALSE(geodatabase_->hasLocalEdits());
      EXPECT_FALSE(QFileInfo::exists(sync_root()));
    }
  }
}

TEST_F(Sync_geodatabase, a_forgotten_job_whose_upload_was_acknowledged_ends_its_recovery)
{
  // The job completed and its upload was acknowledged, but its server
  // delta did not arrive; by the next start the service forgot the job.
  // Nothing waits any more: the record goes, and the sync after asks for
  // the changes afresh without uploading the edits again.
  delete_a_well();
  make_server_delta(88, true);
  set_states({completed_with("wexoReplicaResponseTypeEdits")});
  set_delta_download(Http_response::text("busy", 503));
  const SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
  auto task = make_task();
  // The first start gets as far as the acknowledgement and then fails at the download, which is
  // the state the rest of the test depends on.
  EXPECT_EQ(listed(run_sync(parameters, *task).errors), "Unable to download the server changes.");
  task.reset();
  ASSERT_TRUE(record().value("acknowledgedUpload").toBool());

  set_poll_failure(Http_response::text("Not Found", 404));
  set_states({""});
  auto forgotten = make_task();
  // The start that learns of the forgotten job does not itself ask for a new one: it ends without
  // completing and only clears the way.
  EXPECT_EQ(run_sync(parameters, *forgotten).completions, 0);
  forgotten.reset();
  EXPECT_FALSE(QFileInfo::exists(record_folder()));

  set_delta_download(Http_response());
  set_states({completed_with("wexoReplicaResponseTypeEdits")});
  auto again = make_task();
  const Outcome next = run_sync(geodatabase_->syncGeodatabaseParameters(), *again);
  again.reset();
  EXPECT_EQ(listed(next.errors), "");
  EXPECT_EQ(next.completions, 1);
  EXPECT_EQ(service_.count("/FS/uploads/register"), 1);
  // One submission from the first start and one from the last; the start in between sent none.
  EXPECT_EQ(service_.count("/FS/synchronizeReplica"), 2);
  EXPECT_EQ(geodatabase_->syncGeodatabaseParameters().getImpl().replica_server_generation, 88);
  EXPECT_FALSE(QFileInfo::exists(sync_root()));
}

TEST_F(Sync_geodatabase, an_error_beside_a_status_the_job_goes_on_with_is_news_not_its_end)
{
  // A service tells of a step that went wrong in the status answer of a
  // job that runs on or completed: the job's status is the one named, and
  // the error reaches the listeners as a message only.
  const QString slow = R"(,"error":{"code":500,"message":"The export is slow"})";
  // The fragment begins with a comma, so it can follow the status member directly, and the result
  // is one object holding both a status and an error.
  const QString running = R"({"status":"InProgress")" + slow + "}";
  const QString pending = R"({"status":"Pending")" + slow + "}";
  const struct {
    const char* name;
    QStringList states;
  } rows[] = {
      {"beside InProgress", {running, completed_with("wexoReplicaResponseTypeNoEdits")}},
      {"beside Pending", {pending, completed_with("wexoReplicaResponseTypeNoEdits")}},
      {"beside Completed", {completed_with("wexoReplicaResponseTypeNoEdits", slow)}},
  };
  qint64 well = 2;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    delete_a_well(well++);
    service_.clear_log();
    set_states(row.states);
    auto task = make_task();
    // geodatabaseError is where such news arrives. The errors collected by run_sync stay empty,
    // which keeps a message about a running job apart from a sync that failed.
    QSignalSpy messages(task.get(), &GeodatabaseSyncTask::geodatabaseError);
    const Outcome outcome = run_sync(geodatabase_->syncGeodatabaseParameters(), *task);
    task.reset();
    EXPECT_EQ(listed(outcome.errors), "") << "no error of the sync";
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_FALSE(outcome.statuses.contains(GeodatabaseStatus::Failed));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(1).toString(), "The export is slow");
    EXPECT_EQ(service_.count("/FS/uploads/register"), 1);
    EXPECT_FALSE(geodatabase_->hasLocalEdits()) << "the completed job's upload is acknowledged";
    EXPECT_EQ(geodatabase_->syncGeodatabaseParameters().getImpl().replica_server_generation, 77);
    EXPECT_FALSE(QFileInfo::exists(sync_root()));
  }

  // An error beside a failed status, or beside none the job is known by,
  // is the job's end as before.
  const QString failed = R"({"status":"Failed","error":{"code":500,"message":"The export failed"}})";
  // This status is not one the sync knows. With an error beside it, it is taken for the end of the
  // job rather than for one that goes on.
  const QString unnamed = R"({"status":"JobEndedOddly","error":{"code":500,"message":"The export failed"}})";
  for (const QString& state : {failed, unnamed}) {
    SCOPED_TRACE(state.toStdString());
    delete_a_well(well++);
    set_states({state});
    auto task = make_task();
    const Outcome outcome = run_sync(geodatabase_->syncGeodatabaseParameters(), *task);
    task.reset();
    // Two errors come in this order: first the service's own message, then the general text of a
    // failed sync.
    EXPECT_EQ(listed(outcome.errors), "The export failed|Sync failed. Unable to import changes to server.");
    EXPECT_EQ(outcome.completions, 0);
    EXPECT_TRUE(geodatabase_->hasLocalEdits());
  }
}

TEST_F(Sync_geodatabase, an_error_the_service_repeats_beside_a_running_job_is_told_once_per_change)
{
  // A service names a slow step at every poll while it lasts: its
  // listeners hear it when its words change, not once a poll, and the job
  // runs on to its end.
  const auto beside = [](const char* status, int code, const char* message) {
    // The placeholders are filled in order, so beside("Pending", 500, "x") gives a Pending status
    // with an error of code 500 and message x.
    return QString(R"({"status":"%1","error":{"code":%2,"message":"%3"}})").arg(status).arg(code).arg(message);
  };
  const QString slow = beside("InProgress", 500, "The export is slow");
  const QString plain = R"({"status":"InProgress"})";
  const QString done = completed_with("wexoReplicaResponseTypeNoEdits");
  QStringList twenty;
  for (int i = 0; i < 20; ++i)
    twenty.append(slow);
  // In the second row the first slow is told and its repeat is not; the stuck message is told at
  // 500 and again at 503, since the code is part of what is compared; the slow message is then new
  // again and told once. Pending with the same error adds nothing, as the status is not compared.
  // That makes four messages. A failed poll in between does not make an old message new, nor does
  // the job's completion.
  const struct {
    const char* name;
    QStringList states; // one a poll, the job's end last
    // The texts of all the messages, in the order they were told and joined into one string.
    const char* told;
  } rows[] = {
      {"twenty polls alike", twenty + QStringList{done}, "The export is slow"},
      {"words that change",
       {slow, slow, beside("InProgress", 500, "The export is stuck"), beside("InProgress", 503, "The export is stuck"),
        plain, slow, slow, beside("Pending", 500, "The export is slow"), done},
       "The export is slow|The export is stuck|The export is stuck|The export is slow"},
      {"a failed poll between", {slow, "", slow, done}, "The export is slow"},
      {"alike at completion",
       {slow,
        completed_with("wexoReplicaResponseTypeNoEdits", R"(,"error":{"code":500,"message":"The export is slow"})")},
       "The export is slow"},
  };
  qint64 well = 2;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    delete_a_well(well++);
    service_.clear_log();
    set_states(row.states);
    auto task = make_task();
    QSignalSpy messages(task.get(), &GeodatabaseSyncTask::geodatabaseError);
    const Outcome outcome = run_sync(geodatabase_->syncGeodatabaseParameters(), *task);
    task.reset();
    EXPECT_EQ(listed(outcome.errors), "");
    EXPECT_EQ(outcome.completions, 1);
    QStringList told;
    for (const QList<QVariant>& call : messages)
      told.append(call.at(1).toString());
    EXPECT_EQ(listed(told), row.told);
    // Keeping quiet about a repeated error must not shorten the polling: the first row needs 21
    // polls, the second 9, and the row with a failed poll counts that one among its 4.
    EXPECT_EQ(service_.count("/FS/jobs/S1"), row.states.size()) << "every poll up to the job's end";
    EXPECT_FALSE(geodatabase_->hasLocalEdits());
  }
}
