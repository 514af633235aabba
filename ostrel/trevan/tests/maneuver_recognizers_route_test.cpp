// The recognizers that run along the whole route part (stops, departures,
// road class runs, rule-driven turns and events) over drawn route parts,
// one table row per case with its results as compact text; the protocol
// every recognizer follows; what missing optional keys leave; and a
// property run of every recognizer over random route parts.
#include "drawn_route_fixture.h"

#include "maneuver_recognizers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace drawn_route;
using Result_type = Recognition_result::Result_type;
constexpr std::uint32_t s_id = 4242;

Make stops()
{
  return [](Drawn_route&) { return std::make_unique<Stop_recognizer>(s_id); };
}
Make depart(std::string fact = "Intersection", double threshold = 25.0)
{
  return [=](Drawn_route&) { return std::make_unique<Depart_recognizer>(s_id, fact, threshold); };
}
Make ramps()
{
  return [](Drawn_route&) {
    return std::make_unique<Sequence_recognizer>(s_id, Recognition_data::Road_class::ramp);
  };
}
Make rule(std::string text, Result_type type = Result_type::maneuver)
{
  return [=](Drawn_route& route) {
    return std::make_unique<Rule_based_recognizer>(s_id, text, route.evaluators(), type);
  };
}

Date_time at_seconds(long long seconds)
{
  return Date_time(Date_time::Duration(seconds * 1000));
}

const std::vector<std::string> stop_times{"STOP_ARRIVE_TIME", "STOP_DEPART_TIME"};

TEST(Route_recognizers, stops_and_departures)
{
  run_cases({
      {"the first stop on record 0, on the right",
       3,
       stop_times,
       [](Drawn_route& r) {
         r.stops(0, {0});
         r.stop_type(0, 0);
         r.key("STOP_SIDE").stop_ints[0] = 2;
       },
       stops(),
       {"route_start 0:0-0:0 road_record=0 stop_index=0 stop_info=3 stop_side=2"}},
      {"an intermediate stop on record 0 departs at its departure time",
       3,
       stop_times,
       [](Drawn_route& r) {
         r.stops(0, {1});
         r.stop_type(1, 1);
         r.key("STOP_ARRIVE_TIME").stop_dates[1] = at_seconds(9);
         r.key("STOP_DEPART_TIME").stop_dates[1] = at_seconds(5);
       },
       stops(),
       {"stop_depart 0:0-0:0 time=5 road_record=0 stop_index=1 stop_info=2 stop_side=0"}},
      {"the last stop on the last record arrives at its end",
       3,
       stop_times,
       [](Drawn_route& r) {
         r.stops(2, {1});
         r.stop_type(1, 2);
         r.key("STOP_ARRIVE_TIME").stop_dates[1] = at_seconds(7);
         r.key("STOP_DEPART_TIME").stop_dates[1] = at_seconds(8);
       },
       stops(),
       {"route_end 2:1-2:1 time=7 road_record=2 stop_index=1 stop_info=12 stop_side=0"}},
      {"a second stop on record 0 is arrived at at the record's end",
       2,
       stop_times,
       [](Drawn_route& r) {
         r.stops(0, {0, 1});
         r.stop_type(0, 0);
         r.stop_type(1, 1);
       },
       stops(),
       {"route_start 0:0-0:0 road_record=0 stop_index=0 stop_info=3 stop_side=0",
        "stop_arrive 0:1-0:1 road_record=0 stop_index=1 stop_info=8 stop_side=0"}},
      {"an intermediate stop on the last record is an arrival",
       3,
       stop_times,
       [](Drawn_route& r) {
         r.stops(2, {1});
         r.stop_type(1, 1);
       },
       stops(),
       {"stop_arrive 2:1-2:1 road_record=2 stop_index=1 stop_info=8 stop_side=0"}},
      {"the route's first stop departs toward the first intersection in reach",
       4,
       {"FROMAZIMUTH", "Intersection"},
       [](Drawn_route& r) {
         r.stops(0, {0});
         r.key("FROMAZIMUTH").doubles[0] = 45.0;
         r.key("Intersection").facts = {{1, 2}, {2, 3}};
       },
       depart(),
       {"depart_start 0:0-0:0 mt=2 bearing=45 junction_record=2 road_record=0 "
        "department_type=1"}},
      {"an intersection beyond the threshold names no cross road",
       4,
       {"Intersection"},
       [](Drawn_route& r) {
         r.stops(0, {0});
         r.key("Intersection").facts = {{2, 3}};
       },
       depart(),
       {"depart_start 0:0-0:0 mt=2 road_record=0 department_type=1"}},
      {"without the fact evaluator there is no cross road",
       4,
       {},
       [](Drawn_route& r) { r.stops(0, {0}); },
       depart(),
       {"depart_start 0:0-0:0 mt=2 road_record=0 department_type=1"}},
      {"after an intermediate stop with length behind it the route continues",
       3,
       {},
       [](Drawn_route& r) {
         r.stops(0, {1});
         r.key("CUMULATIVE_LENGTH").doubles[0] = 5.0;
       },
       depart(),
       {"depart_continue 0:0-0:0 mt=2 road_record=0 department_type=2"}},
      {"an intermediate stop at the very start departs as a start",
       3,
       {},
       [](Drawn_route& r) { r.stops(0, {1}); },
       depart(),
       {"depart_start 0:0-0:0 mt=2 road_record=0 department_type=1"}},
      {"behind a junction record the first edge departs with record 0's stops",
       4,
       {},
       [](Drawn_route& r) {
         r.no_edge(0);
         r.stops(0, {0});
       },
       depart(),
       {"depart_start 1:0-1:0 mt=2 road_record=1 department_type=1"}},
      {"two stops on a record of no length make no departure",
       2,
       {},
       [](Drawn_route& r) {
         r.stops(0, {0, 1});
         r.key("POSITION_DIFFERENCE").doubles[0] = 0.0;
       },
       depart(),
       {}},
      // The route part's first stop is what tells a start from a
      // continuation; a part without one has nothing to depart from.
      {"no stop on record 0: no departure at record 0", 3, {}, nullptr, depart(), {}},
      {"no stop on record 0: no departure behind a junction record either",
       3,
       {},
       [](Drawn_route& r) { r.no_edge(0); },
       depart(),
       {}},
  });
}

TEST(Route_recognizers, road_class_sequences)
{
  run_cases({
      {"a three-record ramp between streets",
       6,
       {"TURNANGLE"},
       [](Drawn_route& r) {
         r.road_classes({1, 3, 3, 3, 1, 1});
         r.key("TURNANGLE").doubles[1] = 30.0;
       },
       ramps(),
       {"maneuver 1:0-3:1 turn=30 sequence_end_record=3 road_record=4"}},
      {"a ramp at the end of the route part is its own road",
       4,
       {},
       [](Drawn_route& r) {
         r.road_classes({1, 1, 3, 3});
       },
       ramps(),
       {"maneuver 2:0-3:1 sequence_end_record=3 road_record=3"}},
      {"a ramp goes on across a junction record once begun",
       5,
       {},
       [](Drawn_route& r) {
         r.road_classes({1, 3, 3, 3, 1});
         r.no_edge(2);
       },
       ramps(),
       {"maneuver 1:0-3:1 sequence_end_record=3 road_record=4"}},
      {"a ramp does not begin on a junction record",
       4,
       {},
       [](Drawn_route& r) {
         r.road_classes({1, 3, 3, 1});
         r.no_edge(1);
       },
       ramps(),
       {"maneuver 2:0-2:1 sequence_end_record=2 road_record=3"}},
      {"two ramps give two results",
       5,
       {},
       [](Drawn_route& r) {
         r.road_classes({3, 1, 3, 3, 1});
       },
       ramps(),
       {"maneuver 0:0-0:1 sequence_end_record=0 road_record=1",
        "maneuver 2:0-3:1 sequence_end_record=3 road_record=4"}},
  });
}

TEST(Route_recognizers, rule_driven_turns_and_events)
{
  const auto intersections = [](Drawn_route& r) {
    r.key("Intersection").facts = {{-1, 0}, {0, 1}, {1, 2}, {2, 3}};
  };
  run_cases({
      {"a rule holding everywhere reports every record but the first",
       4,
       {"Intersection"},
       intersections,
       rule("@Intersection"),
       {"maneuver 1:0-1:0 junction_record=1 road_record=1",
        "maneuver 2:0-2:0 junction_record=2 road_record=2",
        "maneuver 3:0-3:0 junction_record=3 road_record=3"}},
      {"no result after a record that is no edge; events carry the arrival time",
       4,
       {"Intersection", "ETA"},
       [&](Drawn_route& r) {
         intersections(r);
         r.no_edge(1);
         r.key("ETA").dates[3] = at_seconds(60);
       },
       rule("@Intersection", Result_type::event),
       {"event 1:0-1:0 junction_record=1 road_record=1",
        "event 3:0-3:0 time=60 junction_record=3 road_record=3"}},
      {"a rule naming nothing there does not start",
       4,
       {"Intersection"},
       intersections,
       rule("@Nowhere"),
       {"not started"}},
  });
}

// The turn angle, bearing and arrival time every result carries, and
// what a route part without those keys leaves in their place.
TEST(Route_recognizers, common_properties_come_from_the_optional_keys_when_present)
{
  Drawn_route route(3, {"TURNANGLE", "FROMAZIMUTH", "ETA", "Intersection"});
  route.key("Intersection").facts = {{0, 1}};
  route.key("TURNANGLE").doubles[1] = -95.0;
  route.key("FROMAZIMUTH").doubles[1] = 270.0;
  route.key("ETA").dates[1] = at_seconds(3600);
  Rule_based_recognizer recognizer(s_id, "@Intersection", route.evaluators(),
                                   Result_type::maneuver);
  EXPECT_EQ(std::vector<std::string>{"maneuver 1:0-1:0 turn=-95 bearing=270 time=3600 "
                                     "junction_record=1 road_record=1"},
            run(recognizer, route.data()));

  // Without those keys: 0.0, 0.0 and the default time.
  Drawn_route bare(3, {"Intersection"});
  bare.key("Intersection").facts = {{0, 1}};
  Rule_based_recognizer plain(s_id, "@Intersection", bare.evaluators(), Result_type::maneuver);
  EXPECT_EQ(std::vector<std::string>{"maneuver 1:0-1:0 junction_record=1 road_record=1"},
            run(plain, bare.data()));
}

// A recognizer's optional keys may be missing from a route part's data:
// every read of one answers the preset instead of asking the evaluator
// list for place -1.
TEST(Route_recognizers, missing_optional_keys_read_as_no_value)
{
  Drawn_route route(3);
  route.stops(0, {1});
  route.stop_type(1, 1);
  route.stops(2, {2});
  route.stop_type(2, 2);
  Stop_recognizer stop(s_id);
  EXPECT_EQ((std::vector<std::string>{
                "stop_depart 0:0-0:0 road_record=0 stop_index=1 stop_info=2 stop_side=0",
                "route_end 2:1-2:1 road_record=2 stop_index=2 stop_info=12 stop_side=0"}),
            run(stop, route.data()));
  Depart_recognizer depart(s_id, "Intersection", 1.0);
  EXPECT_EQ(std::vector<std::string>{"depart_start 0:0-0:0 mt=2 road_record=0 department_type=1"},
            run(depart, route.data()));
  Depart_recognizer unnamed(s_id, "", 1.0);
  EXPECT_EQ(1u, run(unnamed, route.data()).size());
}

// A recognizer takes part in a route part only when its start accepts
// the data, and the same object serves the next part afresh.
TEST(Route_recognizers, each_route_part_starts_afresh)
{
  Restriction_recognizer restrictions(s_id);
  Drawn_route without(3);
  EXPECT_FALSE(restrictions.start(without.data()));
  EXPECT_FALSE(restrictions.is_started());

  Drawn_route with(3, {"RESTRICTIONS"});
  with.key("RESTRICTIONS").text_lists = {{0, {"Height"}}, {1, {"Height"}}, {2, {"Height"}}};
  const std::vector<std::string> once{"event 0:0-0:0 road_record=0 restriction_name=Height"};
  EXPECT_EQ(once, run(restrictions, with.data()));
  EXPECT_FALSE(restrictions.is_started());
  // The names of the last part's end are gone: the restriction begins
  // again on the next part's first record.
  EXPECT_EQ(once, run(restrictions, with.data()));

  // A recognizer that kept a run open at the end of one part closes it
  // there, and the next part's start reads its own record count.
  Sequence_recognizer sequence(s_id, Recognition_data::Road_class::ramp);
  Drawn_route ramp_end(3);
  ramp_end.road_classes({1, 3, 3});
  EXPECT_EQ(std::vector<std::string>{"maneuver 1:0-2:1 sequence_end_record=2 road_record=2"},
            run(sequence, ramp_end.data()));
  Drawn_route longer(5);
  longer.road_classes({3, 1, 1, 1, 1});
  EXPECT_EQ(std::vector<std::string>{"maneuver 0:0-0:1 sequence_end_record=0 road_record=1"},
            run(sequence, longer.data()));
}

// A route part of n records with random values in every key each
// recognizer reads.
void draw_random(Drawn_route& route, int n, const std::function<int(int)>& pick)
{
  for (int r = 0; r < n; ++r) {
    if (pick(5) == 0)
      route.no_edge(r);
    const int classes[] = {0, 1, 2, 3, 5, 11, 12, 13, 14, 15};
    route.key("ROADGROUP").ints[r] = classes[pick(10)];
    route.key("TURNANGLE").doubles[r] = pick(720) - 360.0;
    route.key("FROMAZIMUTH").doubles[r] = pick(360);
    route.key("TOAZIMUTH").doubles[r] = pick(360);
    route.key("CURVE_ANGLE").doubles[r] = pick(90) - 45.0;
    route.key("FORK_SIDE").ints[r] = pick(5);
    route.key("ADJACENCIES").int_lists[r] = {0, 1};
    for (int a = 0; a < 2; ++a) {
      route.key("ROADGROUP").adjacent_ints[{r, a}] = pick(4);
      route.key("TURNANGLE").adjacent_doubles[{r, a}] = pick(120) - 60.0;
      route.key("NAME").adjacent_texts[{r, a}] = pick(2) ? "Main" : "Side";
      route.key("BASE_NAME").adjacent_texts[{r, a}] = pick(2) ? "Main" : "Side";
    }
    route.key("BASE_NAME").texts[r] = pick(3) ? "Main" : "";
    route.key("NAME").texts[r] = pick(2) ? "Main" : "Side";
    route.key("NAME").from_junction_texts[r] = pick(3) ? "" : "Door";
    route.key("NAME").to_junction_texts[r] = pick(3) ? "" : "Door";
    route.key("BUILDING").texts[r] = pick(2) ? "" : "Hall";
    route.key("FROMVALENCY").ints[r] = pick(4);
    route.key("ONEWAY").bools[r] = pick(2) != 0;
    route.key("FROM_POSITION").doubles[r] = pick(2) * 0.5;
    route.key("DELTA_Z").doubles[r] = pick(7) - 3.0;
    route.key("UTC_SHIFT").ints[r] = pick(3) ? 0 : -60;
    route.key("RESTRICTIONS").text_lists[r] = {pick(2) ? "A" : "B"};
    route.key("LENGTH").doubles[r] = pick(40);
    if (pick(2))
      route.key("Intersection").facts.insert({r, r + 1});
    if (pick(2))
      route.key("ClassChange").facts.insert({r, r + 1});
  }
  route.stops(0, {0});
  route.stop_type(0, 0);
  route.stops(n - 1, {1});
  route.stop_type(1, 2);
}

const std::vector<std::string> random_keys{
    "TURNANGLE",       "FROMAZIMUTH",   "TOAZIMUTH", "CURVE_ANGLE", "ETA",
    "FORK_SIDE",       "ADJACENCIES",   "SIGN_ID",   "BASE_NAME",   "FROMVALENCY",
    "ONEWAY",          "FROM_POSITION", "DELTA_Z",   "UTC_SHIFT",   "RESTRICTIONS",
    "Intersection",    "ClassChange",   "NAME",      "BUILDING",    "STOP_ARRIVE_TIME",
    "STOP_DEPART_TIME"};

// One recognizer of every kind, their rules over the route's evaluators.
std::vector<std::unique_ptr<Maneuver_recognizer>>
every_recognizer(const Recognition_data::Evaluators& refs)
{
  std::vector<std::unique_ptr<Maneuver_recognizer>> recognizers;
  recognizers.push_back(std::make_unique<Stop_recognizer>(1));
  recognizers.push_back(std::make_unique<Depart_recognizer>(2, "Intersection", 20.0));
  recognizers.push_back(
      std::make_unique<Sequence_recognizer>(3, Recognition_data::Road_class::ramp));
  recognizers.push_back(
      std::make_unique<Rule_based_recognizer>(4, "@Intersection", refs, Result_type::maneuver));
  recognizers.push_back(std::make_unique<Fork_recognizer>(5, "Intersection"));
  recognizers.push_back(
      std::make_unique<Double_turn_recognizer>(6, 20.0, "", "@Intersection", refs));
  recognizers.push_back(std::make_unique<Turning_arc_recognizer>(7));
  recognizers.push_back(std::make_unique<UTurn_recognizer>(8, 30.0, 60.0, "ClassChange"));
  recognizers.push_back(std::make_unique<Restriction_recognizer>(9));
  recognizers.push_back(std::make_unique<Elevation_recognizer>(10));
  recognizers.push_back(std::make_unique<Time_zone_recognizer>(11));
  recognizers.push_back(std::make_unique<Door_transition_recognizer>(12, "BUILDING"));
  return recognizers;
}

// Every recognizer over random route parts: whatever the values, results
// stay within the records with from <= to (checked by run on each
// result), and nothing throws.
TEST(Route_recognizers, results_stay_within_the_route_part)
{
  std::mt19937 random(197);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + pick(12);
    Drawn_route route(n, random_keys);
    draw_random(route, n, pick);
    const Recognition_data& data = route.data({"NAME"});
    auto recognizers = every_recognizer(route.evaluators());
    for (auto& recognizer : recognizers) {
      SCOPED_TRACE("round " + std::to_string(round) + " recognizer " +
                   std::to_string(recognizer->get_id()));
      const auto results = run(*recognizer, data);
      EXPECT_TRUE(results.empty() || results.front() != "not started");
    }
  }
}

// The values a run shares are those each recognizer reads for itself:
// every recognizer finds the same in a run as alone, with one run kept
// over route parts of changing length and values, as the launcher keeps
// it, and a recognizer started on its own after a run reads its data
// itself again.
TEST(Route_recognizers, a_shared_run_finds_what_each_recognizer_finds_alone)
{
  std::mt19937 random(232);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  Recognition_run shared;
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + pick(12);
    Drawn_route route(n, random_keys);
    draw_random(route, n, pick);
    const Recognition_data& data = route.data({"NAME"});
    auto in_run = every_recognizer(route.evaluators());
    auto alone = every_recognizer(route.evaluators());
    for (std::size_t i = 0; i < in_run.size(); ++i) {
      SCOPED_TRACE("round " + std::to_string(round) + " recognizer " + std::to_string(i));
      EXPECT_EQ(run(*alone[i], data), run(*in_run[i], data, &shared));
    }
    // New values under the same data: the run still holds the old ones.
    draw_random(route, n, pick);
    for (std::size_t i = 0; i < in_run.size(); ++i) {
      SCOPED_TRACE("redrawn round " + std::to_string(round) + " recognizer " + std::to_string(i));
      EXPECT_EQ(run(*alone[i], data), run(*in_run[i], data));
    }
  }
}

} // namespace
