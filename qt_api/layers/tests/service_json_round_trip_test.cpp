// Every service-JSON type reads what its own writer writes: a service's
// answer is read, written, read again and written again, and the two
// writes must agree. A reader that skips a member its writer emits, or
// reads it in another form, shows as a difference; the faults once found
// this way (a range domain read back as NaN, a transparency of 20 read back
// as 19, a feature without geometry lost) are checked by value as well.
#include "layers_test_data.h"

#include "qt_api/dynamic_layer_info.h"
#include "qt_api/feature.h"
#include "qt_api/feature_set.h"
#include "qt_api/feature_type.h"
#include "qt_api/field.h"
#include "qt_api/json_conversion.h"
#include "qt_api/labeling_info.h"
#include "qt_api/layer_query.h"
#include "qt_api/layer_source.h"
#include "qt_api/layer_sync_info.h"
#include "qt_api/layer_time_options.h"
#include "qt_api/oauth_client_info.h"
#include "qt_api/out_statistics.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/time_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace Gavlin;

// Reads the text into a new object of the type and writes it.
template <typename T>
QString read_write(const QString& json)
{
  // The object starts from its defaults, so members that the text leaves out are written with
  // default values or not at all, and nothing carries over from an earlier read.
  T value;
  value.fromJson(json);
  return value.toJson();
}

// One row of the round-trip table: a name for failure messages, the read-and-write step, and a
// sample answer to start from. The step is a std::function so that both read_write instances and
// lambdas fit.
struct Service_type {
  const char* name;
  std::function<QString(const QString&)> read_write;
  const char* answer;
};

// Rows are run in order, but their position matters too: the value test below takes the answer at
// index 2, the field with a range domain. Add new rows at the end, or change that index as well.
const Service_type service_types[] = {
    {"RangeDomain", read_write<RangeDomain>, R"({"type": "range", "name": "Depth", "range": [0, 100.5]})"},
    {"CodedValueDomain", read_write<CodedValueDomain>,
     R"({"type": "codedValue", "name": "Kinds", "codedValues": [{"name": "Road", "code": 1}, {"name": "Rail", "code": "R"}]})"},
    {"Field with a range domain", read_write<Field>,
     R"({"name": "DEPTH", "alias": "Depth", "type": "wexoFieldTypeDouble", "editable": true, "nullable": false,
         "length": 8, "domain": {"type": "range", "name": "Depth", "range": [0, 100]}})"},
    {"Field with coded values", read_write<Field>,
     R"({"name": "KIND", "type": "wexoFieldTypeSmallInteger",
         "domain": {"type": "codedValue", "name": "Kinds", "codedValues": [{"name": "Road", "code": 1}]}})"},
    {"SpatialReference", read_write<SpatialReference>, R"({"wkid": 3857, "latestWkid": 3857})"},
    {"OutStatistics", read_write<OutStatistics>,
     R"({"statisticType": "avg", "onStatisticField": "DEPTH", "outStatisticFieldName": "mean_depth"})"},
    {"LayerQuery", read_write<LayerQuery>,
     R"({"queryOption": "useFilter", "useGeometry": true, "where": "DEPTH > 10"})"},
    {"LayerSyncInfo", read_write<LayerSyncInfo>,
     R"({"id": 2, "serverGen": 5000000000, "clientGen": 7, "syncDirection": "upload"})"},
    {"OAuthClientInfo", read_write<OAuthClientInfo>, R"({"clientId": "x", "oAuthMode": "USER"})"},
    {"TimeOptions", read_write<TimeOptions>,
     R"({"useTime": true, "timeDataCumulative": true, "timeOffset": 3, "timeOffsetUnits": "wexoTimeUnitsDays"})"},
    {"DrawingInfo", read_write<DrawingInfo>, R"({"showLabels": true, "scaleSymbols": true, "transparency": 20})"},
    {"DrawingInfo at 40", read_write<DrawingInfo>, R"({"transparency": 40})"},
    {"LabelingInfo", read_write<LabelingInfo>,
     R"({"labelExpression": "[NAME]", "labelPlacement": "wexoServerPointLabelPlacementAboveRight",
         "useCodedValues": true, "minScale": 1000, "maxScale": 10, "where": "POP > 5"})"},
    {"DynamicLayerInfo", read_write<DynamicLayerInfo>,
     R"({"id": 4, "definitionExpression": "POP > 10", "source": {"type": "mapLayer", "mapLayerId": 7},
         "drawingInfo": {"showLabels": true, "transparency": 20}})"},
    {"LayerTimeOptions", read_write<LayerTimeOptions>,
     R"({"useTime": true, "timeDataCumulative": false, "timeOffset": 2, "timeOffsetUnits": "wexoTimeUnitsYears"})"},
    {"LayerMapSource", read_write<LayerMapSource>, R"({"type": "mapLayer", "mapLayerId": 7})"},
    {"LayerDataSource", read_write<LayerDataSource>,
     R"({"type": "dataLayer", "dataSource": {"type": "table", "workspaceId": "w", "dataSourceName": "roads"}})"},
    {"FeatureTemplate", read_write<FeatureTemplate>,
     R"({"name": "Road", "description": "A road", "drawingTool": "wexoFeatureEditToolLine",
         "prototype": {"attributes": {"KIND": 1}}})"},
    {"FeatureType", read_write<FeatureType>,
     R"({"id": 1, "name": "Roads", "domains": {"KIND": {"type": "range", "name": "K", "range": [1, 3]}},
         "templates": [{"name": "Road", "prototype": {"attributes": {"KIND": 1}}}]})"},
    {"Feature",
     [](const QString& json) {
       // The same steps as read_write, written out for this type.
       Feature feature;
       feature.fromJson(json);
       return feature.toJson();
     },
     R"({"attributes": {"NAME": "a"}, "geometry": {"x": 1, "y": 2}})"},
    {"Feature without geometry or attributes",
     [](const QString& json) {
       // The null geometry is the only member, so both the geometry and the attributes are absent;
       // the feature must still be written as something that reads back the same.
       Feature feature;
       feature.fromJson(json);
       return feature.toJson();
     },
     R"({"geometry": null})"},
    {"FeatureSet", read_write<FeatureSet>,
     R"({"displayFieldName": "NAME", "geometryType": "wexoGeometryPoint", "spatialReference": {"wkid": 3857},
         "fields": [{"name": "NAME", "type": "wexoFieldTypeString"}],
         "features": [{"attributes": {"NAME": "a"}, "geometry": {"x": 1, "y": 2}}, {"geometry": null},
                      {"attributes": {"NAME": "c"}, "geometry": null}]})"},
};

// The two writes are compared with each other, not with the sample answer, because a writer may
// order members differently or add defaults. A member that the first read already loses is absent
// from both writes and makes no difference here, which is why the next test looks at values.
TEST(Service_json, every_type_reads_what_it_writes)
{
  for (const Service_type& type : service_types) {
    const QString first = type.read_write(QString::fromUtf8(type.answer));
    // Two empty texts would agree, so a type that writes nothing has to be caught separately.
    EXPECT_FALSE(first.isEmpty()) << type.name;
    // The input is the writer's own output this time, so this read must understand every form the
    // writer uses.
    const QString second = type.read_write(first);
    // Compared as std::string so that a failure prints both JSON texts readably.
    EXPECT_EQ(second.toStdString(), first.toStdString()) << type.name;
  }
}

// The values behind the faults, read from what the writers wrote.
TEST(Service_json, values_survive_the_round_trip)
{
  RangeDomain range;
  // Two reads and one write: the helper reads the answer and writes it, and this object reads the
  // result. The upper bound of 100.5 would also show a bound cut to a whole number.
  range.fromJson(read_write<RangeDomain>(R"({"type": "range", "name": "Depth", "range": [0, 100.5]})"));
  EXPECT_EQ(range.domainName(), "Depth");
  EXPECT_EQ(range.minValue(), 0.0);
  EXPECT_EQ(range.maxValue(), 100.5);
  // A domain whose bounds were never set holds NaN, and that must come back as NaN and not as 0.
  // NaN is unequal to itself, so the checks use isnan instead of an equality.
  RangeDomain unset;
  unset.fromJson(RangeDomain().toJson());
  EXPECT_TRUE(std::isnan(unset.minValue()));
  EXPECT_TRUE(std::isnan(unset.maxValue()));

  Field field;
  // Index 2 is the row "Field with a range domain", whose range is 0 to 100.
  field.fromJson(read_write<Field>(service_types[2].answer));
  // The cast gives null if the field rebuilt its domain as another type or not at all; the
  // assertion stops the test before the pointer is used.
  auto* domain = qobject_cast<RangeDomain*>(field.domain());
  ASSERT_NE(domain, nullptr);
  EXPECT_EQ(domain->maxValue(), 100.0);

  // Both ends of the range and values between them. A conversion that cuts off instead of rounding
  // loses one at some numbers only, so a single value would not be enough.
  for (int transparency : {0, 1, 19, 20, 40, 57, 99, 100}) {
    DrawingInfo info;
    info.fromJson(QStringLiteral(R"({"transparency": %1})").arg(transparency));
    // Checked after the first read and again after writing and rereading, so a failure tells
    // whether the reader alone or the pair of them changed the number.
    EXPECT_EQ(info.transparency(), transparency);
    DrawingInfo again;
    again.fromJson(info.toJson());
    EXPECT_EQ(again.transparency(), transparency);
  }

  // The second feature has nothing but a null geometry. It must still count after being written
  // and reread, so the set holds 2 and not 1; dropping it would also shift the features after it.
  FeatureSet set;
  set.fromJson(read_write<FeatureSet>(R"({"features": [{"attributes": {"A": 1}}, {"geometry": null}]})"));
  EXPECT_EQ(set.graphics().size(), 2);
}

} // namespace
