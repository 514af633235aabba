// The recognizers over legs solved on the generated networks by the
// route task's own search, read through the evaluators manager of a
// built-in style, as directions generation runs them: what each finds on
// the ramp run, the roundabout, the fork, the U-turn loop, the time-zone
// border and indoors. The expected texts were worked out by hand from the
// drawing (support/generated_networks.h): headings are the edges'
// compass bearings (the ramp's first edge climbs 50 m over 100 m east,
// atan2(100, 50) = 63.4349 degrees) and turn angles the new heading less
// the old one, in [0, 360).
#include "drawn_route_fixture.h"
#include "support/generated_networks.h"

#include "directions_configuration.h"
#include "directions_evaluators.h"
#include "maneuver_recognizers.h"
#include "recognition_data.h"
#include "recognition_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace generated_networks;
namespace trevan = Wexo_ostrel::Trevan;
using trevan::Evaluators_manager;
using trevan::Maneuver_recognizer;
using trevan::Recognition_data;
using Road_class = Recognition_data::Road_class;

// The built-in styles' distances, given in miles, in the network's metres.
constexpr double metres_per_mile = 1609.344;
constexpr double toward_threshold = 1.0 * metres_per_mile;
constexpr double connection_threshold = 0.031 * metres_per_mile;
constexpr double roundabout_threshold = 0.25 * metres_per_mile;

// A recognizer made over the manager's evaluators, which its rule, if
// any, is compiled against.
using Make =
    std::function<std::unique_ptr<Maneuver_recognizer>(const Recognition_data::Evaluators&)>;

struct Leg_case {
  std::string name;
  Stop from, to;
  std::string style;
  std::string start_time;
  Make make;
  std::vector<std::string> expected;
};

// The texts without their local times, which the time evaluators' own
// tests check.
std::vector<std::string> without_times(const std::vector<std::string>& texts)
{
  return drawn_route::without(texts, {"time="});
}

class Recognizers_over_generated_networks : public Generated_networks_test {
protected:
  // The recognizer's results over the leg, with the manager of the style
  // updated for it; the same again in a run of shared values, as the
  // launcher drives it, or a failure.
  std::vector<std::string> run(const Leg_case& c)
  {
    Solved_leg leg = solve(leg_settings(c.from, c.to, c.start_time));
    const std::unique_ptr<trevan::Directions_configuration::Style> style =
        trevan::Directions_configuration::create_by_id(c.style);
    EXPECT_NE(nullptr, style);
    if (!style)
      return {};
    const auto manager = Evaluators_manager::create(*style, walks_, leg.settings);
    manager->update(*leg.traversal, leg.settings, 0, 1, {0, 1}, 0.0, 0.0, false);
    const Recognition_data data(manager->get_evaluators(), manager->get_road_names(), {});
    const auto recognizer = c.make(manager->get_evaluators());
    const std::vector<std::string> alone = without_times(drawn_route::run(*recognizer, data));
    trevan::Recognition_run shared;
    const auto in_run = c.make(manager->get_evaluators());
    EXPECT_EQ(alone, without_times(drawn_route::run(*in_run, data, &shared))) << "in a run";
    return alone;
  }
};

Make stops()
{
  return [](const Recognition_data::Evaluators&) {
    return std::make_unique<trevan::Stop_recognizer>(1);
  };
}
Make depart()
{
  return [](const Recognition_data::Evaluators&) {
    return std::make_unique<trevan::Depart_recognizer>(2, "Intersection", toward_threshold);
  };
}
Make sequence(Road_class road_class)
{
  return [road_class](const Recognition_data::Evaluators&) {
    return std::make_unique<trevan::Sequence_recognizer>(3, road_class);
  };
}
Make fork()
{
  return [](const Recognition_data::Evaluators&) {
    return std::make_unique<trevan::Fork_recognizer>(4, "Intersection");
  };
}
Make uturn()
{
  return [](const Recognition_data::Evaluators&) {
    return std::make_unique<trevan::UTurn_recognizer>(5, connection_threshold, roundabout_threshold,
                                                      "ClassChange");
  };
}
Make time_zone()
{
  return [](const Recognition_data::Evaluators&) {
    return std::make_unique<trevan::Time_zone_recognizer>(6);
  };
}
Make elevation()
{
  return [](const Recognition_data::Evaluators&) {
    return std::make_unique<trevan::Elevation_recognizer>(7);
  };
}
Make door(const std::string& building_attribute)
{
  return [building_attribute](const Recognition_data::Evaluators&) {
    return std::make_unique<trevan::Door_transition_recognizer>(8, building_attribute);
  };
}
// The desktop style's simple turns and complex turns (0.04 miles).
Make simple_turns()
{
  return [](const Recognition_data::Evaluators& evaluators) {
    return std::make_unique<trevan::Rule_based_recognizer>(
        10, "@Intersection Or @NameChanged Or (@AzimuthChange And @TurnAzimuth)", evaluators,
        trevan::Recognition_result::Result_type::maneuver);
  };
}
Make double_turns()
{
  return [](const Recognition_data::Evaluators& evaluators) {
    return std::make_unique<trevan::Double_turn_recognizer>(
        11, 0.04 * metres_per_mile, "SecondSimpleTurn", "@Intersection And @TurnAzimuth",
        evaluators);
  };
}
Make restrictions()
{
  return [](const Recognition_data::Evaluators&) {
    return std::make_unique<trevan::Restriction_recognizer>(9);
  };
}

const char* const desktop = "TN Desktop";
const char* const campus = "TN Campus";

// Ramp run: records 0 Elm St (east), 1-3 the ramp edges, 4 the highway.
// Roundabout: 0 Pine St (north), 1 and 2 the Circle (north-east, then
// north-west), 3 Pine St north again. Fork: 0 Oak St (north), 1 the
// branch taken. U-turn loop: 0 Main St east, 1 the connector north, 2
// Main St west. Border: 0 in the Eastern zone, 1 and 2 in the Central.
// Indoor: 0 Hall A, 1 Hall B (past the door), 2 and 3 the stairs, 4 the
// escalator, 5 Hall C, 6 the elevator, 7 Hall D.
std::vector<Leg_case> street_cases()
{
  const Stop ramp_from = on_edge(1, 0.5), ramp_to = on_edge(5, 0.5);
  const Stop circle_from = on_edge(6, 0.5), circle_to = on_edge(11, 0.5);
  const Stop fork_from = on_edge(13, 0.5);
  const Stop loop_from = on_edge(17, 0.5), loop_to = on_edge(19, 0.5);
  return {
      // Both stops lie right of the way travelled.
      {"ramp run, stops",
       ramp_from,
       ramp_to,
       desktop,
       "",
       stops(),
       {"route_start 0:0-0:0 road_record=0 stop_index=0 stop_info=3 stop_side=3",
        "route_end 4:1-4:1 road_record=4 stop_index=1 stop_info=12 stop_side=3"}},
      // No junction on the run offers a second way, so no cross road.
      {"ramp run, departure",
       ramp_from,
       ramp_to,
       desktop,
       "",
       depart(),
       {"depart_start 0:0-0:0 mt=2 bearing=90 road_record=0 department_type=1"}},
      {"ramp run, the three ramp records",
       ramp_from,
       ramp_to,
       desktop,
       "",
       sequence(Road_class::ramp),
       {"maneuver 1:0-3:1 turn=333.435 bearing=63.4349 sequence_end_record=3 road_record=4"}},
      {"ramp run, no roundabout",
       ramp_from,
       ramp_to,
       desktop,
       "",
       sequence(Road_class::roundabout),
       {}},
      // Every junction of the run has one way on: no intersection, no fork.
      {"ramp run, no fork", ramp_from, ramp_to, desktop, "", fork(), {}},
      // Unnamed ramp records share a name but keep their heading; the
      // class change into the ramp has no equal class at its far end.
      {"ramp run, no U-turn", ramp_from, ramp_to, desktop, "", uturn(), {}},
      // The name changes onto the ramp and onto the highway; the ramp's
      // bend east (26.6 degrees) is too slight for a turn.
      {"ramp run, simple turns",
       ramp_from,
       ramp_to,
       desktop,
       "",
       simple_turns(),
       {"maneuver 1:0-1:0 turn=333.435 bearing=63.4349 junction_record=1 road_record=1",
        "maneuver 4:0-4:0 bearing=90 junction_record=4 road_record=4"}},
      {"ramp run, no restriction violated", ramp_from, ramp_to, desktop, "", restrictions(), {}},
      // Without a start time no local time shifts.
      {"ramp run, no time zone change", ramp_from, ramp_to, desktop, "", time_zone(), {}},

      {"roundabout, the two roundabout records",
       circle_from,
       circle_to,
       desktop,
       "",
       sequence(Road_class::roundabout),
       {"maneuver 1:0-2:1 turn=45 bearing=45 sequence_end_record=2 road_record=3"}},
      // The roundabout's corner offers its closed west side too: two ways.
      {"roundabout, departure toward the roundabout",
       circle_from,
       circle_to,
       desktop,
       "",
       depart(),
       {"depart_start 0:0-0:0 mt=2 junction_record=1 road_record=0 department_type=1"}},
      // Another open road enters at each corner: no fork.
      {"roundabout, no fork", circle_from, circle_to, desktop, "", fork(), {}},
      // A quarter turn round it is no turning back.
      {"roundabout, no U-turn", circle_from, circle_to, desktop, "", uturn(), {}},

      // Branches 30 degrees either side of the one taken.
      {"fork, straight on between two branches",
       fork_from,
       on_edge(15, 0.5),
       desktop,
       "",
       fork(),
       {"maneuver 1:0-1:0 fork_side=3 road_record=1"}},
      // The straight branch lies 30 degrees left; the left one 60 degrees
      // off is outside the fork.
      {"fork, the right branch",
       fork_from,
       on_edge(16, 0.5),
       desktop,
       "",
       fork(),
       {"maneuver 1:0-1:0 turn=30 bearing=30 fork_side=2 road_record=1"}},
      {"fork, departure toward the fork",
       fork_from,
       on_edge(15, 0.5),
       desktop,
       "",
       depart(),
       {"depart_start 0:0-0:0 mt=2 junction_record=1 road_record=0 department_type=1"}},

      // Two left turns over 20 m, back onto Main St.
      {"U-turn loop, turning back over the connector",
       loop_from,
       loop_to,
       desktop,
       "",
       uturn(),
       {"maneuver 1:0-1:1 mt=9 turn=270 junction_record=1 road_record=2"}},
      {"U-turn loop, no fork", loop_from, loop_to, desktop, "", fork(), {}},
      // Left at two intersections 20 m apart: one left-left maneuver.
      {"U-turn loop, the two left turns as one",
       loop_from,
       loop_to,
       desktop,
       "",
       double_turns(),
       {"maneuver 1:0-2:0 mt=26 turn=270 junction_record=1 road_record=2 second_turn_record=2 "
        "second_turn_angle=270"}},
      {"U-turn loop, simple turns",
       loop_from,
       loop_to,
       desktop,
       "",
       simple_turns(),
       {"maneuver 1:0-1:0 turn=270 junction_record=1 road_record=1",
        "maneuver 2:0-2:0 turn=270 bearing=270 junction_record=2 road_record=2"}},
      {"U-turn loop, departure toward the connector",
       loop_from,
       loop_to,
       desktop,
       "",
       depart(),
       {"depart_start 0:0-0:0 mt=2 bearing=90 junction_record=1 road_record=0 department_type=1"}},

      {"border, the first record in the Central zone",
       on_edge(22, 0.5),
       on_edge(24, 0.5),
       desktop,
       "2026-01-15T12:00:00",
       time_zone(),
       {"event 1:0-1:0 bearing=90 road_record=1"}},
      {"border, no change within one zone",
       on_edge(23, 0.2),
       on_edge(24, 0.5),
       desktop,
       "2026-01-15T12:00:00",
       time_zone(),
       {}},
  };
}

std::vector<Leg_case> indoor_cases()
{
  const Stop from = on_edge(25, 0.5), to = on_edge(32, 0.5);
  return {
      // The stairs' two flights as one, the escalator, and the elevator
      // reached straight on (no turn, no bearing); all of them up.
      {"indoor, level changes",
       from,
       to,
       campus,
       "",
       elevation(),
       {"maneuver 2:0-3:0 mt=30 bearing=90 road_record=2 road_class=12 destination_record=3 "
        "elevation=1 elevation_course=1",
        "maneuver 4:0-4:0 mt=29 bearing=90 road_record=4 road_class=13 destination_record=4 "
        "elevation=1 elevation_course=1",
        "maneuver 6:0-6:0 mt=28 road_record=6 road_class=14 destination_record=6 elevation=1 "
        "elevation_course=1"}},
      // From Hall A (no building) through the named door into the
      // building: entering.
      {"indoor, the door into the building",
       from,
       to,
       campus,
       "",
       door("CROSSADMINBORDER"),
       {"door_passage 1:0-1:0 mt=31 bearing=90 road_record=1 door_transition=1"}},
      // The same way back out: leaving.
      {"indoor, the door out of the building",
       on_edge(26, 0.5),
       on_edge(25, 0.5),
       campus,
       "",
       door("CROSSADMINBORDER"),
       {"door_passage 1:0-1:0 mt=31 bearing=270 road_record=1 door_transition=2"}},
      // No building attribute: a plain passage.
      {"indoor, the door without a building attribute",
       from,
       to,
       campus,
       "",
       door(""),
       {"door_passage 1:0-1:0 mt=31 bearing=90 road_record=1 door_transition=3"}},
      // Walkways only: no level change.
      {"indoor, halls only", on_edge(25, 0.2), on_edge(26, 0.5), campus, "", elevation(), {}},
  };
}

// Every recognizer of both styles over every leg between two edges of
// one area: whatever a recognizer finds lies within the leg's records,
// from no later than to, in the list of the record it starts at (the
// runner checks each result).
TEST_F(Recognizers_over_generated_networks, results_lie_within_every_leg)
{
  const std::vector<Make> all = {stops(),
                                 depart(),
                                 sequence(Road_class::ramp),
                                 sequence(Road_class::roundabout),
                                 fork(),
                                 uturn(),
                                 time_zone(),
                                 elevation(),
                                 door("CROSSADMINBORDER"),
                                 restrictions(),
                                 simple_turns(),
                                 double_turns()};
  int legs = 0;
  for (const Area& area : walk_areas)
    for (std::int64_t a = area.first_edge; a <= area.last_edge; ++a)
      for (std::int64_t b = area.first_edge; b <= area.last_edge; ++b) {
        SCOPED_TRACE(std::string(area.name) + ": " + std::to_string(a) + " to " +
                     std::to_string(b));
        Solved_leg leg =
            solve(leg_settings(on_edge(a, 0.3), on_edge(b, 0.7), "2026-07-01T08:00:00"), false);
        if (!leg.traversal)
          continue;
        ++legs;
        const auto style = trevan::Directions_configuration::create_by_id(
            area.first_edge == 25 ? campus : desktop);
        const auto manager = Evaluators_manager::create(*style, walks_, leg.settings);
        manager->update(*leg.traversal, leg.settings, 0, 1, {0, 1}, 0.0, 0.0, false);
        const Recognition_data data(manager->get_evaluators(), manager->get_road_names(), {});
        for (const Make& make : all) {
          const auto recognizer = make(manager->get_evaluators());
          drawn_route::run(*recognizer, data);
        }
      }
  // The one-way ramps, roundabout, branches and carriageways leave some
  // pairs without a way between them, but most have one.
  EXPECT_LT(100, legs);
}

// The ramp run with a stop half way along its second ramp edge: the
// second leg starts there (217.705 m from the start, 50 m of Elm St and
// one and a half ramp edges of 111.803 m), heading on as the first leg
// ended, so it departs straight on from an intermediate stop.
TEST_F(Recognizers_over_generated_networks, a_later_leg_departs_from_the_intermediate_stop)
{
  trevan::Route_settings settings = leg_settings(on_edge(1, 0.5), on_edge(5, 0.5));
  settings.m_stops.insert(settings.m_stops.begin() + 1, on_edge(3, 0.5));
  const auto style = trevan::Directions_configuration::create_by_id(desktop);
  // The heading the first leg ends with, as directions generation hands
  // it on to the next leg.
  Solved_leg first = solve(settings, true, 0, 1);
  ASSERT_TRUE(first.traversal);
  const auto first_manager = Evaluators_manager::create(*style, walks_, first.settings);
  first_manager->update(*first.traversal, first.settings, 0, 1, {0, 1, 2}, 0.0, 0.0, false);
  double last_heading = 0.0;
  for (const auto& reference : first_manager->get_evaluators())
    if (reference.get().get_name() == "TOAZIMUTH")
      reference.get().get_edge_info(first.traversal->get_record_count() - 1, last_heading);

  Solved_leg leg = solve(settings, true, 1, 2);
  ASSERT_TRUE(leg.traversal);
  ASSERT_EQ(3, leg.traversal->get_record_count());
  const auto manager = Evaluators_manager::create(*style, walks_, leg.settings);
  const double ramp_edge = 50.0 * std::sqrt(5.0);
  manager->update(*leg.traversal, leg.settings, 1, 2, {0, 1, 2}, 50.0 + 1.5 * ramp_edge,
                  last_heading, true);
  const Recognition_data data(manager->get_evaluators(), manager->get_road_names(), {});

  trevan::Stop_recognizer stops_found(1);
  EXPECT_EQ((std::vector<std::string>{
                "stop_depart 0:0-0:0 road_record=0 stop_index=1 stop_info=2 stop_side=3",
                "route_end 2:1-2:1 road_record=2 stop_index=2 stop_info=12 stop_side=3"}),
            without_times(drawn_route::run(stops_found, data)));
  trevan::Depart_recognizer departure(2, "Intersection", toward_threshold);
  EXPECT_EQ((std::vector<std::string>{
                "depart_continue 0:0-0:0 mt=2 bearing=63.4349 road_record=0 department_type=2"}),
            without_times(drawn_route::run(departure, data)));
  // The rest of the ramp run, the highway's record after it.
  trevan::Sequence_recognizer ramps(3, Road_class::ramp);
  EXPECT_EQ((std::vector<std::string>{"maneuver 0:0-1:1 bearing=63.4349 sequence_end_record=1 "
                                      "road_record=2"}),
            without_times(drawn_route::run(ramps, data)));
}

TEST_F(Recognizers_over_generated_networks, street_legs)
{
  for (const Leg_case& c : street_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, run(c));
  }
}

TEST_F(Recognizers_over_generated_networks, indoor_legs)
{
  for (const Leg_case& c : indoor_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, run(c));
  }
}

} // namespace
