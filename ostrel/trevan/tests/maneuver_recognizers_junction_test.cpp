// The recognizers that read the shape of junctions (forks, double turns,
// turning arcs) and the u-turn recognizer, over drawn route parts: one
// table row per case, results as compact text.
#include "drawn_route_fixture.h"

#include "maneuver_recognizers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace drawn_route;

// The id handed to each recognizer below. None of the expected texts shows it, so its value can
// change without touching a case.
constexpr std::uint32_t s_id = 77;

// The evaluators a drawn fork case is given. NAME is listed here, yet the fork recognizer also
// needs it passed as a road name, which the last fork case leaves out.
const std::vector<std::string> fork_keys{"FORK_SIDE",   "Intersection", "TURNANGLE",
                                         "ADJACENCIES", "NAME",         "SIGN_ID"};

// Record 0 reaches a junction where the route turns by turn onto record
// 1 (on the right side of the fork), and other roads leave at the angles
// given, all of road class road_class unless classes says otherwise.
std::function<void(Drawn_route&)> junction(double turn, std::vector<double> angles,
                                           int road_class = 1, std::vector<int> classes = {})
{
  // Captures by copy because the drawing runs later, inside run_cases, when the parameters of this
  // call are gone; a capture by reference would dangle.
  return [=](Drawn_route& r) {
    r.road_classes({road_class, road_class, road_class});
    // A fact is keyed by the pair of records it holds between, here the passage from record 0 to
    // record 1.
    r.key("Intersection").facts = {{0, 1}};
    // The route's own turn is stored on the record turned onto, while the other roads' values
    // below are keyed by the record that reaches the junction and their index in its adjacency
    // list.
    r.key("TURNANGLE").doubles[1] = turn;
    // Side 2 is what the expected texts show as fork_side=2. A case that needs another side must
    // overwrite this after the junction is drawn.
    r.key("FORK_SIDE").ints[1] = 2;
    std::vector<std::int32_t> adjacent;
    for (std::size_t a = 0; a < angles.size(); ++a) {
      const int index = static_cast<int>(a);
      adjacent.push_back(index);
      r.key("TURNANGLE").adjacent_doubles[{0, index}] = angles[a];
      // A classes list shorter than angles leaves the remaining roads in road_class. With class 1
      // and classes {1, 2}, the road at -20 keeps the route's class and the one at 30 does not, so
      // one branch is left and no fork.
      r.key("ROADGROUP").adjacent_ints[{0, index}] = a < classes.size() ? classes[a] : road_class;
    }
    // The list is stored on record 0, and its entries are the same indices that key the adjacent
    // angles and classes above.
    r.key("ADJACENCIES").int_lists[0] = adjacent;
  };
}

Make fork()
{
  return [](Drawn_route&) { return std::make_unique<Fork_recognizer>(s_id, "Intersection"); };
}

TEST(Junction_recognizers, forks)
{
  // The keys that serve as road names. Only the last case omits them, and there the recognizer
  // reports "not started" although the junction itself would make a fork.
  const std::vector<std::string> names{"NAME"};
  // Highway branches all named like the road taken.
  const auto named_highway = [](bool signpost) {
    return [=](Drawn_route& r) {
      // The plain junction comes first and the names are laid over it. Its angles alone would
      // fork, since -20 and 30 lie 30 and 20 degrees from the turn of 10, so only names and
      // signpost decide the result.
      junction(10.0, {-20.0, 30.0}, 2)(r);
      r.key("NAME").texts[1] = "I-5";
      r.key("NAME").adjacent_texts[{0, 0}] = "I-5";
      r.key("NAME").adjacent_texts[{0, 1}] = "I-5";
      // The signpost sits on record 1, the road taken, not on the branches. It is the single
      // difference between the two highway cases.
      if (signpost)
        r.key("SIGN_ID").ints[1] = 7;
    };
  };
  const std::string right_fork = "maneuver 1:0-1:0 turn=10 fork_side=2 road_record=1";
  // A road counts when it lies less than 45 degrees from the route's turn, and two counted roads
  // are needed. With turn 10, the roads at -35 and 55 are exactly 45 off and drop out, leaving the
  // one at 30. Turn 370 with roads at -380 and 390 becomes 10, -20 and 30, the basic fork, but the
  // result still prints the raw turn=370.
  run_cases({
      {"one other road within 45 degrees is no fork",
       3,
       fork_keys,
       junction(10.0, {-20.0}),
       fork(),
       {},
       names},
      {"two other roads within 45 degrees make a fork",
       3,
       fork_keys,
       junction(10.0, {-20.0, 30.0}),
       fork(),
       {right_fork},
       names},
      {"roads 45 degrees off or more do not count",
       3,
       fork_keys,
       junction(10.0, {-35.0, 55.0, 30.0}),
       fork(),
       {},
       names},
      {"two branches at the same angle count once",
       3,
       fork_keys,
       junction(10.0, {-20.0, -20.0}),
       fork(),
       {},
       names},
      {"a road of another class does not count",
       3,
       fork_keys,
       junction(10.0, {-20.0, 30.0}, 1, {1, 2}),
       fork(),
       {},
       names},
      {"highway branches named like the road without signpost are the road going on",
       3,
       fork_keys,
       named_highway(false),
       fork(),
       {},
       names},
      {"with a signpost they fork",
       3,
       fork_keys,
       named_highway(true),
       fork(),
       {"maneuver 1:0-1:0 turn=10 fork_side=2 road_record=1"},
       names},
      {"a turn of 61 degrees is never a fork",
       3,
       fork_keys,
       junction(61.0, {40.0, 80.0}),
       fork(),
       {},
       names},
      {"a turn of 60 degrees can be",
       3,
       fork_keys,
       junction(60.0, {40.0, 80.0}),
       fork(),
       {"maneuver 1:0-1:0 turn=60 fork_side=2 road_record=1"},
       names},
      {"a turn of -60 degrees can be",
       3,
       fork_keys,
       junction(-60.0, {-40.0, -80.0}),
       fork(),
       {"maneuver 1:0-1:0 turn=-60 fork_side=2 road_record=1"},
       names},
      {"angles are brought into a half turn each way first",
       3,
       fork_keys,
       junction(370.0, {-380.0, 390.0}),
       fork(),
       {"maneuver 1:0-1:0 turn=370 fork_side=2 road_record=1"},
       names},
      {"a junction without fork side is no fork",
       3,
       fork_keys,
       [](Drawn_route& r) {
         junction(10.0, {-20.0, 30.0})(r);
         // Must follow the junction call, which would otherwise write side 2 back over it.
         r.key("FORK_SIDE").ints[1] = 4;
       },
       fork(),
       {},
       names},
      {"no fork where the intersection fact does not hold",
       3,
       fork_keys,
       [](Drawn_route& r) {
         junction(10.0, {-20.0, 30.0})(r);
         // Cleared after the junction is drawn, because drawing it sets this fact. Angles, classes
         // and side still describe a fork, so the missing fact alone rules it out.
         r.key("Intersection").facts.clear();
       },
       fork(),
       {},
       names},
      {"an unknown road class is no fork",
       3,
       fork_keys,
       junction(10.0, {-20.0, 30.0}, 0),
       fork(),
       {},
       names},
      {"without road names the fork recognizer does not start",
       3,
       fork_keys,
       junction(10.0, {-20.0, 30.0}),
       fork(),
       {"not started"}},
  });
}

// Record 1 turns by first, record 2 by second; the rule holds on both
// junctions.
std::function<void(Drawn_route&)> two_turns(double first, double second, double length = 10.0)
{
  // The two facts place the junctions at the start of records 1 and 2, which makes record 1 the
  // stretch between the two turns.
  return [=](Drawn_route& r) {
    r.key("Intersection").facts = {{0, 1}, {1, 2}};
    r.key("TURNANGLE").doubles[1] = first;
    r.key("TURNANGLE").doubles[2] = second;
    // The double turn cases compare this length with the recognizer's 25.0: the default 10 and
    // exactly 25.0 pass, 25.5 does not.
    r.key("LENGTH").doubles[1] = length;
  };
}

TEST(Junction_recognizers, double_turns_and_turning_arcs)
{
  const std::vector<std::string> keys{"Intersection", "TURNANGLE"};
  // Takes the drawn route's evaluators because its rule is compiled against them. When the keys
  // lack Intersection, the rule has nothing to refer to and the recognizer does not start.
  const Make double_turn = [](Drawn_route& r) {
    return std::make_unique<Double_turn_recognizer>(s_id, 25.0, "Origin", "@Intersection",
                                                    r.evaluators());
  };
  // Types are 23 for left-right, 24 for right-left, 25 for right-right and 26 for left-left; a
  // second angle of 0 falls under right. The sides are judged on normalized angles while the text
  // keeps the raw ones: 350 and -350 become -10 and 10, hence type 23.
  const auto pair = [](int type, const std::string& first, const std::string& second) {
    return "maneuver 1:0-2:0 mt=" + std::to_string(type) + " turn=" + first +
           " junction_record=1 road_record=2 second_turn_record=2 second_turn_angle=" + second;
  };
  const Make arc = [](Drawn_route&) { return std::make_unique<Turning_arc_recognizer>(s_id); };
  // Both keys are needed to start: the last arc case gives FROM_POSITION without CURVE_ANGLE and
  // expects "not started".
  const std::vector<std::string> arc_keys{"CURVE_ANGLE", "FROM_POSITION"};
  run_cases({
      {"left then right", 4, keys, two_turns(-90.0, 90.0), double_turn, {pair(23, "-90", "90")}},
      {"left then left", 4, keys, two_turns(-90.0, -90.0), double_turn, {pair(26, "-90", "-90")}},
      {"right then left", 4, keys, two_turns(90.0, -90.0), double_turn, {pair(24, "90", "-90")}},
      {"right then straight on counts as right",
       4,
       keys,
       two_turns(90.0, 0.0),
       double_turn,
       {pair(25, "90", "0")}},
      {"angles are brought into a half turn each way",
       4,
       keys,
       two_turns(350.0, -350.0),
       double_turn,
       {pair(23, "350", "-350")}},
      {"a first record longer than the threshold",
       4,
       keys,
       two_turns(-90.0, 90.0, 25.5),
       double_turn,
       {}},
      {"a first record exactly at the threshold",
       4,
       keys,
       two_turns(-90.0, 90.0, 25.0),
       double_turn,
       {pair(23, "-90", "90")}},
      {"the second turn on the last record",
       3,
       keys,
       [](Drawn_route& r) {
         two_turns(-90.0, 90.0)(r);
         // Replaces the facts set by two_turns. With three records, the turn onto record 2 is the
         // last one possible, and the pair {2, 3} points past the end, so no second turn exists.
         r.key("Intersection").facts = {{1, 2}, {2, 3}};
       },
       double_turn,
       {}},
      {"a rule that compiles to nothing does not start",
       4,
       {"TURNANGLE"},
       nullptr,
       double_turn,
       {"not started"}},
      {"a turning arc leads to the next record",
       4,
       arc_keys,
       [](Drawn_route& r) {
         // Class 11 marks the arc records. Records 1 and 2 both have it, but record 2 starts at
         // 0.5 along its feature, so only record 1 gives a result, with record 2 as its
         // destination.
         r.road_classes({10, 11, 11, 10});
         r.key("FROM_POSITION").doubles = {{1, 0.0}, {2, 0.5}};
         r.key("CURVE_ANGLE").doubles[1] = -90.0;
       },
       arc,
       {"maneuver 1:0-2:0 turn=-90 road_record=2 turning_arc=1 destination_record=2"}},
      {"a turning arc as the last record leads nowhere",
       3,
       arc_keys,
       [](Drawn_route& r) {
         r.road_classes({10, 10, 11});
         // The arc starts at its feature's start and is therefore reported, but with three records
         // nothing follows record 2, so the text has no destination_record.
         r.key("FROM_POSITION").doubles[2] = 0.0;
       },
       arc,
       {"maneuver 2:0-2:0 road_record=2 turning_arc=1"}},
      {"an arc not starting at its feature's start was reported before",
       3,
       arc_keys,
       [](Drawn_route& r) {
         r.road_classes({10, 11, 10});
         // The class alone would make record 1 an arc; the non-zero start position is what
         // suppresses the result.
         r.key("FROM_POSITION").doubles[1] = 0.25;
       },
       arc,
       {}},
      {"without curve angles no turning arcs", 3, {"FROM_POSITION"}, nullptr, arc, {"not started"}},
  });
}

// All of these are required even if a case leaves their values unset. The last u-turn case drops
// only ONEWAY from a drawing that otherwise gives a reversal, and the recognizer does not start.
const std::vector<std::string> uturn_keys{"ClassChange", "ADJACENCIES", "BASE_NAME",
                                          "FROMVALENCY", "CURVE_ANGLE", "FROMAZIMUTH",
                                          "TOAZIMUTH",   "ONEWAY",      "TURNANGLE"};

Make uturn()
{
  // The first distance, 30, bounds a short connection between the two roads, the second, 100, a
  // roundabout.
  return [](Drawn_route&) {
    return std::make_unique<UTurn_recognizer>(s_id, 30.0, 100.0, "ClassChange");
  };
}

void names(Drawn_route& r, const std::vector<std::string>& base_names)
{
  // Names go to records by position, starting at record 0; records beyond the list get none.
  for (std::size_t k = 0; k < base_names.size(); ++k)
    r.key("BASE_NAME").texts[static_cast<int>(k)] = base_names[k];
}

// One way along "Main" (record 0), a right turn into the cross street
// (record 1, at an intersection) and turns onto the records after with
// the angles given, of 10 length units each unless lengths say else.
std::function<void(Drawn_route&)> turn_around(std::vector<double> turns,
                                              std::vector<std::string> base_names,
                                              std::vector<double> lengths = {})
{
  return [=](Drawn_route& r) {
    names(r, base_names);
    r.key("ONEWAY").bools[0] = true;
    // Three roads meeting at the start of record 1 make it an intersection.
    r.key("FROMVALENCY").ints[1] = 3;
    // Shifted by one because nothing turns onto record 0: turns[0] is the angle onto record 1.
    // Angles add up along the way, so {60, 60, 60} reaches 180 at record 3, whereas {10, 170} also
    // sums to 180 but is rejected, as 170 is a turning back on its own.
    for (std::size_t k = 0; k < turns.size(); ++k)
      r.key("TURNANGLE").doubles[static_cast<int>(k) + 1] = turns[k];
    // Lengths start at record 1 too. The case with five turns of 36 uses lengths of 5, so its four
    // records between the roads add up to 20, within the 30 allowed; the number of records, not
    // the distance, rules it out.
    for (std::size_t k = 0; k < lengths.size(); ++k)
      r.key("LENGTH").doubles[static_cast<int>(k) + 1] = lengths[k];
  };
}

// Main (record 0) into a roundabout (records 1 to 7) and out on Main
// (record 8), having turned 180 degrees on the way.
void roundabout(Drawn_route& r)
{
  // Ten classes are set even for the nine-record case, where record 8 is the last one. Seven ring
  // records of 10 units make 70, over the connection distance of 30 but within the roundabout's
  // 100.
  r.road_classes({1, 5, 5, 5, 5, 5, 5, 5, 1, 1});
  r.key("ClassChange").facts = {{0, 1}, {7, 8}};
  names(r, {"Main", "Ring", "Ring", "Ring", "Ring", "Ring", "Ring", "Ring", "Main"});
  r.key("TURNANGLE").doubles[1] = 60.0;
  // The entry's 60 and this exit's 120 make the half turn; no turn is set on the ring records
  // between them.
  r.key("TURNANGLE").doubles[8] = 120.0;
}

// Main (record 0) onto a ramp (records 1 and 2) and back onto Main
// (record 3), turning by turn onto the ramp and off it.
std::function<void(Drawn_route&)> over_ramp(double turn)
{
  return [=](Drawn_route& r) {
    r.road_classes({1, 3, 3, 1, 1});
    // The class changes at both ends of the ramp, between records 0 and 1 and between 2 and 3, and
    // the classes outside it are equal.
    r.key("ClassChange").facts = {{0, 1}, {2, 3}};
    names(r, {"Main", "", "", "Main"});
    r.key("TURNANGLE").doubles[1] = turn;
    // The same signed angle at both ends lets the turns add up, to 180 for 90 and to -180 for -90.
    // Both directions must be found.
    r.key("TURNANGLE").doubles[3] = turn;
  };
}

TEST(UTurn_recognizer, reversals_turn_arounds_and_roundabouts)
{
  // Record 0 ends heading 90, so an exact reversal starts at 270. A start at 272 is 2 degrees off
  // and passes, 276 is 6 off and fails. The result runs from 1:0 to 0:1, the two sides of one
  // junction, so its start record is higher than its end record.
  const auto reversal = [](double from_azimuth, const std::string& second_name) {
    return [=](Drawn_route& r) {
      names(r, {"Main", second_name, "Main"});
      r.key("TOAZIMUTH").doubles[0] = 90.0;
      r.key("FROMAZIMUTH").doubles[1] = from_azimuth;
    };
  };
  const auto ring_and_reversal = [](Drawn_route& r) {
    // Drawn first so the reversal is added on top, between ring records 4 and 5. That reversal
    // would be reported by itself as 5:0-4:1, but it falls inside the roundabout's 1:0-7:1 and is
    // dropped.
    roundabout(r);
    r.key("TOAZIMUTH").doubles[4] = 90.0;
    r.key("FROMAZIMUTH").doubles[5] = 270.0;
  };
  run_cases({
      {"a reversal at one junction is a point",
       3,
       uturn_keys,
       reversal(272.0, "Main"),
       uturn(),
       {"maneuver 1:0-0:1 mt=9 bearing=272 junction_record=1 road_record=1"}},
      {"a reversal off by 6 degrees is none", 3, uturn_keys, reversal(276.0, "Main"), uturn(), {}},
      {"a reversal onto another road is none", 3, uturn_keys, reversal(272.0, "Side"), uturn(), {}},
      {"two right turns back onto the road",
       5,
       uturn_keys,
       turn_around({90.0, 90.0}, {"Main", "Cross", "Main"}),
       uturn(),
       {"maneuver 1:0-1:1 mt=9 turn=90 junction_record=1 road_record=2"}},
      {"a turn-around longer than the connection threshold",
       5,
       uturn_keys,
       turn_around({90.0, 90.0}, {"Main", "Cross", "Main"}, {40.0}),
       uturn(),
       {}},
      {"a record turning back by itself stops the check",
       5,
       uturn_keys,
       turn_around({10.0, 170.0}, {"Main", "Cross", "Main"}),
       uturn(),
       {}},
      {"half a turn gathered over three records",
       5,
       uturn_keys,
       turn_around({60.0, 60.0, 60.0}, {"Main", "Cross", "Back", "Main"}),
       uturn(),
       {"maneuver 1:0-2:1 mt=9 turn=60 junction_record=1 road_record=3"}},
      {"half a turn only on the fourth record is not looked for",
       7,
       uturn_keys,
       turn_around({36.0, 36.0, 36.0, 36.0, 36.0}, {"Main", "A", "B", "C", "D", "Main"},
                   {5.0, 5.0, 5.0, 5.0, 5.0}),
       uturn(),
       {}},
      {"a u-turn over a ramp",
       5,
       uturn_keys,
       over_ramp(90.0),
       uturn(),
       {"maneuver 1:0-2:1 mt=9 turn=90 junction_record=1 road_record=3"}},
      {"a u-turn over a ramp entered turning left",
       5,
       uturn_keys,
       over_ramp(-90.0),
       uturn(),
       {"maneuver 1:0-2:1 mt=9 turn=-90 junction_record=1 road_record=3"}},
      {"a full circle of a roundabout",
       10,
       uturn_keys,
       roundabout,
       uturn(),
       {"maneuver 1:0-7:1 mt=9 turn=60 junction_record=1 road_record=8"}},
      {"no u-turn inside the one reported last",
       10,
       uturn_keys,
       ring_and_reversal,
       uturn(),
       {"maneuver 1:0-7:1 mt=9 turn=60 junction_record=1 road_record=8"}},
      {"the reversal alone",
       10,
       uturn_keys,
       [](Drawn_route& r) {
         // The same reversal between records 4 and 5 as in the case before, without the roundabout
         // around it, which shows that it is found when nothing covers it.
         names(r, {"", "", "", "", "Ring", "Ring"});
         r.key("TOAZIMUTH").doubles[4] = 90.0;
         r.key("FROMAZIMUTH").doubles[5] = 270.0;
       },
       uturn(),
       {"maneuver 5:0-4:1 mt=9 bearing=270 junction_record=5 road_record=5"}},
      {"a roundabout left on the last record has no road after it to check",
       9,
       uturn_keys,
       roundabout,
       uturn(),
       {}},
      {"a u-turn on the first road of a parallel pair",
       3,
       uturn_keys,
       [](Drawn_route& r) {
         names(r, {"Main", "Main", "Main"});
         // Neither junction is a plain reversal: the headings go from 0 to 90 and from 180 to 90,
         // a quarter turn each. What turns back is record 1 itself, which ends at 180, opposite to
         // record 0's 0.
         r.key("FROMAZIMUTH").doubles = {{0, 0.0}, {1, 90.0}, {2, 90.0}};
         r.key("TOAZIMUTH").doubles = {{0, 0.0}, {1, 180.0}};
         r.key("TURNANGLE").doubles[1] = 90.0;
         r.key("FROMVALENCY").ints = {{1, 3}, {2, 1}};
         r.key("ONEWAY").bools[1] = true;
       },
       uturn(),
       {"maneuver 1:0-0:1 mt=9 turn=90 bearing=90 junction_record=1 road_record=1"}},
      {"without one-way values no u-turns",
       3,
       {"ClassChange", "ADJACENCIES", "BASE_NAME", "FROMVALENCY", "CURVE_ANGLE", "FROMAZIMUTH",
        "TOAZIMUTH", "TURNANGLE"},
       reversal(272.0, "Main"),
       uturn(),
       {"not started"}},
  });
}

} // namespace
