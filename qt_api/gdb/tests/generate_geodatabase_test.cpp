// Generating a geodatabase against the local feature service: the request,
// the polls, the download that replaces the target only when complete, the
// recovery folder at each interruption, and the failures on the way.
#include "sync_task_fixture.h"

#include "qt_api/geodatabase.h"

#include <QUrlQuery>

using namespace Gavlin;
using namespace gdb_test;

namespace {

// Reads each recorded emission of geodatabaseStatus, whose first argument is the status info, and
// keeps the emission order. Repeats stay in the list, so a comparison with it also checks how
// often a status was told.
QList<GeodatabaseStatus> statuses_of(const QSignalSpy& spy)
{
  QList<GeodatabaseStatus> list;
  for (const QList<QVariant>& call : spy)
    list.append(call.at(0).value<GeodatabaseSyncStatusInfo>().status());
  return list;
}

// Adds nothing to the fixture. The name gives these tests a suite of their own, since googletest
// names a suite after the class passed to TEST_F.
class Generate_geodatabase : public Replica_service {};

} // namespace

// The full good run, with a file already at the target. Four polls give three reported statuses,
// because the poll that reads the job's end leads on to the download instead of a signal.
TEST_F(Generate_geodatabase, polls_downloads_and_replaces_the_target)
{
  ASSERT_TRUE(QDir().mkpath(QFileInfo(target()).absolutePath()));
  ASSERT_TRUE(write_bytes(target(), "the user's older copy"));
  auto task = make_task();
  QSignalSpy statuses(task.get(), &GeodatabaseSyncTask::geodatabaseStatus);
  QSignalSpy complete(task.get(), &GeodatabaseSyncTask::generateGeodatabaseComplete);
  QSignalSpy errors(task.get(), &GeodatabaseSyncTask::geodatabaseError);
  task->generateGeodatabase(parameters(), target(), false);
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; }));

  EXPECT_EQ(complete.at(0).at(0).toString(), target());
  EXPECT_EQ(errors.count(), 0);
  // The job is over and the info carries no job id, so this must change nothing. The status list
  // compared below would show an extra Cancelled if it did.
  task->cancelJob(GeodatabaseSyncStatusInfo());
  // Read before the task is destroyed. No recovery folder was set, so the value compared further
  // down is the default, the folder of the target file.
  const QString recovery_dir = task->recoveryDir();
  task.reset(); // waits for the worker's last steps
  // The job ends between two polls: its last reported state is the one
  // before, and the completion says the rest.
  EXPECT_EQ(statuses_of(statuses), (QList<GeodatabaseStatus>{GeodatabaseStatus::Pending, GeodatabaseStatus::InProgress,
                                                             GeodatabaseStatus::ExportingData}));
  EXPECT_EQ(statuses.at(0).at(0).value<GeodatabaseSyncStatusInfo>().jobId(), "J1");
  // The older copy has been replaced by the served bytes, whole and unchanged. Opening the file
  // then shows that it works as a geodatabase with sync enabled.
  EXPECT_EQ(file_bytes(target()), replica_bytes_);
  Geodatabase geodatabase(target());
  EXPECT_TRUE(geodatabase.isSyncEnabled());
  // The recovery folder and its parent are gone; nothing else was left.
  EXPECT_EQ(listed(tree_of(QFileInfo(target()).absolutePath())), listed(QStringList{"field.geodatabase"}));
  EXPECT_EQ(recovery_dir, QFileInfo(target()).absolutePath());

  const QList<Http_request> requests = service_.log_of("/FS/createReplica");
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests.at(0).method, "POST");
  QUrlQuery sent(requests.at(0).query);
  // The client time differs from run to run, so it is taken out before the exact comparison and
  // checked just for being present. The comparison of the rest is sensitive to the order of the
  // items as well as to their values.
  sent.removeQueryItem("clientTime");
  EXPECT_EQ(sent.toString(QUrl::FullyDecoded).toStdString(),
            "async=true&dataFormat=sqlite&layers=0&returnAttachments=false&syncModel=perReplica&"
            "transportType=wexoTransportTypeUrl&f=json");
  EXPECT_FALSE(requests.at(0).item("clientTime").isEmpty());
  // Three polls for the statuses listed above and a fourth that finds the job ended.
  EXPECT_EQ(service_.count("/FS/jobs/J1"), 4);
}

// Goes through three failures in the order in which a call can meet them: its own arguments, the
// target's folder, then the service. The spies are shared by the three steps, so the counts run on
// from 1 to 3.
TEST_F(Generate_geodatabase, failures_before_and_of_the_job_keep_the_users_file)
{
  auto task = make_task();
  QSignalSpy errors(task.get(), &GeodatabaseSyncTask::geodatabaseError);
  QSignalSpy generate_errors(task.get(), &GeodatabaseSyncTask::generateGeodatabaseError);
  QSignalSpy complete(task.get(), &GeodatabaseSyncTask::generateGeodatabaseComplete);

  task->generateGeodatabase(parameters(), QString(), false);
  // Checked without waiting: a failed argument check must be told before the call returns, not
  // from a worker.
  ASSERT_EQ(errors.count(), 1);
  // The two error signals carry a local failure differently. geodatabaseError has an empty
  // ServiceError with the reason in its second argument, while generateGeodatabaseError has a
  // ServiceError of code -1 with the same reason as its message.
  EXPECT_TRUE(errors.at(0).at(0).value<ServiceError>().isEmpty());
  EXPECT_EQ(errors.at(0).at(1).toString(), "A non-empty filename must be specified.");
  ASSERT_EQ(generate_errors.count(), 1);
  const ServiceError own = generate_errors.at(0).at(0).value<ServiceError>();
  EXPECT_EQ(own.code(), -1);
  EXPECT_EQ(own.message(), "A non-empty filename must be specified.");
  EXPECT_EQ(own.details(), "");

  // A folder that cannot be made: a file stands where it would go.
  ASSERT_TRUE(write_bytes(work_.filePath("blocked"), "x"));
  // "blocked" is a plain file, so no folder can be made below it. The error names the absolute
  // path of the folder, not that of the geodatabase.
  task->generateGeodatabase(parameters(), work_.filePath("blocked/sub/a.geodatabase"), false);
  ASSERT_EQ(errors.count(), 2);
  EXPECT_EQ(errors.at(1).at(1).toString(),
            "Unable to create geodatabase folder: " + QFileInfo(work_.filePath("blocked/sub")).absoluteFilePath());
  EXPECT_EQ(service_.count("/FS/createReplica"), 0) << "no worker for a call that failed its checks";

  // The service refuses the job: the file already at the path is kept.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(target()).absolutePath()));
  ASSERT_TRUE(write_bytes(target(), "keep me"));
  // Takes the place of the service's usual answer to the replica request. The error comes inside a
  // JSON body, so the client has to find it there.
  service_.route("/FS/createReplica",
                 Http_response::json(R"({"error":{"code":400,"message":"Invalid layers","details":["no 9"]}})"));
  task->generateGeodatabase(parameters(), target(), false);
  // The third error after the two local ones. This one comes from the service, so it has to be
  // waited for.
  ASSERT_TRUE(wait_for([&] { return generate_errors.count() == 3; }));
  EXPECT_EQ(errors.at(2).at(1).toString(), "") << "the service's error comes with an empty text";
  EXPECT_EQ(errors.at(2).at(0).value<ServiceError>().message(), "Invalid layers");
  EXPECT_EQ(generate_errors.at(2).at(0).value<ServiceError>().code(), 400);
  // Destroying the task waits for the worker, so the checks below see the final state of the
  // folder and of the completion count.
  task.reset();
  EXPECT_EQ(complete.count(), 0);
  EXPECT_EQ(file_bytes(target()), "keep me");
  EXPECT_EQ(listed(tree_of(QFileInfo(target()).absolutePath())), listed(QStringList{"field.geodatabase"}));
}

TEST_F(Generate_geodatabase, a_broken_download_keeps_the_users_file_and_leaves_nothing)
{
  ASSERT_TRUE(QDir().mkpath(QFileInfo(target()).absolutePath()));
  ASSERT_TRUE(write_bytes(target(), "keep me"));
  // A file of the server's name in the folder is not the user's to lose either.
  ASSERT_TRUE(write_bytes(QFileInfo(target()).absolutePath() + "/r1.geodatabase", "another file"));
  // The answer holds the first 1000 bytes of the replica and the connection is then reset, so the
  // client has part of a file when the transfer fails.
  Http_response reset = Http_response::text(replica_bytes_.left(1000));
  reset.fault = Http_response::Fault::reset;
  set_download(reset);
  // The first poll already finds the job completed, which takes the run straight to the download.
  set_states({"Completed"});
  auto task = make_task();
  QSignalSpy errors(task.get(), &GeodatabaseSyncTask::generateGeodatabaseError);
  QSignalSpy complete(task.get(), &GeodatabaseSyncTask::generateGeodatabaseComplete);
  task->generateGeodatabase(parameters(), target(), false);
  // A failed download still ends with generateGeodatabaseComplete, carrying an empty path, next to
  // the error. A job that fails at the service sends no completion at all, so a listener must look
  // at the path and not take the signal as success.
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; }));
  EXPECT_EQ(complete.at(0).at(0).toString(), "");
  EXPECT_EQ(errors.count(), 1) << "a download that failed is reported";
  task.reset();
  EXPECT_EQ(file_bytes(target()), "keep me");
  EXPECT_EQ(file_bytes(QFileInfo(target()).absolutePath() + "/r1.geodatabase"), "another file");
  // Exactly the two files from before: no partial download and no recovery folder stays beside
  // them.
  EXPECT_EQ(listed(tree_of(QFileInfo(target()).absolutePath())), listed({"field.geodatabase", "r1.geodatabase"}));
}

TEST_F(Generate_geodatabase, cancelled_while_polling_keeps_the_folder_and_resumes_from_it)
{
  // Neither state ends the job, so it goes on polling until it is cancelled.
  set_states({"Pending", "InProgress"});
  auto task = make_task();
  QSignalSpy statuses(task.get(), &GeodatabaseSyncTask::geodatabaseStatus);
  QSignalSpy complete(task.get(), &GeodatabaseSyncTask::generateGeodatabaseComplete);
  // The target's folder is not made beforehand here; the call has to create it.
  task->generateGeodatabase(parameters(), target(), false);
  ASSERT_TRUE(wait_for([&] { return statuses.count() >= 2; }));
  task->cancelJob(GeodatabaseSyncStatusInfo()); // no job id: nothing happens
  // Two more polls reported: the job went on past the cancel.
  const int reported = statuses.count();
  ASSERT_TRUE(wait_for([&] { return statuses.count() >= reported + 2; }));
  EXPECT_FALSE(statuses_of(statuses).contains(GeodatabaseStatus::Cancelled));
  // The first status reported already carries the job id, and that is what makes this cancel take
  // effect where the one above did not.
  task->cancelJob(statuses.at(0).at(0).value<GeodatabaseSyncStatusInfo>());
  ASSERT_TRUE(wait_for([&] { return statuses_of(statuses).contains(GeodatabaseStatus::Cancelled); }));
  EXPECT_EQ(statuses_of(statuses).last(), GeodatabaseStatus::Cancelled);
  // The order matters: first the workers end, then the events still queued for this thread are
  // delivered. A count of zero read earlier could just mean that a signal had not arrived yet.
  task->getImpl()->wait_for_workers();
  QCoreApplication::processEvents();
  EXPECT_EQ(complete.count(), 0);

  const QStringList folders = QDir(recovery_root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  ASSERT_EQ(folders.size(), 1);
  // The folder's name is the sum of the request's hash and the hash of the service URL, kept in an
  // unsigned int, so a large sum wraps: 4294967295 + 2 would give 1. The explicit seed 0 keeps the
  // URL's hash apart from Qt's per-process random seed, as a later run must arrive at the same
  // name to find the job.
  const uint name = parameters().hashValue() + qHash(service_.url("/FS"), 0);
  EXPECT_EQ(folders.at(0), QString::number(name));
  const QString folder = recovery_root() + "/" + folders.at(0);
  // What a cancelled job leaves behind: the marker that shows the folder as the task's own, the
  // last status, the target's folder and the request. The names are compared exactly as spelled.
  EXPECT_EQ(listed(tree_of(folder)),
            listed({".gavlin_replica_job", "GeodatabaseSyncStatusInfo", "GeodatbasePath", "RequestParameters"}));
  // This file holds the folder of the target, without the name of the geodatabase.
  EXPECT_EQ(QString::fromUtf8(file_bytes(folder + "/GeodatbasePath")), QFileInfo(target()).absolutePath());
  // The saved status must be enough to go on polling: the job's URL and its id both survive the
  // trip through JSON.
  GeodatabaseSyncStatusInfo saved;
  saved.fromJson(QString::fromUtf8(file_bytes(folder + "/GeodatabaseSyncStatusInfo")));
  EXPECT_EQ(saved.updateUrl(), service_.url("/FS/jobs/J1"));
  EXPECT_EQ(saved.jobId(), "J1");
  GenerateGeodatabaseParameters stored;
  stored.fromJson(QString::fromUtf8(file_bytes(folder + "/RequestParameters")));
  // The same sync model that goes to the service as "perReplica" in the request checked in the
  // first test.
  EXPECT_EQ(stored.syncModel(), SyncModel::Geodatabase);

  // Started again with equal input, the saved job goes on.
  task.reset();
  set_states({"InProgress", "Completed"});
  auto again = make_task();
  QSignalSpy done(again.get(), &GeodatabaseSyncTask::generateGeodatabaseComplete);
  // The last argument, true, asks for a saved job to be taken up. The parameters, the service and
  // the target are the same as before, so the call finds the folder left by the cancel.
  again->generateGeodatabase(parameters(), target(), true);
  ASSERT_TRUE(wait_for([&] { return done.count() == 1; }));
  EXPECT_EQ(done.at(0).at(0).toString(), target());
  // The log was not cleared between the two runs, so this single request is the one from the first
  // run.
  EXPECT_EQ(service_.count("/FS/createReplica"), 1) << "no second replica request";
  again.reset();
  // Once the resumed job has delivered its file, the folder is of no more use, and its parent goes
  // with it.
  EXPECT_FALSE(QFileInfo::exists(recovery_root()));
  EXPECT_EQ(file_bytes(target()), replica_bytes_);
}

TEST_F(Generate_geodatabase, cancelled_during_the_download)
{
  ASSERT_TRUE(QDir().mkpath(QFileInfo(target()).absolutePath()));
  ASSERT_TRUE(write_bytes(target(), "keep me"));
  Http_response slow = Http_response::text(replica_bytes_);
  // Holds the answer back for three seconds, so that the cancel below arrives while the transfer
  // is still waiting.
  slow.delay_ms = 3000;
  set_download(slow);
  set_states({"Completed"});
  auto task = make_task();
  QSignalSpy statuses(task.get(), &GeodatabaseSyncTask::geodatabaseStatus);
  QSignalSpy complete(task.get(), &GeodatabaseSyncTask::generateGeodatabaseComplete);
  task->generateGeodatabase(parameters(), target(), false);
  // The request must have reached the service before the cancel; an earlier cancel would take the
  // path of the test that follows.
  ASSERT_TRUE(wait_for([&] { return service_.count("/FS/results/r1.geodatabase") == 1; }));
  // An info built by hand with nothing but the id will do, because a cancel finds its job by the
  // id.
  GeodatabaseSyncStatusInfo job;
  job.setJobId("J1");
  task->cancelJob(job);
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; })) << "the transfer stops at once";
  // A cancel at this stage completes with an empty path, unlike a cancel while polling, which
  // sends no completion.
  EXPECT_EQ(complete.at(0).at(0).toString(), "");
  ASSERT_FALSE(statuses.isEmpty());
  EXPECT_EQ(statuses_of(statuses).last(), GeodatabaseStatus::Cancelled);
  task.reset();
  EXPECT_EQ(file_bytes(target()), "keep me");
  // No recovery folder is left either, so a job cancelled during its download cannot be resumed,
  // whereas one cancelled while polling can.
  EXPECT_EQ(listed(tree_of(QFileInfo(target()).absolutePath())), listed(QStringList{"field.geodatabase"}));
}

// A cancel that comes once the last poll has read the job completed, before
// its download is listed, finds no download to stop: the download must see
// the job's mark and fetch nothing, where it fetched the whole replica and
// only then told the cancel.
TEST_F(Generate_geodatabase, a_cancel_before_the_download_is_listed_fetches_nothing)
{
  ASSERT_TRUE(QDir().mkpath(QFileInfo(target()).absolutePath()));
  ASSERT_TRUE(write_bytes(target(), "keep me"));
  auto task = make_task();
  QSignalSpy statuses(task.get(), &GeodatabaseSyncTask::geodatabaseStatus);
  GeodatabaseSyncStatusInfo job;
  // A status as the last poll would have read it: completed, with the address of the result. The
  // id is not part of this JSON and is set on its own.
  job.fromJson(R"({"status":"Completed","resultUrl":")" + service_.url("/FS/results/r1.geodatabase") + "\"}");
  job.setJobId("J1");
  ASSERT_EQ(job.status(), GeodatabaseStatus::Completed);
  // No generate is running, so the cancel just leaves its mark on the job. Calling the download
  // directly afterwards, on this thread, fixes the order that in a real run depends on timing.
  task->cancelJob(job);

  // An empty path stands for no file. The download itself has to tell the Cancelled status, and to
  // tell it once.
  EXPECT_EQ(task->getImpl()->download_replica(target(), job), "");
  EXPECT_EQ(service_.count("/FS/results/r1.geodatabase"), 0);
  ASSERT_EQ(statuses.count(), 1);
  EXPECT_EQ(statuses_of(statuses), QList<GeodatabaseStatus>{GeodatabaseStatus::Cancelled});
  task.reset();
  EXPECT_EQ(file_bytes(target()), "keep me");
  EXPECT_EQ(listed(tree_of(QFileInfo(target()).absolutePath())), listed(QStringList{"field.geodatabase"}));
}

// The names are tried in turn: the number itself, then the number with _2, _3 and so on. A name is
// taken if nothing stands there or if the folder there is the task's own for the same request.
TEST_F(Generate_geodatabase, folders_it_did_not_make_are_never_reused_or_removed)
{
  auto task = make_task();
  task->setRecoveryDir(work_.filePath("recovery"));
  // Nothing stands under the recovery folder yet, so the plain number without a suffix is chosen.
  const QString base = task->getImpl()->generate_recovery_folder(parameters());
  EXPECT_EQ(base, QFileInfo(work_.filePath("recovery/GenerateGeodatabaseRequest/") +
                            QString::number(parameters().hashValue() + qHash(service_.url("/FS"), 0)))
                      .absoluteFilePath());

  // Under the job's name: a folder of someone else's, holding a link to
  // files elsewhere.
  const QString elsewhere = work_.filePath("elsewhere");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  ASSERT_TRUE(write_bytes(elsewhere + "/precious", "data"));
  ASSERT_TRUE(QDir().mkpath(base));
  ASSERT_TRUE(write_bytes(base + "/notes", "mine"));
  ASSERT_TRUE(QFile::link(elsewhere, base + "/link"));
  // And the next name: a link to a folder.
  ASSERT_TRUE(QFile::link(elsewhere, base + "_2"));
  // The plain name is a folder without the marker and _2 is a link, so both are passed over and _3
  // is the first one free.
  const QString own = task->getImpl()->generate_recovery_folder(parameters());
  EXPECT_EQ(own, base + "_3");

  QSignalSpy statuses(task.get(), &GeodatabaseSyncTask::geodatabaseStatus);
  // The job stays pending until the cancel, and a job cancelled while polling keeps its folder,
  // which the rest of the test needs.
  set_states({"Pending"});
  task->generateGeodatabase(parameters(), target(), false);
  ASSERT_TRUE(wait_for([&] { return statuses.count() >= 1; }));
  // A first status does not prove that the request is on disk. The file has to be there before the
  // cancel, as the folder is recognised by it further down.
  ASSERT_TRUE(wait_for([&] { return QFileInfo::exists(own + "/RequestParameters"); }));
  task->cancelJob(statuses.at(0).at(0).value<GeodatabaseSyncStatusInfo>());
  ASSERT_TRUE(wait_for([&] { return statuses_of(statuses).contains(GeodatabaseStatus::Cancelled); }));

  // Another request under the same name gets a folder of its own; the same
  // request (at another moment) finds its folder again.
  GenerateGeodatabaseParameters other = parameters();
  other.setOutSpatialReference(SpatialReference(4326)); // not in the hash
  // Equal hashes give equal names, so the name alone cannot tell the two requests apart; the
  // parameters stored in the folder must be compared.
  EXPECT_EQ(other.hashValue(), parameters().hashValue());
  // The plain name and _2 belong to others and _3 holds a different request, which leaves _4.
  EXPECT_EQ(task->getImpl()->generate_recovery_folder(other), base + "_4");
  EXPECT_EQ(task->getImpl()->generate_recovery_folder(parameters()), own);

  // Removal: only the folder that holds the marker goes.
  task->getImpl()->remove_recovery_folder(base);
  task->getImpl()->remove_recovery_folder(base + "_2");
  task->getImpl()->remove_recovery_folder(own);
  EXPECT_EQ(file_bytes(base + "/notes"), "mine");
  EXPECT_EQ(file_bytes(elsewhere + "/precious"), "data");
  EXPECT_TRUE(QFileInfo(base + "_2").isSymLink());
  EXPECT_FALSE(QFileInfo::exists(own));

  // A task of another service does not take this task's folders for its own.
  Gavlin::GeodatabaseSyncTask foreign(service_.url("/Other"));
  EXPECT_FALSE(foreign.getImpl()->generate_recovery_folder(parameters()).startsWith(base));
}

TEST_F(Generate_geodatabase, polls_are_five_seconds_apart_by_default)
{
  // Two answers mean two polls with a single interval between them. If the task also waited before
  // its first poll, the run would take at least 10000 ms and break the upper limit of 9000 below.
  set_states({"Pending", "Completed"});
  auto task = make_task(5000);
  QSignalSpy complete(task.get(), &GeodatabaseSyncTask::generateGeodatabaseComplete);
  QElapsedTimer timer;
  timer.start();
  // Made without the fixture's helper, which is given an interval, so this one shows the default.
  Gavlin::GeodatabaseSyncTask fresh;
  EXPECT_EQ(fresh.getImpl()->poll_interval_ms, 5000);
  task->generateGeodatabase(parameters(), target(), false);
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; }));
  EXPECT_GE(timer.elapsed(), 5000);
  EXPECT_LT(timer.elapsed(), 9000);
  EXPECT_EQ(service_.count("/FS/jobs/J1"), 2);
}

TEST_F(Generate_geodatabase, a_target_that_cannot_be_replaced_is_reported_after_the_download)
{
  // A folder with content stands at the path: nothing can be moved onto it.
  ASSERT_TRUE(QDir().mkpath(target()));
  ASSERT_TRUE(write_bytes(target() + "/inside", "keep me"));
  set_states({"Completed"});
  auto task = make_task();
  QSignalSpy errors(task.get(), &GeodatabaseSyncTask::geodatabaseError);
  QSignalSpy generate_errors(task.get(), &GeodatabaseSyncTask::generateGeodatabaseError);
  QSignalSpy complete(task.get(), &GeodatabaseSyncTask::generateGeodatabaseComplete);
  task->generateGeodatabase(parameters(), target(), false);
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; }));
  // As with a broken download, the completion still comes, with an empty path, after the error.
  EXPECT_EQ(complete.at(0).at(0).toString(), "");
  EXPECT_EQ(service_.count("/FS/results/r1.geodatabase"), 1) << "the request is not refused beforehand";
  ASSERT_EQ(errors.count(), 1);
  EXPECT_EQ(errors.at(0).at(1).toString(), "Unable to delete geodatabase file: " + target());
  ASSERT_EQ(generate_errors.count(), 1);
  // A local failure, so the code is -1 as for the checks made before a job starts.
  EXPECT_EQ(generate_errors.at(0).at(0).value<ServiceError>().code(), -1);
  task.reset();
  EXPECT_EQ(file_bytes(target() + "/inside"), "keep me");
  // The downloaded file is gone too: just the folder and its content remain.
  EXPECT_EQ(listed(tree_of(QFileInfo(target()).absolutePath())),
            listed({"field.geodatabase", "field.geodatabase/inside"}));
}

TEST_F(Generate_geodatabase, failed_polls_between_answers_do_not_end_the_job)
{
  // Each run of failures stops one short of giving up: only failures in a
  // row count.
  QStringList states;
  for (const char* state : {"Pending", "Completed"}) {
    // An empty state stands for a failed poll. If the limit were 3, the list would be two
    // failures, Pending, two failures, Completed: four failures in six polls, but never three in a
    // row. A counter that is not set back by a good answer would give up before the end.
    for (int i = 1; i < Geodatabase_sync_task_impl::failed_polls_allowed; ++i)
      states.append(QString());
    states.append(state);
  }
  set_states(states);
  set_poll_failure(Http_response::json(R"({"error":{"code":503,"message":"Service busy"}})"));
  auto task = make_task();
  QSignalSpy statuses(task.get(), &GeodatabaseSyncTask::geodatabaseStatus);
  QSignalSpy errors(task.get(), &GeodatabaseSyncTask::geodatabaseError);
  QSignalSpy complete(task.get(), &GeodatabaseSyncTask::generateGeodatabaseComplete);
  task->generateGeodatabase(parameters(), target(), false);
  // Also stops at an error, so a run that gives up fails at the checks below instead of using up
  // the waiting time.
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1 || !errors.isEmpty(); }));
  task.reset();
  EXPECT_EQ(errors.count(), 0);
  ASSERT_EQ(complete.count(), 1);
  EXPECT_EQ(complete.at(0).at(0).toString(), target());
  EXPECT_EQ(statuses_of(statuses), QList<GeodatabaseStatus>{GeodatabaseStatus::Pending})
      << "failed polls report nothing";
  // Every listed answer was asked for exactly once, the failed ones included.
  EXPECT_EQ(service_.count("/FS/jobs/J1"), states.size());
  EXPECT_EQ(file_bytes(target()), replica_bytes_);
  EXPECT_FALSE(QFileInfo::exists(recovery_root()));
}

// When the failures in a row reach the limit, the task gives up and reports, yet the job may still
// be alive at the service. The folder must therefore stay, and a later start must find it.
TEST_F(Generate_geodatabase, polls_that_keep_failing_keep_the_job_to_resume)
{
  // The code passed on is the service's own when its answer holds an error. An answer that is
  // valid JSON but has no status also counts as a failed poll, and is told with -1.
  const struct {
    const char* name;
    Http_response answer;
    int code;
  } rows[] = {
      {"an error answer", Http_response::json(R"({"error":{"code":503,"message":"Service busy"}})"), 503},
      {"no status document", Http_response::json(R"({"jobs":[]})"), -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    service_.clear_log();
    // The single empty state makes every poll of this run fail.
    set_states({""});
    set_poll_failure(row.answer);
    auto task = make_task();
    QSignalSpy errors(task.get(), &GeodatabaseSyncTask::geodatabaseError);
    QSignalSpy generate_errors(task.get(), &GeodatabaseSyncTask::generateGeodatabaseError);
    QSignalSpy complete(task.get(), &GeodatabaseSyncTask::generateGeodatabaseComplete);
    task->generateGeodatabase(parameters(), target(), false);
    ASSERT_TRUE(wait_for([&] { return !generate_errors.isEmpty(); }));
    task.reset();
    EXPECT_EQ(complete.count(), 0);
    ASSERT_EQ(generate_errors.count(), 1);
    EXPECT_EQ(generate_errors.at(0).at(0).value<ServiceError>().code(), row.code);
    EXPECT_FALSE(generate_errors.at(0).at(0).value<ServiceError>().message().isEmpty());
    ASSERT_EQ(errors.count(), 1);
    // Here geodatabaseError repeats the message as its text, whereas for a refused replica request
    // that text is empty.
    EXPECT_EQ(errors.at(0).at(1).toString(), generate_errors.at(0).at(0).value<ServiceError>().message());
    EXPECT_EQ(service_.count("/FS/jobs/J1"), Geodatabase_sync_task_impl::failed_polls_allowed);
    EXPECT_EQ(QDir(recovery_root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1)
        << "the job may still run: its folder stays";

    // Started again from the folder, the same job is asked for.
    set_states({"Completed"});
    auto again = make_task();
    QSignalSpy done(again.get(), &GeodatabaseSyncTask::generateGeodatabaseComplete);
    again->generateGeodatabase(parameters(), target(), true);
    ASSERT_TRUE(wait_for([&] { return done.count() == 1; }));
    EXPECT_EQ(done.at(0).at(0).toString(), target());
    EXPECT_EQ(service_.count("/FS/createReplica"), 1) << "no second replica request";
    again.reset();
    EXPECT_FALSE(QFileInfo::exists(recovery_root()));
  }
}

TEST_F(Generate_geodatabase, a_job_the_service_does_not_know_is_not_resumed)
{
  // Each poll answers that the service knows no such job: its folder goes,
  // so that a start with the cached job asks for a new replica rather
  // than failing so at every start.
  const Http_response answers[] = {Http_response::text("Not Found", 404),
                                   Http_response::json(R"({"error":{"code":400,"message":"Job not found"}})")};
  for (const Http_response& answer : answers) {
    SCOPED_TRACE(answer.body.toStdString());
    service_.clear_log();
    set_states({""});
    set_poll_failure(answer);
    auto task = make_task();
    QSignalSpy errors(task.get(), &GeodatabaseSyncTask::geodatabaseError);
    QSignalSpy generate_errors(task.get(), &GeodatabaseSyncTask::generateGeodatabaseError);
    // Asks for a saved job although none is there, which must simply start a new one.
    task->generateGeodatabase(parameters(), target(), true);
    ASSERT_TRUE(wait_for([&] { return !generate_errors.isEmpty(); }));
    // The error signal may come before the worker has finished, so the folder is looked at after
    // the worker has ended.
    task->getImpl()->wait_for_workers();
    QCoreApplication::processEvents();
    task.reset();
    EXPECT_EQ(generate_errors.count(), 1);
    EXPECT_EQ(errors.count(), 1);
    // An unknown job does not cut the polling short; the same number of failures in a row is
    // needed as for other errors.
    EXPECT_EQ(service_.count("/FS/jobs/J1"), Geodatabase_sync_task_impl::failed_polls_allowed);
    EXPECT_FALSE(QFileInfo::exists(recovery_root()));

    set_states({"Completed"});
    auto again = make_task();
    QSignalSpy done(again.get(), &GeodatabaseSyncTask::generateGeodatabaseComplete);
    again->generateGeodatabase(parameters(), target(), true);
    ASSERT_TRUE(wait_for([&] { return done.count() == 1; }));
    again.reset();
    // One request from the failed run and one from this run, since the log is cleared just once
    // per answer. A resumed job would leave the count at 1.
    EXPECT_EQ(service_.count("/FS/createReplica"), 2) << "a new replica is asked for";
    EXPECT_TRUE(QFileInfo::exists(target()));
    EXPECT_FALSE(QFileInfo::exists(recovery_root()));
  }
}

// A state that ends the job without a result is a failure even if it is called completed, as in
// CompletedWithErrors. The task then builds the error itself from the state's name, with code -1.
TEST_F(Generate_geodatabase, a_job_that_ends_without_a_replica_is_reported)
{
  for (const char* state : {"Failed", "FailedImportChanges", "CompletedWithErrors"}) {
    SCOPED_TRACE(state);
    service_.clear_log();
    set_states({"InProgress", state});
    auto task = make_task();
    QSignalSpy statuses(task.get(), &GeodatabaseSyncTask::geodatabaseStatus);
    QSignalSpy errors(task.get(), &GeodatabaseSyncTask::geodatabaseError);
    QSignalSpy generate_errors(task.get(), &GeodatabaseSyncTask::generateGeodatabaseError);
    QSignalSpy complete(task.get(), &GeodatabaseSyncTask::generateGeodatabaseComplete);
    task->generateGeodatabase(parameters(), target(), false);
    // Waits for either outcome, so that a wrong completion is caught by the count below and not by
    // a timeout.
    ASSERT_TRUE(wait_for([&] { return !generate_errors.isEmpty() || complete.count() > 0; }));
    task.reset();
    EXPECT_EQ(complete.count(), 0);
    ASSERT_EQ(generate_errors.count(), 1);
    const ServiceError error = generate_errors.at(0).at(0).value<ServiceError>();
    EXPECT_EQ(error.code(), -1);
    EXPECT_EQ(error.message(), QStringLiteral("Generate failed. The job ended %1.").arg(state));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(1).toString(), error.message());
    // Unlike a plain Completed, which goes unreported, a failed end is told as the last status.
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(
        GeodatabaseSyncStatusInfo::statusToString(statuses.last().at(0).value<GeodatabaseSyncStatusInfo>().status()),
        state)
        << "the listeners hear the final status";
    EXPECT_FALSE(QFileInfo::exists(target()));
    // The job is over at the service, so there is nothing to resume and the folder goes, in
    // contrast to a job whose polls merely failed.
    EXPECT_FALSE(QFileInfo::exists(recovery_root()));
  }
}

TEST_F(Generate_geodatabase, a_failure_is_told_once_with_the_services_reason)
{
  // Each failure reaches the listeners once: the service's own error when
  // it gave one, else the job's end; the final status once, and none for a
  // job that never started. A second, generic error would hide the
  // service's reason from a listener that keeps the last one.
  using Statuses = QList<GeodatabaseStatus>;
  // The status and the service's reason in one answer: the reason must win over the generic text
  // about how the job ended.
  const QByteArray broke = R"({"status":"Failed","error":{"code":500,"message":"Job broke"}})";
  const struct {
    const char* name;
    QByteArray create; // empty: the job J1 starts
    QList<QByteArray> polls;
    int code;
    const char* message;
    Statuses statuses;
  } rows[] = {
      {"a refused request",
       R"({"error":{"code":400,"message":"Invalid layers","details":[]}})",
       {},
       400,
       "Invalid layers",
       {}},
      {"a first answer that ends the job",
       "",
       {R"({"status":"Failed"})"},
       -1,
       "Generate failed. The job ended Failed.",
       {GeodatabaseStatus::Failed}},
      {"a first answer with the service's error", "", {broke}, 500, "Job broke", {GeodatabaseStatus::Failed}},
      {"a later answer with the service's error",
       "",
       {R"({"status":"InProgress"})", broke},
       500,
       "Job broke",
       {GeodatabaseStatus::InProgress, GeodatabaseStatus::Failed}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // An empty entry becomes the usual answer that names the job's URL for polling; a filled one
    // is sent as it stands.
    const QByteArray create =
        row.create.isEmpty() ? R"({"statusUrl":")" + service_.url("/FS/jobs/J1").toUtf8() + R"("})" : row.create;
    service_.route("/FS/createReplica", Http_response::json(create));
    // Copied, and captured by value below, because the handler stays with the service after this
    // turn of the loop, and the service outlives the table of rows.
    const QList<QByteArray> polls = row.polls;
    auto next = std::make_shared<std::atomic<int>>(0);
    service_.route("/FS/jobs/J1", [polls, next](const Http_request&) {
      // The last answer repeats once the list runs out: with two entries the indexes go 0, 1, 1.
      // With no entries the index is -1, for which QList::value gives an empty array, but a
      // refused request is not expected to come to a poll.
      return Http_response::json(polls.value(std::min(next->fetch_add(1), static_cast<int>(polls.size()) - 1)));
    });
    auto task = make_task();
    QSignalSpy statuses(task.get(), &GeodatabaseSyncTask::geodatabaseStatus);
    QSignalSpy errors(task.get(), &GeodatabaseSyncTask::geodatabaseError);
    QSignalSpy generate_errors(task.get(), &GeodatabaseSyncTask::generateGeodatabaseError);
    task->generateGeodatabase(parameters(), target(), false);
    ASSERT_TRUE(wait_for([&] { return !generate_errors.isEmpty(); }));
    // A second error would follow the first one, so the worker has to end and the queued events be
    // delivered before the counts mean anything.
    task->getImpl()->wait_for_workers();
    QCoreApplication::processEvents();
    task.reset();
    EXPECT_EQ(generate_errors.count(), 1);
    const ServiceError error = generate_errors.at(0).at(0).value<ServiceError>();
    EXPECT_EQ(error.code(), row.code);
    EXPECT_EQ(error.message(), row.message);
    EXPECT_EQ(errors.count(), 1);
    // Compared as a whole list, so a final status told twice would fail here just as one left out
    // would.
    EXPECT_EQ(statuses_of(statuses), row.statuses);
    EXPECT_FALSE(QFileInfo::exists(target()));
    EXPECT_FALSE(QFileInfo::exists(recovery_root()));
  }
}

TEST_F(Generate_geodatabase, a_cancel_after_failed_polls_is_told_once)
{
  // No status came before the cancel: the cancelled status is still the
  // job's end, which the generate tells once.
  set_states({""});
  // The cancel must land after the second failed poll and before the failures in a row reach the
  // limit. The 50 ms between polls are the window for that.
  auto task = make_task(50);
  QSignalSpy statuses(task.get(), &GeodatabaseSyncTask::geodatabaseStatus);
  QSignalSpy generate_errors(task.get(), &GeodatabaseSyncTask::generateGeodatabaseError);
  task->generateGeodatabase(parameters(), target(), false);
  ASSERT_TRUE(wait_for([&] { return polls() >= 2 || !generate_errors.isEmpty(); }));
  GeodatabaseSyncStatusInfo job;
  job.setJobId("J1");
  task->cancelJob(job);
  task->getImpl()->wait_for_workers();
  QCoreApplication::processEvents();
  // Failed polls that end in a cancel are not reported as errors.
  EXPECT_EQ(generate_errors.count(), 0);
  EXPECT_EQ(statuses_of(statuses), QList<GeodatabaseStatus>{GeodatabaseStatus::Cancelled});
  task.reset();
  EXPECT_EQ(QDir(recovery_root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1)
      << "the cancelled job stays to be resumed";
}

TEST_F(Generate_geodatabase, a_cancel_that_ends_the_first_status_is_told_once)
{
  // The first status read is the one every listener hears first; when it
  // is already the cancel, the generate's own report of the cancel is the
  // only one.
  const struct {
    const char* name;
    const char* answer;
    int delay_ms;
    bool cancel;
  } rows[] = {
      {"the service's answer", R"({"status":"Cancelled"})", 0, false},
      {"a cancel while the first poll waits", R"({"status":"InProgress"})", 500, true},
      {"a cancel while a failing first poll waits", R"({"error":{"code":503,"message":"Service busy"}})", 500, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Http_response answer = Http_response::json(row.answer);
    answer.delay_ms = row.delay_ms;
    service_.route("/FS/jobs/J1", [answer](const Http_request&) { return answer; });
    auto task = make_task();
    QSignalSpy statuses(task.get(), &GeodatabaseSyncTask::geodatabaseStatus);
    QSignalSpy errors(task.get(), &GeodatabaseSyncTask::geodatabaseError);
    QSignalSpy complete(task.get(), &GeodatabaseSyncTask::generateGeodatabaseComplete);
    task->generateGeodatabase(parameters(), target(), false);
    if (row.cancel) {
      // The first poll is waiting at the service at this point, so the cancel comes before any
      // status has been read.
      ASSERT_TRUE(wait_for([&] { return service_.count("/FS/jobs/J1") == 1; }));
      GeodatabaseSyncStatusInfo job;
      job.setJobId("J1");
      task->cancelJob(job);
    }
    task->getImpl()->wait_for_workers();
    QCoreApplication::processEvents();
    // In the second row the service's InProgress must not be told, and in the third its error must
    // not be, as the cancel came before either answer.
    EXPECT_EQ(statuses_of(statuses), QList<GeodatabaseStatus>{GeodatabaseStatus::Cancelled});
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(complete.count(), 0);
    // No further poll is sent after the cancel.
    EXPECT_EQ(service_.count("/FS/jobs/J1"), 1);
    task.reset();
    // A cancelled job may leave its folder for a resume, so it is removed here and the next row
    // starts clean. The log has to be cleared as well, or the wait for a count of 1 would be met
    // at once by the poll of the row before and the cancel would come too early.
    QDir(recovery_root()).removeRecursively();
    service_.clear_log();
  }
}
