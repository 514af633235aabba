// Closest-facility and service-area parameters from QML: writes that
// compare with the value held (a NaN always differs), break lists, the
// 64-bit time of day, the facility inputs, the JSON in both directions,
// and cut-offs and breaks that are no finite numbers kept out of the
// request.
#include "declaring_test.h"
#include "network_test_data.h"
#include "signal_recorder.h"

#include <TorvikRuntimeLib/TN/qml_closest_facility_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_service_area_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_tn_features.h>

#include <QJsonDocument>
#include <QSignalSpy>

using namespace Quenfel_test;

namespace {

// The tests pair two ways of driving a wrapper: `eval` runs a script in the scope of a declared
// object, as QML code would write it, and the C++ getters then read the outcome. Spies and
// recorders are made after the declaration, so its own property writes are never counted.
class Quenfel_facility_area_parameters : public Declaring_test {
protected:
  // Parses the file anew for each call. Text that does not parse gives a null document and so an
  // empty map with no failure here; the value checks that follow `setJson` are what would show it.
  QVariantMap layerDefaults()
  {
    return QJsonDocument::fromJson(network_test_data("route_layer.json").toUtf8()).toVariant().toMap();
  }
  // The request of parameters that have one facility (a request needs it).
  template <typename W>
  QVariantMap requestOf(W* parameters)
  {
    // This wrapper is a local and dies on return, which is why the parameters are given null again
    // before that.
    auto facilities = declare<QmlTNFeaturesAsFeature>(QStringLiteral("TNFeaturesAsFeature {}"));
    facilities->addFeature(QVariantMap{{"geometry", QVariantMap{{"x", 1.0}, {"y", 2.0}}}});
    parameters->setFacilities(facilities.get());
    const QVariantMap fields = parameters->json();
    // The order matters: the request is read while the facility is still set, and the input is
    // then detached before its wrapper goes. For closest-facility parameters this null write logs
    // a warning of its own, so a test that captures the log around this helper must look for a
    // specific phrase.
    parameters->setFacilities(nullptr);
    return fields;
  }
};

// A setter signals only for a real difference. For lists that means a different length or a
// different element, and both cases are tried.
TEST_F(Quenfel_facility_area_parameters, cutoff_and_breaks_announce_only_changes)
{
  auto facility =
      declare<QmlClosestFacilityTaskParameters>(QStringLiteral("ClosestFacilityTaskParameters { defaultCutoff: 15 }"));
  QSignalSpy cutoff(facility.get(), &QmlClosestFacilityTaskParameters::defaultCutoffChanged);
  eval(facility.get(), "defaultCutoff = 15");
  EXPECT_EQ(cutoff.count(), 0);
  // From 15 to NaN is the first change. The second write compares NaN with NaN, which are unequal
  // under floating-point rules, so it signals again and the count reaches 2.
  eval(facility.get(), "defaultCutoff = NaN; defaultCutoff = NaN");
  EXPECT_EQ(cutoff.count(), 2) << "a NaN differs from every value, itself too";

  auto area =
      declare<QmlServiceAreaTaskParameters>(QStringLiteral("ServiceAreaTaskParameters { defaultBreaks: [1, 2, 3] }"));
  QSignalSpy breaks(area.get(), &QmlServiceAreaTaskParameters::defaultBreaksChanged);
  eval(area.get(), "defaultBreaks = [1, 2, 3]");
  EXPECT_EQ(breaks.count(), 0);
  // The spy's count is cumulative: 0 after the equal list, 1 here where only the length differs, 2
  // below where the length stays at two and the last element goes from 2 to 2.5.
  eval(area.get(), "defaultBreaks = [1, 2]");
  EXPECT_EQ(breaks.count(), 1);
  eval(area.get(), "defaultBreaks = [1, 2.5]");
  EXPECT_EQ(breaks.count(), 2);
  EXPECT_EQ(area->defaultBreaks(), (QList<double>{1, 2.5}));

  QSignalSpy excluded(area.get(), &QmlServiceAreaTaskParameters::excludeSourcesFromPolygonsChanged);
  // Two equal writes in one script: the first changes the value held, the second finds it equal,
  // so one signal is expected.
  eval(area.get(), "excludeSourcesFromPolygons = ['Ferries']; excludeSourcesFromPolygons = ['Ferries']");
  EXPECT_EQ(excluded.count(), 1);
}

// The property is text in QML and a 64-bit integer in the public parameters. 4102444800123 is far
// above 4294967295, the largest unsigned 32-bit value, so any narrowing on the way would show in
// the numbers read back.
TEST_F(Quenfel_facility_area_parameters, time_of_day_keeps_every_digit)
{
  auto facility = declare<QmlClosestFacilityTaskParameters>(QStringLiteral("ClosestFacilityTaskParameters {}"));
  auto area = declare<QmlServiceAreaTaskParameters>(QStringLiteral("ServiceAreaTaskParameters {}"));
  QSignalSpy facilityTime(facility.get(), &QmlClosestFacilityTaskParameters::timeOfDayChanged);
  QSignalSpy areaTime(area.get(), &QmlServiceAreaTaskParameters::timeOfDayChanged);
  // The second pass writes the same text again, so the two spies below must still stand at one
  // signal each.
  for (int i = 0; i < 2; ++i) {
    eval(facility.get(), "timeOfDay = '4102444800123'");
    eval(area.get(), "timeOfDay = '4102444800123'");
  }
  EXPECT_EQ(facility->timeOfDay(), QStringLiteral("4102444800123"));
  EXPECT_EQ(facility->rtClosestFacilityTaskParameters()->timeOfDay(), Q_INT64_C(4102444800123));
  EXPECT_EQ(area->rtServiceAreaTaskParameters()->timeOfDay(), Q_INT64_C(4102444800123));
  EXPECT_EQ(facilityTime.count(), 1);
  EXPECT_EQ(areaTime.count(), 1);
  // Text that is no number does not leave the old time in place: it is taken as zero, and reads
  // back as "0".
  eval(facility.get(), "timeOfDay = 'noon'");
  EXPECT_EQ(facility->timeOfDay(), QStringLiteral("0"));
}

TEST_F(Quenfel_facility_area_parameters, facilities_read_new_wrappers_of_the_input_held)
{
  auto parameters = declare<QmlClosestFacilityTaskParameters>(QStringLiteral("ClosestFacilityTaskParameters {}"));
  EXPECT_EQ(eval(parameters.get(), "facilities === null").toBool(), true);
  auto input = declare<QmlTNFeaturesAsFeature>(QStringLiteral("TNFeaturesAsFeature {}"));
  parameters->setFacilities(input.get());
  // Each read makes a wrapper that the caller must delete, hence the unique_ptr. The wrappers
  // differ, yet both lead to the one runtime object of the input, and the cast below shows that
  // the concrete kind survives the round trip.
  std::unique_ptr<QmlTNFeatures> first(parameters->facilities());
  std::unique_ptr<QmlTNFeatures> second(parameters->facilities());
  ASSERT_TRUE(qobject_cast<QmlTNFeaturesAsFeature*>(first.get()));
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->rtTNFeatures(), input->rtTNFeatures());
  EXPECT_EQ(second->rtTNFeatures(), input->rtTNFeatures());

  // Made after the input was set, so it counts only the null write.
  QSignalSpy changed(parameters.get(), &QmlClosestFacilityTaskParameters::facilitiesChanged);
  Log_capture log;
  parameters->setFacilities(nullptr);
  EXPECT_EQ(changed.count(), 1);
  // The warning does not stop the write: the change is signalled once and the public parameters
  // end up holding null.
  EXPECT_TRUE(log.contains(
      QStringLiteral("Null value assignment : objectType=ClosestFacilityTaskParameters propertyName=facilities")));
  EXPECT_EQ(parameters->rtClosestFacilityTaskParameters()->facilities(), nullptr);
}

TEST_F(Quenfel_facility_area_parameters, json_writes_announce_every_property_base_first)
{
  auto facility = declare<QmlClosestFacilityTaskParameters>(QStringLiteral("ClosestFacilityTaskParameters {}"));
  auto area = declare<QmlServiceAreaTaskParameters>(QStringLiteral("ServiceAreaTaskParameters {}"));
  // The shared parameters' signals, in their order, come first.
  const QStringList base{"returnZChanged",
                         "useHierarchyChanged",
                         "outputGeometryPrecisionChanged",
                         "outputGeometryPrecisionUnitsChanged",
                         "restrictUTurnsChanged",
                         "restrictionAttributeNamesChanged",
                         "impedanceAttributeNameChanged",
                         "accumulateAttributeNamesChanged",
                         "outputLinesChanged",
                         "outSpatialReferenceChanged",
                         "returnPointBarriersChanged",
                         "returnPolylineBarriersChanged",
                         "returnPolygonBarriersChanged",
                         "attributeParameterValuesChanged",
                         "pointBarriersChanged",
                         "polylineBarriersChanged",
                         "polygonBarriersChanged"};
  // Each wrapper is paired with the signals of its own class; the expected sequence is `base`
  // followed by that list. The common base pointer lets one loop serve both. Adding a property to
  // either class, or moving its signal, means changing the list here at the same position.
  const std::pair<QmlTNTaskParameters*, QStringList> cases[] = {
      {facility.get(),
       {"facilitiesChanged", "incidentsChanged", "returnDirectionsChanged", "directionsLanguageChanged",
        "directionsOutputTypeChanged", "directionsStyleNameChanged", "directionsLengthUnitChanged",
        "directionsTimeAttributeNameChanged", "returnCFRoutesChanged", "returnFacilitiesChanged",
        "returnIncidentsChanged", "defaultCutoffChanged", "defaultTargetFacilityCountChanged", "travelDirectionChanged",
        "timeOfDayChanged", "timeOfDayUsageChanged"}},
      {area.get(),
       {"facilitiesChanged", "defaultBreaksChanged", "excludeSourcesFromPolygonsChanged",
        "mergeSimilarPolygonRangesChanged", "outputPolygonsChanged", "overlapLinesChanged", "overlapPolygonsChanged",
        "splitLinesAtBreaksChanged", "splitPolygonsAtBreaksChanged", "trimOuterPolygonChanged",
        "trimPolygonDistanceChanged", "trimPolygonDistanceUnitsChanged", "isReturnFacilitiesChanged",
        "timeOfDayChanged", "travelDirectionChanged"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first->metaObject()->className());
    // A new recorder for each wrapper, connected just before the write, so the names hold nothing
    // but what `setJson` emits.
    Signal_recorder recorder(c.first);
    c.first->setJson(layerDefaults());
    // The lists are compared whole, so a missing, extra, repeated or misplaced signal fails the
    // test.
    EXPECT_EQ(recorder.names, base + c.second);
  }
  // The signals alone would not prove that values arrived, so a few are read back from both
  // wrappers. The one JSON object fed both; each took the fields it knows.
  EXPECT_EQ(facility->defaultCutoff(), 15.0);
  EXPECT_EQ(facility->defaultTargetFacilityCount(), 2);
  EXPECT_EQ(facility->travelDirection(), QmlEnums::TNTravelDirectionToFacility);
  EXPECT_EQ(facility->timeOfDay(), QStringLiteral("1767225600000"));
  EXPECT_EQ(area->defaultBreaks(), (QList<double>{5, 10}));
  EXPECT_EQ(area->outputPolygons(), QmlEnums::TNOutputPolygonDetailed);
  EXPECT_EQ(area->trimPolygonDistanceUnits(), QmlEnums::WexoUnitMeters);
}

TEST_F(Quenfel_facility_area_parameters, output_polygons_server_default_reads_default)
{
  auto area = declare<QmlServiceAreaTaskParameters>(
      QStringLiteral("ServiceAreaTaskParameters { outputPolygons: Enums.TNOutputPolygonSimplified }"));
  EXPECT_EQ(area->outputPolygonsString(), QStringLiteral("wexoTNOutputPolygonSimplified"));
  // An enum value the server is left to decide has no name of its own in the text form: it reads
  // "default", just as the travel direction does, which nothing has set here.
  area->setOutputPolygons(QmlEnums::TNOutputPolygonServerDefault);
  EXPECT_EQ(area->outputPolygonsString(), QStringLiteral("default"));
  EXPECT_EQ(area->travelDirectionString(), QStringLiteral("default"));
}

TEST_F(Quenfel_facility_area_parameters, cutoffs_and_breaks_that_are_no_numbers_stay_out_of_the_request)
{
  auto facility = declare<QmlClosestFacilityTaskParameters>(QStringLiteral("ClosestFacilityTaskParameters {}"));
  auto area = declare<QmlServiceAreaTaskParameters>(QStringLiteral("ServiceAreaTaskParameters {}"));
  struct Case {
    const char* script;
    const char* field;
    // `QVariantMap::value` returns an invalid QVariant for a key that is absent, so one equality
    // check covers both a sent value and a field left out.
    QVariant sent; // invalid: not sent
  };
  // One wrapper runs through all the rows, so each row starts with the value the row before left.
  // The infinities therefore also show that the 12.5 sent earlier is not sent again. A finite
  // cut-off goes out as text padded with zeros, not as a number.
  const Case facilityCases[] = {
      {"defaultCutoff = 12.5", "defaultCutoff", QStringLiteral("12.50000000000000")},
      {"defaultCutoff = Infinity", "defaultCutoff", QVariant()},
      {"defaultCutoff = -Infinity", "defaultCutoff", QVariant()},
      {"defaultCutoff = NaN", "defaultCutoff", QVariant()},
  };
  for (const Case& c : facilityCases) {
    SCOPED_TRACE(c.script);
    // Opened inside the loop and before the script runs, so it catches a warning from the write or
    // from building the request, and none from an earlier row.
    Log_capture log;
    eval(facility.get(), c.script);
    const QVariantMap fields = requestOf(facility.get());
    EXPECT_EQ(fields.value(QLatin1String(c.field)), c.sent);
    // A warning is expected exactly when nothing is sent. For the cut-off the two go together,
    // because there is only one number to drop.
    EXPECT_EQ(log.contains(QStringLiteral("is no finite number")), !c.sent.isValid());
  }
  // Breaks are filtered one by one: from [5, Infinity, NaN, 10] the two finite ones remain, in
  // order, as "5,10". When none remains, as for [NaN], the whole field is left out rather than
  // sent as an empty text.
  const Case areaCases[] = {
      {"defaultBreaks = [5, 10]", "defaultBreaks", QStringLiteral("5,10")},
      {"defaultBreaks = [5, Infinity, NaN, 10]", "defaultBreaks", QStringLiteral("5,10")},
      {"defaultBreaks = [NaN]", "defaultBreaks", QVariant()},
  };
  for (const Case& c : areaCases) {
    SCOPED_TRACE(c.script);
    Log_capture log;
    eval(area.get(), c.script);
    const QVariantMap fields = requestOf(area.get());
    EXPECT_EQ(fields.value(QLatin1String(c.field)), c.sent);
    // Here a value can be sent and a warning logged as well, so `sent` cannot tell which rows
    // warn. The script text does: only "NaN" contributes a capital N, since "Infinity" and
    // "defaultBreaks" have none. A new row must contain one just when it expects the warning.
    EXPECT_EQ(log.contains(QStringLiteral("is no finite number")),
              QString::fromLatin1(c.script).contains(QLatin1String("N")));
  }
}

} // namespace
