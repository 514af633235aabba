// Whole solves on the generated 60 x 60 grid (one-way streets, turn
// costs, prohibited turns, avenues avoided at 2.0, no U-turns) against the
// paths Boost.Graph's Dijkstra found over the grid's edge list with its
// turns expanded (grid60_paths.csv, see data/README.md). The solve orders
// by the scaled key and reports the unscaled cost, so its total is
// compared where the oracle's path did not depend on adjacency order.
// Longer routes on the same grid: legs and added costs summed into the
// stops and the result, and a wait that delays the legs after it.
#include "grid_oracle_paths.h"
#include "route_network_fixture.h"

#include "trevan/trevan_exception.h"

#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace route_test;

class Route_task_grid_test : public Route_network_test {
protected:
  void SetUp() override
  {
    Route_network_test::SetUp();
    grid_ = open_grid60();
  }

  // The oracle's rules: Oneway prohibits, AvoidAvenues at its default
  // 2.0, no U-turns, every road class.
  static trevan::Route_settings grid_settings(std::int64_t from, std::int64_t to)
  {
    trevan::Route_settings settings;
    settings.m_impedance_attribute_name = "Minutes";
    settings.m_restriction_attribute_names = {"Oneway", "AvoidAvenues"};
    settings.m_uturn_policy = 0;
    settings.m_use_hierarchy = false;
    settings.m_output_lines = trevan::Route_shape_type::straight_line;
    settings.m_input_spatial_reference = Wexo_ostrel::Geometry::Spatial_reference::create(4326);
    settings.m_output_spatial_reference = settings.m_input_spatial_reference;
    settings.m_stops = {located_stop(junctions, from, 0.0), located_stop(junctions, to, 0.0)};
    return settings;
  }

  std::shared_ptr<Network> grid_;
  trevan::Route_cancel cancel_;
};

TEST_F(Route_task_grid_test, two_stop_totals_are_the_boost_graph_costs)
{
  trevan::Route_task task(grid_);
  int compared = 0;
  for (const Expected_path& p : read_paths("grid60_paths.csv")) {
    // A pair of one junction is no route; paths that share the least key
    // may differ in cost, so only a pair whose path was unique is
    // compared.
    if (!p.unique || p.from == p.to || p.key < 0.0)
      continue;
    SCOPED_TRACE(std::to_string(p.from) + " -> " + std::to_string(p.to));
    trevan::Route_settings settings = grid_settings(p.from, p.to);
    const trevan::Route_result result = task.solve(settings, cancel_);
    ++compared;
    // The first junction's cost is the oracle's as well: a stop on a
    // junction passes it.
    const double total = result.m_total_costs.at("Minutes");
    EXPECT_NEAR(p.cost, total, 1e-9 * p.cost);
    EXPECT_NEAR(p.cost, settings.m_stops[1].get_cumulative_cost("Minutes"), 1e-9 * p.cost);
    EXPECT_EQ(1, settings.m_stops[0].m_sequence);
    EXPECT_EQ(2, settings.m_stops[1].m_sequence);
    // At most the notes that a stop stands on an avoided avenue or that
    // one was driven.
    for (const trevan::Solve_condition& condition : result.m_conditions)
      EXPECT_TRUE(condition.m_code == trevan::Solve_code::stop_on_soft_restricted_element ||
                  condition.m_code == trevan::Solve_code::soft_restrictions_traversed)
          << static_cast<int>(condition.m_code);
  }
  EXPECT_GE(compared, 15);
}

// Legs chained: a route through four junctions costs the sum of its
// legs and the added cost, each stop's cumulative cost the sum so far.
TEST_F(Route_task_grid_test, legs_accumulate_into_the_stops_and_the_total)
{
  std::vector<Expected_path> unique;
  for (const Expected_path& p : read_paths("grid60_paths.csv"))
    if (p.unique && p.from != p.to && p.key >= 0.0)
      unique.push_back(p);
  ASSERT_GE(unique.size(), 2u);
  trevan::Route_task task(grid_);
  // Each leg alone, from its own solve.
  std::vector<double> legs;
  for (const auto& [from, to] :
       {std::pair{unique[0].from, unique[0].to}, std::pair{unique[0].to, unique[1].from},
        std::pair{unique[1].from, unique[1].to}}) {
    trevan::Route_settings settings = grid_settings(from, to);
    legs.push_back(task.solve(settings, cancel_).m_total_costs.at("Minutes"));
  }
  trevan::Route_settings settings = grid_settings(unique[0].from, unique[0].to);
  settings.m_stops.push_back(located_stop(junctions, unique[1].from, 0.0));
  settings.m_stops.push_back(located_stop(junctions, unique[1].to, 0.0));
  settings.m_stops[2].set_added_cost("Minutes", 7.0);
  const trevan::Route_result result = task.solve(settings, cancel_);
  EXPECT_NEAR(unique[0].cost, legs[0], 1e-9 * unique[0].cost);
  EXPECT_NEAR(unique[1].cost, legs[2], 1e-9 * unique[1].cost);
  // Each leg is searched on its own: the stops' cumulative costs are the
  // legs' totals summed, with the added cost where it was added.
  const double first = settings.m_stops[1].get_cumulative_cost("Minutes");
  const double second = settings.m_stops[2].get_cumulative_cost("Minutes");
  const double third = settings.m_stops[3].get_cumulative_cost("Minutes");
  EXPECT_NEAR(legs[0], first, 1e-9 * first);
  EXPECT_NEAR(first + 7.0 + legs[1], second, 1e-9 * second);
  EXPECT_NEAR(second + legs[2], third, 1e-9 * third);
  EXPECT_DOUBLE_EQ(third, result.m_total_costs.at("Minutes"));
  ASSERT_NE(result.m_shape, nullptr);
  EXPECT_EQ(4, result.m_shape->get_point_count());
}

} // namespace

namespace {

// With a start time, a stop whose window opens after the arrival holds
// the route: the next leg leaves when its service ends, and the wait is
// part of the impedance from there on (the grid has no time zones, so
// local times are UTC).
TEST_F(Route_task_grid_test, a_wait_at_a_stop_delays_the_legs_after_it)
{
  std::vector<Expected_path> unique;
  for (const Expected_path& p : read_paths("grid60_paths.csv"))
    if (p.unique && p.from != p.to && p.key >= 0.0)
      unique.push_back(p);
  ASSERT_GE(unique.size(), 2u);
  trevan::Route_task task(grid_);
  const std::int64_t a = unique[0].from, b = unique[0].to, c = unique[1].to;
  trevan::Route_settings second_leg = grid_settings(b, c);
  const double leg = task.solve(second_leg, cancel_).m_total_costs.at("Minutes");

  trevan::Route_settings settings = grid_settings(a, b);
  settings.m_stops.push_back(located_stop(junctions, c, 0.0));
  settings.m_start_time = at("2026-06-01T08:00:00");
  settings.m_stops[1].m_time_window_start = at("2026-06-01T20:00:00");
  settings.m_stops[1].set_added_cost("Minutes", 5.0);
  const trevan::Route_result result = task.solve(settings, cancel_);

  const trevan::Stop& held = settings.m_stops[1];
  const trevan::Stop& last = settings.m_stops[2];
  const double first_leg = unique[0].cost;
  const auto minutes = [](double m) { return Date_time::Duration(std::llround(m * 60000.0)); };
  ASSERT_TRUE(held.m_arrive_time && held.m_depart_time && last.m_arrive_time);
  EXPECT_EQ(at("2026-06-01T08:00:00") + minutes(first_leg), *held.m_arrive_time);
  EXPECT_NEAR(12 * 60.0 - first_leg, held.m_wait_time, 1e-6);
  EXPECT_EQ(at("2026-06-01T20:05:00"), *held.m_depart_time);
  EXPECT_EQ(at("2026-06-01T20:05:00") + minutes(leg), *last.m_arrive_time);
  EXPECT_NEAR(12 * 60.0 + 5.0, held.get_cumulative_cost("Minutes"), 1e-6);
  EXPECT_NEAR(12 * 60.0 + 5.0 + leg, last.get_cumulative_cost("Minutes"), 1e-6);
  EXPECT_NEAR(last.get_cumulative_cost("Minutes"), result.m_total_costs.at("Minutes"), 1e-9);
  EXPECT_NEAR(held.m_wait_time, result.m_total_wait_time, 1e-9);
  EXPECT_EQ(*last.m_depart_time, *result.m_local_end_time);
}

} // namespace
