// The evaluators manager over the generated town: what a style and a
// network make it build or refuse, and the answers of the record, cost,
// stop and junction evaluators for legs made of hand-made records, one
// leg after another.
#include "directions_evaluators_fixture.h"

#include "directions_cost_evaluators.h"
#include "directions_configuration.h"
#include "directions_evaluators.h"
#include "directions_maneuvers_generator.h"
#include "directions_rule.h"
#include "recognition_data.h"
#include "recognition_result.h"
#include "directions_resources.h"
#include "embedded_resources.h"

#include "geometry/polyline.h"
#include "geometry/vertex_description.h"

#include "trevan/route_settings.h"
#include "trevan/trevan_exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace evaluators_test;

TEST_F(Directions_evaluators_test, create_refuses_what_the_network_or_style_cannot_give)
{
  struct Case {
    const char* label;
    Definition::Directions directions;
    std::function<void(Style&, trevan::Route_settings&)> change;
    // Empty for a plain runtime error.
    bool trevan_exception;
    trevan::Solve_code code;
    std::string message;
  };
  const auto none = [](Style&, trevan::Route_settings&) {};
  const std::vector<Case> cases{
      {"empty length", length_directions(""), none, true,
       trevan::Solve_code::invalid_directions_distance_attribute,
       "Directions length attribute cannot be empty."},
      {"unknown length", length_directions("Furlongs"), none, true,
       trevan::Solve_code::invalid_directions_distance_attribute,
       "Specified directions length attribute cannot be found."},
      {"unknown road class", length_directions("TravelTime", "Class"), none, true,
       trevan::Solve_code::invalid_directions_road_class_attribute,
       "Specified directions road class attribute cannot be found."},
      {"no LENGTH in style",
       length_directions(),
       [](Style& style, trevan::Route_settings&) {
         style.network.attributes.erase(style.network.attributes.begin());
       },
       false,
       {},
       "Invalid cost specified: TravelTime"},
      {"no TIME in style",
       length_directions(),
       [](Style& style, trevan::Route_settings& settings) {
         style.network.attributes.erase(style.network.attributes.begin() + 1);
         settings.m_directions_time_attribute_name = "Minutes";
       },
       false,
       {},
       "Invalid cost specified: Minutes"},
      {"time attribute not in network",
       length_directions(),
       [](Style&, trevan::Route_settings& settings) {
         settings.m_directions_time_attribute_name = "Hours";
       },
       false,
       {},
       "Invalid cost specified: Hours"},
      {"no NAME in style",
       length_directions(),
       [](Style& style, trevan::Route_settings&) { style.network.attributes.pop_back(); },
       false,
       {},
       "Primary name is not defined at configuration file."},
  };
  for (const Case& c : cases) {
    open(c.directions);
    Style style = plain_style();
    trevan::Route_settings settings = two_stops();
    c.change(style, settings);
    try {
      Evaluators_manager::create(style, network_, settings);
      ADD_FAILURE() << c.label << ": created";
    } catch (const trevan::Trevan_exception& e) {
      EXPECT_TRUE(c.trevan_exception) << c.label;
      EXPECT_EQ(trevan::Exception_value::invalid_network, e.m_value) << c.label;
      EXPECT_EQ(c.message, e.what()) << c.label;
      ASSERT_EQ(1u, e.m_conditions.size()) << c.label;
      EXPECT_EQ(c.code, e.m_conditions[0].m_code) << c.label;
    } catch (const std::runtime_error& e) {
      EXPECT_FALSE(c.trevan_exception) << c.label;
      EXPECT_EQ(c.message, e.what()) << c.label;
    }
  }
}

TEST_F(Directions_evaluators_test, required_keys_stand_in_place_and_optional_keys_follow_the_style)
{
  open(length_directions());
  Style style = plain_style();
  style.network.attributes.emplace_back("ALT_NAME", "");
  style.facts = {Fact("Intersection", ""), Fact("Nothing", ""), Fact("Busy", "@Intersection"),
                 Fact("Broken", "@NoSuchFact")};
  manager_ = Evaluators_manager::create(style, network_, two_stops());
  EXPECT_TRUE(Recognition_data::verify_required_keys(Recognition_data::get_required_keys(),
                                                     manager_->get_evaluators()));
  const std::set<std::string> names = keys();
  for (const char* expected : {"SID",
                               "EID",
                               "OID",
                               "SHAPE",
                               "LENGTH",
                               "TIME",
                               "ROADGROUP",
                               "NAME",
                               "ALT_NAME",
                               "BASE_NAME",
                               "DIRECTION",
                               "RECORDS_COUNT",
                               "STOPS",
                               "BEGIN_STOPS_POSITION",
                               "END_STOPS_POSITION",
                               "STOP_NAME",
                               "STOP_SIDE",
                               "STOP_ARRIVE_TIME",
                               "STOP_DEPART_TIME",
                               "STOP_TIME_WINDOW_START",
                               "STOP_TIME_WINDOW_END",
                               "STOP_TYPE",
                               "POSITION_DIFFERENCE",
                               "FROM_POSITION",
                               "TO_POSITION",
                               "UTC_ETA",
                               "ETA",
                               "UTC_SHIFT",
                               "FROMAZIMUTH",
                               "TOAZIMUTH",
                               "TURNANGLE",
                               "CURVE_ANGLE",
                               "ADJACENCIES",
                               "FROMVALENCY",
                               "TOVALENCY",
                               "RESTRICTIONS",
                               "ONEWAY",
                               "FORK_SIDE",
                               "CUMULATIVE_LENGTH",
                               "STOP_STAY_TIME",
                               "STOP_WAIT_TIME",
                               "DELTA_Z",
                               "Intersection",
                               "Busy"})
    EXPECT_EQ(1u, names.count(expected)) << expected;
  // No signpost tables in the town; no admin area key in the style; an
  // empty-rule fact other than the intersection and a rule that does not
  // compile make nothing.
  for (const char* absent :
       {"SIGN_ID", "EXIT_NAME", "BRANCH", "DESTINATION", "CROSSADMINBORDER", "Nothing", "Broken"})
    EXPECT_EQ(0u, names.count(absent)) << absent;
  EXPECT_EQ((std::vector<std::string>{"NAME", "ALT_NAME"}), manager_->get_road_names());
}

TEST_F(Directions_evaluators_test, record_evaluators_answer_the_second_leg_after_two_updates)
{
  open(length_directions());
  trevan::Route_settings settings = two_stops();
  settings.m_directions_time_attribute_name = "Minutes";
  settings.m_stops[0].set_added_cost("TravelTime", 0.2);
  settings.m_stops[0].set_added_cost("Minutes", 0.5);
  Style style = plain_style();
  style.facts = {Fact("Intersection", "")};
  manager_ = Evaluators_manager::create(style, network_, settings);

  edit({leg_street(3, 1.0, 30.0), leg_street(4, 2.0, 40.0)});
  manager_->update(*traversal_, settings, 0, 1, {0, 1}, 0.0, 0.0, false);
  EXPECT_EQ(2, [&] {
    std::int32_t n = 0;
    key("RECORDS_COUNT").get_table_info(n);
    return n;
  }());

  Traversal_result second(*view_);
  second.start_editing(leg_attributes);
  Record partial = leg_street(7, 1.5, 70.0);
  partial.edge.from_position = 0.25;
  partial.edge.to_position = 0.75;
  second.add_record(partial);
  Record junction = leg_no_edge();
  junction.edge.from_position = 0.125;
  junction.edge.to_position = 0.625;
  second.add_record(junction);
  second.add_record(leg_street(8, 0.5, 80.0));
  second.stop_editing({0.0, 0.0});
  manager_->update(second, settings, 1, 0, {0, 1}, 3.5, 90.0, true);

  std::int32_t count = 0;
  key("RECORDS_COUNT").get_table_info(count);
  EXPECT_EQ(3, count);
  EXPECT_EQ(2 * (380 + 7) - 1, edge<std::int64_t>("EID", 0));
  EXPECT_EQ(-1, edge<std::int64_t>("EID", 1));
  EXPECT_EQ(7, edge<std::int64_t>("OID", 0));
  EXPECT_EQ(streets, edge<std::int32_t>("SID", 0));
  EXPECT_DOUBLE_EQ(0.5, edge<double>("POSITION_DIFFERENCE", 0));
  EXPECT_DOUBLE_EQ(0.0, edge<double>("POSITION_DIFFERENCE", 1));
  // Positions stored on a record without edge are still answered.
  EXPECT_DOUBLE_EQ(0.125, edge<double>("FROM_POSITION", 1));
  EXPECT_DOUBLE_EQ(0.625, edge<double>("TO_POSITION", 1));
  EXPECT_DOUBLE_EQ(0.25, edge<double>("FROM_POSITION", 0));
  EXPECT_DOUBLE_EQ(0.75, edge<double>("TO_POSITION", 0));
  EXPECT_EQ(0, edge<std::int32_t>("ROADGROUP", 0, 9));
  EXPECT_EQ(0, edge<std::int32_t>("ROADGROUP", 1, 9));
  // Metres unchanged, minutes in seconds.
  EXPECT_DOUBLE_EQ(70.0, edge<double>("LENGTH", 0));
  EXPECT_DOUBLE_EQ(90.0, edge<double>("TIME", 0));
  EXPECT_DOUBLE_EQ(30.0, stop<double>("TIME", 0));
  EXPECT_DOUBLE_EQ(30.0, stop<double>("STOP_STAY_TIME", 0));
  EXPECT_DOUBLE_EQ(0.2, stop<double>("LENGTH", 0));
  double turn = 0.0;
  EXPECT_THROW(key("TIME").get_turn_info(0, turn), std::runtime_error);
  // A later leg starts at its leg start length whatever its first stop adds.
  EXPECT_DOUBLE_EQ(3.5, edge<double>("CUMULATIVE_LENGTH", 0));
  EXPECT_DOUBLE_EQ(73.5, edge<double>("CUMULATIVE_LENGTH", 1));
  EXPECT_DOUBLE_EQ(153.5, edge<double>("CUMULATIVE_LENGTH", 3));
  // The leg runs from stop 1 to stop 0 here.
  EXPECT_EQ(std::vector<std::int32_t>{1}, edge<std::vector<std::int32_t>>("STOPS", 0));
  EXPECT_EQ(std::vector<std::int32_t>{0}, edge<std::vector<std::int32_t>>("END_STOPS_POSITION", 2));
  EXPECT_TRUE(edge<std::vector<std::int32_t>>("BEGIN_STOPS_POSITION", 2).empty());
  EXPECT_EQ("To", stop<std::string>("STOP_NAME", 1));
  // A record without edge has no adjacent edges.
  EXPECT_EQ(0, edge<std::int32_t>("TOVALENCY", 1, 9));
  EXPECT_EQ(0, edge<std::int32_t>("FROMVALENCY", 2, 9));
  EXPECT_EQ(1, edge<std::int32_t>("FROMVALENCY", 0, 9));
  EXPECT_FALSE(key("Intersection").get_fact(0, 0));
}

// Length and time come from one walk over a leg's records, whichever is
// read first (the cumulative lengths read every length at the update):
// each answers from its own attribute of the current leg, whatever the
// attributes' places, a record without the time refuses only its time,
// and a leg without the time attribute still answers its lengths.
TEST_F(Directions_evaluators_test, length_and_time_answer_each_leg_from_their_own_attributes)
{
  open(length_directions());
  trevan::Route_settings settings = two_stops();
  settings.m_directions_time_attribute_name = "Minutes";
  manager_ = Evaluators_manager::create(plain_style(), network_, settings);
  const auto leg = [&](Traversal_result& traversal, const std::vector<std::string>& attributes,
                       const std::vector<std::vector<double>>& costs) {
    traversal.start_editing(attributes);
    for (std::size_t i = 0; i < costs.size(); ++i) {
      Record record = street(static_cast<std::int64_t>(i) + 3);
      record.edge_costs = costs[i];
      traversal.add_record(record);
    }
    traversal.stop_editing(std::vector<double>(attributes.size(), 0.0));
    manager_->update(traversal, settings, 0, 1, {0, 1}, 0.0, 0.0, false);
  };

  // Metres first; the second record has no minutes.
  Traversal_result metres_first(*view_);
  leg(metres_first, {"TravelTime", "Minutes"}, {{30.0, 1.0}, {40.0}, {50.0, 2.0}});
  EXPECT_DOUBLE_EQ(120.0, edge<double>("TIME", 2));
  EXPECT_DOUBLE_EQ(60.0, edge<double>("TIME", 0));
  EXPECT_THROW(edge<double>("TIME", 1), std::out_of_range);
  EXPECT_DOUBLE_EQ(40.0, edge<double>("LENGTH", 1));
  EXPECT_DOUBLE_EQ(120.0, edge<double>("CUMULATIVE_LENGTH", 3));

  // The other way round, on the fixture's own traversal result.
  leg(*traversal_, leg_attributes, {{0.5, 70.0}});
  EXPECT_DOUBLE_EQ(30.0, edge<double>("TIME", 0));
  EXPECT_DOUBLE_EQ(70.0, edge<double>("LENGTH", 0));

  // No time attribute in the leg.
  Traversal_result lengths_only(*view_);
  leg(lengths_only, {"TravelTime"}, {{80.0}, {90.0}});
  EXPECT_DOUBLE_EQ(90.0, edge<double>("LENGTH", 1));
  EXPECT_THROW(edge<double>("TIME", 0), std::runtime_error);
  EXPECT_DOUBLE_EQ(80.0, edge<double>("LENGTH", 0));
  EXPECT_DOUBLE_EQ(170.0, edge<double>("CUMULATIVE_LENGTH", 2));
}

// A maneuver's length and time are its records' answers summed, and a
// generator kept from leg to leg sums each leg's own: the costs read
// again after every update, a record without the time refusing it as the
// evaluator does, and a leg whose first record is refused answering its
// other records.
TEST_F(Directions_evaluators_test, a_kept_generator_sums_each_legs_own_lengths_and_times)
{
  open(length_directions());
  trevan::Route_settings settings = two_stops();
  settings.m_directions_time_attribute_name = "Minutes";
  manager_ = Evaluators_manager::create(plain_style(), network_, settings);
  const auto style = trevan::Directions_configuration::create_by_id("TN Desktop");
  ASSERT_NE(style, nullptr);
  const auto language = trevan::Directions_resources::load_from_string(
      std::string(*trevan::find_embedded_resource(":/routing/res/tn/desktop/en.json")));
  trevan::Directions_maneuvers_generator generator;
  generator.set_style(*style, *language);
  std::vector<std::unique_ptr<Traversal_result>> legs;
  // The maneuvers over records [first, end) of a leg of these costs
  // (metres, minutes), each time over a new leg.
  const auto maneuvers = [&](const std::vector<std::vector<double>>& costs, int first, int end) {
    legs.push_back(std::make_unique<Traversal_result>(*view_));
    Traversal_result& traversal = *legs.back();
    traversal.start_editing({"TravelTime", "Minutes"});
    for (std::size_t i = 0; i < costs.size(); ++i) {
      Record record = street(static_cast<std::int64_t>(i % 3) + 3);
      record.edge_costs = costs[i];
      traversal.add_record(record);
    }
    traversal.stop_editing({0.0, 0.0});
    manager_->update(traversal, settings, 0, 1, {0, 1}, 0.0, 0.0, false);
    const Recognition_data data(manager_->get_evaluators(), manager_->get_road_names(),
                                std::vector<std::string>{});
    const trevan::Maneuver_geometry_builder builder(data, trevan::Route_shape_type::none, nullptr,
                                                    nullptr);
    trevan::Recognition_results lists(costs.size());
    auto made = std::make_unique<trevan::Recognition_result>(
        0, trevan::Recognition_result::Result_type::maneuver);
    made->set_position({first, 0.0}, {end - 1, 1.0});
    made->string_id = "DirectionLength";
    made->instruction_type = trevan::Directions_configuration::Instruction_type::eITTurn;
    made->maneuver_type = trevan::Directions_configuration::Direction_maneuver_type::turn_left;
    lists[static_cast<std::size_t>(first)].push_back(std::move(made));
    return generator.generate(data, trevan::Distance_units::meters, Units::minutes, Units::meters,
                              false, false, builder, lists);
  };
  const struct {
    std::vector<std::vector<double>> costs;
    int first, end;
    double metres, minutes;
  } cases[] = {
      {{{30.0, 1.0}, {40.0, 2.5}, {50.0, 2.0}}, 0, 3, 120.0, 5.5},
      {{{30.0, 1.0}, {40.0, 2.5}, {50.0, 2.0}}, 1, 3, 90.0, 4.5},
      {{{300.0, 10.0}, {400.0, 20.0}}, 0, 2, 700.0, 30.0},
      {{{7.0, 0.5}}, 0, 1, 7.0, 0.5},
      // The first record refused alone: the others read from its table.
      {{{30.0}, {40.0, 2.5}, {50.0, 2.0}}, 1, 3, 90.0, 4.5},
  };
  for (const auto& c : cases) {
    const auto made = maneuvers(c.costs, c.first, c.end);
    ASSERT_EQ(made.size(), 1U);
    EXPECT_DOUBLE_EQ(made[0].m_length, c.metres) << c.first << " to " << c.end;
    EXPECT_DOUBLE_EQ(made[0].m_time, c.minutes) << c.first << " to " << c.end;
  }
  // A record of the maneuver without the time refuses it, as its read
  // through the evaluator does; the generator then words the next leg.
  EXPECT_THROW(maneuvers({{30.0, 1.0}, {40.0}, {50.0, 2.0}}, 0, 3), std::out_of_range);
  const auto after = maneuvers({{60.0, 1.5}, {80.0, 3.0}}, 0, 2);
  ASSERT_EQ(after.size(), 1U);
  EXPECT_DOUBLE_EQ(after[0].m_length, 140.0);
  EXPECT_DOUBLE_EQ(after[0].m_time, 4.5);
  // A longer leg than any before, whose costs the evaluators keep in new
  // storage.
  std::vector<std::vector<double>> longer;
  for (int r = 0; r < 64; ++r)
    longer.push_back({10.0 + r, 0.25});
  const auto long_leg = maneuvers(longer, 2, 62);
  ASSERT_EQ(long_leg.size(), 1U);
  EXPECT_DOUBLE_EQ(long_leg[0].m_length, 60 * 10.0 + (2 + 61) * 60 / 2.0);
  EXPECT_DOUBLE_EQ(long_leg[0].m_time, 15.0);
}

// A fact is worked out once per record and leg: a record asked on the
// first leg and again on the second answers from the second.
TEST_F(Directions_evaluators_test, rule_facts_answer_each_leg_of_their_own)
{
  open(length_directions());
  Style style = plain_style();
  style.facts = {Fact("LengthChanged", "changed(LENGTH)")};
  manager_ = Evaluators_manager::create(style, network_, two_stops());
  const struct {
    const char* label;
    std::vector<Record> records;
    std::vector<bool> facts;
  } legs[] = {
      {"same length twice", {leg_street(3, 1.0, 30.0), leg_street(3, 1.0, 30.0)}, {false, false}},
      {"a longer street", {leg_street(3, 1.0, 30.0), leg_street(4, 2.0, 40.0)}, {false, true}},
      {"back to one length",
       {leg_street(4, 2.0, 40.0), leg_street(4, 2.0, 40.0), leg_street(3, 1.0, 30.0)},
       {false, false, true}},
  };
  for (const auto& leg : legs) {
    edit(leg.records);
    manager_->update(*traversal_, two_stops(), 0, 1, {0, 1}, 0.0, 0.0, false);
    // Each record twice: the second read answers from what the first
    // worked out.
    for (int pass = 0; pass < 2; ++pass)
      for (std::size_t r = 0; r < leg.facts.size(); ++r) {
        const auto record = static_cast<std::int32_t>(r);
        EXPECT_EQ(leg.facts[r], key("LengthChanged").get_fact(record, record))
            << leg.label << ", record " << r << ", pass " << pass;
      }
  }
}

TEST_F(Directions_evaluators_test,
       the_route_start_adds_its_stop_length_and_a_one_record_leg_holds_both_stops)
{
  open(length_directions());
  trevan::Route_settings settings = two_stops();
  settings.m_stops[0].set_added_cost("TravelTime", 0.2);
  manager_ = Evaluators_manager::create(plain_style(), network_, settings);
  edit({leg_street(3, 1.5, 30.0)});
  manager_->update(*traversal_, settings, 0, 1, {0, 1}, 0.0, 0.0, false);

  EXPECT_DOUBLE_EQ(0.2, edge<double>("CUMULATIVE_LENGTH", 0));
  EXPECT_DOUBLE_EQ(30.2, edge<double>("CUMULATIVE_LENGTH", 1));
  EXPECT_EQ((std::vector<std::int32_t>{0, 1}), edge<std::vector<std::int32_t>>("STOPS", 0));
  EXPECT_EQ(std::vector<std::int32_t>{0},
            edge<std::vector<std::int32_t>>("BEGIN_STOPS_POSITION", 0));
  EXPECT_EQ(std::vector<std::int32_t>{1}, edge<std::vector<std::int32_t>>("END_STOPS_POSITION", 0));
  // Without a directions time attribute TIME answers nothing but zeros.
  EXPECT_DOUBLE_EQ(0.0, edge<double>("TIME", 0, 7.0));
  EXPECT_DOUBLE_EQ(0.0, stop<double>("TIME", 0, 7.0));
  double value = 7.0;
  key("TIME").get_to_junction_info(0, value);
  EXPECT_DOUBLE_EQ(0.0, value);
  double turn = 0.0;
  EXPECT_THROW(key("TIME").get_turn_info(0, turn), std::runtime_error);
  // Stop types over the route's order; unset windows are open.
  EXPECT_EQ(0, stop<std::int32_t>("STOP_TYPE", 0));
  EXPECT_EQ(2, stop<std::int32_t>("STOP_TYPE", 1));
  EXPECT_EQ(Date_time::min(), stop<Date_time>("STOP_TIME_WINDOW_START", 0));
  EXPECT_EQ(Date_time::max(), stop<Date_time>("STOP_TIME_WINDOW_END", 0));
  EXPECT_EQ(Date_time(), stop<Date_time>("STOP_ARRIVE_TIME", 0));
}

TEST_F(Directions_evaluators_test, stop_types_of_a_route_that_ends_where_it_starts)
{
  open(length_directions());
  trevan::Route_settings settings = two_stops();
  manager_ = Evaluators_manager::create(plain_style(), network_, settings);
  edit({leg_street(3, 1.0, 30.0)});
  manager_->update(*traversal_, settings, 0, 1, {0, 1, 0}, 0.0, 0.0, false);
  EXPECT_EQ(0, stop<std::int32_t>("STOP_TYPE", 0));
  manager_->update(*traversal_, settings, 0, 1, {1, 0, 1}, 0.0, 0.0, false);
  EXPECT_EQ(0, stop<std::int32_t>("STOP_TYPE", 1));
  EXPECT_EQ(1, stop<std::int32_t>("STOP_TYPE", 0));
}

TEST_F(Directions_evaluators_test, arrival_times_add_rounded_whole_seconds_per_record)
{
  open(length_directions());
  trevan::Route_settings settings = two_stops();
  settings.m_directions_time_attribute_name = "Minutes";
  settings.m_start_time = at("2024-03-01T08:00:00");
  settings.m_stops[0].m_depart_time = at("2024-03-01T08:00:00");
  manager_ = Evaluators_manager::create(plain_style(), network_, settings);
  // 59.4 s of edge and 0.2 s of junction make 60 s; 59.4 s alone 59 s.
  Record first = leg_street(3, 59.4 / 60.0, 30.0);
  first.junction_costs = {0.2 / 60.0, 0.0};
  Record second = leg_street(4, 59.4 / 60.0, 30.0);
  edit({first, second, leg_street(5, 1.0, 30.0)});
  manager_->update(*traversal_, settings, 0, 1, {0, 1}, 0.0, 0.0, false);

  // The town has no time zones: local and UTC agree, and nothing shifts.
  const Date_time start = at("2024-03-01T08:00:00");
  EXPECT_EQ(start, edge<Date_time>("UTC_ETA", 0));
  EXPECT_EQ(at("2024-03-01T08:01:00"), edge<Date_time>("UTC_ETA", 1));
  EXPECT_EQ(at("2024-03-01T08:01:59"), edge<Date_time>("UTC_ETA", 2));
  EXPECT_EQ(at("2024-03-01T08:01:59"), edge<Date_time>("ETA", 2));
  EXPECT_EQ(0, edge<std::int32_t>("UTC_SHIFT", 2, 9));

  // Without a start time the caller's value stays and nothing shifts.
  settings.m_start_time.reset();
  manager_->update(*traversal_, settings, 0, 1, {0, 1}, 0.0, 0.0, false);
  const Date_time preset = at("2000-01-01T00:00:00");
  EXPECT_EQ(preset, edge<Date_time>("UTC_ETA", 2, preset));
  EXPECT_EQ(preset, edge<Date_time>("ETA", 2, preset));
  EXPECT_EQ(0, edge<std::int32_t>("UTC_SHIFT", 1, 9));
}

TEST_F(Directions_evaluators_test, without_a_time_attribute_every_arrival_is_the_departure)
{
  open(length_directions());
  trevan::Route_settings settings = two_stops();
  settings.m_start_time = at("2024-03-01T08:00:00");
  settings.m_stops[0].m_depart_time = at("2024-03-01T09:30:00");
  manager_ = Evaluators_manager::create(plain_style(), network_, settings);
  edit({leg_street(3, 5.0, 30.0), leg_street(4, 5.0, 30.0), leg_street(5, 5.0, 30.0)});
  manager_->update(*traversal_, settings, 0, 1, {0, 1}, 0.0, 0.0, false);
  for (std::int32_t r = 0; r < 3; ++r)
    EXPECT_EQ(at("2024-03-01T09:30:00"), edge<Date_time>("UTC_ETA", r)) << r;
}

TEST_F(Directions_evaluators_test, restrictions_replace_the_callers_list)
{
  open(length_directions());
  trevan::Route_settings settings = two_stops();
  manager_ = Evaluators_manager::create(plain_style(), network_, settings);
  Record record = leg_street(3, 1.0, 30.0);
  record.edge_restrictions = {"Oneway"};
  record.junction_restrictions = {"Closed"};
  edit({record});
  manager_->update(*traversal_, settings, 0, 1, {0, 1}, 0.0, 0.0, false);
  const std::vector<std::string> preset{"x", "y"};
  EXPECT_EQ(std::vector<std::string>{"Oneway"},
            edge<std::vector<std::string>>("RESTRICTIONS", 0, preset));
  std::vector<std::string> junction = preset;
  key("RESTRICTIONS").get_to_junction_info(0, junction);
  EXPECT_EQ(std::vector<std::string>{"Closed"}, junction);
  std::vector<std::string> turn = preset;
  key("RESTRICTIONS").get_turn_info(0, turn);
  EXPECT_TRUE(turn.empty());
  // Without restriction attributes in force nothing is one-way.
  EXPECT_FALSE(edge<bool>("ONEWAY", 0, true));
}

} // namespace

namespace {

TEST_F(Directions_evaluators_test, shapes_carry_the_legs_own_measures_and_are_cut_once)
{
  open(length_directions());
  trevan::Route_settings settings = two_stops();
  settings.m_output_lines = trevan::Route_shape_type::true_shape;
  manager_ = Evaluators_manager::create(plain_style(), network_, settings);
  edit({leg_street(3, 1.5, 30.0), leg_street(4, 2.0, 40.0), leg_no_edge()});
  manager_->update(*traversal_, settings, 0, 1, {0, 1}, 0.0, 0.0, false);

  const auto m_at = [](const std::shared_ptr<Wexo_ostrel::Geometry::Polyline>& line, int point) {
    return line->get_attribute_as_dbl(Wexo_ostrel::Geometry::Vertex_description::enum_m, point, 0);
  };
  using Line = std::shared_ptr<Wexo_ostrel::Geometry::Polyline>;
  const Line second = edge<Line>("SHAPE", 1);
  ASSERT_GE(second->get_point_count(), 2);
  EXPECT_DOUBLE_EQ(1.5, m_at(second, 0));
  EXPECT_DOUBLE_EQ(3.5, m_at(second, second->get_point_count() - 1));
  // The same share again: the edge is cut once per leg.
  EXPECT_EQ(second.get(), edge<Line>("SHAPE", 1).get());
  // The town's lines have no z; a record without edge has no height.
  EXPECT_DOUBLE_EQ(0.0, edge<double>("DELTA_Z", 0, 9.0));
  EXPECT_DOUBLE_EQ(0.0, edge<double>("DELTA_Z", 2, 9.0));

  Traversal_result next(*view_);
  next.start_editing(leg_attributes);
  next.add_record(leg_street(5, 0.5, 50.0));
  next.stop_editing({0.0, 0.0});
  manager_->update(next, settings, 1, 0, {0, 1}, 70.0, 90.0, true);
  const Line first = edge<Line>("SHAPE", 0);
  ASSERT_GE(first->get_point_count(), 2);
  EXPECT_DOUBLE_EQ(0.0, m_at(first, 0));
  EXPECT_DOUBLE_EQ(0.5, m_at(first, first->get_point_count() - 1));
}

TEST_F(Directions_evaluators_test, stop_sides_follow_the_direction_of_travel)
{
  open(length_directions());
  trevan::Route_settings settings = two_stops();
  // Stop 0 right of its street's digitized direction, stop 1 left.
  settings.m_stops[0].m_network_location.right_side = true;
  settings.m_stops[1].m_network_location.right_side = false;
  manager_ = Evaluators_manager::create(plain_style(), network_, settings);

  // Along the digitized direction: right stays right (3), left left (1).
  edit({leg_street(3, 1.0, 30.0), leg_street(4, 1.0, 30.0)});
  manager_->update(*traversal_, settings, 0, 1, {0, 1}, 0.0, 0.0, false);
  EXPECT_EQ(3, stop<std::int32_t>("STOP_SIDE", 0));
  EXPECT_EQ(1, stop<std::int32_t>("STOP_SIDE", 1));

  // Against it: the sides swap; at a record without edge there is none.
  Record against = leg_street(3, 1.0, 30.0);
  against.edge.eid = 2 * (380 + 3);
  edit({against, leg_no_edge()});
  manager_->update(*traversal_, settings, 0, 1, {0, 1}, 0.0, 0.0, false);
  EXPECT_EQ(1, stop<std::int32_t>("STOP_SIDE", 0));
  EXPECT_EQ(0, stop<std::int32_t>("STOP_SIDE", 1, 9));
}

// Every rule a built-in style carries (its facts, its recognizers' rules
// and its instructions' conditions) compiles against the evaluators the
// manager builds for that style: a rule that names an evaluator, fact or
// function the manager lacks would compile to nothing and never hold. The
// one exception is the navigation style's "TimeChanged" fact,
// "changed(UTC_SHIFT)": "UTC_SHIFT" registers the date value type, which
// no value test accepts, so the fact compiles to nothing and the manager
// leaves it out (no recognizer of that style uses it).
TEST_F(Directions_evaluators_test, every_rule_of_the_built_in_styles_compiles)
{
  open(length_directions());
  for (const std::string& id : trevan::Directions_configuration::get_styles()) {
    SCOPED_TRACE(id);
    const std::unique_ptr<Style> style = trevan::Directions_configuration::create_by_id(id);
    ASSERT_NE(nullptr, style);
    trevan::Route_settings settings = two_stops();
    settings.m_directions_time_attribute_name = "Minutes";
    manager_ = Evaluators_manager::create(*style, network_, settings);
    ASSERT_NE(nullptr, manager_);
    const std::set<std::string> built = keys();

    std::vector<std::pair<std::string, std::string>> rules;
    for (const auto& fact : style->facts) {
      if (fact.rule.empty())
        continue;
      const bool compiles = !(id == "TN Navigation" && fact.id == "TimeChanged");
      // A fact whose rule does not compile is left out of the evaluators.
      EXPECT_EQ(compiles ? 1u : 0u, built.count(fact.id)) << fact.id;
      if (compiles)
        rules.emplace_back("fact " + fact.id, fact.rule);
    }
    for (const auto& recognizer : style->recognizers)
      if (!recognizer.rule.empty())
        rules.emplace_back("recognizer " + recognizer.id, recognizer.rule);
    for (const auto& evaluator : style->evaluators)
      for (const auto& instruction : evaluator.instructions)
        if (!instruction.rule.empty())
          rules.emplace_back("instruction " + instruction.string_id, instruction.rule);
    EXPECT_FALSE(rules.empty());
    for (const auto& [where, text] : rules) {
      trevan::Directions_rule rule;
      EXPECT_TRUE(rule.create(text, manager_->get_evaluators())) << where << ": " << text;
    }
  }
}

} // namespace
