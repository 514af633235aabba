// Route parameters from QML: what local parameters read while they wait for
// their network, the setters that announce every write and the few that
// compare, null stops, the online parameters' JSON (the solve request's
// fields one way, the service's defaults the other) and the attribute
// parameter values handed over as whole lists.
#include "declaring_test.h"
#include "network_test_data.h"

#include <TorvikRuntimeLib/TN/qml_attribute_parameter_value.h>
#include <TorvikRuntimeLib/TN/qml_closest_facility_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_local_route_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_route_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_service_area_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_tn_features.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QSignalSpy>

#include <cmath>

using namespace Quenfel_test;

namespace {

// Declares QML parameter objects in an engine, writes to them through C++ setters, meta-properties
// or script, and compares up to three views of the same state: the QML property, the notify
// signals counted by spies, and the Gavlin object behind rtRouteTaskParameters(). The local
// parameters declared here have no such object yet, so their getters have to answer without it,
// while the online ones have it as soon as they are declared. Spies are attached after the
// declaration or the preparing writes, so that their counts cover just the step under test. The
// last tests turn to lifetime and refusal: a list entry destroyed by script, and numbers outside
// an enumeration.
class Quenfel_route_parameters : public Declaring_test {
protected:
  // Parses the test data anew on each call. Text that is not valid JSON would give an empty map
  // rather than an error, and the expectations after setJson() would be what fails.
  QVariantMap layerDefaults()
  {
    return QJsonDocument::fromJson(network_test_data("route_layer.json").toUtf8()).toVariant().toMap();
  }
};

// Every notify signal of the object, by property name.
std::map<std::string, std::unique_ptr<QSignalSpy>> spies_of(QObject* object)
{
  // The spies are held by pointer because a QSignalSpy is a QObject and can be neither copied nor
  // moved into the map.
  std::map<std::string, std::unique_ptr<QSignalSpy>> spies;
  const QMetaObject* meta = object->metaObject();
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    // The JSON test demands that each spy returned here has fired, so objectName, which comes from
    // QObject itself, and properties that notify through objectChanged must stay out. Properties
    // that share another notify signal each get their own spy on it.
    if (property.hasNotifySignal() && property.notifySignal().name() != "objectChanged" &&
        qstrcmp(property.name(), "objectName") != 0)
      spies[property.name()] = std::make_unique<QSignalSpy>(object, property.notifySignal());
  }
  return spies;
}

TEST_F(Quenfel_route_parameters, waiting_parameters_read_the_cache_defaults_and_what_was_written)
{
  auto parameters = declare<QmlLocalRouteTaskParameters>(
      QStringLiteral("LocalRouteTaskParameters { returnDirections: true; findBestSequence: true }"));
  // With caching on and no runtime object behind the wrapper, the reads below can come from
  // nothing but the cache, so the test stops here if caching is off.
  ASSERT_TRUE(parameters->tnCachingEnabled());
  EXPECT_EQ(parameters->rtRouteTaskParameters(), nullptr);
  EXPECT_TRUE(parameters->returnDirections());
  EXPECT_TRUE(parameters->findBestSequence());

  // None of these were set in the declaration, so they are the defaults a script sees before a
  // network is there.
  EXPECT_TRUE(parameters->useHierarchy());
  EXPECT_TRUE(parameters->returnRoutes());
  EXPECT_TRUE(parameters->ignoreInvalidLocations());
  EXPECT_FALSE(parameters->returnStops());
  EXPECT_FALSE(parameters->returnZ());
  EXPECT_EQ(parameters->restrictUTurns(), QmlEnums::UTurnRestrictionServerDefault);
  EXPECT_EQ(parameters->restrictUTurnsString(), QStringLiteral("default"));
  EXPECT_EQ(parameters->outputLines(), QmlEnums::TNOutputLineServerDefault);
  EXPECT_EQ(parameters->directionsLengthUnit(), QmlEnums::DirectionsLengthUnitKilometers);
  EXPECT_EQ(parameters->directionsLengthUnitString(), QStringLiteral("wexoTNUKilometers"));
  // An unset precision is NaN, which compares unequal even to itself, so it needs isnan() where
  // the written 2.5 further down can be compared directly.
  EXPECT_TRUE(std::isnan(parameters->outputGeometryPrecision()));
  // An unset start time is an invalid QDateTime, not some real moment such as the epoch.
  EXPECT_FALSE(parameters->startTime().isValid());
  // The strict comparison matters: an undefined result would pass == null but fails === null.
  EXPECT_EQ(eval(parameters.get(), "stops === null").toBool(), true);
  EXPECT_EQ(eval(parameters.get(), "pointBarriers === null && polylineBarriers === null && polygonBarriers === null")
                .toBool(),
            true);

  // Written while waiting: the cache answers, with the written type.
  parameters->setDirectionsLengthUnit(QmlEnums::DirectionsLengthUnitMiles);
  // These two writes go through script, so they also cover the conversion of a JavaScript array to
  // a QStringList.
  eval(parameters.get(), "outputGeometryPrecision = 2.5; restrictionAttributeNames = ['Oneway']");
  EXPECT_EQ(parameters->directionsLengthUnitString(), QStringLiteral("wexoTNUMiles"));
  EXPECT_EQ(parameters->outputGeometryPrecision(), 2.5);
  EXPECT_EQ(parameters->restrictionAttributeNames(), QStringList{"Oneway"});

  auto stops = declare<QmlTNFeaturesAsFeature>(QStringLiteral("TNFeaturesAsFeature {}"));
  parameters->setStops(stops.get());
  // The getter hands out a new wrapper that the caller has to delete, hence the unique_ptr.
  std::unique_ptr<QmlTNFeatures> read(parameters->stops());
  ASSERT_TRUE(read);
  // Identity lives in the runtime object: two wrappers at different addresses stand for the same
  // stops, so code must compare rtTNFeatures() and not the wrappers.
  EXPECT_EQ(read->rtTNFeatures(), stops->rtTNFeatures());
  EXPECT_NE(read.get(), stops.get()) << "inputs do not cache their wrappers";
}

TEST_F(Quenfel_route_parameters, shared_setters_announce_every_write_while_the_output_type_compares)
{
  auto parameters = declare<QmlOnlineRouteTaskParameters>(QStringLiteral("OnlineRouteTaskParameters {}"));
  // Each value has the type its property reads back, since the loop compares the variant read with
  // the variant written.
  const std::pair<const char*, QVariant> writes[] = {
      {"returnZ", true},
      {"useHierarchy", false},
      {"outputGeometryPrecision", 1.5},
      {"restrictUTurns", static_cast<int>(QmlEnums::UTurnRestrictionNoBackTrack)},
      {"impedanceAttributeName", QStringLiteral("Minutes")},
      {"accumulateAttributeNames", QStringList{"Miles"}},
      {"returnDirections", true},
      {"directionsLanguage", QStringLiteral("fr")},
      {"startTime", QDateTime::fromMSecsSinceEpoch(Q_INT64_C(4102444800000), Qt::UTC)},
  };
  for (const auto& write : writes) {
    SCOPED_TRACE(write.first);
    const QMetaProperty property = parameters->metaProperty(QLatin1String(write.first));
    // A new spy for each property starts at zero, so the count of 2 belongs to the two writes
    // below alone.
    QSignalSpy changed(parameters.get(), property.notifySignal());
    ASSERT_TRUE(property.write(parameters.get(), write.second));
    // The second write repeats the first value on purpose: a setter that compared would leave the
    // count at 1 or less.
    ASSERT_TRUE(property.write(parameters.get(), write.second));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(property.read(parameters.get()), write.second);
  }

  // The count of 1 after two equal writes shows both halves of the rule: the first write changed
  // the value and was announced, the second was dropped.
  QSignalSpy outputType(parameters.get(), &QmlOnlineRouteTaskParameters::directionsOutputTypeChanged);
  parameters->setDirectionsOutputType(QmlEnums::DirectionsOutputTypeSummaryOnly);
  parameters->setDirectionsOutputType(QmlEnums::DirectionsOutputTypeSummaryOnly);
  EXPECT_EQ(outputType.count(), 1);
  EXPECT_EQ(parameters->directionsOutputTypeString(), QStringLiteral("wexoDOTSummaryOnly"));

  auto value = declare<QmlAttributeParameterValue>(
      QStringLiteral("AttributeParameterValue { attributeName: 'Height'; parameterName: 'Vehicle'; value: '4' }"));
  // Attached after the declaration has assigned Height and 4, so writing the same strings again
  // must leave both counts at 0.
  QSignalSpy names(value.get(), &QmlAttributeParameterValue::attributeNameChanged);
  QSignalSpy values(value.get(), &QmlAttributeParameterValue::valueChanged);
  value->setAttributeName(QStringLiteral("Height"));
  value->setValue(QStringLiteral("4"));
  EXPECT_EQ(names.count(), 0);
  EXPECT_EQ(values.count(), 0);
  value->setValue(QStringLiteral("4.5"));
  EXPECT_EQ(values.count(), 1);
  EXPECT_EQ(value->rtAttributeParameterValue()->value(), QStringLiteral("4.5"));
}

TEST_F(Quenfel_route_parameters, null_stops_warn_reach_the_public_parameters_and_are_announced)
{
  auto parameters = declare<QmlOnlineRouteTaskParameters>(QStringLiteral("OnlineRouteTaskParameters {}"));
  auto stops = declare<QmlTNFeaturesAsFeature>(QStringLiteral("TNFeaturesAsFeature {}"));
  // Real stops go in first, so that the later null has something to replace in the public
  // parameters.
  parameters->setStops(stops.get());
  ASSERT_EQ(parameters->rtRouteTaskParameters()->stops(), stops->rtTNFeatures());
  QSignalSpy changed(parameters.get(), &QmlRouteTaskParameters::stopsChanged);
  Log_capture log;
  // Assigning null is a valid way to clear the stops: the warning is logged, yet the write still
  // goes through and is announced.
  eval(parameters.get(), "stops = null");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(
      log.contains(QStringLiteral("Null value assignment : objectType=OnlineRouteTaskParameters propertyName=stops")));
  EXPECT_EQ(parameters->rtRouteTaskParameters()->stops(), nullptr);
  EXPECT_EQ(eval(parameters.get(), "stops === null").toBool(), true);
}

TEST_F(Quenfel_route_parameters, online_json_reads_the_request_fields_and_writes_the_service_defaults)
{
  auto parameters = declare<QmlOnlineRouteTaskParameters>(QStringLiteral(R"(
OnlineRouteTaskParameters {
  stops: TNFeaturesAsFeature { compressedRequest: true }
  directionsLengthUnit: Enums.DirectionsLengthUnitMiles
  findBestSequence: true
  impedanceAttributeName: "Minutes"
})"));
  auto stops = std::unique_ptr<QmlTNFeatures>(parameters->stops());
  ASSERT_TRUE(stops);
  // The feature is added through the wrapper just read, and still shows up in the request because
  // that wrapper shares its runtime object with the parameters. The cast relies on the getter
  // returning the concrete feature type.
  qobject_cast<QmlTNFeaturesAsFeature*>(stops.get())
      ->addFeature(QVariantMap{{"geometry", QVariantMap{{"x", 1.0}, {"y", 2.0}}}});
  // Read before setJson() below, while the object still holds just what was declared. Values
  // arrive as request text: the boolean true becomes the string "true".
  const QVariantMap fields = eval(parameters.get(), "json").toMap();
  EXPECT_EQ(fields.value("directionsLengthUnits").toString(), QStringLiteral("wexoTNUMiles"));
  EXPECT_EQ(fields.value("findBestSequence").toString(), QStringLiteral("true"));
  EXPECT_EQ(fields.value("impedanceAttributeName").toString(), QStringLiteral("Minutes"));
  EXPECT_TRUE(fields.contains("stops"));
  EXPECT_FALSE(fields.contains("directionsLanguage")) << "unset fields stay out of the request";

  // Attached after the declaration and the read of json, so whatever is counted comes from
  // setJson().
  auto spies = spies_of(parameters.get());
  parameters->setJson(layerDefaults());
  for (const auto& spy : spies)
    EXPECT_EQ(spy.second->count() > 0, true) << spy.first << " was not announced";
  // Of these two, one has a setter that announces every write and the other a setter that
  // compares; a JSON load must announce either exactly once.
  EXPECT_EQ(spies.at("returnZ")->count(), 1);
  EXPECT_EQ(spies.at("directionsOutputType")->count(), 1);
  EXPECT_EQ(parameters->impedanceAttributeName(), QStringLiteral("Minutes"));
  EXPECT_EQ(parameters->restrictUTurns(), QmlEnums::UTurnRestrictionAtDeadEndsOnly);
  // The declaration said miles, so kilometers here proves that the loaded defaults replace values
  // already written. The impedance check above cannot show that, as it was Minutes before too.
  EXPECT_EQ(parameters->directionsLengthUnit(), QmlEnums::DirectionsLengthUnitKilometers);
  EXPECT_EQ(parameters->directionsStyleName(), QStringLiteral("NA Desktop"));
  // No attribute values were declared, so this one was made from the JSON and must be readable
  // from script as an object.
  EXPECT_EQ(eval(parameters.get(), "attributeParameterValues.length").toInt(), 1);
  EXPECT_EQ(eval(parameters.get(), "attributeParameterValues[0].value").toString(), QStringLiteral("Prohibited"));
}

TEST_F(Quenfel_route_parameters, attribute_parameter_values_go_to_the_public_parameters_as_whole_lists)
{
  auto parameters = declare<QmlOnlineRouteTaskParameters>(QStringLiteral(R"(
OnlineRouteTaskParameters {
  attributeParameterValues: [
    AttributeParameterValue { attributeName: "Height"; parameterName: "Vehicle"; value: "4" },
    AttributeParameterValue { attributeName: "Oneway"; parameterName: "Restriction Usage"; value: "Avoid_High" }
  ]
})"));
  Gavlin::RouteTaskParameters* api = parameters->rtRouteTaskParameters();
  // Asserted rather than expected, because the next line indexes entry 1.
  ASSERT_EQ(api->attributeParameterValues().size(), 2);
  EXPECT_EQ(api->attributeParameterValues()[1]->value(), QStringLiteral("Avoid_High"));
  EXPECT_EQ(eval(parameters.get(), "attributeParameterValues[0].parameterName").toString(), QStringLiteral("Vehicle"));

  QSignalSpy changed(parameters.get(), &QmlTNTaskParameters::attributeParameterValuesChanged);
  // Clearing is also a whole-list write: the same public object, fetched once above, must now
  // report no values.
  eval(parameters.get(), "attributeParameterValues = []");
  EXPECT_TRUE(api->attributeParameterValues().isEmpty());
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(eval(parameters.get(), "attributeParameterValues.length").toInt(), 0);
}

// The public parameters hold the values by plain pointer: one whose object
// QML destroys leaves the list, where reading or sending the list went
// through the freed value.
TEST_F(Quenfel_route_parameters, an_attribute_parameter_value_whose_object_goes_leaves_the_list)
{
  auto parameters = declare<QmlOnlineRouteTaskParameters>(QStringLiteral(
      "OnlineRouteTaskParameters { property QtObject holder: QtObject {}; property var gone; property var kept }"));
  // Made from script under holder, so that one value can be destroyed while the parameters live
  // on. The enclosing function keeps make local, while gone and kept resolve to the properties
  // declared above.
  eval(parameters.get(), "(function() {"
                         "  const make = v => Qt.createQmlObject('import Torvik.Runtime 10.26; "
                         "AttributeParameterValue { attributeName: \"Height\"; parameterName: \"Vehicle\"; "
                         "value: \"' + v + '\" }', holder);"
                         "  gone = make('4'); kept = make('5');"
                         "  attributeParameterValues = [gone, kept];"
                         "})()");
  ASSERT_EQ(parameters->rtRouteTaskParameters()->attributeParameterValues().size(), 2);
  QSignalSpy changed(parameters.get(), &QmlTNTaskParameters::attributeParameterValuesChanged);
  eval(parameters.get(), "gone.destroy()");
  // destroy() only schedules the deletion, and no event loop runs here to carry it out, so the
  // deferred delete is delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(changed.count(), 1);
  ASSERT_EQ(eval(parameters.get(), "attributeParameterValues.length").toInt(), 1);
  EXPECT_EQ(eval(parameters.get(), "attributeParameterValues[0].value").toString(), QStringLiteral("5"));
  // The QML list and the public list must shrink together; a check of the former alone would miss
  // a pointer left in the latter.
  ASSERT_EQ(parameters->rtRouteTaskParameters()->attributeParameterValues().size(), 1);
  EXPECT_EQ(parameters->rtRouteTaskParameters()->attributeParameterValues()[0]->value(), QStringLiteral("5"));
  // Nothing is compared: building the request has to get through the remaining list without
  // touching the destroyed value.
  eval(parameters.get(), "JSON.stringify(json)");
}

// A script may assign any number to an enumeration; one that is none of
// its values is refused with a warning and the value held stays, where it
// was stored, announced and sent as an empty request field (such as
// travelDirection=) that the service cannot read.
TEST_F(Quenfel_route_parameters, enumerations_refuse_numbers_that_are_none_of_their_values)
{
  struct Case {
    const char* parameters;
    const char* property;
    // A valid value written first; it must survive each refused number.
    int held;
  };
  const Case cases[] = {
      {"OnlineRouteTaskParameters", "outputGeometryPrecisionUnits", 9},
      {"OnlineRouteTaskParameters", "restrictUTurns", 2},
      {"OnlineRouteTaskParameters", "outputLines", 1},
      {"OnlineRouteTaskParameters", "directionsLengthUnit", 3},
      {"OnlineRouteTaskParameters", "directionsOutputType", 4},
      {"LocalRouteTaskParameters", "restrictUTurns", 3},
      {"LocalRouteTaskParameters", "directionsLengthUnit", 2},
      {"ClosestFacilityTaskParameters", "directionsOutputType", 1},
      {"ClosestFacilityTaskParameters", "directionsLengthUnit", 0},
      {"ClosestFacilityTaskParameters", "travelDirection", 1},
      {"ClosestFacilityTaskParameters", "timeOfDayUsage", 2},
      {"ServiceAreaTaskParameters", "outputPolygons", 2},
      {"ServiceAreaTaskParameters", "trimPolygonDistanceUnits", 10},
      {"ServiceAreaTaskParameters", "travelDirection", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parameters) + "." + c.property);
    // Declared as plain QObject so that one loop serves every parameter type, with properties
    // reached by name.
    auto parameters = declare<QObject>(QString::fromLatin1(c.parameters) + QStringLiteral(" {}"));
    ASSERT_TRUE(parameters);
    // setProperty() returns false for a name the class does not declare, so a mistyped case stops
    // here.
    ASSERT_TRUE(parameters->setProperty(c.property, c.held));
    // The request fields, for the parameters that have them.
    const auto request = [&] { return parameters->property("json").toMap(); };
    // An object without a json property gives an empty map both times, and the final comparison
    // then holds trivially.
    const QVariantMap sent = request();
    const QMetaProperty property =
        parameters->metaObject()->property(parameters->metaObject()->indexOfProperty(c.property));
    QSignalSpy changed(parameters.get(), property.notifySignal());
    Log_capture log;
    // One number above the values, one below, one that is not a number, and one just past the
    // largest int, 2147483647.
    for (const char* number : {"99", "-1", "NaN", "2147483648"}) {
      // The engine itself refuses some of them for some enumerations.
      evaluate(*engine_, parameters.get(), QString::fromLatin1(c.property) + QStringLiteral(" = ") + number);
      EXPECT_EQ(parameters->property(c.property).toInt(), c.held) << number;
    }
    EXPECT_EQ(changed.count(), 0);
    // Four writes are made, but those the engine refuses never reach the setter and log no such
    // warning, so only a lower bound can be checked.
    EXPECT_GE(log.count(QStringLiteral("Invalid value:")), 2) << "99 and -1 at least";
    EXPECT_EQ(request(), sent);
  }
}

} // namespace
