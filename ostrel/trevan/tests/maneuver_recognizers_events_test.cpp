// The event and indoor recognizers (restrictions, time zones, level
// changes, doors) over drawn route parts: one table row per case, results
// as compact text.
#include "drawn_route_fixture.h"

#include "maneuver_recognizers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace drawn_route;

// Feeds drawn routes to the recognizers and compares their results as text. A table row gives the
// number of records, the attribute keys the route supplies, a function that draws values on it, a
// maker for the recognizer and the expected lines. Small helpers return those functions and
// compose the expected text, so a change in the text format is made in the helpers and in the few
// lines written out in full. One test steps a recognizer by hand instead, to check what it
// remembers between calls.
constexpr std::uint32_t s_id = 99;

// The maker ignores the route and builds a new recognizer on every call, so rows sharing one maker
// share no recognizer state.
template <class Recognizer>
Make make()
{
  return [](Drawn_route&) { return std::make_unique<Recognizer>(s_id); };
}

// The span starts and ends on the same record, since only the start of a violated stretch is
// reported: record 3 with Height gives "event 3:0-3:0 road_record=3 restriction_name=Height".
std::string restriction(int record, const std::string& name)
{
  const std::string at = std::to_string(record);
  return "event " + at + ":0-" + at + ":0 road_record=" + at + " restriction_name=" + name;
}

TEST(Event_recognizers, restrictions_and_time_zones)
{
  const std::vector<std::string> keys{"RESTRICTIONS"};
  // The returned function copies both lists, as it runs after this call has ended. It replaces the
  // names of a record and does not add to them.
  const auto violated = [](std::vector<int> records, std::vector<std::string> names) {
    return [=](Drawn_route& r) {
      for (const int record : records)
        r.key("RESTRICTIONS").text_lists[record] = names;
    };
  };
  const Make restrictions = make<Restriction_recognizer>();
  // In the first row records 3 to 6 and 9 to 10 form two stretches, hence events at 3 and 9 only.
  // The second row draws Weight before Height and expects them the other way round, which shows
  // the sorting by name.
  run_cases({
      {"a stretch violated twice gives an event at the start of each",
       11,
       keys,
       violated({3, 4, 5, 6, 9, 10}, {"Height"}),
       restrictions,
       {restriction(3, "Height"), restriction(9, "Height")}},
      {"two restrictions beginning on one record, in name order",
       4,
       keys,
       violated({2, 3}, {"Weight", "Height"}),
       restrictions,
       {restriction(2, "Height"), restriction(2, "Weight")}},
      {"a second restriction joining a stretch begins where it joins",
       5,
       keys,
       [&](Drawn_route& r) {
         // This has to come first: the next line overwrites the list of record 2, and in the other
         // order Truck would be lost. Height runs unbroken from 1 to 3 and so gives one event, at
         // 1.
         violated({1, 2, 3}, {"Height"})(r);
         r.key("RESTRICTIONS").text_lists[2] = {"Height", "Truck"};
       },
       restrictions,
       {restriction(1, "Height"), restriction(2, "Truck")}},
      {"the same name from the edge and the turn of a record is one event",
       4,
       keys,
       [&](Drawn_route& r) {
         // The edge list and the turn list are stored apart, so the name really occurs twice on
         // record 2.
         violated({2}, {"Height"})(r);
         r.key("RESTRICTIONS").turn_lists[2] = {"Height"};
       },
       restrictions,
       {restriction(2, "Height")}},
      {"a turn's restriction alone",
       5,
       keys,
       [](Drawn_route& r) { r.key("RESTRICTIONS").turn_lists[3] = {"No left"}; },
       restrictions,
       {restriction(3, "No left")}},
      {"a junction's restriction is reported on the record after it",
       4,
       keys,
       [](Drawn_route& r) { r.key("RESTRICTIONS").to_junction_lists[1] = {"Closed"}; },
       restrictions,
       {restriction(2, "Closed")}},
      {"without restrictions the recognizer does not start",
       4,
       {},
       nullptr,
       restrictions,
       {"not started"}},
      {"a change of UTC shift",
       8,
       {"UTC_SHIFT"},
       [](Drawn_route& r) { r.key("UTC_SHIFT").ints[5] = -60; },
       make<Time_zone_recognizer>(),
       {"event 5:0-5:0 road_record=5"}},
      {"without UTC shifts no time zones",
       8,
       {},
       nullptr,
       make<Time_zone_recognizer>(),
       {"not started"}},
  });
}

// DELTA_Z is the key the recognizer cannot do without: the last row of the level change table
// leaves it out and expects no start.
const std::vector<std::string> elevation_keys{"DELTA_Z", "FROMAZIMUTH", "TOAZIMUTH"};

// Takes one class per record and rises counted from record 0. The rises may be fewer than the
// classes; the records after them then get no DELTA_Z.
std::function<void(Drawn_route&)> levels(std::vector<int> classes, std::vector<double> rises)
{
  return [=](Drawn_route& r) {
    r.road_classes(classes);
    for (std::size_t k = 0; k < rises.size(); ++k)
      r.key("DELTA_Z").doubles[static_cast<int>(k)] = rises[k];
  };
}

// The angles and course pieces come with their own leading space, so an empty one drops out of the
// text without a trace.
std::string level(const std::string& span, int type, const std::string& angles, int road,
                  int road_class, int destination, const std::string& course)
{
  return "maneuver " + span + " mt=" + std::to_string(type) + angles +
         " road_record=" + std::to_string(road) + " road_class=" + std::to_string(road_class) +
         " destination_record=" + std::to_string(destination) + " elevation=1" + course;
}

TEST(Event_recognizers, level_changes)
{
  // In the rows below road class 12 gives type 30, 13 gives 29, 14 gives 28 and 15 gives 27.
  // Course 1 is expected for rises above zero and 2 for falls; the ramp's 0.5 and -0.5 cancel out,
  // so it has no course.
  const Make elevation = make<Elevation_recognizer>();
  run_cases({
      {"stairs on two records going up",
       7,
       elevation_keys,
       [](Drawn_route& r) {
         // Arriving at azimuth 10 and leaving at 0 makes a difference of -10, which is listed as
         // turn=350.
         levels({10, 10, 10, 10, 12, 12, 10}, {0, 0, 0, 0, 1.0, 2.0})(r);
         r.key("TOAZIMUTH").doubles[3] = 10.0;
         r.key("FROMAZIMUTH").doubles[4] = 0.0;
       },
       elevation,
       {level("4:0-5:0", 30, " turn=350", 4, 12, 5, " elevation_course=1")}},
      {"stairs followed directly by an escalator",
       5,
       elevation_keys,
       levels({10, 12, 12, 13, 10}, {0, 1.0, 1.0, 1.0}),
       elevation,
       {level("1:0-2:0", 30, "", 1, 12, 2, " elevation_course=1"),
        level("3:0-3:0", 29, "", 3, 13, 3, " elevation_course=1")}},
      {"an elevator reached straight has no turn",
       4,
       elevation_keys,
       [](Drawn_route& r) {
         // The azimuth of 90 must leave no turn or bearing in the text, although the stairs in a
         // later row list both for an azimuth drawn the same way.
         levels({10, 14, 14, 10}, {0, -4.0})(r);
         r.key("FROMAZIMUTH").doubles[1] = 90.0;
       },
       elevation,
       {level("1:0-2:0", 28, "", 1, 14, 2, " elevation_course=2")}},
      {"an elevator reached over a turning arc turns",
       5,
       elevation_keys,
       [](Drawn_route& r) {
         // The arc of class 11 joins the elevator's span, which therefore starts at record 1,
         // while the road class stays the elevator's 14. The expected bearing of 45 is the azimuth
         // at the arc and the turn of 90 the one at the elevator.
         levels({10, 11, 14, 14, 10}, {})(r);
         r.key("FROMAZIMUTH").doubles = {{1, 45.0}, {2, 90.0}};
       },
       elevation,
       {level("1:0-3:0", 28, " turn=90 bearing=45", 1, 14, 3, "")}},
      {"a level pedestrian ramp at the start of the route part",
       3,
       elevation_keys,
       levels({15, 15, 10}, {0.5, -0.5}),
       elevation,
       {level("0:0-1:0", 27, "", 0, 15, 1, "")}},
      {"stairs to the end of the route part",
       3,
       elevation_keys,
       [](Drawn_route& r) {
         // The run has no record after it to end it, so it must be closed by the end of the route
         // part, with record 2 as its destination.
         levels({10, 12, 12}, {0, -1.0, -1.0})(r);
         r.key("FROMAZIMUTH").doubles[1] = 180.0;
       },
       elevation,
       {level("1:0-2:0", 30, " turn=180 bearing=180", 1, 12, 2, " elevation_course=2")}},
      {"a turning arc into nothing", 2, elevation_keys, levels({10, 11}, {}), elevation, {}},
      {"without heights no level changes",
       3,
       {"FROMAZIMUTH", "TOAZIMUTH"},
       nullptr,
       elevation,
       {"not started"}},
  });
}

TEST(Event_recognizers, the_records_of_a_level_change_are_passed_over)
{
  Drawn_route route(7, elevation_keys);
  levels({10, 10, 10, 10, 12, 12, 10}, {0, 0, 0, 0, 1.0, 2.0})(route);
  const Recognition_data& data = route.data();
  Elevation_recognizer recognizer(s_id);
  ASSERT_TRUE(recognizer.start(data));
  Maneuver_recognizer::Result_list results;
  // Records are offered in rising order, as the recognizer keeps the run it has found from one
  // call to the next.
  for (int r = 0; r < 4; ++r)
    EXPECT_FALSE(recognizer.recognize_at(r, data, results));
  EXPECT_TRUE(recognizer.recognize_at(4, data, results));
  // Record 5 belongs to the stairs found at 4, even asked out of turn.
  Maneuver_recognizer::Result_list later;
  // Asked twice because a refusal must not use up the memory of the run.
  EXPECT_FALSE(recognizer.recognize_at(5, data, later));
  EXPECT_FALSE(recognizer.recognize_at(5, data, later));
  EXPECT_TRUE(later.empty());
  // Stopping and starting again must forget the stairs found at 4, or record 5 would be refused
  // once more. Now it counts as the start of a level change itself.
  recognizer.stop();
  // The next route part starts with no run behind it.
  ASSERT_TRUE(recognizer.start(data));
  EXPECT_TRUE(recognizer.recognize_at(5, data, later));
}

// The door is the junction where record 1 begins, so buildings[0] is the side come from and
// buildings[1] the side entered. An empty list sets no building on either side.
std::function<void(Drawn_route&)> door(std::vector<std::string> buildings)
{
  return [=](Drawn_route& r) {
    r.key("NAME").from_junction_texts[1] = "Door 1";
    for (std::size_t k = 0; k < buildings.size(); ++k)
      r.key("BUILDING").texts[static_cast<int>(k)] = buildings[k];
  };
}

// The attribute name is copied into the maker, which outlives this call.
Make doors(const std::string& attribute = "BUILDING")
{
  return
      [=](Drawn_route&) { return std::make_unique<Door_transition_recognizer>(s_id, attribute); };
}

// Transition 1 is into a building, 2 is out of one, and 3 covers the rest, including rows where
// the two sides cannot be told apart. The span is fixed to record 1, so the door at the end of the
// route part writes its text out in full.
std::string passage(int transition)
{
  return "door_passage 1:0-1:0 mt=31 road_record=1 door_transition=" + std::to_string(transition);
}

TEST(Event_recognizers, doors)
{
  const std::vector<std::string> keys{"NAME", "BUILDING", "TURNANGLE"};
  const std::vector<std::string> names{"NAME"};
  run_cases({
      {"a named door into a building", 3, keys, door({"", "Hall"}), doors(), {passage(1)}, names},
      {"out of a building", 3, keys, door({"Hall", ""}), doors(), {passage(2)}, names},
      {"between two parts of a building",
       3,
       keys,
       door({"Hall", "Annex"}),
       doors(),
       {passage(3)},
       names},
      {"outdoors on both sides", 3, keys, door({}), doors(), {passage(3)}, names},
      {"no building attribute configured",
       3,
       keys,
       door({"", "Hall"}),
       doors(""),
       {passage(3)},
       names},
      {"a configured building attribute the network does not give",
       3,
       keys,
       door({"", "Hall"}),
       doors("FLOOR_NAME"),
       {passage(3)},
       names},
      {"coming from a record that is no edge",
       3,
       keys,
       [](Drawn_route& r) {
         // These buildings alone would give transition 1; taking the edge away from record 0
         // leaves nothing to compare with, and 3 is expected.
         door({"", "Hall"})(r);
         r.no_edge(0);
       },
       doors(),
       {passage(3)},
       names},
      {"a door turns nothing",
       3,
       keys,
       [](Drawn_route& r) {
         // The angle of 90 lies on the door's own record and still must not show up in the result.
         door({})(r);
         r.key("TURNANGLE").doubles[1] = 90.0;
       },
       doors(),
       {passage(3)},
       names},
      {"a door at the end of the route part",
       3,
       keys,
       [](Drawn_route& r) { r.key("NAME").to_junction_texts[2] = "Exit"; },
       doors(),
       {"door_passage 2:1-2:1 mt=31 road_record=2 door_transition=3 last_road_record=2"},
       names},
      {"an unnamed junction is no door",
       3,
       keys,
       [](Drawn_route& r) { r.key("BUILDING").texts[1] = "Hall"; },
       doors(),
       {},
       names},
      {"without road names no doors", 3, keys, door({"", "Hall"}), doors(), {"not started"}},
  });
}

} // namespace
