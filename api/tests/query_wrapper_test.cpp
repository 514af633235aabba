// The query wrapper: its parameters under the change rule with the JSON
// write's signal order, object ids as decimal text, orderings as maps, the
// statistics list, the conversion of plain values, and a time extent that
// stays valid after QML let go of the one it was given.
#include "declaring_test.h"
#include "quenfel_test_support.h"
#include "signal_recorder.h"

#include <TorvikRuntimeLib/CommonTypes/qml_dynamic_layer_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_query.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_extent.h>
#include <TorvikRuntimeLib/Core/qml_debug.h>
#include <TorvikRuntimeLib/Geometry/qml_point.h>

#include <qt_api/time_info.h>

#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Quenfel_test;

// The fixture adds nothing to Declaring_test, from which the tests take declare, eval and engine_.
// Each test writes to a wrapper, either in C++ or through declared QML text, and then looks from
// two sides: at what the wrapper's getters and signals tell QML, and at what rtQuery() holds, the
// runtime's own query. The later tests destroy or change the object that was passed in, to show
// which values the query copied.
class Quenfel_query_wrapper : public Quenfel_test::Declaring_test {};

TEST_F(Quenfel_query_wrapper, a_json_write_emits_every_parameter_signal_in_order)
{
  QmlQuery query;
  Signal_recorder recorder(&query);
  // The map holds three keys, yet the whole list of 21 signals is expected: a JSON write announces
  // each parameter in the list whether or not its value changed. Lists are compared as a whole, so
  // a signal that is missing, doubled or moved fails the test.
  query.setJson(QVariantMap{{"where", "POP > 10"}, {"outFields", "NAME,POP"}, {"returnGeometry", "false"}});
  EXPECT_EQ(recorder.names, (QStringList{"textChanged",
                                         "whereChanged",
                                         "returnGeometryChanged",
                                         "returnZChanged",
                                         "returnMChanged",
                                         "returnIdsOnlyChanged",
                                         "returnCountOnlyChanged",
                                         "returnDistinctValuesChanged",
                                         "maxFeaturesChanged",
                                         "maxAllowableOffsetChanged",
                                         "objectIdsChanged",
                                         "outFieldsChanged",
                                         "geometryChanged",
                                         "geometryPrecisionChanged",
                                         "outSpatialReferenceChanged",
                                         "spatialRelationshipChanged",
                                         "dynamicLayerInfoChanged",
                                         "timeExtentChanged",
                                         "geodatabaseVersionChanged",
                                         "groupByFieldsForStatisticsChanged",
                                         "orderByFieldsChanged"}));
  EXPECT_EQ(query.where(), QStringLiteral("POP > 10"));
  // The one text "NAME,POP" is split at its comma into two field names.
  EXPECT_EQ(query.outFields(), (QStringList{"NAME", "POP"}));
  // Read back as the request fields the query sends.
  EXPECT_EQ(query.json().value("where").toString(), QStringLiteral("POP > 10"));
}

TEST_F(Quenfel_query_wrapper, plain_parameters_signal_only_on_change)
{
  auto query = declare<QmlQuery>(QStringLiteral(
      "Query { where: \"1=1\"; maxFeatures: 50; returnZ: true; objectIds: [\"1\", \"2\"]; maxAllowableOffset: 2.5 }"));
  ASSERT_TRUE(query);
  EXPECT_EQ(query->objectIds(), (QStringList{"1", "2"}));
  // The ids are text on the QML side and 64-bit integers in the runtime query, so both forms are
  // checked.
  EXPECT_EQ(query->rtQuery().objectIds(), (QList<qint64>{1, 2}));
  // Each case writes the value the query already holds. The last two read that value from the
  // query itself, as the declaration above leaves them at their defaults.
  struct Case {
    const char* property;
    QVariant value;
  } cases[] = {{"where", QStringLiteral("1=1")},
               {"maxFeatures", 50},
               {"returnZ", true},
               {"objectIds", QStringList{"1", "2"}},
               {"maxAllowableOffset", 2.5},
               {"spatialRelationship", query->property("spatialRelationship")},
               {"outFields", query->outFields()}};
  for (const Case& c : cases) {
    // A recorder for each case keeps one property's signals out of the next one's result.
    Signal_recorder recorder(query.get());
    // setProperty goes by name through the meta-object and returns false for a name that is no
    // declared property. Without the assertion a misspelled name would send no signal and look
    // like a pass.
    ASSERT_TRUE(query->setProperty(c.property, c.value)) << c.property;
    EXPECT_TRUE(recorder.names.isEmpty()) << c.property;
  }
  // Ids beyond a script number's exact range survive as text.
  query->setObjectIds({QStringLiteral("9007199254740993")});
  // The id is 2^53 + 1. A double cannot hold it and would give 9007199254740992, so an id that
  // went through a script number would come back one too low.
  EXPECT_EQ(query->rtQuery().objectIds(), (QList<qint64>{9007199254740993LL}));

  QSignalSpy relationship(query.get(), &QmlQuery::spatialRelationshipChanged);
  query->setSpatialRelationship(QmlEnums::SpatialRelationshipWithin);
  EXPECT_EQ(relationship.count(), 1);
  // The expected text comes from the runtime's own conversion, so the test depends on no
  // particular spelling.
  EXPECT_EQ(query->spatialRelationshipString(),
            Gavlin::Query::fromSpatialRelationshipType(Gavlin::SpatialRelationship::Within));
  // Objects are always set, even the same one twice.
  QSignalSpy geometry(query.get(), &QmlQuery::geometryChanged);
  QmlPoint point(Gavlin::Point(1, 2), nullptr);
  query->setGeometry(&point);
  query->setGeometry(&point);
  // Both writes pass the same pointer. A comparison with the held geometry would have given a
  // count of 1.
  EXPECT_EQ(geometry.count(), 2);
  EXPECT_TRUE(query->rtQuery().geometry() == Gavlin::Point(1, 2));
}

// A script's number for an order is taken as the enumeration takes it,
// truncated, where it was rounded (0.6 sorted descending); one that is no
// order sorts ascending, as an absent one does, with a warning.
TEST_F(Quenfel_query_wrapper, an_order_number_is_truncated_and_one_that_is_no_order_refused)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Truncation makes 0.6 a 0, ascending, and 1.9999 a 1, descending. The two large numbers are
  // 2^32 + 1 and -2^32 + 1, which would both wrap to 1 if cut down to 32 bits. Expecting ascending
  // and a refusal shows that the range is checked before the number is narrowed.
  const struct {
    QVariant order;
    Gavlin::OrderByFields expected;
    bool refused;
  } cases[] = {
      {0.6, Gavlin::OrderByFields::Ascending, false},         {1.5, Gavlin::OrderByFields::Descending, false},
      {1.9999, Gavlin::OrderByFields::Descending, false},     {nan, Gavlin::OrderByFields::Ascending, true},
      {4294967297.0, Gavlin::OrderByFields::Ascending, true}, {-4294967295.0, Gavlin::OrderByFields::Ascending, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order.toDouble());
    QmlQuery query;
    // The capture belongs to one case, so a warning from an earlier number cannot satisfy a later
    // one.
    Log_capture log;
    query.setOrderByFields(QVariantList{QVariantMap{{"fieldName", "a"}, {"order", c.order}}});
    const auto fields = query.rtQuery().orderByFields();
    // A refused order costs only the order: the field itself stays in the list.
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields[0].first, QStringLiteral("a"));
    EXPECT_EQ(fields[0].second, c.expected);
    // The comparison works both ways: a refused number must warn, and an accepted one, even a
    // fractional one, must not.
    EXPECT_EQ(log.contains(QStringLiteral("Invalid order")), c.refused);
  }
}

TEST_F(Quenfel_query_wrapper, orderings_and_statistics_read_back_as_written)
{
  // The three entries are a full one, one without an order and one that is no map at all. The 7 is
  // not dropped but becomes an entry with an empty name and order 0, so positions stay as written.
  auto query = declare<QmlQuery>(
      QStringLiteral("Query { orderByFields: [{fieldName: \"a\", order: 1}, {fieldName: \"b\"}, 7] }"));
  ASSERT_TRUE(query);
  const QVariantList order = query->orderByFields();
  ASSERT_EQ(order.size(), 3);
  EXPECT_EQ(order.at(0).toMap(), (QVariantMap{{"fieldName", "a"}, {"order", 1}}));
  EXPECT_EQ(order.at(1).toMap(), (QVariantMap{{"fieldName", "b"}, {"order", 0}}));
  EXPECT_EQ(order.at(2).toMap(), (QVariantMap{{"fieldName", ""}, {"order", 0}}));
  // Script joins the text "a" and the number 1 to "a1", which shows that the entries reach QML as
  // objects with readable members.
  EXPECT_EQ(eval(query.get(), "orderByFields[0].fieldName + orderByFields[0].order").toString(), QStringLiteral("a1"));

  // Statistics: the query's own first, appends after them, defaults past the end.
  Gavlin::Query base;
  Gavlin::OutStatistics sum;
  sum.fromJson(QStringLiteral(R"({"statisticType":"sum","onStatisticField":"POP","outStatisticFieldName":"total"})"));
  base.setOutStatistics({sum});
  // The wrapper starts from a query that already has one statistic, so an append that began with
  // an empty list would leave 1 here, not 2.
  QmlQuery with_statistics(base, nullptr);
  QQmlListProperty<QmlOutStatistics> list = with_statistics.outStatistics();
  QmlOutStatistics extra;
  // A QQmlListProperty is a set of function pointers, and each call needs the list itself as its
  // first argument.
  list.append(&list, &extra);
  EXPECT_EQ(with_statistics.rtQuery().outStatistics().size(), 2);
  // Index 5 lies past the two items and still gives an object. Its ownership is JavaScript's, so
  // the engine would collect it. Here no engine holds it, and the unique_ptr has to delete it.
  std::unique_ptr<QmlOutStatistics> past(list.at(&list, 5));
  ASSERT_TRUE(past);
  EXPECT_EQ(QQmlEngine::objectOwnership(past.get()), QQmlEngine::JavaScriptOwnership);
  list.clear(&list);
  // Clearing also removes the statistic that came with the base query, not just the appended one.
  EXPECT_TRUE(with_statistics.rtQuery().outStatistics().isEmpty());
}

TEST_F(Quenfel_query_wrapper, plain_values_convert_to_queries)
{
  QmlQuery declared;
  declared.setWhere(QStringLiteral("KIND = 3"));
  // The static rtQuery takes any QVariant. A wrapper has to arrive as a QObject pointer, the form
  // in which QML objects travel in a variant.
  EXPECT_EQ(QmlQuery::rtQuery(QVariant::fromValue<QObject*>(&declared)).where(), QStringLiteral("KIND = 3"));
  EXPECT_EQ(QmlQuery::rtQuery(QVariantMap{{"where", "A = 1"}}).where(), QStringLiteral("A = 1"));
  // The outer parentheses make script read the braces as an object literal. Without them they
  // would open a block.
  const QJSValue script = engine_->evaluate(QStringLiteral("({where: 'B = 2', outFields: 'B'})"));
  EXPECT_EQ(QmlQuery::rtQuery(QVariant::fromValue(script)).where(), QStringLiteral("B = 2"));
  const Gavlin::Query fallback;
  // A number, a plain text and an invalid variant describe no query. Each must give a default one,
  // and the request parameters are compared too, so that no stray field slips in.
  for (const QVariant& value : {QVariant(5), QVariant(QStringLiteral("x")), QVariant()}) {
    const Gavlin::Query converted = QmlQuery::rtQuery(value);
    EXPECT_EQ(converted.where(), fallback.where());
    EXPECT_EQ(converted.generateRequestParams(), fallback.generateRequestParams());
  }
}

TEST_F(Quenfel_query_wrapper, the_time_extent_is_the_querys_own_copy)
{
  QmlQuery query;
  {
    // The inner block ends the wrapper's life before the checks, so a query that had kept only the
    // pointer would be left with a dangling one.
    auto extent = std::make_unique<QmlTimeExtent>();
    extent->setStartDate(QDateTime(QDate(2021, 3, 1), QTime(0, 0), Qt::UTC));
    extent->setEndDate(QDateTime(QDate(2021, 4, 1), QTime(0, 0), Qt::UTC));
    query.setTimeExtent(extent.get());
    // Later changes of the wrapper given do not reach the query.
    extent->setEndDate(QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC));
  }
  // The wrapper given is gone (as when QML collects it); the query's copy lives.
  ASSERT_TRUE(query.rtQuery().timeExtent());
  EXPECT_EQ(query.rtQuery().timeExtent()->endDate(), QDateTime(QDate(2021, 4, 1), QTime(0, 0), Qt::UTC));
  const Gavlin::Query copy = query.rtQuery();
  // These are pointers, not dates: a copied query has an extent object of its own and does not
  // share the first query's.
  EXPECT_NE(copy.timeExtent(), query.rtQuery().timeExtent());
  // The getter hands out an object that the caller must delete, hence the unique_ptr.
  std::unique_ptr<QmlTimeExtent> read(query.timeExtent());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->startDate(), QDateTime(QDate(2021, 3, 1), QTime(0, 0), Qt::UTC));

  Log_capture log;
  // Null takes the extent away and logs a warning that names the property. Afterwards both the
  // runtime query and the getter give null, not an empty extent.
  query.setTimeExtent(nullptr);
  EXPECT_TRUE(log.contains("propertyName=timeExtent"));
  EXPECT_EQ(query.rtQuery().timeExtent(), nullptr);
  EXPECT_EQ(query.timeExtent(), nullptr);
}

TEST_F(Quenfel_query_wrapper, the_dynamic_layer_info_is_the_querys_own_copy)
{
  QmlQuery query;
  {
    auto info = std::make_unique<QmlDynamicLayerInfo>();
    info->setLayerId(6);
    info->setDefinitionExpression(QStringLiteral("TYPE = 2"));
    query.setDynamicLayerInfo(info.get());
    info->setDefinitionExpression(QStringLiteral("TYPE = 3"));
  }
  // The wrapper given is gone (as when QML collects it); the query still
  // sends its copy, as it was when given.
  const QVariantMap layer = query.json().value(QStringLiteral("layer")).toMap();
  EXPECT_EQ(layer.value(QStringLiteral("id")).toInt(), 6);
  EXPECT_EQ(layer.value(QStringLiteral("definitionExpression")).toString(), QStringLiteral("TYPE = 2"));
  // This wrapper is kept alive on purpose until after the replacement below, where it has to
  // notice that the layer info under it is gone.
  std::unique_ptr<QmlDynamicLayerInfo> read(query.dynamicLayerInfo());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->layerId(), 6);
  EXPECT_EQ(QQmlEngine::objectOwnership(read.get()), QQmlEngine::JavaScriptOwnership);

  // Replacing the copy frees the former one; a wrapper still over it then
  // answers neutrally.
  QmlDynamicLayerInfo other;
  other.setLayerId(9);
  query.setDynamicLayerInfo(&other);
  // The former copy was freed while this wrapper still referred to it. Null here means that the
  // wrapper follows the lifetime of what it wraps and does not keep a bare pointer.
  EXPECT_EQ(read->rtLayerInfo(), nullptr);
  EXPECT_EQ(query.rtQuery().dynamicLayerInfo()->layerId(), 9);

  Log_capture log;
  // The spy starts after the replacement above, so its count of 1 belongs to the null write alone.
  QSignalSpy changed(&query, &QmlQuery::dynamicLayerInfoChanged);
  query.setDynamicLayerInfo(nullptr);
  EXPECT_TRUE(log.contains("propertyName=dynamicLayerInfo"));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(query.rtQuery().dynamicLayerInfo(), nullptr);
  EXPECT_EQ(query.dynamicLayerInfo(), nullptr);
}
