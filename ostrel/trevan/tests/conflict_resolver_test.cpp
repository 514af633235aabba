// The conflict rules over hand-written result lists: each of the ten
// actions with the condition that makes it act or not, which results a
// primary meets (its span, the list after a record's end, the restart of
// a replaced primary), priorities in order, the first of two rules for one
// pair, distance limits, and the extra values a combined result keeps.
// The rules are the "conflicts" style of tests/data/recognition.
#include "conflict_resolver.h"
#include "recognition_stages_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace recognition_stages;
using Units = Conflict_resolver::Attribute_units;
using Conflicts = std::vector<Directions_configuration::Conflict>;

// Input and expected use one notation: " | " parts the lists of successive records, ";" the
// results within a list, and "-" is an empty list. A span is written
// record:fraction-record:fraction, so 0:0.5-1:0 runs from the middle of record 0 to the start of
// record 1.
struct Case {
  const char* name;
  const char* input;
  const char* expected;
  // Miles, given to the rule Near, Turn; -1 for none.
  double near_threshold = Directions_configuration::Conflict::s_invalid_distance_threshold;
};

// Reads the lists, resolves them in place under the given rules and writes them back as text, so
// that a whole outcome is compared as one string. The route gets one record for each list, because
// positions in the lists refer to records by index.
std::string resolved(const Conflicts& conflicts, const std::string& input)
{
  Names names;
  Recognition_results lists = lists_of(input, names);
  // Ten metres per record.
  Drawn_route route(static_cast<int>(lists.size()));
  Conflict_resolver resolver;
  // The rules have to be prepared before resolve. The unit given is that of the route's lengths,
  // while the rules' limits are in miles.
  resolver.initialize(conflicts, Units::meters);
  resolver.resolve(route.data(), lists);
  // These names come from the rules and need not occur in the input, so they are made known to
  // names before text_of has to print them. No expected text contains Wrong, so a rule producing
  // it fails its row.
  for (const char* name : {"RampTurn", "RoundaboutTurn", "FerryTurn", "DepartTurn", "Wrong"})
    names.id(name);
  return text_of(lists, names);
}

// Works on a copy of the style's rules, so a limit set for one row does not reach the next. Every
// rule with Near as primary gets the limit; all others keep their own.
Conflicts with_near_threshold(double miles)
{
  Conflicts conflicts = stages_style("conflicts").conflicts;
  for (auto& conflict : conflicts)
    if (conflict.primary == "Near")
      conflict.distance_threshold = miles;
  return conflicts;
}

// Each row gets a fresh resolver, route and set of names, so rows can be added or reordered
// freely.
TEST(Conflict_resolver, actions_act_on_the_results_their_rules_name)
{
  // Two rows are easier to follow with numbers. In the row with the limit of 0.01 miles, that is
  // about 16.1 metres; at ten metres a record, the Turn at 1:0 is 10 metres from the primary's
  // start and goes, the one at 2:0 is 20 metres away and stays. In the row of the later priority,
  // Ramp ends at 1:0 and could not meet the Fork at 1:0.5; only the RampTurn made from it,
  // reaching to 2:0, deletes it.
  const Case cases[] = {
      {"restrict deletes a secondary beginning where the primary ends",
       "Restrict maneuver 0:0-1:0; Turn maneuver 0:0.5-0:0.5 | Turn maneuver 1:0-1:0",
       "Restrict maneuver 0:0-1:0 | -"},
      {"restrict_continuation keeps a secondary beginning where the primary ends",
       "Continue maneuver 0:0-1:0; Turn maneuver 0:0.5-0:0.5 | Turn maneuver 1:0-1:0",
       "Continue maneuver 0:0-1:0 | Turn maneuver 1:0-1:0"},
      {"restrict_beginning deletes a secondary of the same start",
       "Stop route_start 0:0-0:0; Turn maneuver 0:0-1:0", "Stop route_start 0:0-0:0"},
      {"restrict_beginning marks where a later secondary begins",
       "Stop stop_arrive 0:0-1:0 | Turn maneuver 1:0-2:0 | -",
       "Stop stop_arrive 0:0-1:0 beginning_record=1 | Turn maneuver 1:0-2:0 | -"},
      {"extend with a result name spans both, keeps the secondary, and the new primary "
       "searches the first span again",
       "Ramp maneuver 0:0-1:0 road_record=1 stop_index=4; Exit event 0:0.5-0:0.5"
       " | Turn maneuver 1:0-2:0 road_record=2 destination_record=2 stop_index=7"
       " | Exit event 1:0.5-1:0.5",
       "RampTurn maneuver 0:0-2:0 road_record=2 second_turn_record=2 destination_record=2"
       " stop_index=4 | Turn maneuver 1:0-2:0 road_record=2 destination_record=2 stop_index=7"
       " | Exit event 1:0.5-1:0.5"},
      {"a later priority sees the results of an earlier one",
       "Ramp maneuver 0:0-1:0 | Turn maneuver 1:0-2:0; Fork maneuver 1:0.5-1:0.5 | -",
       "RampTurn maneuver 0:0-2:0 second_turn_record=2 | Turn maneuver 1:0-2:0 | -"},
      {"extend without a result name keeps the primary's name and only the carried extras",
       "Ramp maneuver 0:0-1:0 junction_record=0 road_record=1 stop_side=1"
       " | Fork maneuver 1:0-2:0 fork_side=1 road_record=2",
       "Ramp maneuver 0:0-2:0 junction_record=0 road_record=2"
       " | Fork maneuver 1:0-2:0 fork_side=1 road_record=2"},
      {"merge combines, keeps the second turn's angle and deletes the secondary",
       "Roundabout maneuver 0:0-1:0 turn=10 | Turn maneuver 1:0-2:0 turn=-90 road_record=2",
       "RoundaboutTurn maneuver 0:0-2:0 turn=10 road_record=2 second_turn_angle=-90 | -"},
      {"absorb takes only a secondary inside the primary",
       "Arc maneuver 0:0-1:1 | Turn maneuver 1:0-1:0.5; Turn maneuver 1:0.5-2:0.5 | -",
       "Arc maneuver 0:0-1:1 | Turn maneuver 1:0.5-2:0.5 | -"},
      {"replace_primary with a result name puts a result at the secondary's place",
       "Ferry maneuver 0:0-1:0 turn=5 road_record=1 stop_index=2"
       " | Turn maneuver 1:0-2:0 turn=-90 road_record=2",
       "FerryTurn maneuver 1:0-2:0 turn=5 road_record=1 stop_index=2"
       " | Turn maneuver 1:0-2:0 turn=-90 road_record=2"},
      {"replace_primary without a result name deletes the primary only",
       "Door door_passage 0:0.5-0:0.5; Turn maneuver 0:0.5-1:0", "Turn maneuver 0:0.5-1:0"},
      {"replace_secondary renames the secondary or, without a result name, deletes it",
       "Depart depart_start 0:0-0:0; Turn maneuver 0:0-1:0 turn=30 fork_side=2 road_record=1;"
       " Fork maneuver 0:0-1:0",
       "Depart depart_start 0:0-0:0; DepartTurn maneuver 0:0-1:0 turn=30 road_record=1"},
      {"merge_beginning takes a secondary of the same start only",
       "Elevator maneuver 0:0-1:0; Turn maneuver 0:0-0:0.5 | Turn maneuver 1:0-2:0",
       "Elevator maneuver 0:0-1:0 | Turn maneuver 1:0-2:0"},
      {"merge_ending takes a secondary beginning at the primary's end only",
       "Stairs maneuver 0:0-1:0; Turn maneuver 0:0.5-1:0 | Turn maneuver 1:0-2:0 road_record=2",
       "Stairs maneuver 0:0-2:0 road_record=2; Turn maneuver 0:0.5-1:0 | -"},
      {"of two rules for one pair only the first applies",
       "Restrict maneuver 0:0-1:0; Turn maneuver 0:0.5-1:0", "Restrict maneuver 0:0-1:0"},
      {"a primary ending at a record's end meets the next record's list",
       "Restrict maneuver 0:0-1:1 | - | Turn maneuver 2:0-2:0",
       "Restrict maneuver 0:0-1:1 | - | -"},
      {"a primary ending at a record's start does not search beyond its list",
       "Restrict maneuver 0:0-2:0 | - | - | Turn maneuver 2:0-2:0",
       "Restrict maneuver 0:0-2:0 | - | - | Turn maneuver 2:0-2:0"},
      {"a result after the primary's span is not met",
       "Restrict maneuver 0:0-0:0.5; Turn maneuver 0:0.6-0:0.6",
       "Restrict maneuver 0:0-0:0.5; Turn maneuver 0:0.6-0:0.6"},
      {"threshold 0 applies in the primary's first record only",
       "Near maneuver 0:0-2:0; Turn maneuver 0:0.5-0:0.5 | Turn maneuver 1:0-1:0 | -",
       "Near maneuver 0:0-2:0 | Turn maneuver 1:0-1:0 | -", 0.0},
      {"a threshold in miles meets lengths in metres",
       "Near maneuver 0:0-2:0 | Turn maneuver 1:0-1:0 | Turn maneuver 2:0-2:0",
       "Near maneuver 0:0-2:0 | - | Turn maneuver 2:0-2:0", 0.01},
      {"emptied slots go and the rest keep their order",
       "Fork maneuver 0:0-0:0; (empty); Turn maneuver 0:0-0:0 | (empty)",
       "Fork maneuver 0:0-0:0; Turn maneuver 0:0-0:0 | -"},
  };
  // The row's name goes into the message because all rows share this one assertion.
  for (const Case& row : cases)
    EXPECT_EQ(row.expected, resolved(with_near_threshold(row.near_threshold), row.input))
        << row.name;
}

TEST(Conflict_resolver, without_rules_only_emptied_slots_go)
{
  // The same Restrict and Turn lose the Turn in the table above; with no rules both stay. The list
  // that is empty from the start stays too, as the lists must go on matching the records.
  const std::string input = "Restrict maneuver 0:0-1:0; (empty); Turn maneuver 0:0.5-1:0 | -";
  EXPECT_EQ("Restrict maneuver 0:0-1:0; Turn maneuver 0:0.5-1:0 | -", resolved({}, input));
}

TEST(Conflict_resolver, refused_rules_keep_those_prepared_before_them)
{
  using Action = Directions_configuration::Conflict_resolve_action;
  Conflicts conflicts = stages_style("conflicts").conflicts;
  // The refused rule goes in second place, so exactly one rule precedes it.
  conflicts.insert(conflicts.begin() + 1,
                   Directions_configuration::Conflict("Continue", "Turn", static_cast<Action>(10),
                                                      1, "", "", -1.0));
  Conflict_resolver resolver;
  // Only std::runtime_error is caught here. The std::invalid_argument expected further down for
  // units is not derived from it, so the two refusals cannot be confused.
  try {
    resolver.initialize(conflicts, Units::meters);
    ADD_FAILURE() << "action 10 accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ("Unknown conflict resolve action", error.what());
  }
  // The first rule (Restrict, Turn) is in place, the later ones are not.
  Names names;
  // Both pairs would lose their Turn under the full rules. Here the Turn at 0:0.1 goes by the
  // first rule, and the one at 0:0.6 stays because the rule for Continue was never prepared.
  Recognition_results lists = lists_of(
      "Restrict maneuver 0:0-0:0.2; Turn maneuver 0:0.1-0:0.1; Continue maneuver 0:0.5-1:0;"
      " Turn maneuver 0:0.6-0:0.6",
      names);
  Drawn_route route(1);
  resolver.resolve(route.data(), lists);
  EXPECT_EQ("Restrict maneuver 0:0-0:0.2; Continue maneuver 0:0.5-1:0; Turn maneuver 0:0.6-0:0.6",
            text_of(lists, names));

  // A limit in miles cannot meet a network measured in time; without a
  // limit, time units are no matter.
  EXPECT_THROW(Conflict_resolver().initialize(with_near_threshold(0.5), Units::minutes),
               std::invalid_argument);
  // The same time unit is accepted when the style's rules are passed as they are, so it is the
  // limit that causes the refusal above.
  EXPECT_NO_THROW(
      Conflict_resolver().initialize(stages_style("conflicts").conflicts, Units::minutes));
}

// Calls the mixer directly, without rules or a route, so a wrong value points to the mixer and not
// to the resolver's choice of pairs.
TEST(Conflict_resolver, mixer_carries_each_kept_value_by_its_own_rule)
{
  struct Row {
    const char* primary;
    const char* secondary;
    const char* expected;
  };
  // In the first row both results have a road_record and a stop_index: the secondary's 5 replaces
  // 3, but the primary's 1 is kept over 9. Values only the secondary has are taken over for
  // destination_record and stop_info, yet its stop_side is dropped in the second row. In the third
  // row nothing is carried from either side.
  const Row rows[] = {
      {"A maneuver 0:0-0:0 road_record=3 stop_index=1 sequence_end_record=2",
       "B maneuver 0:0-0:0 road_record=5 stop_index=9 destination_record=4 stop_info=8",
       "A maneuver 0:0-0:0 sequence_end_record=2 road_record=5 destination_record=4 stop_index=1"
       " stop_info=8"},
      {"A maneuver 0:0-0:0 door_transition=1 department_type=2 junction_record=1",
       "B maneuver 0:0-0:0 door_transition=2 road_record=2 junction_record=7 stop_side=1",
       "A maneuver 0:0-0:0 junction_record=1 road_record=2 door_transition=1 department_type=2"},
      {"A maneuver 0:0-0:0 beginning_record=1 second_turn_record=2 second_turn_angle=5",
       "B maneuver 0:0-0:0 fork_side=1 stop_side=2", "A maneuver 0:0-0:0"},
  };
  for (const Row& row : rows) {
    Names names;
    const auto primary = result_of(row.primary, names);
    const auto secondary = result_of(row.secondary, names);
    // Name and type are taken from the primary here, and the extra values start out empty, so
    // whatever the text shows of them was put there by mix.
    Recognition_result mixed(primary->recognizer_id, primary->result_type);
    // The order of the arguments matters: with the two exchanged, the first row would end with
    // road_record=3 and stop_index=9.
    Extra_data_mixer::mix(*primary, *secondary, mixed);
    EXPECT_EQ(row.expected, text_of(mixed, names)) << row.primary;
  }
}

} // namespace
