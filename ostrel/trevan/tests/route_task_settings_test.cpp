// The checks a solve makes before it searches anything: every settings
// problem of the attribute, stop and time steps is thrown at once, in the
// order the steps find them, and warnings never stop a solve.
#include "route_network_fixture.h"

#include "route_task_steps.h"

#include <functional>

namespace {

using namespace route_test;
using trevan::Route_settings;
using trevan::Solve_code;
using trevan::Solve_condition;
using Conditions = std::vector<Solve_condition>;
using Value = Definition::Attribute_value;
using Units = Definition::Attribute_units;

// One row of the table-driven checks: change edits a fresh copy of the town settings, and expected
// is the complete list of conditions the solve must then throw. The lists are compared whole, so
// an extra condition, a missing one or another order fails the row.
struct Settings_case {
  const char* label;
  std::function<void(Route_settings&)> change;
  Conditions expected;
};

// Starts from a well-formed located stop and overrides its location with the source name
// "Nowhere", which turns it into a stop the solve reports as stop_unlocated.
trevan::Stop unlocated_stop()
{
  trevan::Stop stop = located_stop(streets, 20, 0.5);
  stop.override_network_location("Nowhere", 20, 0.5, true);
  return stop;
}

// Takes the settings by value, so what a solve writes into them stays out of the caller's copy. A
// solve that returns normally gives an empty list, which cannot match the non-empty lists expected
// by the callers here, so a missing exception shows up as a mismatch.
class Route_task_settings : public Route_network_test {
protected:
  // The conditions of the exception the solve throws, with its code.
  static Conditions thrown_by(trevan::Route_task& task, Route_settings settings,
                              std::int32_t* code = nullptr)
  {
    const trevan::Route_cancel cancel;
    try {
      task.solve(settings, cancel);
    } catch (const trevan::Trevan_exception& e) {
      EXPECT_EQ(trevan::Exception_value::invalid_route_settings, e.m_value);
      // The code is written only when a Trevan_exception arrives; otherwise the caller's variable
      // keeps its initial value.
      if (code)
        *code = e.code();
      return e.m_conditions;
    } catch (const std::exception& e) {
      // ADD_FAILURE does not leave the function, so control goes on to the empty return and the
      // caller's comparison fails as well, which adds the row's label to the report.
      ADD_FAILURE() << "another exception: " << e.what();
    }
    return {};
  }
  void expect_cases(trevan::Route_task& task, const std::vector<Settings_case>& cases)
  {
    for (const Settings_case& c : cases) {
      // Settings are built anew for each row, so an edit made by one row cannot reach the next.
      Route_settings settings = town_settings();
      c.change(settings);
      EXPECT_EQ(c.expected, thrown_by(task, settings)) << c.label;
    }
  }
};

TEST_F(Route_task_settings, each_problem_is_thrown_with_its_indexes)
{
  // One task serves all rows, so a refused solve must leave it usable for the next one.
  trevan::Route_task task(open_town());
  // Makes an accessor for the stop at index i. The return type has to be spelled out: with a
  // deduced one the inner lambda would return a copy of the stop, and the window times assigned
  // through it would be lost.
  const auto stop = [](std::size_t i) {
    return [i](Route_settings& s) -> trevan::Stop& { return s.m_stops[i]; };
  };
  // A condition is a code with the zero-based positions of the offending entries, and the list of
  // positions is empty when the problem belongs to the solve as a whole. Several offenders of one
  // kind share a single condition.
  const std::vector<Settings_case> cases = {
      {"no stop",
       [](Route_settings& s) { s.m_stops.clear(); },
       {{Solve_code::insufficient_number_of_stops, {}}}},
      {"one stop, not located",
       [](Route_settings& s) { s.m_stops = {unlocated_stop()}; },
       {{Solve_code::insufficient_number_of_stops, {}}, {Solve_code::stop_unlocated, {0}}}},
      {"stops not located",
       [](Route_settings& s) {
         // The town settings hold two stops. Appending one and inserting another in front makes
         // four, so the unlocated ones stand at 0 and 3 and the good ones between them go
         // unreported.
         s.m_stops.push_back(unlocated_stop());
         s.m_stops.insert(s.m_stops.begin(), unlocated_stop());
       },
       {{Solve_code::stop_unlocated, {0, 3}}}},
      {"unknown impedance",
       [](Route_settings& s) { s.m_impedance_attribute_name = "Length"; },
       {{Solve_code::invalid_impedance_attribute, {}}}},
      {"restriction as impedance",
       [](Route_settings& s) { s.m_impedance_attribute_name = "Oneway"; },
       {{Solve_code::invalid_impedance_attribute, {}}}},
      {"no impedance",
       [](Route_settings& s) { s.m_impedance_attribute_name.clear(); },
       {{Solve_code::invalid_impedance_attribute, {}}}},
      {"impedance in other case",
       [](Route_settings& s) { s.m_impedance_attribute_name = "minutes"; },
       {{Solve_code::invalid_impedance_attribute, {}}}},
      {"accumulated",
       [](Route_settings& s) {
         // TravelTime and Scaled at 0 and 4 are accepted. Between them are an unknown name, a
         // restriction and Level, so the positions reported are 1, 2 and 3.
         s.m_accumulate_attribute_names = {"TravelTime", "Nope", "Oneway", "Level", "Scaled"};
       },
       {{Solve_code::invalid_accumulate_attribute, {1, 2, 3}}}},
      {"restrictions",
       [](Route_settings& s) {
         // The reverse of the row above: Oneway and AvoidNorth pass as restrictions, while the
         // cost Minutes and the unknown name are refused at 1 and 2.
         s.m_restriction_attribute_names = {"Oneway", "Minutes", "Nope", "AvoidNorth"};
       },
       {{Solve_code::invalid_restriction_attribute, {1, 2}}}},
      {"parameter values",
       [](Route_settings& s) {
         // Positions follow the order of these calls, 0 to 6. The checks narrow from attribute
         // name to parameter name to value type, and an entry is reported for the first one it
         // fails: "Nope" at 0 is refused for its attribute although "Lanes" is a real parameter of
         // Minutes.
         s.set_attribute_parameter_value("Nope", "Lanes", Value::of_int32(1));
         s.set_attribute_parameter_value("Minutes", "Width", Value::of_int32(1));
         // Lanes takes an int32, so a double is refused even though 2.0 is a whole number.
         s.set_attribute_parameter_value("Minutes", "Lanes", Value::of_double(2.0));
         // A usage of "0" is refused at 3, and so is the lower-case "avoid_high" at 6, while
         // "Avoid_High" at 4 passes.
         s.set_attribute_parameter_value("AvoidAvenues", "Restriction Usage", "0");
         s.set_attribute_parameter_value("AvoidNorth", "Restriction Usage", "Avoid_High");
         // A divisor of zero has the right type and is accepted by this check, so 5 is missing
         // from the expected positions.
         s.set_attribute_parameter_value("Scaled", "Divisor", Value::of_double(0.0));
         s.set_attribute_parameter_value("Closed", "Restriction Usage", "avoid_high");
       },
       {{Solve_code::invalid_attribute_parameter_attribute_name, {0}},
        {Solve_code::invalid_attribute_parameter_parameter_name, {1}},
        {Solve_code::invalid_attribute_parameter_value_type, {2}},
        {Solve_code::invalid_attribute_parameter_restriction_usage_value, {3, 6}}}},
      {"directions on a network without a length attribute",
       [](Route_settings& s) { s.m_return_directions = true; },
       {{Solve_code::invalid_directions_distance_attribute, {}}}},
      {"directions with an unknown time attribute",
       [](Route_settings& s) {
         // The time attribute is checked before the length attribute. Oneway exists but is a
         // restriction, so both directions conditions come out, in that order.
         s.m_return_directions = true;
         s.m_directions_time_attribute_name = "Oneway";
       },
       {{Solve_code::invalid_directions_time_attribute, {}},
        {Solve_code::invalid_directions_distance_attribute, {}}}},
      {"directions off: their attributes are not checked",
       [](Route_settings& s) {
         s.m_directions_time_attribute_name = "Nope";
         // Emptying the stops makes the solve throw for a known reason. If the time attribute were
         // looked at with directions off, a second condition would appear beside the stop count.
         s.m_stops.clear();
       },
       {{Solve_code::insufficient_number_of_stops, {}}}},
      {"a stop only reachable against a one-way street",
       [](Route_settings& s) {
         s.m_restriction_attribute_names = {"Oneway"};
         // The stop becomes index 2 and lies on the left side of street 1. Keeping it on the
         // vehicle's right means driving against the digitized direction, which Oneway forbids, so
         // no direction is left to reach it.
         s.m_stops.push_back(located_stop(streets, 1, 0.5, false));
         s.m_stops.back().m_curb_approach = trevan::Curb_approach::right_of_vehicle;
       },
       {{Solve_code::stop_on_non_traversable_element, {2}}}},
      {"a stop on a closed junction",
       [](Route_settings& s) {
         s.m_restriction_attribute_names = {"Closed"};
         s.m_stops[0] = located_stop(junctions, 50, 0.0);
       },
       {{Solve_code::stop_on_non_traversable_element, {0}}}},
      {"start before the epoch",
       [](Route_settings& s) { s.m_start_time = at("1969-12-31T23:00:00"); },
       {{Solve_code::route_local_start_time_before_epoch, {}}}},
      {"window start before the epoch",
       [stop](Route_settings& s) { stop(1)(s).m_time_window_start = at("1969-12-31T12:00:00"); },
       {{Solve_code::stop_local_time_window_before_epoch, {1}},
        {Solve_code::stop_utc_time_window_before_epoch, {1}}}},
      {"window end before its start",
       [stop](Route_settings& s) {
         // The window runs from 09:00 back to 08:00 on the same day. The next row gets the same
         // code from an end alone, when that end lies before the epoch.
         stop(0)(s).m_time_window_start = at("2026-06-01T09:00:00");
         stop(0)(s).m_time_window_end = at("2026-06-01T08:00:00");
       },
       {{Solve_code::stop_time_window_inverted, {0}}}},
      {"window end before the epoch without a start",
       [stop](Route_settings& s) { stop(1)(s).m_time_window_end = at("1969-12-31T23:00:00"); },
       {{Solve_code::stop_time_window_inverted, {1}}}},
  };
  expect_cases(task, cases);
}

TEST_F(Route_task_settings, all_problems_come_in_the_order_the_steps_find_them)
{
  trevan::Route_task task(open_town());
  Route_settings settings = town_settings();
  settings.set_attribute_parameter_value("Nope", "Lanes", Value::of_int32(1));
  // This entry is position 1. Only the unknown attribute at position 0 may appear among the thrown
  // conditions.
  settings.set_attribute_parameter_value("AvoidNorth", "Restriction Usage", "1.0");
  settings.m_impedance_attribute_name = "Nope";
  settings.m_accumulate_attribute_names = {"Nope"};
  settings.m_restriction_attribute_names = {"Minutes"};
  // Leaves a single stop, which is enough to raise the stop count condition while still having a
  // stop to carry the inverted window.
  settings.m_stops.pop_back();
  settings.m_start_time = at("1969-12-31T23:00:00");
  settings.m_stops[0].m_time_window_start = at("2026-06-01T09:00:00");
  settings.m_stops[0].m_time_window_end = at("2026-06-01T08:00:00");
  std::int32_t code = 0;
  // The ignored usage value is a warning and not thrown; without an
  // impedance nothing is located.
  EXPECT_EQ((Conditions{{Solve_code::invalid_attribute_parameter_attribute_name, {0}},
                        {Solve_code::invalid_impedance_attribute, {}},
                        {Solve_code::invalid_accumulate_attribute, {0}},
                        {Solve_code::invalid_restriction_attribute, {0}},
                        {Solve_code::insufficient_number_of_stops, {}},
                        {Solve_code::route_local_start_time_before_epoch, {}},
                        {Solve_code::stop_time_window_inverted, {0}}}),
            thrown_by(task, settings, &code));
  // One code covers the whole exception, however many conditions it lists; here there are seven.
  EXPECT_EQ(5017, code);
}

// Calls the impedance and accumulate steps directly rather than through a solve, so that the
// search settings they fill can be inspected.
TEST_F(Route_task_settings, directions_length_attribute_must_be_a_length_cost)
{
  // Opens a variant of the town in which Scaled has the given units and the directions name the
  // given length attribute, so units and name can be varied independently.
  const auto network = [this](Units units, const char* length) {
    Definition::Directions directions;
    directions.length_attribute_name = length;
    return open_town(town_variant(
        [units](std::vector<Definition::Attribute>& attributes) {
          attribute_named(attributes, "Scaled").units = units;
        },
        directions));
  };
  // Units of length, decimal degrees included, make a valid length attribute; time units and
  // unknown units do not. The last two rows keep Scaled in meters and fail on the name alone:
  // Oneway is no cost, and "scaled" differs in case.
  const struct {
    Units units;
    const char* length;
    bool valid;
  } cases[] = {{Units::meters, "Scaled", true},   {Units::decimal_degrees, "Scaled", true},
               {Units::minutes, "Scaled", false}, {Units::hours, "Scaled", false},
               {Units::unknown, "Scaled", false}, {Units::meters, "Oneway", false},
               {Units::meters, "scaled", false}};
  for (const auto& c : cases) {
    const auto town = network(c.units, c.length);
    Route_settings settings = town_settings();
    settings.m_return_directions = true;
    settings.m_directions_time_attribute_name = "TravelTime";
    trevan::Details::Search_settings search;
    Conditions errors;
    // The impedance step has to run first: both steps fill the same search settings, and the
    // impedance is expected at the front of the cost lists.
    trevan::Details::initialize_impedance_attribute_(town->get_definition(), settings, search,
                                                     errors);
    trevan::Details::initialize_accumulate_attributes_(town->get_definition(), settings, search,
                                                       errors);
    if (c.valid) {
      EXPECT_EQ(Conditions{}, errors) << static_cast<int>(c.units);
      EXPECT_EQ((std::vector<std::string>{"Minutes", "TravelTime", "Scaled"}),
                search.cost_attribute_names);
      // The three cost lists run in parallel: position 2 is Scaled in the names, attribute 7 in
      // the indices and -1.0 in the time factors, the value for a cost that is not measured in
      // time.
      EXPECT_EQ((std::vector<std::int32_t>{0, 6, 7}), search.cost_attribute_indices);
      EXPECT_EQ((std::vector<double>{60.0, 60.0, -1.0}), search.time_factors);
    } else {
      EXPECT_EQ((Conditions{{Solve_code::invalid_directions_distance_attribute, {}}}), errors)
          << static_cast<int>(c.units) << " " << c.length;
    }
  }
}

// The cost list is built as impedance, then the requested attributes in their given order, then
// the directions' time and length attributes, and a name already present is skipped. With Minutes
// as both impedance and time attribute, the list is Minutes, Scaled.
TEST_F(Route_task_settings, directions_attributes_are_accumulated_once)
{
  Definition::Directions directions;
  directions.length_attribute_name = "Scaled";
  const auto town = open_town(town_variant(
      [](std::vector<Definition::Attribute>& attributes) {
        attribute_named(attributes, "Scaled").units = Units::kilometers;
      },
      directions));
  const struct {
    const char* label;
    const char* impedance;
    std::vector<std::string> accumulate;
    // An empty name means no time attribute and is no error. "Nope" in the last row passes only
    // because directions are off there.
    const char* time;
    bool directions;
    std::vector<std::string> expected;
  } cases[] = {
      {"the impedance is the time attribute",
       "Minutes",
       {},
       "Minutes",
       true,
       {"Minutes", "Scaled"}},
      {"accumulated already",
       "Minutes",
       {"Scaled", "TravelTime"},
       "TravelTime",
       true,
       {"Minutes", "Scaled", "TravelTime"}},
      {"the impedance is the length attribute",
       "Scaled",
       {},
       "TravelTime",
       true,
       {"Scaled", "TravelTime"}},
      {"no time attribute", "Minutes", {}, "", true, {"Minutes", "Scaled"}},
      {"without directions", "Minutes", {"TravelTime"}, "Nope", false, {"Minutes", "TravelTime"}},
  };
  for (const auto& c : cases) {
    Route_settings settings;
    settings.m_impedance_attribute_name = c.impedance;
    settings.m_accumulate_attribute_names = c.accumulate;
    settings.m_directions_time_attribute_name = c.time;
    settings.m_return_directions = c.directions;
    trevan::Details::Search_settings search;
    Conditions errors;
    trevan::Details::initialize_impedance_attribute_(town->get_definition(), settings, search,
                                                     errors);
    trevan::Details::initialize_accumulate_attributes_(town->get_definition(), settings, search,
                                                       errors);
    EXPECT_EQ(Conditions{}, errors) << c.label;
    EXPECT_EQ(c.expected, search.cost_attribute_names) << c.label;
  }
}

// Four values go in and three come out. The second is dropped with a warning, so from there on the
// resolved entries no longer line up with the settings, and attribute_index is what ties them back
// to an attribute.
TEST_F(Route_task_settings, parameter_values_are_resolved_or_ignored)
{
  const auto town = open_town();
  Route_settings settings;
  settings.set_attribute_parameter_value("AvoidNorth", "Restriction Usage", "Prefer_High");
  settings.set_attribute_parameter_value("AvoidAvenues", "Restriction Usage", "1");
  settings.set_attribute_parameter_value("Scaled", "Divisor", Value::of_double(1.0));
  settings.set_attribute_parameter_value("Minutes", "Lanes", Value::of_int32(0));
  std::vector<gdb::Transportation_network_view::Parameter_value> resolved;
  Conditions errors, warnings;
  trevan::Details::initialize_attribute_parameter_values_(town->get_definition(), settings,
                                                          resolved, errors, warnings);
  EXPECT_EQ(Conditions{}, errors);
  // A usage of exactly 1 keeps the network's own; 1 and 0 elsewhere are
  // ordinary values.
  EXPECT_EQ((Conditions{{Solve_code::restriction_usage_value_ignored, {1}}}), warnings);
  // An ASSERT, because the lines below index up to resolved[2] and must not run on a shorter
  // vector.
  ASSERT_EQ(3u, resolved.size());
  EXPECT_EQ(3, resolved[0].attribute_index);
  EXPECT_EQ("Restriction Usage", resolved[0].name);
  // The usage name Prefer_High is resolved to the number 0.2 under the same parameter name, so
  // later steps receive a double and not the text.
  EXPECT_EQ(Value::of_double(0.2), resolved[0].value);
  EXPECT_EQ(7, resolved[1].attribute_index);
  EXPECT_EQ(0, resolved[2].attribute_index);
  EXPECT_EQ(Value::of_int32(0), resolved[2].value);
}

TEST_F(Route_task_settings, a_cancel_before_the_first_leg_ends_the_solve)
{
  trevan::Route_task task(open_town());
  Route_settings settings = town_settings();
  trevan::Route_cancel cancel;
  cancel.set();
  try {
    // Solves on the local settings and not through thrown_by, which works on a copy and expects
    // invalid_route_settings; the outputs checked below would be lost there.
    task.solve(settings, cancel);
    ADD_FAILURE() << "no exception";
  } catch (const trevan::Trevan_exception& e) {
    EXPECT_EQ(5003, e.code());
    EXPECT_STREQ("Task canceled.", e.what());
    EXPECT_TRUE(e.m_conditions.empty());
  }
  // The first stop's outputs were cleared and numbered before the leg.
  EXPECT_EQ(1, settings.m_stops[0].m_sequence);
  EXPECT_EQ(0.0, settings.m_stops[0].get_cumulative_cost("Minutes"));
}

} // namespace
