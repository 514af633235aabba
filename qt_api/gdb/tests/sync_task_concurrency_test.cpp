// Destroying the sync task or cancelling its jobs while workers poll and
// download on other threads: the destructor returns promptly, the work
// on disk is left resumable, and the job lists are shared safely. A
// request the service never answers ends with an error when the task goes,
// and a worker the pool had not started when its task went never runs. A
// geodatabase destroyed while its sync runs: the worker never touches what
// is gone, and the file is left as a later sync can continue it.
#include "sync_service_fixture.h"

#include "qt_api/network_settings.h"
#include "qt_api/query.h"

#include <QThreadPool>

#include <future>

using namespace Gavlin;
using namespace gdb_test;

namespace {

class Sync_task_concurrency : public Replica_service {
protected:
  static Http_response silence()
  {
    Http_response never;
    never.fault = Http_response::Fault::no_answer;
    return never;
  }
};

// Every thread of Qt's global pool held until release, so that a worker
// started meanwhile waits in the pool's queue, as it does on a busy machine.
class Held_pool {
public:
  Held_pool()
  {
    QThreadPool* pool = QThreadPool::globalInstance();
    for (int i = 0; i < pool->maxThreadCount(); ++i)
      pool->start([this, go = go_] {
        ++held_;
        go.wait();
        --held_;
      });
  }
  ~Held_pool() { EXPECT_TRUE(release()); }
  testing::AssertionResult wait_held()
  {
    const int all = QThreadPool::globalInstance()->maxThreadCount();
    return gavlin_test::wait_until("every pool thread held", [&] { return held_ == all; });
  }
  testing::AssertionResult release()
  {
    if (!released_) {
      released_ = true;
      release_.set_value();
    }
    return gavlin_test::wait_until("the pool's threads let go", [&] { return held_ == 0; });
  }

private:
  std::promise<void> release_;
  std::shared_future<void> go_ = release_.get_future().share();
  std::atomic<int> held_{0};
  bool released_ = false;
};

} // namespace

TEST_F(Sync_task_concurrency, a_worker_not_started_when_its_task_goes_never_runs)
{
  Held_pool pool;
  ASSERT_TRUE(pool.wait_held());
  GeodatabaseSyncTask* task = make_task().release();
  task->generateGeodatabase(parameters(), target(), false);
  // As the QML wrapper replaces a task: its deletion is posted, then the
  // owner deletes it at once. The wait for the queued worker runs it on
  // this thread; its request's event loop took the posted deletion and
  // destroyed the task a second time, which then waited for itself.
  task->deleteLater();
  delete task;
  ASSERT_TRUE(pool.release());
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(service_.count("/FS/createReplica"), 0) << "the worker ran for a task that was gone";
}

TEST_F(Sync_task_concurrency, a_request_without_answer_ends_with_an_error_when_the_task_goes)
{
  service_.route("/FS/createReplica", silence());
  // Only the task's destruction may end the request here, not the
  // transfer time-out.
  const int timeout = NetworkSettings::transferTimeoutSeconds();
  NetworkSettings::setTransferTimeoutSeconds(24 * 3600);
  struct Restored {
    int seconds;
    ~Restored() { NetworkSettings::setTransferTimeoutSeconds(seconds); }
  } restored{timeout};
  auto task = make_task();
  std::atomic<bool> errored{false};
  QObject::connect(task->getImpl(), &Geodatabase_sync_task_impl::generate_geodatabase_error,
                   [&errored] { errored = true; });
  task->generateGeodatabase(parameters(), target(), false);
  ASSERT_TRUE(wait_for([&] { return service_.count("/FS/createReplica") == 1; }));
  task.reset();
  EXPECT_TRUE(errored) << "the request ended without an error";
  EXPECT_EQ(service_.count("/FS/jobs/J1"), 0);
}

TEST_F(Sync_task_concurrency, a_poll_ended_by_the_task_going_leaves_the_job_resumable)
{
  service_.route("/FS/jobs/J1", silence());
  auto task = make_task();
  task->generateGeodatabase(parameters(), target(), false);
  ASSERT_TRUE(wait_for([&] { return service_.count("/FS/jobs/J1") == 1; }));
  task.reset();
  EXPECT_EQ(QDir(recovery_root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1)
      << "the ended poll was taken for a failed job and its folder removed";
}

TEST_F(Sync_task_concurrency, destroyed_while_polling_then_resumed)
{
  set_states({"Pending", "InProgress"});
  auto task = make_task();
  QSignalSpy statuses(task.get(), &GeodatabaseSyncTask::geodatabaseStatus);
  task->generateGeodatabase(parameters(), target(), false);
  ASSERT_TRUE(wait_for([&] { return polls() >= 3; }));
  QElapsedTimer timer;
  timer.start();
  task.reset();
  EXPECT_LT(timer.elapsed(), 2000);
  ASSERT_EQ(QDir(recovery_root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1)
      << "the folder of the interrupted job stays";

  // A resumed job is no job the new task listed; its destruction ends it too.
  auto resumed = make_task();
  resumed->generateGeodatabase(parameters(), target(), true);
  ASSERT_TRUE(wait_for([&] { return polls() >= 6; }));
  timer.restart();
  resumed.reset();
  EXPECT_LT(timer.elapsed(), 2000);
  EXPECT_EQ(service_.count("/FS/createReplica"), 1);

  set_states({"Completed"});
  auto last = make_task();
  QSignalSpy complete(last.get(), &GeodatabaseSyncTask::generateGeodatabaseComplete);
  last->generateGeodatabase(parameters(), target(), true);
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; }));
  EXPECT_EQ(complete.at(0).at(0).toString(), target());
  EXPECT_EQ(service_.count("/FS/createReplica"), 1);
}

TEST_F(Sync_task_concurrency, destroyed_during_the_download)
{
  Http_response slow = Http_response::text(replica_bytes_);
  slow.delay_ms = 5000;
  set_download(slow);
  set_states({"Completed"});
  auto task = make_task();
  task->generateGeodatabase(parameters(), target(), false);
  ASSERT_TRUE(wait_for([&] { return service_.count("/FS/results/r1.geodatabase") == 1; }));
  QElapsedTimer timer;
  timer.start();
  task.reset();
  EXPECT_LT(timer.elapsed(), 3000);
  EXPECT_FALSE(QFileInfo::exists(target()));
  EXPECT_EQ(listed(tree_of(QFileInfo(target()).absolutePath())), "") << "no partial download is left";
}

TEST_F(Sync_task_concurrency, cancels_from_the_owner_thread_race_the_workers)
{
  set_states({"Pending", "InProgress", "InProgress", "InProgress", "Completed"});
  auto task = make_task(1);
  QSignalSpy complete(task.get(), &GeodatabaseSyncTask::generateGeodatabaseComplete);
  QSignalSpy statuses(task.get(), &GeodatabaseSyncTask::geodatabaseStatus);
  task->generateGeodatabase(parameters(), target(), false);
  GeodatabaseSyncStatusInfo other;
  other.setJobId("someone else's");
  for (int i = 0; i < 200 && complete.isEmpty(); ++i) {
    task->cancelJob(other);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; }));
  EXPECT_EQ(complete.at(0).at(0).toString(), target()) << "marks of other jobs leave this one alone";
}

namespace {

class Sync_geodatabase_concurrency : public Sync_service {
protected:
  int rows_from_the_service() const
  {
    Query by_name;
    by_name.setWhere("Name = 'from the service'");
    return static_cast<int>(geodatabase_->geodatabaseFeatureTables().value(0)->queryIdsAndWait(by_name).size());
  }
};

const char* const closed_text = "The geodatabase was closed during the sync.";

} // namespace

TEST_F(Sync_geodatabase_concurrency, closed_while_the_sync_polls)
{
  delete_a_well();
  set_states({R"({"status":"InProgress"})"});
  const SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
  auto task = make_task();
  QSignalSpy errors(task.get(), &GeodatabaseSyncTask::syncGeodatabaseError);
  QSignalSpy complete(task.get(), &GeodatabaseSyncTask::syncGeodatabaseComplete);
  task->syncGeodatabase(parameters, geodatabase_.get());
  ASSERT_TRUE(wait_for([&] { return polls() >= 2; }));
  geodatabase_.reset();
  ASSERT_TRUE(wait_for([&] { return !errors.isEmpty(); })) << "the sync ends instead of polling on";
  const ServiceError error = errors.at(0).at(0).value<ServiceError>();
  EXPECT_EQ(error.code(), -1);
  EXPECT_EQ(error.message(), closed_text);
  const int polled = polls();
  QCoreApplication::processEvents();
  EXPECT_EQ(complete.count(), 0);
  EXPECT_EQ(errors.count(), 1);
  // The task's end waits for its workers: a poll after the error would
  // have reached the service by then.
  task.reset();
  EXPECT_EQ(polls(), polled);
  EXPECT_TRUE(record().value("syncComplete").toBool());
  EXPECT_FALSE(record().value("acknowledgedUpload").toBool());
  EXPECT_EQ(record().value("uploadId").toString(), "U1");

  // Opened again: the recorded job is polled to its end and the upload
  // acknowledged; nothing is uploaded or submitted twice.
  geodatabase_ = std::make_unique<Geodatabase>(path_);
  ASSERT_TRUE(geodatabase_->hasLocalEdits());
  set_states({completed_with("wexoReplicaResponseTypeNoEdits")});
  auto again = make_task();
  const Outcome outcome = run_sync(parameters, *again);
  again.reset();
  EXPECT_EQ(listed(outcome.errors), "");
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_EQ(service_.count("/FS/uploads/register"), 1);
  EXPECT_EQ(service_.count("/FS/synchronizeReplica"), 1);
  EXPECT_FALSE(geodatabase_->hasLocalEdits());
  EXPECT_EQ(geodatabase_->syncGeodatabaseParameters().getImpl().replica_server_generation, 77);
  EXPECT_FALSE(QFileInfo::exists(record_folder()));
}

TEST_F(Sync_geodatabase_concurrency, closed_while_the_server_delta_downloads)
{
  make_server_delta(88, true);
  set_states({completed_with("wexoReplicaResponseTypeEdits")});
  Http_response slow;
  slow.body = server_delta_;
  slow.delay_ms = 300;
  set_delta_download(slow);
  const SyncGeodatabaseParameters parameters = geodatabase_->syncGeodatabaseParameters();
  auto task = make_task();
  QSignalSpy errors(task.get(), &GeodatabaseSyncTask::syncGeodatabaseError);
  QSignalSpy complete(task.get(), &GeodatabaseSyncTask::syncGeodatabaseComplete);
  task->syncGeodatabase(parameters, geodatabase_.get());
  ASSERT_TRUE(wait_for([&] { return service_.count("/FS/results/delta.geodatabase") == 1; }));
  geodatabase_.reset();
  ASSERT_TRUE(wait_for([&] { return !errors.isEmpty(); }));
  EXPECT_EQ(errors.at(0).at(0).value<ServiceError>().message(), closed_text);
  task.reset();
  EXPECT_EQ(complete.count(), 0);
  EXPECT_EQ(listed(beside_geodatabase()), "") << "the downloaded delta is not left behind";
  EXPECT_FALSE(record().value("importedServerDelta").toBool());

  geodatabase_ = std::make_unique<Geodatabase>(path_);
  EXPECT_EQ(rows_from_the_service(), 0) << "nothing was imported into the closed file";
  set_delta_download(Http_response());
  auto again = make_task();
  const Outcome outcome = run_sync(parameters, *again);
  again.reset();
  EXPECT_EQ(listed(outcome.errors), "");
  EXPECT_TRUE(outcome.edit_errors);
  EXPECT_EQ(service_.count("/FS/synchronizeReplica"), 1);
  EXPECT_EQ(rows_from_the_service(), 1);
  EXPECT_FALSE(QFileInfo::exists(record_folder()));
}

namespace {

// Holds the import up while the owner thread destroys the geodatabase.
struct Slow_listener : Feature_cache::Data_source::Data_changed_callback {
  void on_rows_changed_(const Changes&, const Wexo_ostrel::Geometry::Envelope&) override
  {
    called = true;
    QThread::msleep(200);
  }
  std::atomic<bool> called{false};
};

} // namespace

TEST_F(Sync_geodatabase_concurrency, closed_while_the_server_delta_is_imported)
{
  make_server_delta(88, true);
  set_states({completed_with("wexoReplicaResponseTypeEdits")});
  geodatabase_->geodatabaseFeatureTables(); // tables listening to the file go with it
  auto listener = std::make_shared<Slow_listener>();
  geodatabase_->getImpl()->feature_cache->get_feature_sources().at(0)->add_data_changed_callback(listener);
  auto task = make_task();
  QSignalSpy errors(task.get(), &GeodatabaseSyncTask::syncGeodatabaseError);
  QSignalSpy complete(task.get(), &GeodatabaseSyncTask::syncGeodatabaseComplete);
  task->syncGeodatabase(geodatabase_->syncGeodatabaseParameters(), geodatabase_.get());
  ASSERT_TRUE(wait_for([&] { return listener->called.load(); }));
  geodatabase_.reset();
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; })) << "an import under way is finished";
  EXPECT_EQ(errors.count(), 0);
  auto* edit_errors = complete.at(0).at(0).value<GeodatabaseFeatureTableEditErrors*>();
  EXPECT_NE(edit_errors, nullptr);
  delete edit_errors;
  task.reset();
  EXPECT_FALSE(QFileInfo::exists(record_folder()));
  EXPECT_EQ(listed(beside_geodatabase()), "");

  geodatabase_ = std::make_unique<Geodatabase>(path_);
  EXPECT_EQ(rows_from_the_service(), 1);
  EXPECT_FALSE(geodatabase_->hasLocalEdits());
}
