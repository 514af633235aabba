// The instructions tied to reconciled results: the records a rule is
// asked about, the first instruction that holds, what it writes and what
// it leaves, and the results no instruction takes. The evaluators are the
// "wording" style of tests/data/recognition, over two facts drawn per
// case (Probe and Round hold between the pairs of records given).
#include "recognition_results_evaluator.h"
#include "recognition_stages_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace recognition_stages;
using Pairs = std::set<std::pair<int, int>>;

// Every row is independent. The fact pairs and both texts are written by hand, and the texts use
// the fixture's compact list form.
struct Case {
  const char* name;
  // A pair is ordered, first record then second, so {{2, 4}} makes the fact hold from 2 to 4 and
  // leaves it unset from 4 to 2.
  Pairs probe;
  Pairs round;
  const char* input;
  // Compared as one whole string, so the order in which result_text prints the extras matters:
  // keyed_string_id comes before beginning_record.
  const char* expected;
};

std::string evaluated(const char* style, const Case& row)
{
  // The same Names must serve reading and printing, since a result carries only an identifier and
  // an unregistered one prints as "?".
  Names names;
  Recognition_results lists = lists_of(row.input, names);
  Drawn_route route(static_cast<int>(lists.size()) + 1, {"Probe", "Round"});
  route.key("Probe").facts = row.probe;
  route.key("Round").facts = row.round;
  Recognition_results_evaluator evaluator;
  evaluator.initialize(stages_style(style).evaluators, route.data());
  // The lists are changed in place. A dropped result must leave its list altogether, because a
  // slot that is merely emptied would print as "(empty)" rather than vanish or give "-".
  evaluator.evaluate(lists);
  return text_of(lists, names);
}

TEST(Recognition_results_evaluator, first_instruction_that_holds_words_the_result)
{
  // The pairs show which records the rule is asked about. For 2:0-3:0 it is (1, 3), the record
  // before the beginning and the end; a beginning_record of 2 turns that into (1, 2). Beginning at
  // record 0 there is none before, so 0:0-3:0 with road_record=4 asks about (2, 4), and 0:0-0:0
  // stays at 0.
  const Case cases[] = {
      {"a result whose recognizer has no evaluator is dropped",
       {},
       {},
       "Fork maneuver 0:0-1:0; ComplexTurn maneuver 0:0-1:0",
       "ComplexTurn maneuver 0:0-1:0"
       " sid=ManeuverDoubleTurn it=11"},
      {"an evaluator whose instructions all fell out drops its results",
       {},
       {},
       "Nothing maneuver 0:0-1:0",
       "-"},
      {"from record 0 to 3 the rule sees the record before the end and the road",
       {{2, 4}},
       {},
       "Turn maneuver 0:0-3:0 road_record=4",
       "Turn maneuver 0:0-3:0 road_record=4 keyed_string_id=ManeuverTurnDrive sid=ManeuverTurn"
       " it=0"},
      {"at record 0 the rule sees record 0 and the road",
       {{0, 1}},
       {},
       "Turn maneuver 0:0-0:0 road_record=1",
       "Turn maneuver 0:0-0:0 road_record=1 keyed_string_id=ManeuverTurnDrive sid=ManeuverTurn"
       " it=0"},
      {"without a road record the rule sees the end record",
       {{1, 3}},
       {},
       "Turn maneuver 2:0-3:0",
       "Turn maneuver 2:0-3:0 keyed_string_id=ManeuverTurnDrive sid=ManeuverTurn it=0"},
      {"a beginning record wins over the road record",
       {{1, 2}},
       {},
       "Turn maneuver 2:0-3:0 road_record=3 beginning_record=2",
       "Turn maneuver 2:0-3:0 road_record=3 keyed_string_id=ManeuverTurnDrive"
       " beginning_record=2 sid=ManeuverTurn it=0"},
      {"a later instruction takes what an earlier one refused, without a keyed text",
       {{1, 2}},
       {{1, 3}},
       "Turn maneuver 2:0-3:0",
       "Turn maneuver 2:0-3:0 mt=11 sid=ManeuverRoundabout it=10"},
      {"a maneuver type the recognizer set is kept",
       {},
       {{0, 1}},
       "Turn maneuver 1:0-1:0 mt=5",
       "Turn maneuver 1:0-1:0 mt=5 sid=ManeuverRoundabout it=10"},
      {"a result no instruction takes is dropped, the others keep their order",
       {},
       {},
       "Turn maneuver 1:0-2:0; Stop route_end 1:1-1:1 | Turn maneuver 1:0-1:0",
       "Stop route_end 1:1-1:1 mt=18 sid=ManeuverDepart it=5 | -"},
      {"an instruction without a rule follows one whose rule fails",
       {{0, 1}},
       {},
       "Stop route_start 0:0-0:0 road_record=1 | Stop stop_arrive 2:0-2:0",
       "Stop route_start 0:0-0:0 mt=1 road_record=1 sid=ManeuverArrive it=6"
       " | Stop stop_arrive 2:0-2:0 mt=18 sid=ManeuverDepart it=5"},
  };
  for (const Case& row : cases)
    EXPECT_EQ(row.expected, evaluated("wording", row)) << row.name;
}

TEST(Recognition_results_evaluator, a_rejected_rule_keeps_the_evaluators_before_it)
{
  Drawn_route route(2, {"Probe"});
  Recognition_results_evaluator evaluator;
  // The evaluator outlives the failed initialize on purpose, as the part after the catch uses what
  // was set up before the throw.
  try {
    evaluator.initialize(stages_style("broken_wording").evaluators, route.data());
    // Records the failure without leaving the test, so the evaluation below is still checked.
    ADD_FAILURE() << "a malformed rule was accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ("Unexpected rule error.", error.what());
  }
  Names names;
  Recognition_results lists = lists_of(
      "Turn maneuver 0:0-1:0; Stop route_start 0:0-0:0; ComplexTurn maneuver 0:0-1:0", names);
  evaluator.evaluate(lists);
  // Turn is still worded after the throw, while Stop and ComplexTurn are dropped from the same
  // list.
  EXPECT_EQ("Turn maneuver 0:0-1:0 sid=ManeuverTurn it=0", text_of(lists, names));
}

} // namespace
