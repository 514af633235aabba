// Related records of a local table: every query is answered with a map,
// after the error signals when the relationship cannot be followed, and a
// relationship class in the file groups the related rows by origin.
#include "gdb_test_fixture.h"

#include "qt_api/feature.h"
#include "qt_api/feature_iterator.h"
#include "qt_api/feature_result.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/query_related_records_parameters.h"

#include "geodatabase/relationship_class.h"
#include "geodatabase/relationship_class_definition.h"
#include "geodatabase/table.h"
#include "test_data_dir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QSignalSpy>

#include <memory>
#include <string>

using namespace Gavlin;

namespace {

using Related_results = QMap<qint64, FeatureResult*>;

// The error texts and the map of one query, in the order they came.
struct Related_answer {
  // Signal names in order of arrival. Tests compare the whole list, so a missing, extra or
  // misplaced signal fails them.
  QStringList order;
  QString query_error;
  QString related_error;
  // Counted by the signal spy, separately from the entries in order.
  int completions = 0;
  // The results are not freed with the answer; a test that receives some must delete them.
  Related_results results;
};

// Connects its listeners before starting the query, since the signals may come while queryRelated
// is still running, then waits for the completion if it has not come yet.
Related_answer query_related(GeodatabaseFeatureTable& table, const QueryRelatedRecordsParameters& parameters)
{
  Related_answer answer;
  // Context object of the connections. Its end on return cuts them, so a later signal of the table
  // cannot write to an answer that is gone.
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
  // The spy's wait looks for a new emission only. If the completion came during the call, waiting
  // would last the full ten seconds and fail.
  if (complete.isEmpty()) {
    // An ASSERT would not compile here, because it returns without a value and this function
    // returns an answer.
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

class Local_related : public gdb_test::Wells_public_geodatabase {};

TEST_F(Local_related, a_relationship_the_layer_does_not_have_gives_errors_then_an_empty_map)
{
  const Related_answer answer = query_related(*table_, parameters_for(42, {1, 2}));
  // The completion follows the errors, so a caller that listens only for it still gets its answer.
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
  // Guards the at(0) below, which needs at least one relationship.
  ASSERT_FALSE(table_->relationships().isEmpty());
  // The second id is 2147483653, too large for a signed 32-bit integer.
  const Related_answer answer =
      query_related(*table_, parameters_for(table_->relationships().at(0).relationshipId(), {1, (1LL << 31) + 5}));
  EXPECT_EQ(answer.order, QStringList({"queryError", "queryRelatedError", "queryRelatedComplete"}));
  // The relationship is found in the layer this time, so the error has to be another one than for
  // an unknown id.
  EXPECT_NE(answer.related_error, "Relationship ID does not exist.");
  EXPECT_EQ(answer.completions, 1);
  EXPECT_TRUE(answer.results.isEmpty());
}

// Wells (origin) related to Inspections on the inspection's "order"
// column, with the wells layer's description naming the relationship and
// its key as a service would. Inspections 7 and 9 belong to well 1, 4 to
// well 3 and 10 to a well whose id does not fit 32 bits; well 2 has none.
class Local_related_class : public gdb_test::Wells_geodatabase {
protected:
  // 2147483649. Cut to a signed 32-bit integer it would become -2147483647 and match no well.
  static constexpr long long wide_well = (1LL << 31) + 1;
  // Used both in the layer description written by SetUp and in the queries, which must agree.
  static constexpr int relationship_id = 3;

  // Works in two stages: first it adds the relationship class, the rows and the layer description
  // through the cache, then it closes the cache and opens the same file through the public
  // Geodatabase that the tests query.
  void SetUp() override
  {
    gdb_test::Wells_geodatabase::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // before cache_ is used.
    if (HasFatalFailure())
      return;
    namespace gdb = Wexo_ostrel::Geodatabase;
    // The fixture writes the cache's file itself, under its lock.
    auto connection = cache_->lock_connection();
    std::shared_ptr<gdb::Database> db = cache_->get_database();
    gdb::Relationship_class_definition definition;
    definition.set_name("WellsInspections");
    definition.set_origin_table("Wells");
    definition.set_destination_table("Inspections");
    definition.set_origin_primary_key("OBJECTID");
    // The name is also an SQL keyword, which is why the update below puts it in double quotes.
    definition.set_origin_foreign_key("order");
    definition.set_cardinality(gdb::Relationship_class_definition::Cardinality::one_to_many);
    gdb::Details::Relationship_class_schema::create(db, definition, gdb::Create_option::fail_existing);

    db->execute_sql_("insert into Wells (OBJECTID, Name, GlobalID) values (" + std::to_string(wide_well) +
                     ", 'deep', '{5A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}')");
    const std::shared_ptr<gdb::Table> inspections = cache_->get_data_sources().at(0)->get_table();
    // The returned id must equal the loop's number, because the update below picks rows by FID.
    // Its case has no else, so the rows it does not name get a null key and belong to no well.
    for (long long row = 1; row <= 10; ++row)
      ASSERT_EQ(inspections->insert({{"Note", "visit " + std::to_string(row)}}), row);
    // The key column is 32 bits wide in the schema; SQLite keeps the wide
    // key as it is.
    db->execute_sql_("update Inspections set \"order\" = case FID when 7 then 1 when 9 then 1 when 4 then 3 "
                     "when 10 then " +
                     std::to_string(wide_well) + " end");

    QJsonObject layer = QJsonDocument::fromJson(QByteArray::fromStdString(gdb_test::read_text(GDB_FEATURE_CACHE_DATA_DIR
                                                                                              "/wells_layer.json")))
                            .object();
    // Replaces any relationships the description already had.
    layer.insert(QStringLiteral("relationships"),
                 QJsonArray{QJsonObject{{"id", relationship_id},
                                        {"name", "Inspections"},
                                        {"relatedTableId", 1},
                                        {"role", "wexoRelRoleOrigin"},
                                        {"keyField", "OBJECTID"},
                                        {"cardinality", "wexoRelCardinalityOneToMany"}}});
    // The text goes into an SQL literal, where a single quote must be doubled: it's becomes it''s.
    const QString text = QString::fromUtf8(QJsonDocument(layer).toJson(QJsonDocument::Compact))
                             .replace(QLatin1Char('\''), QStringLiteral("''"));
    db->execute_sql_("update GDB_ServiceItems set ItemInfo = '" + text.toStdString() + "' where DatasetName = 'Wells'");
    // Released before the cache that gave out the lock is reset.
    connection.unlock();

    // The table goes before its cache, and both before the file is opened again, with the edited
    // description already in it.
    wells_.reset();
    cache_.reset();
    geodatabase_ = std::make_unique<Geodatabase>(QString::fromStdString(file_));
    table_ = geodatabase_->geodatabaseFeatureTableByLayerId(0);
    ASSERT_NE(table_, nullptr);
  }

  // Origin id -> the related ids its result iterates, in order.
  static QMap<qint64, QList<qint64>> related_ids(const Related_results& results)
  {
    QMap<qint64, QList<qint64>> ids;
    for (auto group = results.cbegin(); group != results.cend(); ++group) {
      FeatureResult* result = group.value();
      if (!result)
        continue;
      // Makes an entry even when the result has no rows. An origin without related rows must
      // therefore be absent from the answer, or it would show up as an empty list and fail the
      // comparison.
      QList<qint64>& list = ids[group.key()];
      auto* rows = qobject_cast<FeatureQueryIterator*>(result->iterator());
      while (rows && rows->hasNext()) {
        Feature* feature = rows->next();
        // A null feature is listed as -2, so it appears as a wrong id rather than ending the test
        // in a crash.
        list << (feature ? feature->uniqueId() : -2);
      }
    }
    return ids;
  }

  std::unique_ptr<Geodatabase> geodatabase_;
  GeodatabaseFeatureTable* table_ = nullptr;
};

TEST_F(Local_related_class, related_rows_are_grouped_by_the_origin_they_belong_to)
{
  using Ids = QMap<qint64, QList<qint64>>;
  const struct {
    const char* what;
    QList<qint64> ids;
    QString where; // on the related rows
    Ids expected;
  } cases[] = {
      {"one origin with rows, one without", {1, 2}, {}, Ids{{1, {7, 9}}}},
      {"two origins with rows", {3, 1}, {}, Ids{{1, {7, 9}}, {3, {4}}}},
      {"an id above 32 bits", {wide_well}, {}, Ids{{wide_well, {10}}}},
      {"no origin with rows", {2, 5}, {}, Ids{}},
      {"a where clause on the related rows", {1, 3}, "Note = 'visit 9'", Ids{{1, {9}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QueryRelatedRecordsParameters parameters = parameters_for(relationship_id, c.ids);
    // Empty in all cases but the last. There 'visit 9' leaves well 1 with row 9 only, and well 3,
    // whose single row is 4, drops out of the map.
    parameters.setDefinitionExpression(c.where);
    const Related_answer answer = query_related(*table_, parameters);
    // No error signal is expected even when no origin has related rows.
    EXPECT_EQ(answer.order.join(' ').toStdString(), "queryRelatedComplete") << answer.related_error.toStdString();
    // Has to come before the loop below, which deletes the results it iterates.
    EXPECT_EQ(related_ids(answer.results), c.expected);
    for (FeatureResult* result : answer.results) {
      ASSERT_NE(result, nullptr);
      // The id field of Inspections, not the OBJECTID of Wells: the results describe the related
      // table.
      EXPECT_EQ(result->objectIdFieldName(), "FID");
      delete result;
    }
  }
}

TEST(Local_related_unbound, an_unbound_table_answers_with_errors_then_an_empty_map)
{
  // Built without a geodatabase, so the query fails on the table itself, before relationship 3
  // could matter.
  GeodatabaseFeatureTable table;
  const Related_answer answer = query_related(table, parameters_for(3, {1}));
  EXPECT_EQ(answer.order, QStringList({"queryError", "queryRelatedError", "queryRelatedComplete"}));
  EXPECT_EQ(answer.related_error, "Feature table not initialized.");
  EXPECT_TRUE(answer.results.isEmpty());
}

} // namespace
