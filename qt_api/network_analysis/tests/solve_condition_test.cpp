// Solve conditions and their texts: every template of the code table, the
// stop names of codes 1 to 3, the lists codes 11, 12 and 15 to 20 index
// (indexes outside them name the index instead of reading past the list),
// and the codes without a message.
#include "qt_api/attribute_parameter_value.h"
#include "qt_api/geometry/point.h"
#include "qt_api/graphic.h"
#include "qt_api/online_route_task_parameters.h"
#include "qt_api/solve_condition.h"
#include "qt_api/stop_graphic.h"
#include "qt_api/tn_features_as_feature.h"
#include "qt_api/tn_features_as_layer.h"

#include <gtest/gtest.h>

using namespace Gavlin;

namespace {

// Builds a new condition for each call, so no details carry over. The parameters may be null.
QStringList messages(SolveCode code, const QList<int>& details, RouteTaskParameters* parameters)
{
  SolveCondition condition(code);
  condition.setDetails(details);
  return condition.messagesForCondition(parameters);
}

} // namespace

TEST(Solve_condition, codes_convert_and_a_default_condition_is_unknown)
{
  SolveCondition condition;
  EXPECT_EQ(condition.solveCode(), SolveCode::UnknownError);
  EXPECT_TRUE(condition.details().isEmpty());
  OnlineRouteTaskParameters parameters;
  EXPECT_TRUE(condition.messagesForCondition(&parameters).isEmpty());
  // Without parameters there are no messages, even for a code whose text takes nothing from them.
  EXPECT_TRUE(messages(SolveCode::InsufficientNumberOfStops, {}, nullptr).isEmpty());
  // Codes 0 to 33 convert; this takes both ends and one between. The next loop takes the
  // neighbours -1 and 34 and one further out, which become UnknownError.
  for (int code : {0, 17, 33})
    EXPECT_EQ(to_solve_code(code), static_cast<SolveCode>(code));
  for (int code : {-1, 34, 40})
    EXPECT_EQ(to_solve_code(code), SolveCode::UnknownError);
  // The cast bypasses to_solve_code(), so a value outside the table reaches the message lookup. It
  // yields one fallback text, while the default condition above yields none.
  EXPECT_EQ(messages(static_cast<SolveCode>(40), {1}, &parameters), QStringList{QStringLiteral("Trevan Error")});
}

TEST(Solve_condition, each_code_gives_its_template)
{
  OnlineRouteTaskParameters parameters;
  // Codes 10, 13 and 14 quote these three settings in their texts; the length unit appears as its
  // request text "wexoTNUMiles", not as the enumerator's name.
  parameters.setImpedanceAttributeName(QStringLiteral("Minutes"));
  parameters.setDirectionsTimeAttributeName(QStringLiteral("TravelTime"));
  parameters.setDirectionsLengthUnit(DirectionsLengthUnit::Miles);
  // A code with its details and the exact messages, in order. Codes are plain ints, cast in the
  // loop below.
  struct Case {
    int code;
    QList<int> details;
    QStringList expected;
  };
  // Codes 4 to 9 give one message per detail, in the order of the details: {3, 1} names index 3
  // first. Without details they give none, as the second case of code 9 shows. The other codes
  // here give a single message whatever the details: code 0 with {5} does not mention 5. Codes
  // that look up a stop or a list entry have their own tests below.
  const QList<Case> cases = {
      {0, {5}, {"Insufficient number of stops"}},
      {4, {3, 1}, {"Point barrer at index 3 was not located", "Point barrer at index 1 was not located"}},
      {5, {2}, {"Point barrier at index 2 has an invalid added cost attribute name"}},
      {6, {2}, {"Line barrier at index 2 has an invalid scaled cost attribute name"}},
      {7, {0}, {"Line barrier at index 0 does not cover any network elements"}},
      {8, {4}, {"Polygon barrier at index 4 has an invalid scaled cost attribute name"}},
      {9, {4}, {"Polygon barrier at index 4 does not cover any network elements"}},
      {9, {}, {}},
      {10, {}, {"Minutes is an invalid impedance attribute"}},
      {13, {}, {"TravelTime is an invalid directions time attribute"}},
      {14, {}, {"wexoTNUMiles is an invalid directions distance attribute"}},
      {21, {}, {"Network has no hierarchy attribute"}},
      {22, {}, {"No path was found between the stops"}},
      {23, {}, {"Undefined input spatial reference"}},
      {24, {}, {"Undefined output spatial reference"}},
      {25, {}, {"Invalid directions style"}},
      {26, {}, {"Invalid directions language"}},
      {27, {}, {"Directions and time attribute mismatch"}},
      {28, {}, {"Invalid directions road class attribute"}},
      {29, {}, {"The earliest supported start time is the unix epoch (January 1st, 1970)."}},
      {30, {}, {"One or more stops has a start time before the unix epoch (January 1st, 1970)."}},
      {31, {}, {"One or more stops has a local time window before the unix epoch (January 1st, 1970)."}},
      {32, {}, {"One or more stops has a UTC time window before the unix epoch (January 1st, 1970)."}},
      {33, {}, {"One or more stops has a time window end that occurs before its time window start."}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(messages(static_cast<SolveCode>(c.code), c.details, &parameters), c.expected) << c.code;
}

TEST(Solve_condition, stop_conditions_name_the_stops_graphics)
{
  TNFeaturesAsFeature stops;
  // Only the first stop has a "Name", so the others must fall back to their index. The graphics
  // are children of the stops object and go with it.
  stops.setFeatures(QList<Graphic*>{
      new StopGraphic(Point(0, 0), QVariantMap{{QStringLiteral("Name"), QStringLiteral("Depot")}}, &stops),
      new StopGraphic(Point(1, 0), &stops), new StopGraphic(Point(2, 0), &stops)});
  OnlineRouteTaskParameters parameters;
  parameters.setStops(&stops);
  // Index 0 finds "Depot"; index 2 finds a graphic without a name and becomes "Stop at index 2".
  EXPECT_EQ(messages(SolveCode::StopUnlocated, {0, 2}, &parameters),
            (QStringList{"Depot was not located", "Stop at index 2 was not located"}));
  EXPECT_EQ(messages(SolveCode::StopLocatedOnNonTraversableElement, {0}, &parameters),
            QStringList{"Depot is located on a non traversable element"});
  // An index outside the graphics, and stops that are no graphics.
  EXPECT_EQ(messages(SolveCode::StopLocatedOnSoftRestrictedElement, {7}, &parameters),
            QStringList{"Stop at index 7 is located on a soft restricted element"});
  TNFeaturesAsLayer layer(QStringLiteral("Stops"));
  // A layer only refers to stops by its name and holds no graphics to look up, so index 0 gives
  // the fallback text.
  parameters.setStops(&layer);
  EXPECT_EQ(messages(SolveCode::StopUnlocated, {0}, &parameters), QStringList{"Stop at index 0 was not located"});
  // Null stops must not be dereferenced; the message falls back to the index in the same way.
  parameters.setStops(nullptr);
  EXPECT_EQ(messages(SolveCode::StopUnlocated, {1}, &parameters), QStringList{"Stop at index 1 was not located"});
}

TEST(Solve_condition, name_conditions_read_the_lists_they_index)
{
  OnlineRouteTaskParameters parameters;
  // With an empty list there is no message at all. This differs from an index outside a filled
  // list, which gives a message that names the index.
  EXPECT_TRUE(messages(SolveCode::InvalidRestrictionAttribute, {0}, &parameters).isEmpty());
  EXPECT_TRUE(messages(SolveCode::InvalidAccumulateAttribute, {0}, &parameters).isEmpty());
  EXPECT_TRUE(messages(SolveCode::InvalidAttributeParametersAttributeName, {0}, &parameters).isEmpty());
  parameters.setRestrictionAttributeNames({QStringLiteral("Oneway"), QStringLiteral("AvoidAvenues")});
  parameters.setAccumulateAttributeNames({QStringLiteral("Minutes")});
  // The value "x" is what the value type and both restriction usage codes quote; the attribute
  // name and parameter name codes quote the other two texts.
  AttributeParameterValue lanes(QStringLiteral("Minutes"), QStringLiteral("Lanes"), QStringLiteral("x"));
  // The list holds pointers to objects it does not own here, and may hold null. Index 1 is inside
  // the list but null, so details {0, 1} give just the message for "Minutes".
  parameters.setAttributeParameterValues({&lanes, nullptr});
  // A filled list without details gives no messages either.
  EXPECT_TRUE(messages(SolveCode::InvalidRestrictionAttribute, {}, &parameters).isEmpty());

  // The expected messages follow the order of the details, not of the list: {1, 0} names
  // "AvoidAvenues" before "Oneway".
  struct Case {
    SolveCode code;
    QList<int> details;
    QStringList expected;
  };
  // The restriction and parameter value lists have two entries each, so index 2 is the first one
  // past the end, and -1 tries the other side. Such an index becomes "index 2" in place of the
  // name, whereas the null entry at index 1 produces no message. The soft restriction code reads
  // the restriction names too, but sets them into the middle of its sentence.
  const QList<Case> cases = {
      {SolveCode::InvalidRestrictionAttribute,
       {1, 0},
       {"AvoidAvenues is an invalid restriction attribute", "Oneway is an invalid restriction attribute"}},
      {SolveCode::TraversedSoftRestrictionElement,
       {1},
       {"Elements with soft restriction: AvoidAvenues were traversed"}},
      {SolveCode::InvalidAccumulateAttribute, {0}, {"Minutes is an invalid accumulate attribute"}},
      {SolveCode::InvalidAttributeParametersAttributeName,
       {0, 1},
       {"Minutes is an invalid attribute parameter value attribute name"}},
      {SolveCode::InvalidAttributeParametersParameterName,
       {0},
       {"Lanes is an invalid attribute parameter value parameter value"}},
      {SolveCode::InvalidAttributeParametersValueType, {0}, {"x is an invalid attribute paramater value type"}},
      {SolveCode::InvalidAttributeParametersRestrictionUsage,
       {0},
       {"x is an invalid attribute parameter restrictions usage value"}},
      {SolveCode::NuetralAttributeParametersRestrictionUsageValue,
       {0},
       {"x is a neutral attribute parameter restrictions usage value"}},
      // Indexes the lists do not hold.
      {SolveCode::InvalidRestrictionAttribute,
       {2, -1},
       {"index 2 is an invalid restriction attribute", "index -1 is an invalid restriction attribute"}},
      {SolveCode::InvalidAccumulateAttribute, {5}, {"index 5 is an invalid accumulate attribute"}},
      {SolveCode::TraversedSoftRestrictionElement, {9}, {"Elements with soft restriction: index 9 were traversed"}},
      {SolveCode::InvalidAttributeParametersValueType, {2}, {"index 2 is an invalid attribute paramater value type"}},
  };
  // The numeric code is printed on failure because all cases share this one expectation.
  for (const Case& c : cases)
    EXPECT_EQ(messages(c.code, c.details, &parameters), c.expected) << static_cast<int>(c.code);
}
