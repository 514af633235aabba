// The feature table base: what a table without rows answers, the relay of
// its private object's signals, and the ids a base iterator keeps from a
// real geodatabase.
#include "qt_api/internal/feature_table_impl.h"

#include "gdb_test_fixture.h"

#include "qt_api/feature_table.h"
#include "qt_api/feature_table_iterator.h"
#include "qt_api/query.h"

#include <QSignalSpy>

using namespace Gavlin;

namespace {

// A table over a core data source, as the geodatabase tables make them.
class Bound_table : public FeatureTable {
public:
  // Puts the source into a new private object and hands it to the base constructor, so the tests
  // below reach real rows through the plain FeatureTable calls.
  explicit Bound_table(std::shared_ptr<Feature_table_impl::Data_source> source)
      : FeatureTable(new Feature_table_impl(std::move(source)), nullptr)
  {
  }
};

// Kept at namespace scope because a Qt message handler is a plain function and cannot carry a list
// of its own. Tests must clear it before use.
QStringList warnings;

// Keeps the warnings only. Messages of other types are dropped, not passed on, while this handler
// is installed.
void record_warning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
  if (type == QtWarningMsg)
    warnings.append(text);
}

TEST(Feature_table, a_bare_table_answers_as_an_empty_one)
{
  // No data source stands behind this table, so each call must answer with its "nothing" value: -1
  // for an id, a null pointer for a feature or a result, false for an edit.
  FeatureTable table;
  EXPECT_EQ(table.featureTableType(), FeatureTableType::NoType);
  EXPECT_EQ(table.addFeature(nullptr), -1);
  EXPECT_TRUE(table.addFeatures({nullptr}).isEmpty());
  EXPECT_EQ(table.feature(1), nullptr);
  EXPECT_EQ(table.features({1, 2}), nullptr);
  EXPECT_FALSE(table.deleteFeature(1));
  EXPECT_FALSE(table.updateFeatures({1}, {nullptr}));
  EXPECT_TRUE(table.field("OBJECTID").isEmpty());
  EXPECT_TRUE(table.fields().isEmpty());
  EXPECT_TRUE(table.tableName().isEmpty());
  EXPECT_FALSE(table.hasGeometry());
  EXPECT_FALSE(table.isEditable());
  // The count is -1 rather than 0, which tells a table without a source from one that has no rows.
  EXPECT_EQ(table.numberOfFeatures(), -1);
  EXPECT_TRUE(table.extent().isEmpty());
  EXPECT_TRUE(table.spatialReference().isEmpty());
  EXPECT_FALSE(table.isInitialized());
  EXPECT_EQ(table.toString(), "FeatureTable [getTableName()=]");

  // The spies come before the queries, so that a signal emitted during the call is counted. The
  // sum of 0 below means that neither a result nor an error was reported.
  QSignalSpy ids(&table, &FeatureTable::queryIdsComplete);
  QSignalSpy errors(&table, &FeatureTable::queryError);
  QSignalSpy features(&table, &FeatureTable::queryFeaturesComplete);
  table.queryIds(Query());
  table.queryFeatures(Query());
  EXPECT_TRUE(table.queryIdsAndWait(Query()).isEmpty());
  EXPECT_EQ(ids.count() + errors.count() + features.count(), 0);
}

TEST(Feature_table, connecting_twice_still_relays_each_signal_once)
{
  FeatureTable table;
  Feature_table_impl* impl = Feature_table_access::impl(table);
  // If this call added a second set of connections, one emit would reach the table twice and the
  // spies below would count 2 instead of 1.
  Feature_table_access::init_connections(table);
  QSignalSpy initialised(&table, &FeatureTable::initializeComplete);
  QSignalSpy ids(&table, &FeatureTable::queryIdsComplete);
  QSignalSpy ids_error(&table, &FeatureTable::queryIdsError);
  QSignalSpy features_error(&table, &FeatureTable::queryFeaturesError);
  QSignalSpy error(&table, &FeatureTable::queryError);
  // The signals are emitted on the private object directly, so the relay is tested without a data
  // source or a running query.
  emit impl->initialize_complete(QString());
  emit impl->query_ids_complete({1, 2});
  emit impl->query_ids_error("a");
  emit impl->query_features_error("b");
  emit impl->query_error("c");
  EXPECT_EQ(initialised.count(), 1);
  EXPECT_EQ(ids.count(), 1);
  EXPECT_EQ(ids_error.count(), 1);
  EXPECT_EQ(features_error.count(), 1);
  EXPECT_EQ(error.count(), 1);
}

class Feature_table_rows : public gdb_test::Wells_geodatabase {};

TEST_F(Feature_table_rows, a_bound_table_counts_its_rows_and_knows_its_extent)
{
  Bound_table table(wells_);
  EXPECT_TRUE(table.isInitialized());
  EXPECT_EQ(table.numberOfFeatures(), 8);
  EXPECT_EQ(table.spatialReference().wkid(), 4326);
  const Envelope extent = table.extent();
  EXPECT_FALSE(extent.isEmpty());
  EXPECT_EQ(extent.spatialReference().wkid(), 4326);
}

TEST_F(Feature_table_rows, the_iterator_keeps_existing_rows_in_the_sources_order)
{
  Bound_table table(wells_);
  // Row 99 does not exist, so two of the three ids remain.
  FeatureTableIterator iterator(&table, {5, 3, 99});
  EXPECT_EQ(iterator.size(), 2);
  QList<qint64> expected;
  {
    // The expected order is taken from the source's own query rather than written out, since the
    // iterator promises that order and not the one asked for. The cursor is declared after the
    // lock, so it is gone before the connection is released.
    const auto connection = wells_->lock_connection();
    Wexo_ostrel::Geodatabase::Cursor cursor = wells_->query(std::vector<long long>{5, 3, 99});
    while (cursor.next())
      expected.append(cursor.get_id());
  }
  EXPECT_EQ(iterator.featureIds(), expected);
  EXPECT_EQ(iterator.featureTable(), &table);
  EXPECT_TRUE(iterator.hasNext());
  // Past the last row there is nothing ahead, but the rows behind can still be reached.
  iterator.toBack();
  EXPECT_FALSE(iterator.hasNext());
  EXPECT_TRUE(iterator.hasPrevious());

  warnings.clear();
  // The recording handler is in place for two calls only, and the earlier one returns before the
  // checks. Although the iterator holds ids of existing rows, next() in this base class gives no
  // feature and exactly one warning.
  const QtMessageHandler previous = qInstallMessageHandler(record_warning);
  iterator.toFront();
  Feature* feature = iterator.next();
  qInstallMessageHandler(previous);
  EXPECT_EQ(feature, nullptr);
  EXPECT_EQ(warnings, QStringList{"In FeatureTableIterator::next()"});
}

TEST_F(Feature_table_rows, iterators_without_table_or_ids_are_empty)
{
  Bound_table table(wells_);
  EXPECT_EQ(FeatureTableIterator(nullptr, {1, 2}).size(), 0);
  EXPECT_EQ(FeatureTableIterator(&table, {}).size(), 0);
  EXPECT_EQ(FeatureTableIterator().size(), 0);
  // A table without a source has no rows to match the ids against, so none are kept.
  FeatureTable bare;
  EXPECT_EQ(FeatureTableIterator(&bare, {1, 2}).size(), 0);
}

} // namespace
