// Feature results and their iterators: moves at both ends of empty and
// filled lists, the kinds and counts of results, and query answers read
// with a feature maximum and id-only features.
#include "layers_test_data.h"

#include "qt_api/internal/feature_result_impl.h"
#include "qt_api/feature.h"
#include "qt_api/feature_iterator.h"
#include "qt_api/feature_result.h"
#include "qt_api/feature_set.h"
#include "qt_api/graphic.h"
#include "qt_api/map_service_info.h"
#include "qt_api/related_record_set.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Gavlin;

// Drives the feature iterators and the FeatureResult that wraps them, first with hand-built lists
// and then with JSON answers. create_feature_result and feature_result_from_json build a result;
// its iterator() is then cast to the concrete iterator type to get at the items. An iterator is a
// cursor between items, so what a call returns depends on the moves made before it. Results built
// with an owner go when that owner does, while those built with a null parent are deleted by hand.
// The last test feeds extreme numbers through several readers and compares each with the value
// that stands for none.
TEST(Feature_iterator, an_empty_iterator_stays_at_its_start)
{
  FeatureQueryIterator features(nullptr);
  AggregateFeatureIterator rows(nullptr);
  EXPECT_EQ(features.next(), nullptr);
  EXPECT_EQ(features.previous(), nullptr);
  EXPECT_FALSE(features.hasPrevious());
  features.toBack();
  EXPECT_FALSE(features.hasPrevious());
  EXPECT_FALSE(features.hasNext());
  EXPECT_TRUE(rows.next().isEmpty());
  rows.toBack();
  EXPECT_TRUE(rows.previous().isEmpty());
  EXPECT_EQ(rows.size(), 0);
  EXPECT_EQ(FeatureIterator().iteratorType(), FeatureIteratorType::NoType);
  EXPECT_EQ(features.iteratorType(), FeatureIteratorType::FeatureQuery);
  EXPECT_EQ(rows.iteratorType(), FeatureIteratorType::AggregateFeature);
}

// The cursor stands between items, and a move returns the item it passes. That is why next()
// giving b and then previous() give the same b: the second move crosses it again, the other way.
TEST(Feature_iterator, moves_between_items_in_both_directions)
{
  Feature a, b, c;
  FeatureQueryIterator it({&a, &b, &c}, nullptr);
  EXPECT_EQ(it.size(), 3);
  EXPECT_EQ(it.peekNext(), &a);
  EXPECT_EQ(it.next(), &a);
  EXPECT_EQ(it.peekPrevious(), &a);
  EXPECT_EQ(it.next(), &b);
  EXPECT_EQ(it.previous(), &b);
  EXPECT_EQ(it.previous(), &a);
  // A step beyond the front returns null instead of wrapping round to c.
  EXPECT_EQ(it.previous(), nullptr);

  it.toBack();
  EXPECT_FALSE(it.hasNext());
  EXPECT_EQ(it.next(), nullptr);
  EXPECT_EQ(it.previous(), &c);
  // Peeking twice shows that a peek leaves the cursor in place. previous() has just passed c, so
  // the cursor stands between b and c and the two directions peek at b and c.
  EXPECT_EQ(it.peekPrevious(), &b);
  EXPECT_EQ(it.peekPrevious(), &b);
  EXPECT_EQ(it.peekNext(), &c);
  it.toFront();
  EXPECT_FALSE(it.hasPrevious());
  EXPECT_EQ(it.next(), &a);

  // Rows are maps returned by value, so an end is reported by an empty map where the feature
  // iterator gives null.
  AggregateFeatureIterator rows({{{"n", 1}}, {{"n", 2}}}, nullptr);
  rows.toBack();
  EXPECT_EQ(rows.previous().value("n").toInt(), 2);
  EXPECT_EQ(rows.peekPrevious().value("n").toInt(), 1);
  EXPECT_EQ(rows.peekNext().value("n").toInt(), 2);
}

TEST(Feature_result, kind_and_count_follow_the_iterator)
{
  Feature a, b;
  // The explicit list types pick the overload, and with it the kind of iterator. The features are
  // on the stack and outlive the result, which has no parent and is deleted at the end of the
  // test.
  FeatureResult* features = create_feature_result(QList<Feature*>{&a, &b}, nullptr);
  FeatureResult* rows = create_feature_result(QList<QVariantMap>{{{"n", 1}}, {{"n", 2}}, {{"n", 3}}}, nullptr);
  FeatureResult none;
  FeatureResult base_only;
  // A plain FeatureIterator is neither of the two typed ones, so this result has an iterator and
  // still reports NoType and a count of 0, just as the one without an iterator does.
  base_only.resultImpl()->iterator = new FeatureIterator(base_only.resultImpl());
  const struct {
    const FeatureResult* result;
    FeatureResultType type;
    qint64 count;
  } cases[] = {
      {features, FeatureResultType::FeatureQuery, 2},
      {rows, FeatureResultType::AggregateFeatureQuery, 3},
      {&none, FeatureResultType::NoType, 0},
      {&base_only, FeatureResultType::NoType, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result->featureResultType(), c.type);
    EXPECT_EQ(c.result->featureCount(), c.count);
  }
  EXPECT_EQ(none.iterator(), nullptr);
  delete features;
  delete rows;
}

// Reads from wherever the iterator stands and leaves it at the end. A missing iterator, or one
// over statistics rows, makes the cast null and gives an empty list, so callers check the size
// before they index.
QList<Feature*> all_of(FeatureResult* result)
{
  auto* it = qobject_cast<FeatureQueryIterator*>(result->iterator());
  QList<Feature*> features;
  while (it && it->hasNext())
    features.append(it->next());
  return features;
}

TEST(Feature_result, a_query_answer_gives_the_read_features_then_the_id_only_ones)
{
  const QString json = QString::fromUtf8(layers_test::read_data("query_answer.json"));
  ASSERT_FALSE(json.isEmpty());
  QObject owner;
  // The maximum limits the features read from the answer but not the id-only ones: 2 read features
  // plus 3 ids give the count of 5. With -1 below, 5 features plus the same 3 ids give 8.
  FeatureResult* result = create_feature_result(json, 2, &owner);
  EXPECT_EQ(result->parent(), &owner);
  EXPECT_EQ(result->displayFieldName(), "NAME");
  EXPECT_EQ(result->objectIdFieldName(), "OBJECTID");
  EXPECT_EQ(result->fields().size(), 4);
  EXPECT_EQ(result->featureCount(), 5);
  const QList<Feature*> features = all_of(result);
  ASSERT_EQ(features.size(), 5);
  EXPECT_EQ(features.at(0)->uniqueId(), 11); // from the object-id attribute
  EXPECT_EQ(features.at(1)->attributeValue("NAME").toString(), "Sound");
  EXPECT_EQ(features.at(1)->spatialReference().wkid(), 4326);
  // The last id is 2 to the power 33, so it would turn into 0 if it passed through 32 bits.
  EXPECT_EQ(features.at(4)->uniqueId(), 8589934592LL);
  EXPECT_TRUE(features.at(4)->attributes().isEmpty());

  FeatureResult* all = create_feature_result(json, -1, &owner);
  EXPECT_EQ(all->featureCount(), 8);

  // With no reference in the answer or in a geometry, the feature's own reference stays empty
  // instead of taking a default.
  FeatureResult* bare = create_feature_result(R"({"features": [{"attributes": {"A": 1}}]})", -1, &owner);
  const QList<Feature*> read = all_of(bare);
  ASSERT_EQ(read.size(), 1);
  EXPECT_TRUE(read.first()->spatialReference().isEmpty());
}

TEST(Feature_result, the_attributes_form_reads_into_statistics_rows)
{
  // The field without a name or type is dropped, leaving one of two. Of the three features two
  // become rows, the second without values, and a geometry among them does not change the kind of
  // the result.
  FeatureResult* result = feature_result_from_json(
      R"({"fields": [{"name": "total", "type": "wexoFieldTypeDouble"}, {}],
          "features": [{"attributes": {"total": 12.5}}, {}, {"geometry": {"x": 1, "y": 2}}]})",
      nullptr);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->featureResultType(), FeatureResultType::AggregateFeatureQuery);
  EXPECT_EQ(result->fields().size(), 1);
  EXPECT_EQ(result->featureCount(), 2);
  auto* rows = qobject_cast<AggregateFeatureIterator*>(result->iterator());
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->next().value("total").toDouble(), 12.5);
  EXPECT_TRUE(rows->next().isEmpty());
  delete result;
}

// A server may answer any JSON number where an object id, a date or a count
// stands: one no qint64 holds reads as none (0, or an unknown id; a null
// date, as one the answer left null), where Qt's unchecked rounding would
// convert it with undefined behaviour; a large number that fits reads as
// itself.
TEST(Layer_answer_members, a_number_no_qint64_holds_reads_as_none)
{
  // What the date attribute reads as when it holds no date.
  constexpr qint64 no_date = -3;
  // Each entry takes one number along a different reading path and brings back what was stored, so
  // a new place that reads such numbers needs just one more entry.
  const struct {
    const char* member;
    qint64 none;
    std::function<qint64(const QString&)> read;
  } members[] = {
      {"query result's id-only feature", 0,
       [](const QString& number) {
         QObject owner;
         FeatureResult* result = create_feature_result(QStringLiteral(R"({"objectIds":[%1]})").arg(number), -1, &owner);
         const QList<Feature*> features = all_of(result);
         // -2 marks an answer of the wrong shape. It differs from both none values and from the
         // number that fits, so a lost or doubled feature fails the checks instead of passing as
         // none.
         return features.size() == 1 ? features.front()->uniqueId() : -2;
       }},
      {"query result's feature by its object-id attribute", 0,
       [](const QString& number) {
         QObject owner;
         FeatureResult* result = create_feature_result(
             QStringLiteral(R"({"objectIdFieldName":"OID","features":[{"attributes":{"OID":%1}}]})").arg(number), -1,
             &owner);
         const QList<Feature*> features = all_of(result);
         return features.size() == 1 ? features.front()->uniqueId() : -2;
       }},
      {"feature set's object ids", 0,
       [](const QString& number) {
         FeatureSet set;
         set.fromJson(QStringLiteral(R"({"objectIds":[%1]})").arg(number));
         return set.objectIds().size() == 1 ? set.objectIds().front() : -2;
       }},
      {"feature set's object ids from the object-id attribute", 0,
       [](const QString& number) {
         // No "objectIds" key here: the ids have to come from the attribute that objectIdFieldName
         // names.
         FeatureSet set;
         set.fromJson(
             QStringLiteral(R"({"objectIdFieldName":"OID","fields":[{"name":"OID","type":"wexoFieldTypeOID"}],)"
                            R"("features":[{"attributes":{"OID":%1}}]})")
                 .arg(number));
         return set.objectIds().size() == 1 ? set.objectIds().front() : -2;
       }},
      {"feature set's date attribute", no_date,
       [](const QString& number) {
         FeatureSet set;
         set.fromJson(QStringLiteral(R"({"fields":[{"name":"D","type":"wexoFieldTypeDate"}],)"
                                     R"("features":[{"attributes":{"D":%1}}]})")
                          .arg(number));
         // Fields set again convert the attributes to the fields' types,
         // as a feature layer does with the features it fetched.
         set.setFields(set.fields());
         const QVariant date =
             set.graphics().size() == 1 ? set.graphics().front()->attributeValue(QStringLiteral("D")) : QVariant();
         if (date.isNull())
           return no_date;
         // The type is checked as well as the value, so a date left as a double comes back as -2
         // even if its number is right.
         return date.userType() == QMetaType::LongLong ? date.toLongLong() : -2;
       }},
      {"related records' object id", 0,
       [](const QString& number) {
         RelatedRecordGroup group;
         group.fromJson(QStringLiteral(R"({"objectId":%1})").arg(number));
         return group.objectId64();
       }},
      {"map service's tile export limit", 0,
       [](const QString& number) {
         MapServiceInfo info;
         info.fromJson(QStringLiteral(R"({"maxExportTilesCount":%1})").arg(number), QString());
         return info.maxExportTilesCount();
       }},
  };
  // The last one is 2 to the power 63, one more than the largest qint64. That largest value itself
  // rounds to the same double, so a range check written as "not greater than the maximum" would
  // let it through.
  const char* const too_large[] = {"1e300", "-1e300", "9223372036854775808.0"};
  for (const auto& member : members) {
    SCOPED_TRACE(member.member);
    for (const char* number : too_large)
      EXPECT_EQ(member.read(QLatin1String(number)), member.none) << number;
    // Written with a fraction part but whole, and far beyond 32 bits, so it shows that the range
    // check does not refuse large numbers that fit.
    EXPECT_EQ(member.read(QStringLiteral("4102444800000.0")), Q_INT64_C(4102444800000));
  }
}

} // namespace
