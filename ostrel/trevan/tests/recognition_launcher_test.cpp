// The launcher's own work over drawn route parts: the order of each
// record's results and the ends it gives them, a style none of whose
// recognizers can start, the styles it refuses and keeps out, and a
// launcher asked to run before it has a style. Also the identifiers of
// every name the built-in styles use, which must all differ.
#include "recognition_launcher.h"
#include "recognition_stages_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace recognition_stages;
using Units = Recognition_launcher::Attribute_units;

TEST(Recognition_launcher, results_are_ordered_and_each_ends_where_the_next_begins)
{
  struct Case {
    const char* name;
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"two maneuvers of eight records",
       "- | - | Turn maneuver 2:0-2:0 | - | - |"
       " Turn maneuver 5:0-5:0 | - | -",
       "- | - | Turn maneuver 2:0-4:1 | - | - | Turn maneuver 5:0-7:1 | - | -"},
      {"an event between two maneuvers keeps its place",
       "- | Turn maneuver 1:0-1:0 | Events event 2:0.5-2:0.5 | Turn maneuver 3:0-3:0",
       "- | Turn maneuver 1:0-2:1 | Events event 2:0.5-2:0.5 | Turn maneuver 3:0-3:1"},
      {"the route start keeps its place, before the departure at the same place",
       "Department depart_start 0:0-0:0; Turn maneuver 0:0.5-0:0.5; Stop route_start 0:0-0:0"
       " | Stop route_end 1:1-1:1",
       "Stop route_start 0:0-0:0; Department depart_start 0:0-0:0.5; Turn maneuver 0:0.5-1:1"
       " | Stop route_end 1:1-1:1"},
      {"at a stop the departure comes before the arrival",
       "Turn maneuver 0:0-0:0 | Stop stop_arrive 1:0.5-1:0.5; Department depart_continue"
       " 1:0.5-1:0.5; Stop stop_depart 1:0.5-1:0.5",
       "Turn maneuver 0:0-1:0.5 | Stop stop_depart 1:0.5-1:0.5; Stop stop_arrive 1:0.5-1:0.5;"
       " Department depart_continue 1:0.5-1:1"},
      {"results order by where they begin",
       "Turn maneuver 0:0.7-0:0.7; Events event 0:0.2-0:0.2; Door door_passage 0:0.4-0:0.4",
       "Events event 0:0.2-0:0.2; Door door_passage 0:0.4-0:0.7; Turn maneuver 0:0.7-0:1"},
  };
  for (const Case& row : cases) {
    Names names;
    Recognition_results lists = lists_of(row.input, names);
    Recognition_launcher::sort_results(lists);
    EXPECT_EQ(row.expected, text_of(lists, names)) << row.name;
  }
}

TEST(Recognition_launcher, runs_only_with_a_style)
{
  Drawn_route route(3);
  Recognition_launcher launcher;
  Recognition_results out(2);
  try {
    launcher.execute(route.data(), out);
    ADD_FAILURE() << "ran without a style";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ("Recognition launcher has no style.", error.what());
  }
  EXPECT_EQ(2u, out.size());

  // A style whose only recognizer cannot start gives no list at all.
  launcher.set_style(stages_style("unstartable"), route.data(), Units::meters);
  launcher.execute(route.data(), out);
  EXPECT_TRUE(out.empty());
}

// A fact whose evaluation fails, as an evaluator over a broken source does.
class Failing_fact : public Recognition_data::Evaluator_base {
public:
  Failing_fact() : Evaluator_base("Failing", Value_type::int32) {}
  bool get_fact(std::int32_t, std::int32_t) const override
  {
    throw std::runtime_error("fact unreadable");
  }
};

TEST(Recognition_launcher, a_failing_run_leaves_the_output_as_it_was)
{
  Drawn_route route(3);
  Failing_fact failing;
  Recognition_data::Evaluators evaluators = route.evaluators();
  evaluators.emplace_back(failing);
  const Recognition_data data(evaluators, {}, {});
  Style style;
  style.name = "failing";
  style.recognizers.emplace_back(
      "Turn", Directions_configuration::Recognizer_type::eRTSimple, "@Failing",
      std::map<Directions_configuration::Recognizer_parameter, std::string>{});
  Recognition_launcher launcher;
  launcher.set_style(style, data, Units::meters);
  Names names;
  Recognition_results out = lists_of("Turn maneuver 0:0-1:0 | -", names);
  EXPECT_THROW(launcher.execute(data, out), std::runtime_error);
  EXPECT_EQ("Turn maneuver 0:0-1:0 | -", text_of(out, names));
}

TEST(Recognition_launcher, refused_styles_leave_the_previous_one)
{
  Drawn_route route(3);
  route.stops(0, {0});
  route.stops(2, {1});
  route.stop_type(0, 0);
  route.stop_type(1, 2);
  Recognition_launcher launcher;
  launcher.set_style(stages_style("unstartable"), route.data(), Units::meters);

  Style colliding = stages_style("unstartable");
  // Two names of one 32-bit identifier.
  ASSERT_EQ(Recognition_result::make_id("Turn179599"), Recognition_result::make_id("Turn362382"));
  colliding.recognizers.front().id = "Turn179599";
  colliding.evaluators.front().recognizer_id = "Turn362382";
  struct Case {
    Style style;
    Units units;
    const char* message;
  };
  std::vector<Case> cases;
  cases.push_back(
      {std::move(colliding), Units::meters, "Identifier collision: Turn179599, Turn362382"});
  cases.push_back({stages_style("uturn"), Units::minutes, "Unsupported conversion"});
  for (const Case& row : cases) {
    try {
      launcher.set_style(row.style, route.data(), row.units);
      ADD_FAILURE() << row.message << " not raised";
    } catch (const std::exception& error) {
      EXPECT_STREQ(row.message, error.what());
    }
    // Still the style that cannot start: the stop recognizer of the
    // refused style would have given lists.
    Recognition_results out;
    launcher.execute(route.data(), out);
    EXPECT_TRUE(out.empty()) << row.message;
  }
}

TEST(Recognition_launcher, a_style_whose_evaluators_fail_to_build_is_no_style)
{
  Drawn_route route(3);
  Recognition_launcher launcher;
  launcher.set_style(stages_style("unstartable"), route.data(), Units::meters);
  Style broken = stages_style("broken_wording");
  EXPECT_THROW(launcher.set_style(broken, route.data(), Units::meters), std::runtime_error);
  // Its recognizers are in place but its instructions are not: running it
  // would drop results the style words.
  Recognition_results out;
  EXPECT_THROW(launcher.execute(route.data(), out), std::logic_error);
}

TEST(Recognition_launcher, names_of_the_built_in_styles_have_distinct_identifiers)
{
  std::map<std::uint32_t, std::string> seen{{Recognition_result::s_none_id, ""}};
  std::size_t names = 0;
  for (const std::string& id : Directions_configuration::get_styles()) {
    const auto style = Directions_configuration::create_by_id(id);
    ASSERT_NE(nullptr, style) << id;
    EXPECT_NO_THROW(Recognition_launcher::check_identifiers(*style)) << id;
    std::vector<std::string> used;
    for (const auto& recognizer : style->recognizers)
      used.push_back(recognizer.id);
    for (const auto& evaluator : style->evaluators)
      used.push_back(evaluator.recognizer_id);
    for (const auto& conflict : style->conflicts)
      for (const std::string* name :
           {&conflict.primary, &conflict.secondary, &conflict.result, &conflict.origin})
        used.push_back(*name);
    for (const std::string& name : used) {
      const auto [found, inserted] = seen.emplace(Recognition_result::make_id(name), name);
      names += inserted ? 1 : 0;
      EXPECT_EQ(found->second, name) << "in " << id;
    }
  }
  // The styles do name their results and rules.
  EXPECT_LE(30u, names);
}

} // namespace
