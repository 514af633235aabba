// The common request fields of every solve, each case against the map
// written down in data/common_request_params.json (read with Qt's own JSON
// reader, not ours), and the texts of the network enumerations.
#include "tn_task_parameters_impl.h"
#include "test_data_dir.h"

#include "qt_api/attribute_parameter_value.h"
#include "qt_api/geometry/point.h"
#include "qt_api/json_conversion.h"
#include "qt_api/stop_graphic.h"
#include "qt_api/tn_features_as_feature.h"
#include "qt_api/tn_features_as_layer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

using namespace Gavlin;

namespace {

// Reads the file anew on each call. A failed open is recorded but does not stop the caller:
// reading then yields no bytes and the result is an empty object, so the count check and the first
// name lookup in the test below fail too.
QJsonObject expected_cases()
{
  // The macro must expand to a string literal, since it is joined to the file name at compile
  // time.
  QFile file(QStringLiteral(NETWORK_ANALYSIS_TEST_DATA "/common_request_params.json"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QJsonDocument::fromJson(file.readAll()).object();
}

// One row of the request table. The name is both the key of the written case and the label in
// failure output; the function changes a fresh parameters object, and gives any QObject it creates
// to the owner, which deletes it when the case ends.
struct Request_case {
  const char* name;
  std::function<void(TNTaskParameters&, QObject& owner)> set;
};

} // namespace

TEST(Tn_task_parameters, a_new_object_is_unset_everywhere)
{
  const TNTaskParameters parameters;
  EXPECT_EQ(parameters.pointBarriers(), nullptr);
  EXPECT_EQ(parameters.polylineBarriers(), nullptr);
  EXPECT_EQ(parameters.polygonBarriers(), nullptr);
  EXPECT_TRUE(parameters.attributeParameterValues().isEmpty());
  // Joined into one expectation, so a failure says that some flag starts as true but not which
  // one.
  EXPECT_FALSE(parameters.isReturnPointBarriers() || parameters.isReturnPolylineBarriers() ||
               parameters.isReturnPolygonBarriers() || parameters.isReturnZ());
  EXPECT_TRUE(parameters.outSpatialReference().isEmpty());
  EXPECT_EQ(parameters.outputLines(), TNOutputLine::ServerDefault);
  EXPECT_EQ(parameters.restrictUTurns(), UTurnRestriction::ServerDefault);
  EXPECT_FALSE(parameters.useHierarchy());
  // NaN stands for a precision that was not set. It compares unequal even to itself, so an
  // equality check could not be used here.
  EXPECT_TRUE(std::isnan(parameters.outputGeometryPrecision()));
  EXPECT_EQ(parameters.outputGeometryPrecisionUnits(), WexoUnitUnknown);
  // Unset fields are left out of the request altogether; no member is written with a default
  // value.
  EXPECT_TRUE(parameters.getImpl()->generate_common_request_params().isEmpty());
}

TEST(Tn_task_parameters, common_request_fields_match_the_written_cases)
{
  const QJsonObject expected = expected_cases();
  const std::vector<Request_case> cases = {
      {"fresh", [](TNTaskParameters&, QObject&) {}},
      {"hierarchy_false", [](TNTaskParameters& p, QObject&) { p.setUseHierarchy(false); }},
      {"hierarchy_true", [](TNTaskParameters& p, QObject&) { p.setUseHierarchy(true); }},
      {"precision_zero", [](TNTaskParameters& p, QObject&) { p.setOutputGeometryPrecision(0.0); }},
      {"precision_nan",
       [](TNTaskParameters& p, QObject&) { p.setOutputGeometryPrecision(std::numeric_limits<double>::quiet_NaN()); }},
      {"unit_meters", [](TNTaskParameters& p, QObject&) { p.setOutputGeometryPrecisionUnits(WexoUnitMeters); }},
      {"unit_unknown", [](TNTaskParameters& p, QObject&) { p.setOutputGeometryPrecisionUnits(WexoUnitUnknown); }},
      {"allow_backtrack", [](TNTaskParameters& p, QObject&) { p.setRestrictUTurns(UTurnRestriction::AllowBacktrack); }},
      {"u_turn_default", [](TNTaskParameters& p, QObject&) { p.setRestrictUTurns(UTurnRestriction::ServerDefault); }},
      {"u_turn_out_of_range",
       [](TNTaskParameters& p, QObject&) { p.setRestrictUTurns(static_cast<UTurnRestriction>(9)); }},
      {"out_sr", [](TNTaskParameters& p, QObject&) { p.setOutSpatialReference(SpatialReference(4326)); }},
      {"return_flags",
       [](TNTaskParameters& p, QObject&) {
         p.setReturnPointBarriers(true);
         p.setReturnPolylineBarriers(true);
         p.setReturnPolygonBarriers(true);
         p.setReturnZ(true);
       }},
      {"false_flags",
       [](TNTaskParameters& p, QObject&) {
         // Sets the flags to the value they already start with, so the written case settles what
         // an explicit false sends.
         p.setReturnPointBarriers(false);
         p.setReturnZ(false);
         p.setOutputLines(TNOutputLine::TrueShape); // sent by the derived builders only
       }},
      {"names",
       [](TNTaskParameters& p, QObject&) {
         p.setAccumulateAttributeNames({QStringLiteral("Miles"), QStringLiteral("Minutes")});
         p.setImpedanceAttributeName(QStringLiteral("Minutes"));
         p.setRestrictionAttributeNames({QStringLiteral("Oneway"), QStringLiteral("No Trucks")});
       }},
      {"attribute_values",
       [](TNTaskParameters& p, QObject& owner) {
         // The list has a null entry between two filled ones, and the last entry has a null value
         // text; the written case fixes how each of them is sent.
         p.setAttributeParameterValues(
             {new AttributeParameterValue(QStringLiteral("Height"), QStringLiteral("Vehicle"), QStringLiteral("4.5"),
                                          &owner),
              nullptr,
              new AttributeParameterValue(QStringLiteral("Oneway"), QStringLiteral("Restriction Usage"),
                                          QStringLiteral("Prohibited"), &owner),
              new AttributeParameterValue(QStringLiteral("Weight"), QStringLiteral("Vehicle"), QString(), &owner)});
       }},
      {"only_null_values",
       [](TNTaskParameters& p, QObject&) {
         // Differs from an empty list: there are two entries, but none that has anything to send.
         p.setAttributeParameterValues({nullptr, nullptr});
       }},
      {"compressed_barriers",
       [](TNTaskParameters& p, QObject& owner) {
         auto* barriers = new TNFeaturesAsFeature(&owner);
         barriers->addFeature(new StopGraphic(Point(1, 2), &owner));
         barriers->addFeature(new StopGraphic(Point(3.5, -4), &owner));
         barriers->setCompressedRequest(true);
         // The parameters only keep this pointer, so the barriers must stay alive until the
         // request map has been built; the owner sees to that.
         p.setPointBarriers(barriers);
       }},
      {"plain_barriers", [](TNTaskParameters& p, QObject& owner) { p.setPointBarriers(new TNFeatures(&owner)); }},
      {"feature_barriers",
       [](TNTaskParameters& p, QObject& owner) { p.setPolylineBarriers(new TNFeaturesAsFeature(&owner)); }},
      {"layer_barriers",
       [](TNTaskParameters& p, QObject& owner) {
         p.setPolygonBarriers(new TNFeaturesAsLayer(QStringLiteral("Barriers"), &owner));
       }},
  };
  // Together with the name lookup in the loop, this makes table and file match one to one, as the
  // names in the table are distinct: a case written in the file but not run here changes the
  // count.
  EXPECT_EQ(static_cast<int>(cases.size()), expected.size()) << "every written case runs";
  for (const Request_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the parameters and so destroyed after them: the barriers and values stay
    // alive as long as the object that points to them. Both are new for each case, so no setting
    // carries over to the next.
    QObject owner;
    TNTaskParameters parameters;
    c.set(parameters, owner);
    // The map goes through the library's own JSON writer and back through Qt's reader, so the
    // comparison is of members and values and does not depend on spacing or member order.
    const QString written = variant_map_to_json(parameters.getImpl()->generate_common_request_params());
    const QJsonDocument actual = QJsonDocument::fromJson(written.toUtf8());
    // A failed ASSERT leaves the whole test, so the remaining cases do not run; a failed EXPECT at
    // the end of the loop lets them go on.
    ASSERT_TRUE(actual.isObject()) << written.toStdString();
    // Without this check a misspelt name could pass: a missing key reads as an empty object, which
    // equals the request of a case that sends nothing.
    ASSERT_TRUE(expected.contains(QLatin1String(c.name)));
    EXPECT_EQ(actual.object(), expected.value(QLatin1String(c.name)).toObject()) << written.toStdString();
  }
}

TEST(Tn_task_parameters, pointers_are_kept_not_owned)
{
  // Neither object has a parent, so the test is their sole owner. Had the parameters deleted them
  // as well, they would be destroyed twice.
  auto barriers = std::make_unique<TNFeatures>();
  auto value = std::make_unique<AttributeParameterValue>();
  {
    // The inner scope ends the life of the parameters before the two objects are read again.
    TNTaskParameters parameters;
    parameters.setPointBarriers(barriers.get());
    parameters.setAttributeParameterValues({value.get()});
    EXPECT_EQ(parameters.pointBarriers(), barriers.get());
    // Reading by value(0) gives null for an empty list, so a lost entry shows as a failed
    // comparison and not as an out-of-range access.
    EXPECT_EQ(parameters.attributeParameterValues().value(0), value.get());
  }
  // Destroying the parameters left both alive (the sanitizers would tell).
  EXPECT_EQ(barriers->toJson(), QString());
  EXPECT_TRUE(value->attributeName().isEmpty());
}

TEST(Tn_task_parameters, enumeration_texts_both_ways)
{
  using P = TNTaskParameters;
  // In these lists the position of a text is the numeric value of its enumerator, so the order
  // matters: "wexoTNOutputLineTrueShape" at index 2 must be what value 2 converts to.
  const QStringList line = {"wexoTNOutputLineNone", "wexoTNOutputLineStraight", "wexoTNOutputLineTrueShape",
                            "wexoTNOutputLineTrueShapeWithMeasure", "default"};
  const QStringList u_turn = {"wexoNFSBAllowBacktrack", "wexoNFSBAtDeadEndsOnly", "wexoNFSBNoBacktrack",
                              "wexoNFSBAtDeadEndsAndIntersections", "default"};
  const QStringList polygon = {"wexoTNOutputPolygonNone", "wexoTNOutputPolygonSimplified",
                               "wexoTNOutputPolygonDetailed", "default"};
  const QStringList travel = {"wexoTNTravelDirectionFromFacility", "wexoTNTravelDirectionToFacility", "default"};
  // The one list without "default": an unknown text reads as 3 here, the position of
  // "wexoDOTStandard".
  const QStringList output = {"wexoDOTComplete", "wexoDOTCompleteNoEvents", "wexoDOTInstructionsOnly",
                              "wexoDOTStandard", "wexoDOTSummaryOnly"};
  const QStringList length = {"wexoTNUFeet",          "wexoTNUKilometers", "wexoTNUMeters", "wexoTNUMiles",
                              "wexoTNUNauticalMiles", "wexoTNUYards",      "default"};
  const QStringList time = {"wexoTNTimeOfDayUseAsStartTime", "wexoTNTimeOfDayUseAsEndTime", "wexoTNTimeOfDayNotUsed",
                            "default"};
  // One row per enumeration. Values pass as int so that converters of different enumeration types
  // fit the same table.
  struct Converter {
    QStringList texts;
    std::function<QString(int)> to_text;
    std::function<int(const QString&)> to_value;
    // Null for the first four rows, a real text for the last three: the converters do not all
    // treat an out-of-range value alike.
    QString out_of_range_text;
    // What an unrecognized text converts to. In the rows that have "default" it is also the index
    // of that text, for example 6 for the length units.
    int unknown_value;
  };
  const std::vector<Converter> converters = {
      {line, [](int v) { return P::TNOutputLineToString(static_cast<TNOutputLine>(v)); },
       [](const QString& t) { return static_cast<int>(P::StringToTNOutputLine(t)); }, QString(), 4},
      {u_turn, [](int v) { return P::UTurnRestrictionToString(static_cast<UTurnRestriction>(v)); },
       [](const QString& t) { return static_cast<int>(P::StringToUTurnRestriction(t)); }, QString(), 4},
      {polygon, [](int v) { return P::TNOutputPolygonToString(static_cast<TNOutputPolygon>(v)); },
       [](const QString& t) { return static_cast<int>(P::StringToTNOutputPolygon(t)); }, QString(), 3},
      {travel, [](int v) { return P::TNTravelDirectionToString(static_cast<TNTravelDirection>(v)); },
       [](const QString& t) { return static_cast<int>(P::StringToTNTravelDirection(t)); }, QString(), 2},
      {output, [](int v) { return P::DirectionsOutputTypeToString(static_cast<DirectionsOutputType>(v)); },
       [](const QString& t) { return static_cast<int>(P::StringToDirectionsOutputType(t)); },
       QStringLiteral("wexoDOTStandard"), 3},
      {length, [](int v) { return P::DirectionsLengthUnitToString(static_cast<DirectionsLengthUnit>(v)); },
       [](const QString& t) { return static_cast<int>(P::StringToDirectionsLengthUnit(t)); }, QStringLiteral("default"),
       6},
      {time, [](int v) { return P::TNTimeOfDayUsageToString(static_cast<TNTimeOfDayUsage>(v)); },
       [](const QString& t) { return static_cast<int>(P::StringToTNTimeOfDayUsage(t)); }, QStringLiteral("default"), 3},
  };
  for (const Converter& c : converters) {
    SCOPED_TRACE(c.texts.first().toStdString());
    for (int v = 0; v < c.texts.size(); ++v) {
      EXPECT_EQ(c.to_text(v), c.texts[v]);
      // "default" reads as an unknown text does.
      EXPECT_EQ(c.to_value(c.texts[v]), c.texts[v] == QLatin1String("default") ? c.unknown_value : v);
    }
    // Just below the range, just past its end and far beyond it; for the five line texts these are
    // -1, 5 and 1000.
    for (int v : {-1, static_cast<int>(c.texts.size()), 1000}) {
      EXPECT_EQ(c.to_text(v), c.out_of_range_text);
      // Checked separately because a null and an empty QString compare equal, so the line above
      // would not tell them apart.
      EXPECT_EQ(c.to_text(v).isNull(), c.out_of_range_text.isNull());
    }
    // The first text has the value 0 and no row has 0 as its unknown value, so a converter that
    // ignored case would be caught.
    EXPECT_EQ(c.to_value(c.texts.first().toUpper()), c.unknown_value) << "texts compare case-sensitively";
    EXPECT_EQ(c.to_value(QString()), c.unknown_value);
  }
  // The loop compares only numbers and texts; this ties a text to an enumerator by its name.
  EXPECT_EQ(P::StringToDirectionsOutputType(QStringLiteral("wexoDOTSummaryOnly")), DirectionsOutputType::SummaryOnly);
}
