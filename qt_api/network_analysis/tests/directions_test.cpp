// Directions values: the service texts of string types and maneuvers, the
// reader of a directions feature, the kept geometry, and copies that never
// share (moved-from values read as empty ones).
#include "qt_api/closest_facility_task_parameters.h"
#include "qt_api/directions_event.h"
#include "qt_api/geometry/polyline.h"
#include "qt_api/online_route_task_parameters.h"
#include "qt_api/routing_direction.h"
#include "qt_api/service_area_task_parameters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Gavlin;

namespace {

// Six entries, of which two survive: an empty text, an empty type, an empty object and a plain
// string are dropped, while the upper-case type is still recognised. The geometry text has factor
// 1, a first point (2, 3) and a step of (1, 1), so its second point is (3, 4).
const char* const direction_json = R"({
  "attributes": {"length": 1.5, "time": 2.25, "ETA": 1767225600000, "maneuverType": "wexoDMTTurnLeft",
                 "text": "Turn left on Main St"},
  "compressedGeometry": "+1+2+3+1+1",
  "strings": [{"string": "Main St", "stringType": "wexoDSTStreetName"},
              {"string": "", "stringType": "wexoDSTTime"},
              {"string": "5 min", "stringType": ""},
              {},
              "not an object",
              {"string": "Exit 4", "stringType": "WEXODSTEXIT"}]
})";

} // namespace

// Checks the conversion in both directions for each type and then what happens just outside the
// known range.
TEST(Directions_string, types_parse_without_case_and_print)
{
  // The order matters: a text's position is cast to the enum value, so "wexoDSTGeneral" stands for
  // 0 and "wexoDSTExit" for 17. A new type has to be added at its enum position, along with the
  // count below.
  const QStringList texts = {"wexoDSTGeneral",
                             "wexoDSTDepart",
                             "wexoDSTArrive",
                             "wexoDSTLength",
                             "wexoDSTTime",
                             "wexoDSTSummary",
                             "wexoDSTTimeWindow",
                             "wexoDSTViolationTime",
                             "wexoDSTWaitTime",
                             "wexoDSTServiceTime",
                             "wexoDSTEstimatedArrivalTime",
                             "wexoDSTCumulativeLength",
                             "wexoDSTStreetName",
                             "wexoDSTAltName",
                             "wexoDSTBranch",
                             "wexoDSTToward",
                             "wexoDSTCrossStreet",
                             "wexoDSTExit"};
  ASSERT_EQ(texts.size(), 18);
  for (int v = 0; v < texts.size(); ++v) {
    const auto type = static_cast<DirectionsStringType>(v);
    EXPECT_EQ(DirectionsString::DirectionsStringTypeToQString(type), texts[v]);
    EXPECT_EQ(DirectionsString::QStringToDirectionsStringType(texts[v].toUpper()), type);
  }
  // One step beyond either end gives a null string, so a value cast from an unchecked number is
  // not turned into some neighbour's text.
  EXPECT_TRUE(DirectionsString::DirectionsStringTypeToQString(static_cast<DirectionsStringType>(18)).isNull());
  EXPECT_TRUE(DirectionsString::DirectionsStringTypeToQString(static_cast<DirectionsStringType>(-1)).isNull());
  // The prefix is part of the text. Without it the parser falls back to General, so a caller
  // cannot tell an unknown text from a real "wexoDSTGeneral".
  EXPECT_EQ(DirectionsString::QStringToDirectionsStringType(QStringLiteral("exit")), DirectionsStringType::General);

  DirectionsString street(DirectionsStringType::StreetName, QStringLiteral("Main St"));
  EXPECT_EQ(street.toString(), QStringLiteral("DirectionsString [type=wexoDSTStreetName, value=Main St]"));
  EXPECT_FALSE(street.isEmpty());
  street.clear();
  EXPECT_TRUE(street.isEmpty());
  EXPECT_EQ(street, DirectionsString());
}

TEST(Routing_direction, maneuvers_parse_with_case)
{
  // Positions are enum values here too, from 0 for Unknown to 31 for DoorPassage, and the first
  // number past the end must print as a null string.
  const QStringList texts = {
      "wexoDMTUnknown",       "wexoDMTStop",           "wexoDMTStraight",      "wexoDMTBearLeft",
      "wexoDMTBearRight",     "wexoDMTTurnLeft",       "wexoDMTTurnRight",     "wexoDMTSharpLeft",
      "wexoDMTSharpRight",    "wexoDMTUTurn",          "wexoDMTFerry",         "wexoDMTRoundabout",
      "wexoDMTHighwayMerge",  "wexoDMTHighwayExit",    "wexoDMTHighwayChange", "wexoDMTForkCenter",
      "wexoDMTForkLeft",      "wexoDMTForkRight",      "wexoDMTDepart",        "wexoDMTTripItem",
      "wexoDMTEndOfFerry",    "wexoDMTRampRight",      "wexoDMTRampLeft",      "wexoDMTTurnLeftRight",
      "wexoDMTTurnRightLeft", "wexoDMTTurnRightRight", "wexoDMTTurnLeftLeft",  "wexoDMTPedestrianRamp",
      "wexoDMTElevator",      "wexoDMTEscalator",      "wexoDMTStairs",        "wexoDMTDoorPassage"};
  ASSERT_EQ(texts.size(), 32);
  for (int v = 0; v < texts.size(); ++v) {
    const auto maneuver = static_cast<RoutingManeuver>(v);
    EXPECT_EQ(RoutingDirection::RoutingManeuverToString(maneuver), texts[v]);
    EXPECT_EQ(RoutingDirection::StringToRoutingManeuver(texts[v]), maneuver);
  }
  EXPECT_TRUE(RoutingDirection::RoutingManeuverToString(static_cast<RoutingManeuver>(32)).isNull());
  // Unlike the string types, maneuvers compare with case: the same letters in upper case are not
  // found and read as Unknown.
  EXPECT_EQ(RoutingDirection::StringToRoutingManeuver(QStringLiteral("WEXODMTSTOP")), RoutingManeuver::Unknown);
}

TEST(Routing_direction, reads_a_directions_feature)
{
  RoutingDirection direction;
  direction.fromJson(QString::fromUtf8(direction_json));
  EXPECT_EQ(direction.length(), 1.5);
  EXPECT_EQ(direction.time(), 2.25);
  EXPECT_EQ(direction.eta(), 1767225600000LL);
  EXPECT_EQ(direction.maneuver(), RoutingManeuver::TurnLeft);
  EXPECT_EQ(direction.text(), QStringLiteral("Turn left on Main St"));
  // The kept entries stand in the order of the JSON, and the dropped ones between them leave no
  // gaps.
  EXPECT_EQ(direction.directionsStrings(),
            (QList<DirectionsString>{DirectionsString(DirectionsStringType::StreetName, QStringLiteral("Main St")),
                                     DirectionsString(DirectionsStringType::Exit, QStringLiteral("Exit 4"))}));
  const Polyline line(direction.geometry());
  ASSERT_EQ(line.pointCount(), 2);
  EXPECT_EQ(line.point(1).x(), 3);
  EXPECT_EQ(line.point(1).y(), 4);

  // Without "attributes" the five fields stay and the texts are read again.
  direction.fromJson(QStringLiteral(R"({"strings":[{"string":"Here","stringType":"wexoDSTArrive"}]})"));
  EXPECT_EQ(direction.length(), 1.5);
  EXPECT_EQ(direction.maneuver(), RoutingManeuver::TurnLeft);
  EXPECT_EQ(direction.text(), QStringLiteral("Turn left on Main St"));
  // The new list replaces the old one. If the reader appended, "Main St" and "Exit 4" would still
  // stand before "Here".
  EXPECT_EQ(direction.directionsStrings(),
            QList<DirectionsString>{DirectionsString(DirectionsStringType::Arrive, QStringLiteral("Here"))});
  EXPECT_EQ(Polyline(direction.geometry()).pointCount(), 2) << "no compressed text keeps the geometry";
}

// Clearing resets the attributes and texts but not the shape, and the emptiness test ignores the
// shape as well. An empty direction may therefore still have a line to draw.
TEST(Routing_direction, clear_keeps_the_geometry)
{
  RoutingDirection direction;
  direction.fromJson(QString::fromUtf8(direction_json));
  const Geometry before = direction.geometry();
  direction.clear();
  EXPECT_TRUE(direction.isEmpty());
  EXPECT_EQ(direction.geometry(), before);
  // Without this check the comparison above would also pass if both geometries were empty.
  EXPECT_FALSE(direction.geometry().isEmpty());
  EXPECT_TRUE(direction.directionsEvents().isEmpty());
}

// Copies are compared after their source has been read again, since sharing would only show once
// one side changes.
TEST(Routing_direction, copies_never_share_and_moved_from_reads_empty)
{
  RoutingDirection first;
  first.fromJson(QString::fromUtf8(direction_json));
  RoutingDirection copy(first);
  RoutingDirection assigned;
  assigned = first;
  EXPECT_EQ(copy, first);
  first.fromJson(QStringLiteral(R"({"attributes":{"text":"changed"},"compressedGeometry":"+1+9+9"})"));
  // The copy constructor and the assignment are separate paths, so both results are checked; each
  // must keep its old text and its two points.
  for (const RoutingDirection* other : {&copy, &assigned}) {
    EXPECT_EQ(other->text(), QStringLiteral("Turn left on Main St"));
    EXPECT_EQ(Polyline(other->geometry()).pointCount(), 2);
  }
  EXPECT_NE(copy, first);

  RoutingDirection moved(std::move(copy));
  EXPECT_EQ(moved.text(), QStringLiteral("Turn left on Main St"));
  // NOLINTBEGIN(bugprone-use-after-move): a moved-from value acts as a default one
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_TRUE(copy.geometry().isEmpty());
  // Clearing, comparing and reading are all tried on the moved-from value, so each of them must
  // cope with the state a move leaves behind.
  copy.clear();
  EXPECT_EQ(copy, RoutingDirection());
  copy.fromJson(QStringLiteral(R"({"attributes":{"text":"again"}})"));
  EXPECT_EQ(copy.text(), QStringLiteral("again"));
  // NOLINTEND(bugprone-use-after-move)
  EXPECT_TRUE(RoutingDirection().geometry().isEmpty()) << "the shared defaults stayed empty";

  // An event gets the same treatment, starting from a default one: after the move, source and
  // target are both empty and so compare equal.
  DirectionsEvent event;
  DirectionsEvent moved_event(std::move(event));
  EXPECT_TRUE(event.isEmpty()); // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(event, moved_event);
  event.clear();
}

// A server (or a stored text) may give any JSON number where a time stands:
// one no qint64 holds reads as none (no start time, as a missing one; 0 for
// the counts of milliseconds, which have no other none), where Qt's
// unchecked rounding would convert it with undefined behaviour; a large
// number that fits reads as itself.
TEST(Routing_times, a_number_no_qint64_holds_reads_as_none)
{
  // What the start time reads as when it holds no date.
  constexpr qint64 no_date = -2;
  // One row per reader, with the value it gives when there is no usable time. The number is pasted
  // into the JSON as text, so the parser under test sees it exactly as written, without an earlier
  // conversion to a C++ type.
  const struct {
    const char* member;
    qint64 none;
    std::function<qint64(const QString&)> read;
  } members[] = {
      {"direction's ETA", 0,
       [](const QString& number) {
         RoutingDirection direction;
         direction.fromJson(QStringLiteral(R"({"attributes":{"ETA":%1,"text":"Go"}})").arg(number));
         return direction.eta();
       }},
      {"route's start time", no_date,
       [](const QString& number) {
         OnlineRouteTaskParameters parameters;
         parameters.fromJson(QStringLiteral(R"({"startTime":%1})").arg(number));
         // An invalid date is translated to -2, so it cannot be confused with a valid start time
         // of 0, the epoch itself.
         return parameters.startTime().isValid() ? parameters.startTime().toMSecsSinceEpoch() : no_date;
       }},
      {"closest facility's time of day", 0,
       [](const QString& number) {
         ClosestFacilityTaskParameters parameters;
         parameters.fromJSON(QStringLiteral(R"({"timeOfDay":%1})").arg(number));
         return parameters.timeOfDay();
       }},
      {"service area's time of day", 0,
       [](const QString& number) {
         ServiceAreaTaskParameters parameters;
         parameters.fromJSON(QStringLiteral(R"({"timeOfDay":%1})").arg(number));
         return parameters.timeOfDay();
       }},
  };
  // The last number is 2^63, one more than the largest qint64. It is the sharpest case because
  // that largest value, converted to double, rounds up to 2^63 as well, so a check for "not
  // greater than the maximum" done in doubles would let it through.
  const char* const too_large[] = {"1e300", "-1e300", "9223372036854775808.0"};
  for (const auto& member : members) {
    SCOPED_TRACE(member.member);
    for (const char* number : too_large)
      EXPECT_EQ(member.read(QLatin1String(number)), member.none) << number;
    // The counterpart of the refusals: this number is far beyond 32 bits and written with a
    // fraction part, yet it fits and must come through unchanged in each reader.
    EXPECT_EQ(member.read(QStringLiteral("4102444800000.0")), Q_INT64_C(4102444800000));
  }
}
