// Worker bookkeeping of the tasks and the request URL items.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in task_workers_test.cpp.
#include "qt_api/future_synchronizer.h"

#include <gtest/gtest.h>

#include <QtConcurrent/QtConcurrentRun>

using namespace Gavlin;

TEST(Future_synchronizer_concurrency, adding_drops_finished_futures_and_destruction_waits)
{
  auto sync = std::make_unique<Future_synchronizer>();
  for (int i = 0; i < 10; ++i) {
    QFuture<void> f = QtConcurrent::run([] {});
    f.waitForFinished();
    sync->add_future(f);
  }
  std::atomic<bool> release{false};
  std::atomic<bool> done{false};
  sync->add_future(QtConcurrent::run([&] {
    while (!release)
      QThread::msleep(1);
    done = true;
  }));
  EXPECT_EQ(sync->size(), 1);

  std::thread releaser([&] {
    QThread::msleep(100);
    release = true;
  });
  QElapsedTimer timer;
  timer.start();
  sync.reset();
  EXPECT_TRUE(done) << "the destructor returned before its worker";
  EXPECT_GE(timer.elapsed(), 50);
  releaser.join();

  QElapsedTimer idle;
  idle.start();
  {
    Future_synchronizer nothing;
  }
  EXPECT_LT(idle.elapsed(), 50);
}
