// The query values: request fields with their exact value forms, the JSON
// form and what reading it keeps, emptiness, clearing and deep copies of
// Query and QueryRelatedRecordsParameters.
#include "qt_api/dynamic_layer_info.h"
#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/point.h"
#include "qt_api/query.h"
#include "qt_api/query_related_records_parameters.h"
#include "qt_api/time_info.h"
#include "task_request.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QPointer>

using namespace Gavlin;

namespace {

// QMap hands out its keys in ascending order, so a list compared with this one has to be sorted
// the same way.
QStringList keys(const QMap<QString, QVariant>& map) { return map.keys(); }

} // namespace

// Each case applies its setter to a fresh Query and then checks two things: the text of the fields
// it names, and the complete list of keys. A field that should not have been sent therefore fails
// the test just as a missing one does.
TEST(Query_values, request_fields)
{
  struct Case {
    const char* name;
    std::function<void(Query&)> set;
    // Expected entries beyond the six that are always there, with their
    // text; an entry named "-x" must be absent.
    QMap<QString, QString> expected;
  };
  const SpatialReference wgs84(4326);
  const std::vector<Case> cases = {
      {"defaults", [](Query&) {}, {}},
      {"text and where",
       [](Query& q) {
         q.setText("Oslo");
         q.setWhere("POP > 10");
       },
       {{"text", "Oslo"}, {"where", "POP > 10"}}},
      {"a geometry without reference has no inSR",
       [](Query& q) { q.setGeometry(Point(1, 2, SpatialReference())); },
       {{"geometryType", "wexoGeometryPoint"}, {"spatialRel", "wexoSpatialRelIntersects"}, {"-inSR", ""}}},
      {"a geometry with reference",
       [&](Query& q) {
         // The envelope carries well-known id 4326, so inSR is expected here, while the point
         // above has an empty reference and must leave it out.
         q.setGeometry(Envelope(0, 0, 1, 1, wgs84));
         q.setSpatialRelationship(SpatialRelationship::Within);
       },
       {{"inSR", "4326"}, {"geometryType", "wexoGeometryEnvelope"}, {"spatialRel", "wexoSpatialRelWithin"}}},
      {"a relationship without geometry is not sent",
       [](Query& q) { q.setSpatialRelationship(SpatialRelationship::Touches); },
       {{"-spatialRel", ""}}},
      {"offset and precision",
       [](Query& q) {
         // Zero means different things to the two setters. An offset is sent only when it is above
         // 0, but a precision of 0 is a real value and is sent, because an unset precision is -1.
         q.setMaxAllowableOffset(0.0);
         q.setGeometryPrecision(0);
       },
       {{"-maxAllowableOffset", ""}, {"geometryPrecision", "0"}}},
      {"a negative offset is not sent", [](Query& q) { q.setMaxAllowableOffset(-2); }, {{"-maxAllowableOffset", ""}}},
      {"a positive offset", [](Query& q) { q.setMaxAllowableOffset(2.5); }, {{"maxAllowableOffset", "2.5"}}},
      {"ids, fields and version",
       [](Query& q) {
         // The middle id is 2^33, which does not fit a 32-bit int, so this case fails if ids are
         // narrowed anywhere between the setter and the text.
         q.setObjectIds({1, 8589934592LL, 3});
         q.setOutFields({"A", "B"});
         q.setGeodatabaseVersion("v1");
         q.setOutSpatialReference(SpatialReference(3857));
       },
       {{"objectIds", "1,8589934592,3"}, {"outFields", "A,B"}, {"gdbVersion", "v1"}, {"outSR", "3857"}}},
      {"order pairs skip empty names",
       [](Query& q) {
         // The pair with the empty name must vanish together with its direction and its comma:
         // three pairs go in and "A ASC,B DESC" comes out.
         q.setOrderByFields(
             {{"A", OrderByFields::Ascending}, {"", OrderByFields::Descending}, {"B", OrderByFields::Descending}});
       },
       {{"orderByFields", "A ASC,B DESC"}}},
      {"only empty order names",
       [](Query& q) {
         // When no pair is left, the field is dropped altogether and not sent with an empty text.
         q.setOrderByFields({{"", OrderByFields::Descending}});
       },
       {{"-orderByFields", ""}}},
      {"max features are never sent", [](Query& q) { q.setMaxFeatures(7); }, {}},
  };
  // These flags are sent even at their default values, so each case starts its expected key list
  // from them.
  const QStringList always = {"returnCountOnly", "returnDistinctValues", "returnGeometry", "returnIdsOnly", "returnM",
                              "returnZ"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Query q;
    c.set(q);
    const auto params = q.generateRequestParams();
    QStringList want = always;
    for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it) {
      // The leading '-' is cut off before the lookup, so "-inSR" checks that "inSR" is absent. The
      // value of such an entry is ignored, and the name does not join the expected keys.
      if (it.key().startsWith('-')) {
        EXPECT_FALSE(params.contains(it.key().mid(1))) << qPrintable(it.key());
        continue;
      }
      want.append(it.key());
      ASSERT_TRUE(params.contains(it.key())) << qPrintable(it.key());
      // Comparing as text accepts whatever type the variant holds: a double 2.5 and a string "2.5"
      // both match "2.5".
      EXPECT_EQ(params.value(it.key()).toString(), it.value()) << qPrintable(it.key());
    }
    // A case that sets a geometry need not list the field. Its key is accepted here and its value
    // is not compared.
    if (params.contains("geometry"))
      want.append("geometry");
    // The case's names were appended behind the return flags, for instance "geometryType" after
    // "returnZ", so the list must be sorted before it can equal the ordered keys of the map.
    want.sort();
    EXPECT_EQ(keys(params), want);
  }
  Query q;
  // The text comparison above would also accept the string "true", so the type of a flag is
  // checked separately.
  EXPECT_EQ(q.generateRequestParams().value("returnGeometry").userType(), QMetaType::Bool);
  EXPECT_EQ(q.generateRequestParams().value("returnGeometry").toBool(), true);
}

// An instant is written as one number of milliseconds and a span as two, joined by a comma and a
// space. Statistics stay a list of maps in the request fields and become a JSON array in toJson.
TEST(Query_values, statistics_time_and_layer_travel_as_json)
{
  Query q;
  TimeExtent instant(QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC));
  q.setTimeExtent(&instant);
  q.setOutStatistics({OutStatistics(StatisticsType::Sum, "POP", "total")});
  q.setGroupByFieldsForStatistics({"STATE", "CITY"});
  auto params = q.generateRequestParams();
  EXPECT_EQ(params.value("time").toString(), "1000");
  EXPECT_EQ(params.value("groupByFieldsForStatistics").toString(), "STATE,CITY");
  ASSERT_EQ(params.value("outStatistics").toList().size(), 1);
  EXPECT_EQ(params.value("outStatistics").toList()[0].toMap().value("onStatisticField").toString(), "POP");
  TimeExtent span(QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC), QDateTime::fromMSecsSinceEpoch(2000, Qt::UTC));
  q.setTimeExtent(&span);
  EXPECT_EQ(q.generateRequestParams().value("time").toString(), "1000, 2000");
  q.setTimeExtent(nullptr);

  const QString json = q.toJson();
  // The prefix depends on members being written in key order, with nothing set here that sorts
  // before groupByFieldsForStatistics. The "[{" shows that the statistics are a nested array and
  // not a quoted string.
  EXPECT_TRUE(json.startsWith("{\"groupByFieldsForStatistics\":\"STATE,CITY\",\"outStatistics\":[{"))
      << qPrintable(json);
}

// The task writes its URL straight from the query; it must send exactly
// the items of the field map, in the map's order, whatever is set.
TEST(Query_values, the_task_items_are_the_field_map_items)
{
  // The layer and the time span are declared before the query that receives their addresses, so
  // they are destroyed after it.
  DynamicLayerInfo layer;
  TimeExtent span(QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC), QDateTime::fromMSecsSinceEpoch(2000, Qt::UTC));
  Query full;
  full.setDynamicLayerInfo(&layer);
  full.setText("city");
  full.setWhere("POP > 1000 AND NAME LIKE 'A%'");
  full.setGeometry(Envelope(0, 0, 10, 10, SpatialReference(4326)));
  full.setOutSpatialReference(SpatialReference(3857));
  full.setMaxAllowableOffset(0.25);
  full.setOutFields({"OBJECTID", "NAME"});
  full.setObjectIds({1, 2, 3});
  full.setTimeExtent(&span);
  // The pair with an empty name is there so that both ways of building the items have to skip it
  // alike.
  full.setOrderByFields({{"NAME", OrderByFields::Descending}, {"", OrderByFields::Ascending}});
  full.setGroupByFieldsForStatistics({"STATE"});
  full.setOutStatistics({OutStatistics(StatisticsType::Sum, "POP", "total")});
  full.setReturnDistinctValues(true);
  full.setReturnCountOnly(true);
  full.setGeometryPrecision(3);
  full.setGeodatabaseVersion("owner.version");

  Query geometry_without_reference;
  geometry_without_reference.setGeometry(Point(1, 2));

  for (const Query* q : {&full, &geometry_without_reference}) {
    const auto want = request_items(q->generateRequestParams());
    const auto got = query_request_items(*q);
    // The loop indexes both lists by the length of one, so equal sizes have to be certain before
    // it starts.
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i) {
      // Comparing position by position checks the order of the items as well as their content.
      EXPECT_EQ(got[i].first, want[i].first) << i;
      EXPECT_EQ(got[i].second, want[i].second) << qPrintable(got[i].first);
    }
  }
  EXPECT_EQ(query_request_items(Query()), request_items(Query().generateRequestParams()));
}

TEST(Query_values, conversions_of_the_wire_strings)
{
  // The valid relationships are 0 to 7, as the loop below uses them, so 8 is the first value
  // outside the range and gives an empty text.
  EXPECT_EQ(Query::fromSpatialRelationshipType(static_cast<SpatialRelationship>(8)), QString());
  // Names are matched with case, and an unknown one quietly becomes Intersects. A misspelt
  // relationship is therefore not reported as an error.
  EXPECT_EQ(Query::toSpatialRelationshipType("wexospatialrelwithin"), SpatialRelationship::Intersects);
  EXPECT_EQ(Query::toSpatialRelationshipType("wexoSpatialRelWithin"), SpatialRelationship::Within);
  EXPECT_EQ(Query::toSpatialRelationshipType(""), SpatialRelationship::Intersects);
  // Because unknown names read as Intersects, a wire string that the two functions disagree on
  // would come back as Intersects and fail here for the other seven values.
  for (int i = 0; i < 8; ++i) {
    const auto r = static_cast<SpatialRelationship>(i);
    EXPECT_EQ(Query::toSpatialRelationshipType(Query::fromSpatialRelationshipType(r)), r);
  }
  EXPECT_EQ(Query::toOrderByFields("DESC"), OrderByFields::Descending);
  // The lower-case "desc" is not recognised and falls back to ascending, and an enum value out of
  // range is likewise written as "ASC".
  EXPECT_EQ(Query::toOrderByFields("desc"), OrderByFields::Ascending);
  EXPECT_EQ(Query::fromOrderByFields(static_cast<OrderByFields>(7)), "ASC");
}

TEST(Query_values, reading_json)
{
  Query q;
  // This id is set before reading to show that fromJson adds to the list and does not replace it.
  q.setObjectIds({9});
  q.fromJson(R"({"objectIds":"1,,2","orderByFields":"A ASC,B","returnZ":true,
                 "returnDistinctValues":2,"geometryPrecision":3.9,"outFields":"X,,Y",
                 "time":"1000, 2000"})");
  // The empty part of "1,,2" is read as id 0 and not skipped, so the 9 already there is followed
  // by 1, 0 and 2.
  EXPECT_EQ(q.objectIds(), (QList<qint64>{9, 1, 0, 2}));
  // "B" has no direction behind it and is dropped, which leaves only the pair made from "A ASC".
  ASSERT_EQ(q.orderByFields().size(), 1);
  EXPECT_EQ(q.orderByFields()[0].first, "A");
  EXPECT_EQ(q.orderByFields()[0].second, OrderByFields::Ascending);
  EXPECT_TRUE(q.isReturnZ());
  // The JSON number 2 counts as true, since a flag need not be a JSON boolean.
  EXPECT_TRUE(q.isReturnDistinctValues());
  // The fraction is cut off, not rounded: 3.9 gives 3.
  EXPECT_EQ(q.geometryPrecision(), 3);
  // Empty field names are kept when reading, unlike the empty order names that are skipped when
  // writing.
  EXPECT_EQ(q.outFields(), (QStringList{"X", "", "Y"}));
  ASSERT_NE(q.timeExtent(), nullptr);
  EXPECT_EQ(q.timeExtent()->toString(), "1000, 2000");

  // What toJson wrote comes back without geometry and out reference.
  Query source;
  source.setGeometry(Point(3, 4, SpatialReference(4326)));
  source.setSpatialRelationship(SpatialRelationship::Crosses);
  source.setOutSpatialReference(SpatialReference(3857));
  source.setWhere("A = 1");
  Query back;
  back.fromJson(source.toJson());
  EXPECT_TRUE(back.geometry().isNull());
  // Crosses was set on the source, but the relationship is lost along with the geometry and the
  // default remains.
  EXPECT_EQ(back.spatialRelationship(), SpatialRelationship::Intersects);
  // The reference does not survive the round trip, whereas the object form {"wkid":3857} read
  // further down does give 3857.
  EXPECT_TRUE(back.outSpatialReference().isEmpty());
  EXPECT_EQ(back.where(), "A = 1");
  EXPECT_EQ(back.geometryPrecision(), 0) << "a precision of -1 is not written";

  // An object geometry is read, with its relationship.
  Query object_form;
  object_form.fromJson(R"({"geometry":{"x":1,"y":2,"spatialReference":{"wkid":4326}},
                           "spatialRel":"wexoSpatialRelTouches","outSR":{"wkid":3857}})");
  EXPECT_EQ(object_form.geometry().type(), GeometryType::Point);
  EXPECT_EQ(object_form.spatialRelationship(), SpatialRelationship::Touches);
  EXPECT_EQ(object_form.outSpatialReference().wkid(), 3857);

  // An empty text resets what it reads and keeps the rest.
  Query kept;
  // Each value differs from what a reset would leave, apart from the geometry flag, so the checks
  // below can tell which members were overwritten and which were kept.
  kept.setText("t");
  kept.setWhere("w");
  kept.setGeodatabaseVersion("v");
  kept.setMaxAllowableOffset(3);
  kept.setReturnIdsOnly(true);
  kept.setReturnGeometry(false);
  kept.setGeometryPrecision(5);
  kept.setOutFields({"F"});
  kept.setGeometry(Point(1, 1, SpatialReference()));
  kept.setSpatialRelationship(SpatialRelationship::Overlaps);
  kept.fromJson("");
  EXPECT_TRUE(kept.text().isEmpty());
  EXPECT_TRUE(kept.where().isEmpty());
  EXPECT_TRUE(kept.geodatabaseVersion().isEmpty());
  EXPECT_EQ(kept.maxAllowableOffset(), 0.0);
  EXPECT_FALSE(kept.isReturnIdsOnly());
  EXPECT_FALSE(kept.isReturnGeometry());
  EXPECT_EQ(kept.geometryPrecision(), 0);
  // From here on the members keep what they had: field names, geometry and relationship are left
  // alone when the text has nothing for them.
  EXPECT_EQ(kept.outFields(), QStringList{"F"});
  EXPECT_FALSE(kept.geometry().isNull());
  EXPECT_EQ(kept.spatialRelationship(), SpatialRelationship::Overlaps);
}

TEST(Query_values, emptiness_clearing_copies_and_moves)
{
  Query q;
  EXPECT_TRUE(q.isEmpty());
  q.setReturnGeometry(false);
  q.setReturnZ(true);
  q.setSpatialRelationship(SpatialRelationship::Within);
  EXPECT_TRUE(q.isEmpty()) << "relationship and return flags play no part";
  // The feature limit counts towards emptiness even though it is never sent as a request field.
  q.setMaxFeatures(3);
  EXPECT_FALSE(q.isEmpty());
  q.setWhere("x");
  TimeExtent callers(QDateTime::fromMSecsSinceEpoch(5, Qt::UTC));
  q.setTimeExtent(&callers);
  // Clearing drops the where text, the feature limit and the time extent, but the return flags and
  // the relationship stay as they were set. A query that is reused after clear() still carries
  // them.
  q.clear();
  EXPECT_TRUE(q.isEmpty());
  EXPECT_FALSE(q.isReturnGeometry());
  EXPECT_TRUE(q.isReturnZ());
  EXPECT_EQ(q.spatialRelationship(), SpatialRelationship::Within);

  // Copies own clones; the caller's objects survive every copy.
  QPointer<DynamicLayerInfo> info = new DynamicLayerInfo(4, nullptr);
  Query original;
  original.setDynamicLayerInfo(info);
  original.setTimeExtent(&callers);
  {
    // The copies live in an inner scope so that their destructors have run before the caller's
    // object is checked again.
    Query copy(original);
    ASSERT_NE(copy.dynamicLayerInfo(), nullptr);
    EXPECT_NE(copy.dynamicLayerInfo(), info.data());
    ASSERT_NE(copy.timeExtent(), nullptr);
    EXPECT_NE(copy.timeExtent(), &callers);
    EXPECT_EQ(copy.timeExtent()->toString(), "5");
    Query assigned;
    assigned = copy;
    EXPECT_NE(assigned.dynamicLayerInfo(), copy.dynamicLayerInfo());
    // Assigning a query to itself must not delete its own clone first. The move that follows shows
    // that the description is still there.
    assigned = assigned;
    Query moved(std::move(assigned));
    // Reading the source after the move is intended: a query that was moved from has to be empty.
    EXPECT_TRUE(assigned.isEmpty());
    EXPECT_NE(moved.dynamicLayerInfo(), nullptr);
  }
  EXPECT_FALSE(info.isNull()) << "a copy deleted the caller's description";
  original.clear();
  EXPECT_FALSE(info.isNull()) << "the default query does not own what it was given";
  delete info.data();
}

TEST(Related_records_values, request_fields_json_and_emptiness)
{
  QueryRelatedRecordsParameters p;
  EXPECT_TRUE(p.isEmpty());
  auto params = p.generateRequestParams();
  EXPECT_EQ(params.keys(), (QStringList{"relationshipId", "returnGeometry", "returnM", "returnZ"}));
  // The relationship id is sent even while unset, as -1.
  EXPECT_EQ(params.value("relationshipId").toString(), "-1");
  p.setGeometryPrecision(4);
  EXPECT_TRUE(p.isEmpty()) << "the precision plays no part";
  p.setReturnGeometry(false);
  // Here the geometry flag does count towards emptiness, unlike in Query, where the return flags
  // play no part.
  EXPECT_FALSE(p.isEmpty());

  QueryRelatedRecordsParameters full;
  full.setObjectIds({3, 4});
  full.setRelationshipId(2);
  full.setOutFields({"A", "B"});
  full.setMaxAllowableOffset(0.5);
  full.setOutSpatialReference(SpatialReference(3857));
  full.setReturnGeometry(false);
  full.setDefinitionExpression("X > 1");
  full.setReturnZ(true);
  full.setGeometryPrecision(2);
  full.setGeodatabaseVersion("v");
  const QString json = full.toJson();
  // The whole text is compared, so key order and value types both matter. Precision and offset are
  // numbers and the flags are booleans, but ids, field names, the reference and the relationship
  // id are strings.
  EXPECT_EQ(json, "{\"definitionExpression\":\"X > 1\",\"gdbVersion\":\"v\",\"geometryPrecision\":2,"
                  "\"maxAllowableOffset\":0.5,\"objectIds\":\"3,4\",\"outFields\":\"A,B\","
                  "\"outSR\":\"3857\",\"relationshipId\":\"2\",\"returnGeometry\":false,"
                  "\"returnM\":false,\"returnZ\":true}");
  QueryRelatedRecordsParameters back;
  back.fromJson(json);
  EXPECT_EQ(back.objectIds(), (QList<qint64>{3, 4}));
  EXPECT_EQ(back.relationshipId(), 2);
  EXPECT_EQ(back.outFields(), (QStringList{"A", "B"}));
  EXPECT_EQ(back.maxAllowableOffset(), 0.5);
  EXPECT_TRUE(back.outSpatialReference().isEmpty());
  EXPECT_FALSE(back.isReturnGeometry());
  EXPECT_TRUE(back.isReturnZ());
  EXPECT_EQ(back.geometryPrecision(), 2);
  EXPECT_EQ(back.definitionExpression(), "X > 1");
  // A second read into the same object gives 3, 4, 3, 4, while single values such as the
  // relationship id are simply set again.
  back.fromJson(json);
  EXPECT_EQ(back.objectIds().size(), 4) << "ids are appended";

  QueryRelatedRecordsParameters keep = full;
  // Members missing from the text fall into two groups. The relationship id, the flags and the
  // precision keep their values, while the expression, the version and the offset are reset.
  keep.fromJson("{}");
  EXPECT_EQ(keep.relationshipId(), 2);
  EXPECT_FALSE(keep.isReturnGeometry());
  EXPECT_TRUE(keep.isReturnZ());
  EXPECT_EQ(keep.geometryPrecision(), 2);
  EXPECT_TRUE(keep.definitionExpression().isEmpty());
  EXPECT_TRUE(keep.geodatabaseVersion().isEmpty());
  EXPECT_EQ(keep.maxAllowableOffset(), 0.0);

  full.clear();
  EXPECT_TRUE(full.isEmpty());
  // Emptiness ignores the precision, so its return to the unset value -1 needs its own check.
  EXPECT_EQ(full.geometryPrecision(), -1);
  QueryRelatedRecordsParameters moved(std::move(keep));
  EXPECT_TRUE(keep.isEmpty());
  EXPECT_EQ(moved.relationshipId(), 2);
}
