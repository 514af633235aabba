// Related records of a local table: every query is answered with a map,
// after the error signals when the relationship cannot be followed.
#include "gdb_test_fixture.h"

#include "qt_api/feature_result.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/query_related_records_parameters.h"

#include <QSignalSpy>

#include <memory>

using namespace Gavlin;

namespace {

using Related_results = QMap<qint64, FeatureResult*>;

// The error texts and the map of one query, in the order they came.
struct Related_answer {
  QStringList order;
  QString query_error;
  QString related_error;
  int completions = 0;
  Related_results results;
};

Related_answer query_related(GeodatabaseFeatureTable& table, const QueryRelatedRecordsParameters& parameters)
{
  Related_answer answer;
  QObject guard;
  QObject::connect(&table, &FeatureTable::queryError, &guard, [&answer](const QString& error) {
    answer.order << "queryError";
    answer.query_error = error;
  });
  QObject::connect(&table, &GeodatabaseFeatureTable::queryRelatedError, &guard, [&answer](const QString& error) {
    answer.order << "queryRelatedError";
    answer.related_error = error;
  });
  QSignalSpy complete(&table, &GeodatabaseFeatureTable::queryRelatedComplete);
  QObject::connect(&table, &GeodatabaseFeatureTable::queryRelatedComplete, &guard,
                   [&answer](const Related_results& results) {
                     answer.order << "queryRelatedComplete";
                     answer.results = results;
                   });
  table.queryRelated(parameters);
  if (complete.isEmpty()) {
    EXPECT_TRUE(complete.wait(10000));
  }
  answer.completions = complete.size();
  return answer;
}

QueryRelatedRecordsParameters parameters_for(int relationship_id, const QList<qint64>& ids)
{
  QueryRelatedRecordsParameters parameters;
  parameters.setRelationshipId(relationship_id);
  parameters.setObjectIds(ids);
  return parameters;
}

class Local_related : public gdb_test::Wells_geodatabase {
protected:
  void SetUp() override
  {
    gdb_test::Wells_geodatabase::SetUp();
    if (HasFatalFailure())
      return;
    wells_.reset();
    cache_.reset();
    geodatabase_ = std::make_unique<Geodatabase>(QString::fromStdString(file_));
    table_ = geodatabase_->geodatabaseFeatureTableByLayerId(0);
    ASSERT_NE(table_, nullptr);
  }
  std::unique_ptr<Geodatabase> geodatabase_;
  GeodatabaseFeatureTable* table_ = nullptr;
};

TEST_F(Local_related, a_relationship_the_layer_does_not_have_gives_errors_then_an_empty_map)
{
  const Related_answer answer = query_related(*table_, parameters_for(42, {1, 2}));
  EXPECT_EQ(answer.order, QStringList({"queryError", "queryRelatedError", "queryRelatedComplete"}));
  EXPECT_EQ(answer.related_error, "Relationship ID does not exist.");
  EXPECT_EQ(answer.query_error, answer.related_error);
  EXPECT_EQ(answer.completions, 1);
  EXPECT_TRUE(answer.results.isEmpty());
}

// The layer names relationship 3, but the file holds no relationship
// class for it: the core's refusal reaches the caller as an error.
TEST_F(Local_related, a_relationship_without_a_class_in_the_file_is_reported_not_answered_empty)
{
  ASSERT_FALSE(table_->relationships().isEmpty());
  const Related_answer answer =
      query_related(*table_, parameters_for(table_->relationships().at(0).relationshipId(), {1, (1LL << 31) + 5}));
  EXPECT_EQ(answer.order, QStringList({"queryError", "queryRelatedError", "queryRelatedComplete"}));
  EXPECT_NE(answer.related_error, "Relationship ID does not exist.");
  EXPECT_EQ(answer.completions, 1);
  EXPECT_TRUE(answer.results.isEmpty());
}

TEST(Local_related_unbound, an_unbound_table_answers_with_errors_then_an_empty_map)
{
  GeodatabaseFeatureTable table;
  const Related_answer answer = query_related(table, parameters_for(3, {1}));
  EXPECT_EQ(answer.order, QStringList({"queryError", "queryRelatedError", "queryRelatedComplete"}));
  EXPECT_EQ(answer.related_error, "Feature table not initialized.");
  EXPECT_TRUE(answer.results.isEmpty());
}

}  // namespace
