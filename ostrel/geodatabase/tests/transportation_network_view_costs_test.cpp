// A view built for a solve over the town: stored costs of every element,
// parameter values and the refusals of bad ones, penalty factors set by
// parameters, added costs and scale factors on junctions and on edge
// positions and stretches (and how overlapping ones combine), hierarchy
// values, and costs at a time where nothing depends on the time.
#include "transportation_network_town.h"

#include "geodatabase/geodatabase_exception.h"

#include <cmath>
#include <string>
#include <vector>

using namespace network_test;
using Wexo_ostrel::Common::Date_time;
using Wexo_ostrel::Common::Internal_error_exception;
using Wexo_ostrel::Common::Invalid_argument_exception;
using Element = Definition::Element_type;
using Adjustments = View::Network_cost_adjustments;
using Adjustment_type = View::Cost_adjustment_type;

namespace {

// Text expected both for refused parameter values and for adjustments that name a bad attribute, a
// bad junction or an unknown type. A bad edge or a reversed range is reported under a different
// text.
constexpr const char* invalid_parameter = "Transportation_network_view (invalid attribute "
                                          "parameter value)";

// The attribute defaults to minutes, so add(5) adds 5 to that cost alone; a second argument aims
// the adjustment at another attribute, even one that does not exist.
View::Cost_adjustment add(double value, std::int32_t attribute = minutes)
{
  return {attribute, Adjustment_type::add_cost, value};
}
View::Cost_adjustment scale(double value, std::int32_t attribute = minutes)
{
  return {attribute, Adjustment_type::scale_cost, value};
}

// Googletest runs SetUp before each test on a new fixture object, so each test builds its views on
// a network_ opened for it, and views with different adjustments can share that network within one
// test.
class View_costs : public Town_test {
protected:
  void SetUp() override
  {
    Town_test::SetUp();
    network_ = open_town();
  }
  std::shared_ptr<Network> network_;
};

TEST_F(View_costs, a_plain_view_gives_the_stored_costs_and_its_policy)
{
  // The policy comes back as the number that was passed, 7 included. With no policy argument the
  // view reports 3, which is also what the later tests pass explicitly to reach the arguments
  // after it.
  for (const View::Backtrack_policy policy : {0, 1, 2, 3, 7}) {
    View view(network_, policy);
    EXPECT_EQ(policy, view.get_backtrack_policy());
  }
  View view(network_);
  EXPECT_EQ(3, view.get_backtrack_policy());
  // Directed edge ids start at 1 and come two to an edge: odd ids run along it, even ids against
  // it. That is why the loop ends at 2 * town_edges and the checks below test eid % 2.
  for (std::int64_t eid = 1; eid <= 2 * town_edges; ++eid) {
    EXPECT_EQ(town_->cost(eid), view.get_edge_cost(eid, minutes)) << eid;
    // Along, traffic without a time gives the time-neutral Minutes;
    // against, the stored travel time.
    EXPECT_EQ(town_->cost(eid) + (eid % 2 ? 0 : 1), view.get_edge_cost(eid, travel_time)) << eid;
    EXPECT_EQ(Value::of_double(town_->cost(eid)),
              view.get_attribute_value(Element::edge, eid, minutes));
    // A one-way edge is restricted only against its direction, so the value is true just for even
    // ids of edges marked one_way.
    EXPECT_EQ(Value::of_bool(eid % 2 == 0 && town_->edge_of(eid).one_way),
              view.get_attribute_value(Element::edge, eid, oneway))
        << eid;
    // The level belongs to the edge, so both directed ids of an edge must give the same value.
    EXPECT_EQ(Value::of_int32(town_->edge_of(eid).level),
              view.get_attribute_value(Element::edge, eid, level));
    // Nothing in minutes depends on the time, so asking at a moment must give exactly the plain
    // cost. Edges are asked with the time after the traversal, junctions below with the time
    // before it, so both usages are covered.
    EXPECT_EQ(view.get_edge_cost(eid, minutes),
              view.get_edge_cost_at_time(eid, minutes, Date_time::from_unix_milliseconds(0),
                                         View::Time_usage::query_time_is_after_traversal));
  }
  for (std::int64_t j = 1; j <= town_junctions; ++j) {
    EXPECT_EQ(town_->junction(j).minutes, view.get_junction_cost(j, minutes)) << j;
    EXPECT_EQ(town_->junction(j).minutes,
              view.get_junction_cost_at_time(j, minutes, Date_time::from_unix_milliseconds(0),
                                             View::Time_usage::query_time_is_before_traversal));
    EXPECT_EQ(Value::of_bool(town_->junction(j).closed),
              view.get_attribute_value(Element::junction, j, closed));
    EXPECT_EQ(Value::of_int32(0), view.get_attribute_value(Element::junction, j, level));
    EXPECT_EQ(10.0, view.get_junction_cost(j, scaled));
  }
  // A stretch costs its share of the whole edge: from 0.2 to 0.6 of a cost of 10 is 4. The
  // comparison allows for rounding, since 0.2 and 0.6 have no exact binary form.
  EXPECT_DOUBLE_EQ(0.4 * town_->cost(ten_minute_edge),
                   view.get_edge_cost({ten_minute_edge, 0.2, 0.6}, minutes));
  EXPECT_EQ(Value::of_double(2.0),
            view.get_attribute_parameter_value(avoid_avenues, "Restriction Usage"));
  EXPECT_EQ(Value::of_int32(2), view.get_attribute_parameter_value(minutes, "Lanes"));
  // The penalty factor of a restriction follows its "Restriction Usage" parameter, here 2.0 as
  // read just above, while oneway reports -1.0.
  EXPECT_EQ(2.0, view.get_restriction_attribute_penalty_factor(avoid_avenues));
  EXPECT_EQ(-1.0, view.get_restriction_attribute_penalty_factor(oneway));
}

TEST_F(View_costs, parameter_values_are_checked_and_set_penalty_factors)
{
  const std::vector<View::Parameter_value> values = {
      {avoid_north, "Restriction Usage", Value::of_double(2.0)},
      {minutes, "Lanes", Value::of_int32(4)},
      {scaled, "Divisor", Value::of_double(8.0)}};
  // Parameter values are the fourth constructor argument. They replace the definition's defaults
  // for this view only: Lanes was 2 in a view built without them and is 4 here.
  View view(network_, 3, nullptr, &values);
  EXPECT_EQ(2.0, view.get_restriction_attribute_penalty_factor(avoid_north));
  EXPECT_EQ(Value::of_int32(4), view.get_attribute_parameter_value(minutes, "Lanes"));
  // The evaluators hear of it: streets divide by the new value.
  EXPECT_DOUBLE_EQ(town_->cost(761) / 8, view.get_edge_cost(761, scaled));

  // In order: an int32 parameter given a double, a parameter name the attribute lacks, an
  // attribute id one past the last, a negative id, and a double parameter given a bool. The type
  // must match exactly; 4.0 is not converted to 4.
  const std::vector<std::vector<View::Parameter_value>> refused = {
      {{minutes, "Lanes", Value::of_double(4.0)}},
      {{minutes, "Width", Value::of_int32(4)}},
      {{8, "Lanes", Value::of_int32(4)}},
      {{-1, "Lanes", Value::of_int32(4)}},
      {{avoid_north, "Restriction Usage", Value::of_bool(true)}}};
  for (const auto& bad : refused)
    expect_raises<Invalid_argument_exception>(
        [&] { View refused_view(network_, 3, nullptr, &bad); }, invalid_parameter, bad[0].name);
}

TEST_F(View_costs, a_restriction_usage_that_is_no_double_is_refused)
{
  Definition definition = town_definition("Town_usage");
  // Works on a copy of the attribute, whose usage parameter then gets an int32 default of 2 where
  // a double is needed.
  Definition::Attribute attribute = definition.get_attributes()[avoid_north];
  attribute.name = "AvoidSouth";
  attribute.parameters = {{"Restriction Usage", 1, Value::of_int32(2)}};
  Definition changed;
  changed.set_name(definition.get_name());
  for (const auto& source : definition.get_sources())
    changed.add_source(source);
  // Attributes are found by their position, so the replacement has to go in at the same index; any
  // other order would shift the ids that the rest of the tests use.
  for (std::size_t a = 0; a < definition.get_attributes().size(); ++a)
    changed.add_attribute(a == avoid_north ? attribute : definition.get_attributes()[a]);
  // The network is opened outside the expected failure, so opening must succeed and the refusal
  // has to come from the view's constructor, even though no parameter values are passed.
  const std::shared_ptr<Network> network = open_town(changed);
  expect_raises<Invalid_argument_exception>(
      [&] { View view(network); }, "Transportation_network_view::Transportation_network_view");
}

TEST_F(View_costs, junction_adjustments_add_and_scale_in_either_order)
{
  struct Case {
    std::vector<View::Cost_adjustment> adjustments;
    double expected;
  };
  // Scales multiply together and apply to the stored cost of 10, then the added costs are summed
  // on top unscaled: 10 * 2 + 5 = 25 in both orders, and 10 * (2 * 3) + (5 + 1) = 66. The last
  // case scales another attribute, so minutes stays at 10.
  const Case cases[] = {
      {{add(5), scale(2)}, 25},
      {{scale(2), add(5)}, 25},
      {{add(5), add(1), scale(2), scale(3)}, 66},
      {{add(0), scale(1)}, 10},
      {{scale(0.5, scaled)}, 10},
  };
  for (const Case& c : cases) {
    Adjustments adjustments;
    for (const View::Cost_adjustment& a : c.adjustments)
      adjustments.junction_adjustments.push_back({ten_minute_junction, a});
    View view(network_, 3, nullptr, nullptr, nullptr, &adjustments);
    EXPECT_EQ(c.expected, view.get_junction_cost(ten_minute_junction, minutes));
    EXPECT_EQ(
        c.expected,
        view.get_attribute_value(Element::junction, ten_minute_junction, minutes).value.float64);
    // A junction that no adjustment names keeps its stored cost.
    EXPECT_EQ(town_->junction(3).minutes, view.get_junction_cost(3, minutes));
  }
  // The counterpart of the last case above: the same adjustment does show when the scaled
  // attribute itself is asked for, 10 * 0.5 = 5.
  Adjustments scaled_junction;
  scaled_junction.junction_adjustments.push_back({ten_minute_junction, scale(0.5, scaled)});
  View view(network_, 3, nullptr, nullptr, nullptr, &scaled_junction);
  EXPECT_EQ(5.0, view.get_junction_cost(ten_minute_junction, scaled));
}

// On directed edge 111, whole cost 10: the costs of ranges after the
// adjustments, in order.
TEST_F(View_costs, edge_adjustments_over_positions_and_stretches)
{
  using Range = View::Edge_range;
  const std::int64_t e = ten_minute_edge;
  // Each case applies its adjustments in the listed order to one view, then asks for the cost of
  // several ranges from it.
  struct Case {
    const char* label;
    std::vector<std::pair<Range, View::Cost_adjustment>> adjustments;
    std::vector<std::pair<Range, double>> costs;
  };
  // The stretch from 0.2 to 0.6 doubled gives 2 + 8 + 4 = 14 for the whole edge. With 0.4 to 0.8
  // tripled as well, the shared part counts six times: 2 + 4 + 12 + 6 + 2 = 26. An added cost is
  // never scaled and counts in a range that merely touches its point, so both halves split at 0.5
  // cost 5 + 3 = 8 although the whole edge costs 13. A scale on a single point changes nothing.
  const Case cases[] = {
      {"scale a stretch",
       {{{e, 0.2, 0.6}, scale(2)}},
       {{{e, 0.0, 1.0}, 14}, {{e, 0.4, 1.0}, 8}, {{e, 0.0, 0.2}, 2}, {{e, 0.3, 0.3}, 0}}},
      {"overlapping scales multiply",
       {{{e, 0.2, 0.6}, scale(2)}, {{e, 0.4, 0.8}, scale(3)}},
       {{{e, 0.2, 0.4}, 4}, {{e, 0.4, 0.6}, 12}, {{e, 0.6, 0.8}, 6}, {{e, 0.0, 1.0}, 26}}},
      {"a scale inside another",
       {{{e, 0.2, 0.8}, scale(2)}, {{e, 0.4, 0.6}, scale(3)}},
       {{{e, 0.0, 1.0}, 24}, {{e, 0.4, 0.6}, 12}, {{e, 0.5, 0.7}, 8}}},
      {"a scale over two apart",
       {{{e, 0.1, 0.2}, scale(2)}, {{e, 0.5, 0.6}, scale(2)}, {{e, 0.0, 1.0}, scale(3)}},
       {{{e, 0.0, 1.0}, 36}, {{e, 0.0, 0.1}, 3}, {{e, 0.1, 0.2}, 6}}},
      {"an added cost at a point",
       {{{e, 0.5, 0.5}, add(3)}},
       {{{e, 0.0, 0.5}, 8},
        {{e, 0.5, 1.0}, 8},
        {{e, 0.0, 1.0}, 13},
        {{e, 0.5, 0.5}, 3},
        {{e, 0.6, 1.0}, 4}}},
      {"added costs at one point add up",
       {{{e, 0.5, 0.5}, add(3)}, {{e, 0.5, 0.5}, add(4)}},
       {{{e, 0.0, 1.0}, 17}, {{e, 0.5, 0.5}, 7}}},
      {"an added cost inside a scale splits it",
       {{{e, 0.2, 0.6}, scale(2)}, {{e, 0.5, 0.5}, add(3)}},
       {{{e, 0.0, 1.0}, 17}, {{e, 0.2, 0.5}, 9}, {{e, 0.5, 0.6}, 5}, {{e, 0.5, 0.5}, 3}}},
      {"a scale over an added cost leaves it",
       {{{e, 0.5, 0.5}, add(3)}, {{e, 0.2, 0.6}, scale(2)}},
       {{{e, 0.0, 1.0}, 17}, {{e, 0.2, 0.5}, 9}, {{e, 0.5, 0.6}, 5}}},
      {"an added cost at the end of a scale",
       {{{e, 0.2, 0.6}, scale(2)}, {{e, 0.6, 0.6}, add(1)}, {{e, 0.6, 0.6}, add(1)}},
       {{{e, 0.0, 1.0}, 16}, {{e, 0.6, 1.0}, 6}, {{e, 0.0, 0.6}, 12}}},
      {"nothing to add or scale",
       {{{e, 0.5, 0.5}, add(0)}, {{e, 0.2, 0.6}, scale(1)}, {{e, 0.3, 0.3}, scale(5)}},
       {{{e, 0.0, 1.0}, 10}, {{e, 0.3, 0.3}, 0}}},
  };
  for (const Case& c : cases) {
    Adjustments adjustments;
    adjustments.edge_ranges = c.adjustments;
    View view(network_, 3, nullptr, nullptr, nullptr, &adjustments);
    for (const auto& cost : c.costs)
      EXPECT_NEAR(cost.second, view.get_edge_cost(cost.first, minutes), 1e-12)
          << c.label << " [" << cost.first.from_position << ", " << cost.first.to_position << "]";
    EXPECT_EQ(view.get_edge_cost(e, minutes),
              view.get_attribute_value(Element::edge, e, minutes).value.float64);
    // The other direction and other attributes keep their costs.
    EXPECT_EQ(town_->cost(e + 1), view.get_edge_cost(e + 1, minutes)) << c.label;
    // Along the edge, travel_time without a time equals the stored minutes, yet an adjustment of
    // minutes does not carry over to it.
    EXPECT_EQ(town_->cost(e), view.get_edge_cost(e, travel_time)) << c.label;
  }

  // Whole edges and positions are stretches too.
  Adjustments adjustments;
  // The two directions are adjusted separately. For e the whole edge doubled gives 20, plus 2 at
  // position 0.25 makes 22; the first quarter gives 5 + 2 = 7.
  adjustments.edge_adjustments = {{e, scale(2)}, {e + 1, scale(3)}};
  adjustments.edge_positions = {{{e, 0.25}, add(2)}};
  View view(network_, 3, nullptr, nullptr, nullptr, &adjustments);
  EXPECT_EQ(22, view.get_edge_cost(e, minutes));
  EXPECT_EQ(7, view.get_edge_cost({e, 0.0, 0.25}, minutes));
  EXPECT_DOUBLE_EQ(town_->cost(e + 1) * 3, view.get_edge_cost(e + 1, minutes));
  // An added cost needs a point.
  Adjustments whole_added;
  // A whole edge counts as the range from 0 to 1, so adding a cost to it fails with the same error
  // as adding one to any stretch.
  whole_added.edge_adjustments = {{e, add(1)}};
  expect_raises<Internal_error_exception>(
      [&] { View refused(network_, 3, nullptr, nullptr, nullptr, &whole_added); },
      "Cost_adjustment_type::add_cost can only be applied for an edge range with "
      "from_position == to_position.");
}

TEST_F(View_costs, bad_adjustments_leave_no_view)
{
  // internal selects the expected exception type: true for the internal error, false for the
  // invalid argument.
  struct Case {
    const char* label;
    Adjustments adjustments;
    const char* text;
    bool internal;
  };
  const auto of_junction = [](std::int64_t j, View::Cost_adjustment a) {
    Adjustments adjustments;
    adjustments.junction_adjustments = {{j, a}};
    return adjustments;
  };
  const auto of_range = [](View::Edge_range r, View::Cost_adjustment a) {
    Adjustments adjustments;
    adjustments.edge_ranges = {{r, a}};
    return adjustments;
  };
  // Edge ids end at 2 * town_edges and junction ids run from 1 to town_junctions, so the cases sit
  // just outside those bounds. With a valid edge and range, a bad attribute or type is reported as
  // an invalid parameter, not under the edge range operation.
  const Case cases[] = {
      {"added cost on a stretch", of_range({1, 0.2, 0.3}, add(3)),
       "Cost_adjustment_type::add_cost can only be applied for an edge range with "
       "from_position == to_position.",
       true},
      {"bad range", of_range({1, 0.6, 0.3}, scale(3)),
       "Transportation_network_view::adjust_cost_for_edge_range", false},
      {"bad edge", of_range({2 * town_edges + 1, 0.2, 0.3}, scale(3)),
       "Transportation_network_view::adjust_cost_for_edge_range", false},
      {"attribute past the last", of_range({1, 0.2, 0.3}, scale(3, 8)), invalid_parameter, false},
      {"negative attribute", of_junction(1, add(3, -1)), invalid_parameter, false},
      {"junction past the last", of_junction(town_junctions + 1, add(3)), invalid_parameter, false},
      {"junction 0", of_junction(0, add(3)), invalid_parameter, false},
      {"unknown type", of_junction(1, {minutes, static_cast<Adjustment_type>(2), 3.0}),
       invalid_parameter, false},
      {"unknown type on an edge",
       of_range({1, 0.2, 0.3}, {minutes, static_cast<Adjustment_type>(-1), 3.0}), invalid_parameter,
       false},
  };
  for (const Case& c : cases) {
    const auto build = [&] { View view(network_, 3, nullptr, nullptr, nullptr, &c.adjustments); };
    // The exception type is a template argument, fixed at compile time, so the flag has to choose
    // between two calls.
    if (c.internal)
      expect_raises<Internal_error_exception>(build, c.text, c.label);
    else
      expect_raises<Invalid_argument_exception>(build, c.text, c.label);
  }
}

TEST_F(View_costs, every_bad_query_is_refused_with_its_operations_name)
{
  // One view serves all the queries, so a refused query must not stop the later ones from being
  // refused in their own way.
  View view(network_);
  const Date_time t = Date_time::from_unix_milliseconds(0);
  const auto before = View::Time_usage::query_time_is_before_traversal;
  struct Case {
    const char* text;
    std::function<void()> call;
  };
  // Besides ids out of bounds, a cost query is refused for attributes that exist but hold no
  // double: oneway is a bool and level an int32. The lambdas hold view, t and before by reference
  // and run only in the loop below.
  const Case cases[] = {
      {"Transportation_network_view::get_junction_cost",
       [&] { view.get_junction_cost(0, minutes); }},
      {"Transportation_network_view::get_junction_cost",
       [&] { view.get_junction_cost(1, oneway); }},
      {"Transportation_network_view::get_junction_cost", [&] { view.get_junction_cost(1, 8); }},
      {"Transportation_network_view::get_junction_cost_at_time",
       [&] { view.get_junction_cost_at_time(401, minutes, t, before); }},
      {"Transportation_network_view::get_edge_cost",
       [&] { view.get_edge_cost(2 * town_edges + 1, minutes); }},
      {"Transportation_network_view::get_edge_cost", [&] { view.get_edge_cost(1, level); }},
      {"Transportation_network_view::get_edge_cost",
       [&] {
         // A range that ends before it starts is refused, though each position is valid by itself.
         view.get_edge_cost({1, 0.5, 0.4}, minutes);
       }},
      {"Transportation_network_view::get_edge_cost_at_time",
       [&] { view.get_edge_cost_at_time(0, minutes, t, before); }},
      {"Transportation_network_view::get_edge_cost_at_time",
       [&] {
         // Positions are fractions of the edge, so 1.5 lies past its end.
         view.get_edge_cost_at_time({1, 0.0, 1.5}, minutes, t, before);
       }},
      {"Transportation_network_view::get_turn_cost", [&] { view.get_turn_cost(1, minutes); }},
      {"Transportation_network_view::get_turn_cost_at_time",
       [&] { view.get_turn_cost_at_time(1, minutes, t, before); }},
      {"Transportation_network_view::get_attribute_value",
       [&] { view.get_attribute_value(Element::edge, 1, 8); }},
      {"Transportation_network_view::get_attribute_value",
       [&] { view.get_attribute_value(Element::turn, 1, minutes); }},
      {"Transportation_network_view::get_attribute_value",
       [&] { view.get_attribute_value(static_cast<Element>(3), 1, minutes); }},
      {"Transportation_network_view::get_attribute_parameter_value",
       [&] { view.get_attribute_parameter_value(minutes, "Width"); }},
      {"Transportation_network_view::get_attribute_parameter_value",
       [&] { view.get_attribute_parameter_value(-1, "Lanes"); }},
      {"Transportation_network_view::are_attribute_values_time_aware",
       [&] { view.are_attribute_values_time_aware(static_cast<Element>(3), minutes); }},
      {"Transportation_network_view::are_attribute_values_time_aware",
       [&] { view.are_attribute_values_time_aware(Element::edge, 8); }},
      {"Transportation_network_view::get_restriction_attribute_penalty_factor",
       [&] { view.get_restriction_attribute_penalty_factor(minutes); }},
  };
  for (const Case& c : cases)
    expect_raises<Invalid_argument_exception>(c.call, c.text);
}

// A junction cost the definition computes as a comparison is no number.
TEST_F(View_costs, an_evaluated_cost_that_is_no_double_is_refused)
{
  // The assignment makes the junction value of Scaled the result of 3 < 4, a bool where a cost
  // must be a double.
  Definition definition = town_definition("Town_compare");
  definition.add_assignment(function_assignment("Scaled", Element::junction, "",
                                                Definition::Edge_direction::along, "double", "3",
                                                "<", "double", "4"));
  // Building the view succeeds; the wrong type comes to light only when the cost is evaluated by a
  // query.
  View view(open_town(definition));
  expect_raises<Invalid_argument_exception>([&] { view.get_junction_cost(1, scaled); },
                                            "Transportation_network_view::get_junction_cost");
  // Asking through get_attribute_value fails with the text of get_junction_cost, the same as
  // asking for the cost directly.
  expect_raises<Invalid_argument_exception>(
      [&] { view.get_attribute_value(Element::junction, 1, scaled); },
      "Transportation_network_view::get_junction_cost");
}

} // namespace
