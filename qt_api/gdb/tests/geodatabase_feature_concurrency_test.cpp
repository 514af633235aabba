// Features of local tables: what their construction keeps, the feature of
// a row, and the iterator over ids.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in geodatabase_feature_test.cpp.

#include "geodatabase_feature_fixture.h"

#include "geodatabase_feature_impl.h"

#include <vector>

using namespace Gavlin;

namespace {

// Queries on Qt's global thread pool, reported on the table's thread.
class Local_table_workers_concurrency : public Local_features {};

TEST_F(Local_table_workers_concurrency, ids_and_features_arrive_on_the_tables_thread)
{
  QSignalSpy ids(table_, &FeatureTable::queryIdsComplete);
  QSignalSpy features(table_, &FeatureTable::queryFeaturesComplete);
  Query where;
  where.setWhere("Kind = 1 OR Status = 2");
  Query listed;
  listed.setObjectIds({2, 4});
  for (int i = 0; i < 4; ++i) {
    table_->queryIds(where);
    table_->queryFeatures(listed);
  }
  while (ids.count() < 4 && ids.wait(5000)) {
  }
  while (features.count() < 4 && features.wait(5000)) {
  }
  ASSERT_EQ(ids.count(), 4);
  ASSERT_EQ(features.count(), 4);
  for (const QList<QVariant>& arguments : ids) {
    QList<qint64> found = arguments.at(0).value<QList<qint64>>();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (QList<qint64>{1, 2, 3, 5, 8}));
  }
  for (const QList<QVariant>& arguments : features) {
    std::unique_ptr<FeatureResult> result(arguments.at(0).value<FeatureResult*>());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->thread(), table_->thread());
    EXPECT_EQ(result->featureCount(), 2);
  }
}

TEST_F(Local_table_workers_concurrency, a_geodatabase_closed_while_its_tables_query_waits_for_them)
{
  Query listed;
  listed.setObjectIds({1, 2, 3});
  int received = 0;
  QObject::connect(table_, &FeatureTable::queryFeaturesComplete, [&received](FeatureResult* result) {
    ++received;
    delete result;
  });
  for (int i = 0; i < 3; ++i) {
    table_->queryFeatures(listed);
    table_->queryIds(listed);
  }
  // Every result still reaches its receiver, none after the table.
  geodatabase_.reset();
  table_ = nullptr;
  EXPECT_EQ(received, 3);
}

TEST_F(Local_table_workers_concurrency, a_result_whose_receiver_went_before_it_arrived_is_freed)
{
  // The worker's own signal shows the result it hands over, so the test can
  // watch it go without becoming one of the table's receivers.
  std::atomic<bool> emitted{false};
  std::atomic<bool> freed{false};
  Feature_table_impl* impl = Feature_table_access::impl(*table_);
  QObject::connect(
      impl, &Feature_table_impl::query_features_complete, impl,
      [&](FeatureResult* result) {
        if (result)
          QObject::connect(result, &QObject::destroyed, [&freed] { freed = true; });
        emitted = true;
      },
      Qt::DirectConnection);
  auto* receiver = new QObject;
  QObject::connect(table_, &FeatureTable::queryFeaturesComplete, receiver,
                   [](FeatureResult* result) { delete result; });
  Query listed;
  listed.setObjectIds({1, 2});
  table_->queryFeatures(listed);
  delete receiver;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!emitted && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(emitted);
  QCoreApplication::sendPostedEvents(table_, QEvent::MetaCall);
  EXPECT_TRUE(freed);
}

// A table's read feature asked for its private object on several threads
// at once, while others read it, makes one object, in the feature's thread.
TEST_F(Local_table_workers_concurrency, a_read_features_private_object_asked_for_at_once_is_made_once)
{
  constexpr std::size_t askers = 4;
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    std::unique_ptr<Feature> feature(table_->feature(1));
    ASSERT_NE(feature, nullptr);
    const double x = Point(feature->geometry()).x();
    // A spinning gate: the threads leave it within moments of each other,
    // where waking from a wait would part them by far more than the making.
    std::atomic<std::size_t> ready{0};
    std::atomic<bool> go{false};
    std::vector<Feature_impl*> made(askers, nullptr);
    std::vector<double> xs(askers, 0);
    std::vector<std::thread> threads;
    for (std::size_t at = 0; at < askers; ++at) {
      threads.emplace_back([&, at] {
        ready.fetch_add(1);
        while (!go.load())
          std::this_thread::yield();
        // Most ask for the object, one reads what it would hold.
        if (at + 1 < askers)
          made[at] = feature->featureImpl();
        xs[at] = Point(feature->geometry()).x();
      });
    }
    while (ready.load() < askers)
      std::this_thread::yield();
    go.store(true);
    for (std::thread& thread : threads)
      thread.join();
    Feature_impl* impl = feature->featureImpl();
    for (std::size_t at = 0; at < askers; ++at) {
      if (at + 1 < askers) {
        EXPECT_EQ(made[at], impl);
      }
      EXPECT_EQ(xs[at], x);
    }
    EXPECT_EQ(impl->thread(), feature->thread());
    EXPECT_EQ(impl->id, 1);
  }
}

} // namespace
