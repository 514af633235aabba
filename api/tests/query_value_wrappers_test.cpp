// The small values queries and solves are described with, as QML edits them:
// a statistic asked of a query, a spatial filter, a related-records answer
// read from JSON and the id of its groups beyond 32 bits. Setters announce
// only changes; JSON writes announce every property.
#include "declaring_test.h"
#include "signal_recorder.h"
#include "test_data_dir.h"

#include <TorvikRuntimeLib/Features/qml_feature_set.h>
#include <TorvikRuntimeLib/Features/qml_out_statistics.h>
#include <TorvikRuntimeLib/Geometry/qml_point.h>
#include <TorvikRuntimeLib/Tasks/qml_related_record_group.h>
#include <TorvikRuntimeLib/Tasks/qml_spatial_filter.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/geometry/point.h>

#include <QFile>

using namespace Quenfel_test;

namespace {

// Adds nothing to Declaring_test, whose engine_ the tests use; it just gives them a common name.
// No service is started, since these values are checked without a request.
class Quenfel_query_values : public Declaring_test {};

TEST_F(Quenfel_query_values, out_statistics_declared_read_and_written_as_json)
{
  auto statistic = declare<QmlOutStatistics>(
      QStringLiteral("OutStatistics { statisticsType: Enums.StatisticsTypeAverage; onStatisticField: 'POP';"
                     " outStatisticFieldName: 'mean_pop' }"));
  ASSERT_TRUE(statistic);
  // The same short name goes into the JSON below as statisticType, so the two must agree.
  EXPECT_EQ(eval(statistic.get(), "statisticsTypeString").toString(), QStringLiteral("avg"));
  const QVariantMap json = eval(statistic.get(), "json").toMap();
  EXPECT_EQ(json, (QVariantMap{
                      {"statisticType", "avg"}, {"onStatisticField", "POP"}, {"outStatisticFieldName", "mean_pop"}}));

  // Attached after the declaration, so the signals from the initial property values are not in the
  // list. Names are kept in the order they were emitted.
  Signal_recorder recorder(statistic.get());
  // 4 is the number of StatisticsTypeAverage, so all three writes repeat the declared values and
  // must stay silent.
  eval(statistic.get(), "statisticsType = 4; onStatisticField = 'POP'; outStatisticFieldName = 'mean_pop'");
  EXPECT_TRUE(recorder.names.isEmpty()) << recorder.names.join(' ').toStdString();
  eval(statistic.get(), "statisticsType = 3; onStatisticField = 'AREA'");
  EXPECT_EQ(recorder.names, (QStringList{"statisticsTypeChanged", "onStatisticFieldChanged"}));
  // 3 is Max. Checking the value underneath as well shows that the setters reach it and do not
  // just emit.
  EXPECT_EQ(statistic->value().statisticsType(), Gavlin::StatisticsType::Max);
  EXPECT_EQ(statistic->value().onStatisticField(), QStringLiteral("AREA"));

  recorder.names.clear();
  eval(statistic.get(), "json = {statisticType: 'count', onStatisticField: 'OBJECTID'}");
  // The JSON names no output field, yet its signal comes too and the earlier 'mean_pop' is gone: a
  // JSON write replaces the whole value and does not merge into it.
  EXPECT_EQ(recorder.names,
            (QStringList{"statisticsTypeChanged", "onStatisticFieldChanged", "outStatisticFieldNameChanged"}));
  EXPECT_EQ(statistic->statisticsType(), QmlEnums::StatisticsTypeCount);
  EXPECT_EQ(statistic->onStatisticField(), QStringLiteral("OBJECTID"));
  EXPECT_TRUE(statistic->outStatisticFieldName().isEmpty());
  // A kind services do not know reads as none, with no name.
  eval(statistic.get(), "json = {statisticType: 'median'}");
  EXPECT_EQ(statistic->statisticsType(), QmlEnums::StatisticsTypeNoType);
  EXPECT_TRUE(eval(statistic.get(), "statisticsTypeString").toString().isEmpty());
}

TEST_F(Quenfel_query_values, spatial_filter_holds_its_own_geometry_and_relationship)
{
  auto filter = declare<QmlSpatialFilter>(QStringLiteral("SpatialFilter {}"));
  ASSERT_TRUE(filter);
  EXPECT_TRUE(eval(filter.get(), "geometry === null").toBool());
  // A new filter already has a relationship, contains, while its geometry is still missing.
  EXPECT_EQ(filter->spatialRelationship(), QmlEnums::SpatialRelationshipContains);
  EXPECT_EQ(eval(filter.get(), "spatialRelationshipString").toString(), QStringLiteral("wexoSpatialRelContains"));

  Signal_recorder recorder(filter.get());
  // The point lives on the test's stack without a parent, so the filter must not keep a pointer to
  // it.
  QmlPoint point(Gavlin::Point(3, 4), nullptr);
  filter->setGeometry(&point);
  point.setXY(7, 8);                                                      // the filter took a copy
  eval(filter.get(), "spatialRelationship = 6; spatialRelationship = 6"); // Touches
  // Writing 6 twice gives one signal, and moving the caller's point gives none.
  EXPECT_EQ(recorder.names, (QStringList{"geometryChanged", "spatialRelationshipChanged"}));
  // The filter still has 3 and 4, not the 7 and 8 written to the point afterwards.
  EXPECT_EQ(eval(filter.get(), "geometry.x").toDouble(), 3);
  EXPECT_EQ(eval(filter.get(), "geometry.y").toDouble(), 4);
  EXPECT_EQ(eval(filter.get(), "spatialRelationshipString").toString(), QStringLiteral("wexoSpatialRelTouches"));
  // The script's 6 has to arrive as Touches in the value underneath, not just in the string.
  EXPECT_EQ(filter->rtSpatialFilter().spatialRelationship(), Gavlin::SpatialRelationship::Touches);
  // Two reads are two wrappers, neither of them the filter's own.
  EXPECT_TRUE(eval(filter.get(), "geometry !== geometry").toBool());

  // Null empties the geometry and is announced every time.
  recorder.names.clear();
  eval(filter.get(), "geometry = null; geometry = null");
  EXPECT_EQ(recorder.names, (QStringList{"geometryChanged", "geometryChanged"}));
  // The value underneath holds an empty geometry, which the wrapper turns into null for QML.
  EXPECT_TRUE(filter->rtSpatialFilter().geometry().isEmpty());
  EXPECT_TRUE(eval(filter.get(), "geometry === null").toBool());
}

TEST_F(Quenfel_query_values, a_related_record_set_lists_what_its_json_writes_give)
{
  QFile file(QStringLiteral(LAYERS_TEST_DATA_DIR "/related_records.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QVariantMap answer = JsonUtility::toVariantMap(QString::fromUtf8(file.readAll()));
  auto set = declare<QmlRelatedRecordSet>(QStringLiteral("RelatedRecordSet {}"));
  ASSERT_TRUE(set);
  // The sum is 0 just when both lists are empty, so one check covers the two.
  EXPECT_EQ(eval(set.get(), "fields.length + relatedRecordGroups.length").toInt(), 0);
  set->setJson(answer);
  EXPECT_EQ(eval(set.get(), "fields.length").toInt(), 2);
  EXPECT_EQ(eval(set.get(), "fields[1].name + ':' + fields[1].length").toString(), QStringLiteral("OWNER:40"));
  EXPECT_EQ(eval(set.get(), "relatedRecordGroups.length").toInt(), 2);
  EXPECT_EQ(eval(set.get(), "relatedRecordGroups[1].objectId").toString(), QStringLiteral("4"));
  EXPECT_EQ(eval(set.get(), "spatialReference.wkid").toInt(), 3857);
  EXPECT_EQ(eval(set.get(), "geometryType").toString(), QStringLiteral("wexoGeometryPolygon"));
  // The record set adds a second answer to the first; the lists read
  // before show both afterwards.
  set->setJson(answer);
  // 2 fields + 2 more make 4: equal entries are kept twice, so a caller who wants just the latest
  // answer needs a new set.
  EXPECT_EQ(eval(set.get(), "fields.length").toInt(), 4);
  EXPECT_EQ(eval(set.get(), "relatedRecordGroups.length").toInt(), 4);

  // A wrapper over a record set owned elsewhere answers neutrally once the
  // owner deletes it.
  auto* owned = new Gavlin::RelatedRecordSet(nullptr);
  owned->fromJson(JsonUtility::toString(answer));
  // The wrapper refers to the record set without owning it, which is why the test deletes owned
  // itself.
  QmlRelatedRecordSet referring(owned, nullptr);
  // Made in C++ and not by a component, the wrapper has no QML context until it is given one here.
  QQmlEngine::setContextForObject(&referring, engine_->rootContext());
  EXPECT_EQ(eval(&referring, "relatedRecordGroups.length").toInt(), 2);
  EXPECT_EQ(referring.rtObject(), owned);
  delete owned;
  // The wrapper notices the deletion and gives null instead of an address that is no longer valid.
  // The reads that follow depend on this.
  EXPECT_EQ(referring.rtObject(), nullptr);
  EXPECT_TRUE(referring.geometryType().isEmpty());
  referring.setJson(answer); // nothing to read into
  QQmlListProperty<QmlField> fields = referring.fields();
  // The list can still be asked for without a record set and must then count 0.
  EXPECT_EQ(fields.count(&fields), 0);
}

TEST_F(Quenfel_query_values, related_record_group_ids_keep_all_64_bits)
{
  auto group = declare<QmlRelatedRecordGroup>(QStringLiteral("RelatedRecordGroup {}"));
  ASSERT_TRUE(group);
  // One group takes the cases in turn, so each write must also replace the id before it. The
  // largest, 2^53 - 1, is the top of the range in which a JavaScript number holds every integer
  // exactly; a greater id could lose digits in the script itself. The -5 checks that the sign is
  // kept.
  const struct {
    const char* script;
    const char* id;
  } cases[] = {
      {"json = {objectId: 42}", "42"},
      {"json = {objectId: 4294967338}", "4294967338"}, // 2^32 + 42: not 42 and not unknown
      {"json = {objectId: 9007199254740991}", "9007199254740991"},
      {"json = {objectId: -5}", "-5"},
  };
  for (const auto& c : cases) {
    eval(group.get(), c.script);
    // The comparison is on text, so it checks every digit without rounding.
    EXPECT_EQ(eval(group.get(), "objectId").toString(), QString::fromLatin1(c.id)) << c.script;
  }
}

} // namespace
