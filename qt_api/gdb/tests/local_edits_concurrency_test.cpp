// Queries on the table's worker threads beside edits on the owner's thread,
// all through the one connection of the geodatabase: each answer is a state
// the table was in between two edits, and the last state holds every edit.
#include "gdb_test_fixture.h"

#include "qt_api/feature_iterator.h"
#include "qt_api/feature_result.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/geometry/point.h"
#include "qt_api/query.h"

#include <QSignalSpy>

#include <algorithm>
#include <memory>
#include <set>

using namespace Gavlin;

namespace {

class Local_edits_concurrency : public gdb_test::Wells_public_geodatabase {};

// Only the features added here have kind 7. Each round starts a query of
// the ids and one of the features, then adds one feature and deletes the
// one the round before added; the features read are checked whole (an
// added row is never seen without its attributes).
TEST_F(Local_edits_concurrency, worker_queries_beside_adds_and_deletes_see_whole_edits)
{
  QSignalSpy ids(table_, &FeatureTable::queryIdsComplete);
  QSignalSpy features(table_, &FeatureTable::queryFeaturesComplete);
  Query added_here;
  added_here.setWhere("Kind = 7");
  added_here.setOutFields({"*"});
  constexpr int rounds = 24;
  std::set<qint64> ever;
  QList<qint64> alive;
  for (int round = 0; round < rounds; ++round) {
    table_->queryIds(added_here);
    table_->queryFeatures(added_here);
    // The table keeps the feature it adds.
    const qint64 id = table_->addFeature(new GeodatabaseFeature(
        {{"Name", QStringLiteral("added %1").arg(round)}, {"Kind", 7}}, table_, Point(12, 22, SpatialReference(4326))));
    ASSERT_GT(id, 0);
    ever.insert(id);
    alive.append(id);
    if (round > 0) {
      ASSERT_TRUE(table_->deleteFeature(alive.takeFirst()));
    }
  }
  while (ids.count() < rounds && ids.wait(10000)) {
  }
  while (features.count() < rounds && features.wait(10000)) {
  }
  ASSERT_EQ(ids.count(), rounds);
  ASSERT_EQ(features.count(), rounds);
  // At most two of the features added here are alive between two edits.
  for (const QList<QVariant>& arguments : ids) {
    const QList<qint64> found = arguments.at(0).value<QList<qint64>>();
    EXPECT_LE(found.size(), 2);
    for (const qint64 id : found)
      EXPECT_EQ(ever.count(id), 1u) << id;
  }
  for (const QList<QVariant>& arguments : features) {
    std::unique_ptr<FeatureResult> result(arguments.at(0).value<FeatureResult*>());
    ASSERT_NE(result, nullptr);
    EXPECT_LE(result->featureCount(), 2);
    auto* rows = qobject_cast<FeatureQueryIterator*>(result->iterator());
    ASSERT_NE(rows, nullptr);
    // The result reads its rows as it is walked: a row deleted since it
    // answered reads as none.
    while (rows->hasNext()) {
      std::unique_ptr<Feature> row(rows->next());
      if (!row)
        continue;
      EXPECT_EQ(row->attributeValue("Kind").toInt(), 7);
      EXPECT_TRUE(row->attributeValue("Name").toString().startsWith("added "));
    }
  }
  QList<qint64> last = table_->queryIdsAndWait(added_here);
  std::sort(last.begin(), last.end());
  EXPECT_EQ(last, alive);
}

} // namespace
