// The "/solve" fields of online route parameters, one table of parameter
// objects (fresh, each field set, each unset form) against the fields
// each must send, and the reading of a route layer's defaults.
#include "network_test_data.h"

#include "qt_api/attribute_parameter_value.h"
#include "qt_api/geometry/point.h"
#include "qt_api/online_route_task_parameters.h"
#include "qt_api/stop_graphic.h"
#include "qt_api/tn_features_as_feature.h"

#include <functional>

#include <gtest/gtest.h>

using namespace Gavlin;

namespace {

// A fresh object with stops sends these besides "stops".
const QMap<QString, QString> fresh_fields = {
    {"returnDirections", "true"},        {"returnRoutes", "true"},      {"returnStops", "false"},
    {"ignoreInvalidLocations", "false"}, {"findBestSequence", "false"}, {"preserveFirstStop", "false"},
    {"preserveLastStop", "false"},       {"useTimeWindows", "false"},   {"directionsOutputType", "wexoDOTStandard"}};

// Flattens the values to text so they can be compared with a plain table: a bool becomes "true" or
// "false", a number its digits. A nested map would become an empty text, which is why the table
// test below has its stops sent in compressed form and the object form has a test of its own.
QMap<QString, QString> texts_of(const QVariantMap& fields)
{
  QMap<QString, QString> texts;
  for (auto it = fields.cbegin(); it != fields.cend(); ++it)
    texts.insert(it.key(), it.value().toString());
  return texts;
}

} // namespace

// Stops are the precondition for a request: the two settings made here would each send a field,
// yet the result is empty.
TEST(Online_route_task_parameters, without_stops_nothing_is_sent)
{
  OnlineRouteTaskParameters parameters;
  parameters.setImpedanceAttributeName(QStringLiteral("Minutes"));
  parameters.setFindBestSequence(true);
  EXPECT_TRUE(parameters.generateRequestParams().isEmpty());
}

TEST(Online_route_task_parameters, request_fields_of_each_setting)
{
  // Parent of the graphics. It is declared before the stops and so destroyed after them, which
  // keeps the graphics alive as long as the feature set refers to them.
  QObject owner;
  TNFeaturesAsFeature stops({new StopGraphic(Point(1, 2), &owner), new StopGraphic(Point(3, 4), &owner)});
  // In this form the stops travel as a single text that can be compared. The expected text is
  // taken after the switch, so it has the same form as the one sent.
  stops.setCompressedRequest(true);
  const QString stops_text = stops.toJson();

  using Edit = std::function<void(OnlineRouteTaskParameters&)>;
  // One row of the table: the edit is applied to new parameters, and the fields in added are laid
  // over the fresh ones.
  struct Case {
    const char* label;
    Edit edit;
    QMap<QString, QString> added; // besides the fresh fields
    QStringList removed;
  };
  // A row with nothing added states that its setting sends no field, as for default lines or an
  // invalid start time. The epoch start guards the difference between time 0, which must be sent
  // as "0", and no time at all. The other start time ends in 123, so a loss of milliseconds would
  // show.
  const Case cases[] = {
      {"fresh", [](OnlineRouteTaskParameters&) {}, {}, {}},
      {"true shape lines",
       [](OnlineRouteTaskParameters& p) { p.setOutputLines(TNOutputLine::TrueShape); },
       {{"outputLines", "wexoTNOutputLineTrueShape"}},
       {}},
      {"straight lines",
       [](OnlineRouteTaskParameters& p) { p.setOutputLines(TNOutputLine::Straight); },
       {{"outputLines", "wexoTNOutputLineStraight"}},
       {}},
      {"default lines", [](OnlineRouteTaskParameters& p) { p.setOutputLines(TNOutputLine::ServerDefault); }, {}, {}},
      {"epoch start",
       [](OnlineRouteTaskParameters& p) { p.setStartTime(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)); },
       {{"startTime", "0"}},
       {}},
      {"start time",
       [](OnlineRouteTaskParameters& p) { p.setStartTime(QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC)); },
       {{"startTime", "1767225600123"}},
       {}},
      {"invalid start", [](OnlineRouteTaskParameters& p) { p.setStartTime(QDateTime()); }, {}, {}},
      {"miles",
       [](OnlineRouteTaskParameters& p) { p.setDirectionsLengthUnit(DirectionsLengthUnit::Miles); },
       {{"directionsLengthUnits", "wexoTNUMiles"}},
       {}},
      {"miles and back",
       [](OnlineRouteTaskParameters& p) {
         p.setDirectionsLengthUnit(DirectionsLengthUnit::Miles);
         // Going back to the server default must take the field out again, not send a text for it.
         p.setDirectionsLengthUnit(DirectionsLengthUnit::ServerDefault);
       },
       {},
       {}},
      {"texts",
       [](OnlineRouteTaskParameters& p) {
         // These three fields are absent from a fresh request and appear only once they have a
         // text.
         p.setDirectionsLanguage(QStringLiteral("fr"));
         p.setDirectionsStyleName(QStringLiteral("NA Navigation"));
         p.setDirectionsTimeAttributeName(QStringLiteral("Minutes"));
       },
       {{"directionsLanguage", "fr"},
        {"directionsStyleName", "NA Navigation"},
        {"directionsTimeAttributeName", "Minutes"}},
       {}},
      {"empty texts",
       [](OnlineRouteTaskParameters& p) {
         // Null texts count as not set, so neither key is sent, not even with an empty value.
         p.setDirectionsLanguage(QString());
         p.setDirectionsStyleName(QString());
       },
       {},
       {}},
      {"flags",
       [](OnlineRouteTaskParameters& p) {
         // Each flag is set to the opposite of its fresh value, so a setter that did nothing, or
         // wrote to another flag, would leave a wrong text behind.
         p.setReturnDirections(false);
         p.setReturnStops(true);
         p.setIgnoreInvalidLocations(true);
         p.setFindBestSequence(true);
         p.setPreserveFirstStop(true);
         p.setPreserveLastStop(true);
         p.setUseTimeWindows(true);
       },
       {{"returnDirections", "false"},
        {"returnStops", "true"},
        {"ignoreInvalidLocations", "true"},
        {"findBestSequence", "true"},
        {"preserveFirstStop", "true"},
        {"preserveLastStop", "true"},
        {"useTimeWindows", "true"}},
       {}},
      {"output type",
       [](OnlineRouteTaskParameters& p) { p.setDirectionsOutputType(DirectionsOutputType::SummaryOnly); },
       {{"directionsOutputType", "wexoDOTSummaryOnly"}},
       {}},
      {"a common field",
       [](OnlineRouteTaskParameters& p) { p.setImpedanceAttributeName(QStringLiteral("Minutes")); },
       {{"impedanceAttributeName", "Minutes"}},
       {}},
  };
  for (const Case& c : cases) {
    // New parameters for each row, so that no setting carries over from the row before.
    OnlineRouteTaskParameters parameters;
    // Must be set for every row, as a request without stops is empty and no field could be
    // compared.
    parameters.setStops(&stops);
    c.edit(parameters);
    QMap<QString, QString> expected = fresh_fields;
    expected.insert(QStringLiteral("stops"), stops_text);
    // insert() replaces the value of a key that is already there. That is how the flags row turns
    // the fresh "returnStops" from "false" into "true" without adding a second entry.
    for (auto it = c.added.cbegin(); it != c.added.cend(); ++it)
      expected.insert(it.key(), it.value());
    // Whole maps are compared, so a field sent without need fails just like a missing one. The
    // label names the row at fault.
    EXPECT_EQ(expected, texts_of(parameters.generateRequestParams())) << c.label;
  }
}

// Without the compressed form, the stops value is a map and not a text. The type is checked first,
// because toMap() on another type would only give an empty map.
TEST(Online_route_task_parameters, stops_as_features_travel_as_an_object)
{
  QObject owner;
  TNFeaturesAsFeature stops({new StopGraphic(Point(1, 2), &owner)});
  OnlineRouteTaskParameters parameters;
  parameters.setStops(&stops);
  const QVariant value = parameters.generateRequestParams().value(QStringLiteral("stops"));
  EXPECT_EQ(QMetaType::QVariantMap, value.userType());
  EXPECT_FALSE(value.toMap().isEmpty());
}

TEST(Online_route_task_parameters, a_layer_description_replaces_what_it_holds)
{
  OnlineRouteTaskParameters parameters;
  // The recorded layer sets most fields to something other than a fresh object's value, such as
  // returnStops, which is false when fresh and must be true after the read.
  parameters.fromJson(network_test_data("route_layer.json"));
  EXPECT_EQ(QStringLiteral("Minutes"), parameters.impedanceAttributeName());
  EXPECT_EQ(UTurnRestriction::AtDeadEndsOnly, parameters.restrictUTurns());
  EXPECT_TRUE(parameters.useHierarchy());
  EXPECT_EQ(TNOutputLine::TrueShape, parameters.outputLines());
  EXPECT_EQ(QStringList{"Oneway"}, parameters.restrictionAttributeNames());
  EXPECT_EQ(QStringList{"Meters"}, parameters.accumulateAttributeNames());
  // The size is asserted before element 0 is used below; a failed assertion ends the test instead
  // of reading past the list.
  ASSERT_EQ(1, parameters.attributeParameterValues().size());
  EXPECT_EQ(QStringLiteral("Prohibited"), parameters.attributeParameterValues()[0]->value());
  EXPECT_TRUE(parameters.isReturnRoutes());
  EXPECT_TRUE(parameters.isReturnStops());
  EXPECT_FALSE(parameters.findBestSequence());  // null reads false
  EXPECT_TRUE(parameters.isReturnDirections()); // absent: kept
  EXPECT_EQ(0, parameters.startTime().toMSecsSinceEpoch());
  EXPECT_EQ(QStringLiteral("en"), parameters.directionsLanguage());
  EXPECT_EQ(QStringLiteral("NA Desktop"), parameters.directionsStyleName());
  EXPECT_EQ(DirectionsOutputType::Complete, parameters.directionsOutputType());
  EXPECT_EQ(DirectionsLengthUnit::Kilometers, parameters.directionsLengthUnit());

  // A present key replaces even with an empty value; [] empties; absent
  // keys keep what was read; attribute values are replaced, not appended.
  parameters.fromJson(QStringLiteral(R"({"impedance": "", "accumulateAttributeNames": [],
      "attributeParameterValues": [{"attributeName": "Oneway", "parameterName": "Restriction Usage",
                                    "value": "Avoid_High"}, {}]})"));
  EXPECT_EQ(QString(), parameters.impedanceAttributeName());
  EXPECT_TRUE(parameters.accumulateAttributeNames().isEmpty());
  // The second text has no key for the restrictions, so those of the first read are still there.
  EXPECT_EQ(QStringList{"Oneway"}, parameters.restrictionAttributeNames());
  // One entry is left from three candidates: the value of the first read is replaced, and the
  // empty object in the new list adds none.
  ASSERT_EQ(1, parameters.attributeParameterValues().size());
  EXPECT_EQ(QStringLiteral("Avoid_High"), parameters.attributeParameterValues()[0]->value());

  // Text that can't be parsed holds no keys, so it changes nothing.
  parameters.fromJson(QStringLiteral("not JSON"));
  EXPECT_EQ(QStringList{"Oneway"}, parameters.restrictionAttributeNames());
}
