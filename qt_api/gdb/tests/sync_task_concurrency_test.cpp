// Destroying the sync task or cancelling its jobs while workers poll and
// download on other threads: the destructor returns promptly, the work
// on disk is left resumable, and the job lists are shared safely.
#include "sync_task_fixture.h"

using namespace Gavlin;
using namespace gdb_test;

namespace {

class Sync_task_concurrency : public Replica_service {};

}  // namespace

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
