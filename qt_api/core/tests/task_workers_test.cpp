// Worker bookkeeping of the tasks and the request URL items.
#include "qt_api/future_synchronizer.h"
#include "qt_api/url_query_item.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>

using namespace Gavlin;

TEST(Url_query_item, items_follow_the_present_ones_and_read_back_unchanged)
{
  QUrl url("http://127.0.0.1/layer/query?a=1");
  add_url_query_item(url, "b", "c&d");
  add_url_query_item(url, "w", "x = 'p+q%' ; #y");
  const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0], qMakePair(QString("a"), QString("1")));
  EXPECT_EQ(items[1], qMakePair(QString("b"), QString("c&d")));
  EXPECT_EQ(items[2], qMakePair(QString("w"), QString("x = 'p+q%' ; #y")));
  EXPECT_EQ(url.path(), "/layer/query");
}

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
  { Future_synchronizer nothing; }
  EXPECT_LT(idle.elapsed(), 50);
}
