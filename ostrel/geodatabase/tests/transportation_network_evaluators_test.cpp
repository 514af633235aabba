// Attribute evaluators over the town: function evaluators with constants,
// attributes and parameters, historical traffic walked over 15-minute
// slices forward and backward with the weekday and weekend fallbacks, the
// choice of one evaluator for a whole kind of element or one per source,
// and every assignment the view refuses to build on.
#include "transportation_network_town.h"

#include "transportation_network_evaluators.h"

#include "geodatabase/geodatabase_exception.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace network_test;
using Wexo_ostrel::Common::Date_time;
using Element = Definition::Element_type;
using Direction = Definition::Edge_direction;
using Usage = View::Time_usage;

namespace {

// Midnight UTC of Wednesday 2026-12-23 and Saturday 2026-12-26.
constexpr std::int64_t wednesday = 1797984000000;
constexpr std::int64_t saturday = 1798243200000;

Date_time at(std::int64_t day, int hours, int minutes, int seconds = 0)
{
  return Date_time::from_unix_milliseconds(day + ((hours * 60 + minutes) * 60 + seconds) * 1000LL);
}

class Evaluators : public Town_test {};

TEST_F(Evaluators, functions_of_constants_attributes_and_parameters)
{
  // Each case replaces the junction assignment of one attribute.
  struct Case {
    const char* attribute;
    const char* arg1_type;
    const char* arg1;
    const char* op;
    const char* arg2_type;
    const char* arg2;
    std::int64_t junction;
    Value expected;
  };
  const Case cases[] = {
      {"Closed", "double", "3", "<", "double", "4", 5, Value::of_bool(true)},
      {"Closed", "double", "3", ">=", "double", "4", 5, Value::of_bool(false)},
      {"Closed", "double", "4", "<=", "double", "4", 5, Value::of_bool(true)},
      {"Closed", "double", "4", "==", "double", "4", 5, Value::of_bool(true)},
      {"Closed", "double", "4", "!=", "double", "4", 5, Value::of_bool(false)},
      {"Closed", "boolean", "true", ">", "double", "0.5", 5, Value::of_bool(true)},
      // A restriction whose first argument is 0 never holds; junction 5
      // costs 0, junction 2 costs 10.
      {"Closed", "double", "0", ">", "double", "-1.0", 5, Value::of_bool(false)},
      {"Closed", "string", "Minutes", ">", "double", "-1.0", 5, Value::of_bool(false)},
      {"Closed", "string", "Minutes", ">", "double", "-1.0", 2, Value::of_bool(true)},
      {"Scaled", "double", "3", "/", "double", "4", 5, Value::of_double(0.75)},
      {"Scaled", "double", "3", "*", "string", "Divisor", 5, Value::of_double(12.0)},
      {"Scaled", "string", "Minutes", "*", "double", "1.5", 2, Value::of_double(15.0)},
      {"Scaled", "double", "not a number", "*", "double", "2", 5, Value::of_double(0.0)},
  };
  for (const Case& c : cases) {
    Definition definition = town_definition("Town_" + std::to_string(&c - cases));
    definition.add_assignment(function_assignment(c.attribute, Element::junction, "",
                                                  Direction::along, c.arg1_type, c.arg1, c.op,
                                                  c.arg2_type, c.arg2));
    View view(open_town(definition));
    const std::int32_t a = definition.find_attribute(c.attribute);
    EXPECT_EQ(c.expected, view.get_attribute_value(Element::junction, c.junction, a))
        << c.attribute << " " << c.arg1 << " " << c.op << " " << c.arg2;
  }
}

TEST_F(Evaluators, edge_functions_pick_by_source_and_scale_ranges)
{
  View view(open_town());
  const gdb::Transportation_network_evaluators evaluators(view);
  // Avenues are stored edges 1 to 380, streets the rest.
  for (const std::int64_t eid :
       {std::int64_t{1}, std::int64_t{2}, std::int64_t{761}, std::int64_t{1520}}) {
    const bool avenue = eid <= 760;
    const double expected = avenue ? town_->cost(eid) * 2 : town_->cost(eid) / 4;
    EXPECT_DOUBLE_EQ(expected, view.get_edge_cost(eid, scaled)) << eid;
    EXPECT_DOUBLE_EQ(expected / 2, view.get_edge_cost({eid, 0.25, 0.75}, scaled)) << eid;
  }
  // Different assignments per source: one evaluator each, both directions.
  const auto along_avenue = evaluators.get_edge_evaluator(scaled, 1, Direction::along);
  const auto along_street = evaluators.get_edge_evaluator(scaled, 381, Direction::along);
  EXPECT_NE(nullptr, along_avenue);
  EXPECT_NE(nullptr, along_street);
  EXPECT_NE(along_avenue, along_street);
  EXPECT_EQ(along_avenue, evaluators.get_edge_evaluator(scaled, 380, Direction::along));
  EXPECT_NE(along_avenue, evaluators.get_edge_evaluator(scaled, 1, Direction::against));
  // A default junction assignment: one evaluator, no stored junction
  // values; turns and the stored attributes keep theirs.
  EXPECT_FALSE(evaluators.all_junction_values_stored(scaled));
  EXPECT_EQ(evaluators.get_junction_evaluator(scaled, 1),
            evaluators.get_junction_evaluator(scaled, 400));
  EXPECT_TRUE(evaluators.all_turn_values_stored(scaled));
  EXPECT_TRUE(evaluators.all_edge_values_stored(minutes, Direction::along));
  EXPECT_EQ(nullptr, evaluators.get_edge_evaluator(minutes, 1, Direction::along));
  // Traffic along only: against stays stored.
  EXPECT_FALSE(evaluators.all_edge_values_stored(travel_time, Direction::along));
  EXPECT_TRUE(evaluators.all_edge_values_stored(travel_time, Direction::against));
  EXPECT_TRUE(evaluators.are_edge_values_time_aware(travel_time));
  EXPECT_FALSE(evaluators.are_edge_values_time_aware(scaled));
  EXPECT_TRUE(view.are_attribute_values_time_aware(Element::edge, travel_time));
  EXPECT_FALSE(view.are_attribute_values_time_aware(Element::junction, travel_time));
}

TEST_F(Evaluators, a_default_edge_assignment_serves_every_edge_source_each_way)
{
  Definition definition = town_definition("Town_default");
  definition.add_assignment(function_assignment("Scaled", Element::edge, "", Direction::along,
                                                "string", "Minutes", "*", "double", "3"));
  // The per-source ones above stay in force: remove them.
  Definition plain;
  plain.set_name(definition.get_name());
  for (const auto& source : definition.get_sources())
    plain.add_source(source);
  for (const auto& attribute : definition.get_attributes())
    plain.add_attribute(attribute);
  plain.add_assignment(definition.get_assignments().back());
  plain.set_traffic_data(definition.get_traffic_data());
  View view(open_town(plain));
  const gdb::Transportation_network_evaluators evaluators(view);
  const auto along = evaluators.get_edge_evaluator(scaled, 1, Direction::along);
  ASSERT_NE(nullptr, along);
  EXPECT_EQ(along, evaluators.get_edge_evaluator(scaled, 700, Direction::along));
  const auto against = evaluators.get_edge_evaluator(scaled, 1, Direction::against);
  ASSERT_NE(nullptr, against);
  EXPECT_NE(along, against);
  EXPECT_EQ(against, evaluators.get_edge_evaluator(scaled, 700, Direction::against));
  EXPECT_TRUE(evaluators.all_junction_values_stored(scaled));
  EXPECT_TRUE(evaluators.all_turn_values_stored(scaled));
  EXPECT_DOUBLE_EQ(town_->cost(1400) * 3, view.get_edge_cost(1400, scaled));
}

TEST_F(Evaluators, parameters_set_the_second_argument_by_name)
{
  View view(open_town());
  const Definition definition = town_definition();
  const Definition::Attribute& attribute = definition.get_attributes()[scaled];
  const Definition::Assignment streets =
      function_assignment("Scaled", Element::edge, "Streets", Direction::along, "string", "Minutes",
                          "/", "string", "Divisor");
  gdb::Function_evaluator evaluator(attribute, streets, view);
  const std::int64_t street = 761;
  EXPECT_DOUBLE_EQ(town_->cost(street) / 4, evaluator.get_value(street).value.float64);
  evaluator.set_parameter_value("Lanes", Value::of_int32(7));
  EXPECT_DOUBLE_EQ(town_->cost(street) / 4, evaluator.get_value(street).value.float64);
  evaluator.set_parameter_value("Divisor", Value::of_int32(5));
  EXPECT_DOUBLE_EQ(town_->cost(street) / 5, evaluator.get_value(street).value.float64);
  evaluator.set_parameter_value("Divisor", Value::of_bool(true));
  EXPECT_DOUBLE_EQ(town_->cost(street), evaluator.get_value(street).value.float64);
  expect_raises<Wexo_ostrel::Common::Invalid_argument_exception>(
      [&] { evaluator.set_parameter_value("Divisor", Value()); },
      "Function_evaluator::set_parameter_value");
  // Ranges only for edge assignments; booleans are not scaled.
  const Definition::Assignment junctions = function_assignment(
      "Closed", Element::junction, "", Direction::along, "double", "3", "<", "double", "4");
  gdb::Function_evaluator junction_evaluator(definition.get_attributes()[closed], junctions, view);
  expect_raises<Wexo_ostrel::Common::Invalid_argument_exception>(
      [&] {
        junction_evaluator.get_value(View::Edge_range{1, 0.0, 0.5});
      },
      "Function_evaluator::get_value(const Edge_range&)");
  expect_raises<Wexo_ostrel::Common::Invalid_argument_exception>(
      [&] {
        junction_evaluator.get_value_at_time(View::Edge_range{1, 0.0, 0.5}, Date_time(),
                                             Usage::query_time_is_before_traversal);
      },
      "Function_evaluator::get_value_at_time(const Edge_range&)");
  const Definition::Assignment edges = function_assignment(
      "Closed", Element::edge, "Streets", Direction::along, "double", "3", "<", "double", "4");
  gdb::Function_evaluator edge_evaluator(definition.get_attributes()[closed], edges, view);
  EXPECT_EQ(Value::of_bool(true), edge_evaluator.get_value(View::Edge_range{761, 0.25, 0.5}));
}

TEST_F(Evaluators, bad_assignments_leave_no_view)
{
  using Corrupt = gdb::Transportation_network_corrupt_exception;
  struct Case {
    const char* label;
    Definition::Assignment assignment;
    const char* text;
  };
  const auto closed_at_junctions = [](const std::string& arg1, const std::string& op,
                                      const std::string& arg2_type, const std::string& arg2) {
    return function_assignment("Closed", Element::junction, "", Direction::along, "double", arg1,
                               op, arg2_type, arg2);
  };
  Definition::Assignment without_operator = closed_at_junctions("3", "<", "double", "4");
  without_operator.evaluator_properties.erase(without_operator.evaluator_properties.begin() + 1);
  Definition::Assignment without_arg2 = closed_at_junctions("3", "<", "double", "4");
  without_arg2.evaluator_properties.pop_back();
  const std::string long_number = "1" + std::string(99, '0');
  const Case cases[] = {
      {"unknown operator", closed_at_junctions("3", "<>", "double", "4"),
       "Function_evaluator::Function_evaluator"},
      {"no operator", without_operator, "Function_evaluator::Function_evaluator"},
      {"no second argument", without_arg2, "Function_evaluator::Function_evaluator"},
      {"missing parameter", closed_at_junctions("3", "<", "string", "Width"),
       "Function_evaluator::Function_evaluator"},
      {"missing attribute",
       function_assignment("Closed", Element::junction, "", Direction::along, "string", "Width",
                           "<", "double", "4"),
       "Function_evaluator::Function_evaluator"},
      {"computed from itself",
       function_assignment("Closed", Element::junction, "", Direction::along, "string", "Closed",
                           "<", "double", "4"),
       "Function_evaluator::Function_evaluator"},
      {"constant of 100 characters", closed_at_junctions(long_number, "<", "double", "4"),
       "Function_evaluator::Function_evaluator"},
      {"constant of 100 characters second", closed_at_junctions("3", "<", "double", long_number),
       "Function_evaluator::Function_evaluator"},
      {"unknown attribute",
       function_assignment("Width", Element::junction, "", Direction::along, "double", "3", "<",
                           "double", "4"),
       "Transportation_network_evaluators"},
      {"unknown source",
       function_assignment("Closed", Element::edge, "Alleys", Direction::along, "double", "3", "<",
                           "double", "4"),
       "Transportation_network_evaluators"},
      {"traffic at junctions",
       {"TravelTime", Element::junction, "City_ND_Junctions", Direction::along, traffic_clsid, {}},
       "Bad traffic edge evaluator"},
      {"traffic without its attributes",
       {"TravelTime",
        Element::edge,
        "Streets",
        Direction::against,
        traffic_clsid,
        {{"TimeNeutralAttributeName", "string", "Minutes"}}},
       "Function_evaluator"},
  };
  int n = 0;
  for (const Case& c : cases) {
    Definition definition = town_definition("Town_bad" + std::to_string(n++));
    definition.add_assignment(c.assignment);
    const std::shared_ptr<Network> network = open_town_directly(definition);
    expect_raises<Corrupt>([&] { View view(network); }, c.text, c.label);
  }
  // A 99-character constant is still read.
  Definition definition = town_definition("Town_long");
  definition.add_assignment(closed_at_junctions("3", "<", "double", std::string(99, '4')));
  View view(open_town(definition));
  EXPECT_EQ(Value::of_bool(true), view.get_attribute_value(Element::junction, 1, closed));
  // Unknown evaluator classes leave the stored values.
  Definition other = town_definition("Town_other");
  other.add_assignment({"Minutes", Element::edge, "Streets", Direction::along, "{0}", {}});
  View other_view(open_town(other));
  EXPECT_EQ(town_->cost(761), other_view.get_edge_cost(761, minutes));
}

// Edge 5 (directed 9, an avenue) has profile 3 every day with 360 base
// seconds: slice k (15 minutes from 07:00) takes 360 x (1 + (3 + k) / 8)
// seconds for the whole edge. Stored edge 1 has no profile.
TEST_F(Evaluators, traffic_walks_the_slices_of_the_day)
{
  View view(open_town());
  const auto seconds_in = [](int k) { return 360.0 * (1 + (3 + k) / 8.0); };
  const double entered_late =
      300 + (1 - 300 / seconds_in(3)) * seconds_in(4); // 5 minutes before 08:00
  const double leave_early =
      300 + (1 - 300 / seconds_in(4)) * seconds_in(3); // arriving 5 minutes after 08:00
  struct Case {
    const char* label;
    std::int64_t eid;
    Date_time time;
    Usage usage;
    double seconds;
    bool one_slice;
  };
  const Usage forward = Usage::query_time_is_before_traversal;
  const Usage backward = Usage::query_time_is_after_traversal;
  const double minutes_1 = town_->cost(1) * 60;
  const Case cases[] = {
      {"forward at 08:00", 9, at(wednesday, 8, 0), forward, seconds_in(4), true},
      {"backward at 08:00 uses the slice ending then", 9, at(wednesday, 8, 0), backward,
       seconds_in(3), true},
      {"forward into a slower slice", 9, at(wednesday, 7, 55), forward, entered_late, false},
      {"backward out of a slower slice", 9, at(wednesday, 8, 5), backward, leave_early, false},
      {"before the first slice: the base time", 9, at(wednesday, 6, 0), forward, 360, true},
      {"weekday fallback", 1, at(wednesday, 8, 0), forward, minutes_1, true},
      {"weekend fallback", 1, at(saturday, 8, 0), forward, minutes_1 + 60, true},
      {"backward at midnight: the day before", 1, at(saturday, 0, 0), backward, minutes_1, true},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.seconds / 60, view.get_edge_cost_at_time(c.eid, travel_time, c.time, c.usage),
                1e-9)
        << c.label;
    if (c.one_slice) {
      EXPECT_NEAR(c.seconds / 120,
                  view.get_edge_cost_at_time({c.eid, 0.5, 1.0}, travel_time, c.time, c.usage), 1e-9)
          << c.label;
    }
  }
  // Without a time: the time-neutral attribute; against: stored.
  EXPECT_DOUBLE_EQ(town_->cost(9), view.get_edge_cost(9, travel_time));
  EXPECT_DOUBLE_EQ(town_->cost(9) / 4, view.get_edge_cost({9, 0.5, 0.75}, travel_time));
  EXPECT_DOUBLE_EQ(town_->cost(10) + 1,
                   view.get_edge_cost_at_time(10, travel_time, at(wednesday, 8, 0), forward));
}

// In the city, times are UTC and walked in each edge's zone: edge 5 lies
// in zone 1 (Eastern, five hours behind in December), so 13:00 UTC enters
// the 08:00 slice.
TEST_F(Evaluators, traffic_walks_in_the_edges_local_time)
{
  Definition definition = city_definition("City_traffic");
  Definition::Assignment assignment = traffic_assignment("Avenues", Direction::along);
  assignment.attribute_name = "Minutes";
  for (auto& property : assignment.evaluator_properties)
    property.value = "Minutes";
  definition.add_assignment(assignment);
  copy_index("City_traffic");
  store(definition);
  View view(Schema::open(db_, "City_traffic"));
  const Usage forward = Usage::query_time_is_before_traversal;
  // 08:00 local: slice 4 of profile 3.
  EXPECT_DOUBLE_EQ(360 * (1 + 7 / 8.0) / 60,
                   view.get_edge_cost_at_time(9, minutes, at(wednesday, 13, 0), forward));
  // 08:00 UTC is 03:00 local, before the first slice: the base time.
  EXPECT_DOUBLE_EQ(6.0, view.get_edge_cost_at_time(9, minutes, at(wednesday, 8, 0), forward));
}

// The slice holding a moment: the seconds it takes for a whole edge, and
// its bounds.
struct Slice {
  double whole;
  std::int64_t start, end;
};

// The seconds to travel a fraction of an edge from a moment (forward) or
// up to it (backward), slice by slice.
double walked(const std::function<Slice(std::int64_t)>& slice_at, std::int64_t t, bool forward,
              double fraction = 1.0)
{
  double remaining = fraction;
  double sum = 0.0;
  for (;;) {
    const Slice slice = slice_at(forward ? t : t - 1);
    const double left = static_cast<double>(forward ? slice.end - t : t - slice.start) / 1000.0;
    if (remaining * slice.whole <= left)
      return sum + remaining * slice.whole;
    remaining -= left / slice.whole;
    sum += left;
    t = forward ? slice.end : slice.start;
  }
}

// Hyperedge 761 (directed 1521 along, 1522 against) spans edges 5 and 25
// of one avenue feature (positions 0, 0.375, 1), which have traffic along
// only: profile 3 over 360 base seconds and profile 2 over 600. Travel
// times are evaluated both ways here.
TEST_F(Evaluators, hyperedges_walk_their_children_in_the_direction_of_travel)
{
  Definition definition = town_definition("Town_both_ways");
  definition.add_assignment(traffic_assignment("Avenues", Direction::against));
  View view(open_town(definition));
  ASSERT_TRUE(view.get_edge_is_hyperedge(1521));
  const auto profiled = [](int profile, double base) {
    return [profile, base](std::int64_t m) {
      const std::int64_t slot = 15 * 60000;
      const std::int64_t start = m - (m % 86400000) % slot;
      const std::int64_t k = (m % 86400000) / slot - 28;
      const double whole =
          k >= 0 && k < slice_count ? base * (1 + (profile + static_cast<double>(k)) / 8.0) : base;
      return Slice{whole, start, start + slot};
    };
  };
  // Against, the fallbacks: Minutes on weekdays, TravelTime (one more) on
  // weekends, for the whole day.
  const auto fallback = [this](std::int64_t directed) {
    const double minutes_against = town_->cost(directed);
    return [minutes_against](std::int64_t m) {
      const std::int64_t day = (m - wednesday) / 86400000;
      const std::int64_t weekday = (3 + day) % 7;
      const bool weekend = weekday == 0 || weekday == 6;
      const std::int64_t start = wednesday + day * 86400000;
      return Slice{(minutes_against + (weekend ? 1 : 0)) * 60, start, start + 86400000};
    };
  };
  const auto ms = [](double seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * 1000));
  };
  const std::int64_t friday = wednesday + 2 * 86400000LL;
  const Usage forward = Usage::query_time_is_before_traversal;
  const Usage backward = Usage::query_time_is_after_traversal;
  struct Case {
    const char* label;
    std::int64_t eid;
    std::int64_t time;
    Usage usage;
    double seconds;
  };
  std::vector<Case> cases;
  {
    // Along, forward: edge 5 from 07:55 across 08:00, then edge 25.
    const std::int64_t t = wednesday + (7 * 60 + 55) * 60000LL;
    const double first = walked(profiled(3, 360), t, true);
    cases.push_back(
        {"along forward", 1521, t, forward, first + walked(profiled(2, 600), t + ms(first), true)});
  }
  {
    // Along, backward: edge 25 up to 08:05, then edge 5 up to where it began.
    const std::int64_t t = wednesday + (8 * 60 + 5) * 60000LL;
    const double last = walked(profiled(2, 600), t, false);
    cases.push_back({"along backward", 1521, t, backward,
                     last + walked(profiled(3, 360), t - ms(last), false)});
  }
  {
    // Against, forward from Friday 23:55: edge 25 first, into Saturday.
    const std::int64_t t = friday + (23 * 60 + 55) * 60000LL;
    const double first = walked(fallback(50), t, true);
    cases.push_back(
        {"against forward", 1522, t, forward, first + walked(fallback(10), t + ms(first), true)});
  }
  {
    // Against, backward up to Saturday 00:05: edge 5 last, so first here.
    const std::int64_t t = saturday + 5 * 60000LL;
    const double last = walked(fallback(10), t, false);
    cases.push_back(
        {"against backward", 1522, t, backward, last + walked(fallback(50), t - ms(last), false)});
  }
  for (const Case& c : cases)
    EXPECT_NEAR(c.seconds / 60,
                view.get_edge_cost_at_time(c.eid, travel_time,
                                           Date_time::from_unix_milliseconds(c.time), c.usage),
                1e-6)
        << c.label;

  // A stretch [0.25, 0.75] of the hyperedge along: the last third of edge
  // 5, then the first 0.6 of edge 25.
  const std::int64_t t = wednesday + (7 * 60 + 55) * 60000LL;
  const double first = walked(profiled(3, 360), t, true, 1.0 / 3);
  const double second = walked(profiled(2, 600), t + ms(first), true, 0.6);
  EXPECT_NEAR((first + second) / 60,
              view.get_edge_cost_at_time({1521, 0.25, 0.75}, travel_time,
                                         Date_time::from_unix_milliseconds(t), forward),
              1e-6);
  // Without a time: the stored time-neutral Minutes of the hyperedge.
  EXPECT_EQ(town_->cost(1521), view.get_edge_cost(1521, travel_time));
}

// An index with profiles under a definition without a profiles table has
// no slices: the walk takes the base time for the whole edge instead of
// waiting for a slice that never ends.
TEST_F(Evaluators, traffic_without_slices_takes_the_base_time)
{
  Definition definition = town_definition("Town_no_slices");
  definition.set_traffic_data(Definition::Traffic_data());
  View view(open_town(definition));
  for (const View::Time_usage usage :
       {Usage::query_time_is_before_traversal, Usage::query_time_is_after_traversal})
    EXPECT_DOUBLE_EQ(6.0, view.get_edge_cost_at_time(9, travel_time, at(wednesday, 8, 0), usage));
}

// Entering around every slice boundary of a day (and at it), the walk
// gives the time an independent slice-by-slice sum gives: 15-minute
// slices from 07:00, and the same profiles read as 30-minute slices from
// midnight.
TEST_F(Evaluators, traffic_agrees_with_a_slice_sum_around_every_boundary)
{
  struct Layout {
    int slice_minutes;
    int first_slice_minutes;
  };
  for (const Layout layout : {Layout{15, 7 * 60}, Layout{30, 0}}) {
    Definition definition = town_definition("Town_" + std::to_string(layout.slice_minutes));
    Definition::Traffic_data traffic = definition.get_traffic_data();
    traffic.time_slice_duration_minutes = layout.slice_minutes;
    traffic.first_time_slice_start_minutes = layout.first_slice_minutes;
    definition.set_traffic_data(traffic);
    View view(open_town(definition));
    const std::int64_t slice_ms = layout.slice_minutes * 60000LL;
    const std::int64_t first_slice = layout.first_slice_minutes / layout.slice_minutes;
    // The whole edge's seconds in the slice holding a moment.
    const auto whole_edge_seconds = [&](std::int64_t ms_of_day) {
      const std::int64_t k = ms_of_day / slice_ms - first_slice;
      return k >= 0 && k < slice_count ? 360.0 * (1 + (3 + static_cast<double>(k)) / 8.0) : 360.0;
    };
    const auto expected = [&](std::int64_t start_ms) {
      double remaining = 1.0;
      double sum = 0.0;
      std::int64_t t = start_ms;
      for (;;) {
        const std::int64_t ms_of_day = (t - wednesday) % 86400000;
        const double whole = whole_edge_seconds(ms_of_day);
        const std::int64_t slice_end = t - ms_of_day % slice_ms + slice_ms;
        const double left = static_cast<double>(slice_end - t) / 1000.0;
        if (remaining * whole <= left)
          return sum + remaining * whole;
        remaining -= left / whole;
        sum += left;
        t = slice_end;
      }
    };
    const std::int64_t boundaries = 86400000 / slice_ms;
    for (std::int64_t boundary = 0; boundary <= boundaries; ++boundary)
      for (const int offset : {-301, -300, -1, 0, 1, 299}) {
        const std::int64_t start = wednesday + boundary * slice_ms + offset * 1000LL;
        if (start < wednesday)
          continue;
        EXPECT_NEAR(expected(start) / 60,
                    view.get_edge_cost_at_time(9, travel_time,
                                               Date_time::from_unix_milliseconds(start),
                                               Usage::query_time_is_before_traversal),
                    1e-5)
            << layout.slice_minutes << " " << boundary << " " << offset;
      }
  }
}

} // namespace
