// The search over one state per junction, where the states into a
// junction go on alike, against the same search over edge states on the
// town with no edge taking part in a turn (its junction costs, closed
// junctions, one-way streets and hierarchy kept): the same stops found or
// not, the same costs and paths written out alike, under every U-turn
// policy, for stops on junctions and inside edges with each curb approach;
// a stop inside a street that may not turn back at its junction searches
// over edge states. Where the network has turns the search keeps to
// edge states.
#include "route_network_fixture.h"
#include "shortest_path_search.h"
#include "traversal_result.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace route_test;
using Wexo_ostrel::Trevan::Details::Conditions;
using Wexo_ostrel::Trevan::Details::Search_settings;
using Wexo_ostrel::Trevan::Details::Shortest_path_search;
using Wexo_ostrel::Trevan::Details::Traversal_result;
using View = gdb::Transportation_network_view;

class Junction_states_test : public Route_network_test {
protected:
  void SetUp() override
  {
    Route_network_test::SetUp();
    copy_committed_index("Plain_ND", "Plain_ND");
    town_ = std::make_shared<Network>(db_, network_test::town_definition("Plain_ND"));
    const std::int32_t minutes = town_->get_definition().find_attribute("Minutes");
    const std::int32_t scaled = town_->get_definition().find_attribute("Scaled");
    ASSERT_GE(minutes, 0);
    ASSERT_GE(scaled, 0);
    restrictions_ = {town_->get_definition().find_attribute("Oneway")};
    settings_.use_hierarchy = false;
    settings_.cost_attribute_names = {"Minutes", "Scaled"};
    settings_.cost_attribute_indices = {minutes, scaled};
    settings_.time_factors = {60.0, 60.0};
  }

  std::shared_ptr<Network> town_;
  std::vector<std::int32_t> restrictions_;
  Search_settings settings_;
};

std::string describe(const trevan::Stop& stop)
{
  const auto& location = stop.m_network_location;
  return std::to_string(location.source_index) + ":" + std::to_string(location.object_id) + "@" +
         std::to_string(location.position) + (location.right_side ? "R" : "L") + " curb " +
         std::to_string(static_cast<int>(stop.m_solved_curb_approach));
}

// The records two searches wrote: element by element where they took the
// same way, else (a tie: the town's costs are eighths) the same total of
// the cost searched by.
void expect_same_path(const Traversal_result& ours, const Traversal_result& theirs)
{
  ASSERT_EQ(ours.get_total_costs().size(), theirs.get_total_costs().size());
  ASSERT_FALSE(ours.get_total_costs().empty());
  EXPECT_NEAR(ours.get_total_costs()[0], theirs.get_total_costs()[0],
              1e-9 * std::max(1.0, theirs.get_total_costs()[0]));
  bool same_way = ours.get_record_count() == theirs.get_record_count();
  for (std::int32_t n = 0; same_way && n < ours.get_record_count(); ++n)
    same_way = ours.get_record(n).edge.eid == theirs.get_record(n).edge.eid &&
               ours.get_record(n).junction == theirs.get_record(n).junction;
  if (!same_way)
    return;
  EXPECT_EQ(ours.get_total_costs(), theirs.get_total_costs());
  for (std::int32_t n = 0; n < ours.get_record_count(); ++n) {
    SCOPED_TRACE("record " + std::to_string(n));
    const auto& a = ours.get_record(n);
    const auto& b = theirs.get_record(n);
    EXPECT_EQ(a.turn, b.turn);
    EXPECT_DOUBLE_EQ(a.edge.from_position, b.edge.from_position);
    EXPECT_DOUBLE_EQ(a.edge.to_position, b.edge.to_position);
    EXPECT_EQ(a.edge_source.source_object.object_id, b.edge_source.source_object.object_id);
    EXPECT_DOUBLE_EQ(a.edge_source.from_position, b.edge_source.from_position);
    EXPECT_DOUBLE_EQ(a.edge_source.to_position, b.edge_source.to_position);
    EXPECT_EQ(a.junction_source.object_id, b.junction_source.object_id);
    EXPECT_EQ(a.edge_costs, b.edge_costs);
    EXPECT_EQ(a.junction_costs, b.junction_costs);
    EXPECT_EQ(a.turn_costs, b.turn_costs);
  }
}

TEST_F(Junction_states_test, find_what_edge_states_find_under_every_u_turn_policy)
{
  const trevan::Curb_approach curbs[] = {
      trevan::Curb_approach::either_side, trevan::Curb_approach::right_of_vehicle,
      trevan::Curb_approach::left_of_vehicle, trevan::Curb_approach::no_uturn};
  std::mt19937 random(4157);
  std::uniform_int_distribution<std::int64_t> street(1, 380);
  std::uniform_int_distribution<std::int64_t> junction(1, 400);
  std::uniform_real_distribution<double> position(0.05, 0.95);
  std::uniform_int_distribution<int> pick(0, 9);
  for (const View::Backtrack_policy policy : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE("U-turn policy " + std::to_string(policy));
    const View view(town_, policy, &restrictions_);
    Shortest_path_search junction_states(view, {});
    Shortest_path_search edge_states(view, {});
    edge_states.use_junction_states(false);
    int held = 0;
    int found = 0;
    for (int pair = 0; pair < 150; ++pair) {
      std::vector<trevan::Stop> stops;
      for (int k = 0; k < 2; ++k) {
        const int choice = pick(random);
        // Three in ten on junctions, the rest inside streets.
        if (choice < 3) {
          stops.push_back(located_stop(junctions, junction(random), 0.0));
        } else {
          stops.push_back(located_stop(streets, street(random), position(random), choice % 2 == 0));
          stops.back().m_solved_curb_approach = curbs[choice % 4];
        }
      }
      // Some pairs near each other: on one street, or a stop at the end
      // of the other's street.
      if (pair % 10 == 0 && stops[0].m_network_location.source_index == streets)
        stops[1] = located_stop(streets, stops[0].m_network_location.object_id, position(random),
                                pair % 20 == 0);
      SCOPED_TRACE(describe(stops[0]) + " -> " + describe(stops[1]));
      Traversal_result ours(view);
      Traversal_result theirs(view);
      Conditions our_conditions;
      Conditions their_conditions;
      const bool expected = edge_states.find_shortest_path(stops[0], stops[1], settings_, theirs,
                                                           their_conditions, true);
      ASSERT_FALSE(edge_states.held_junction_states());
      ASSERT_EQ(junction_states.find_shortest_path(stops[0], stops[1], settings_, ours,
                                                   our_conditions, true),
                expected);
      held += junction_states.held_junction_states();
      if (!expected)
        continue;
      // Two stops on junctions of their own: whatever the U-turn policy,
      // a search from a junction goes every way on from it.
      if (stops[0].m_network_location.source_index == junctions &&
          stops[1].m_network_location.source_index == junctions &&
          stops[0].m_network_location.object_id != stops[1].m_network_location.object_id) {
        EXPECT_TRUE(junction_states.held_junction_states());
      }
      ++found;
      EXPECT_NEAR(junction_states.best_cost(), edge_states.best_cost(),
                  1e-9 * std::max(1.0, edge_states.best_cost()));
      EXPECT_NEAR(junction_states.best_key(), edge_states.best_key(),
                  1e-9 * std::max(1.0, edge_states.best_key()));
      expect_same_path(ours, theirs);
      EXPECT_EQ(our_conditions.size(), their_conditions.size());
    }
    EXPECT_GT(found, 100);
    // Where U-turns are allowed at intersections, most searches run over
    // junction states to the end; without, a stop inside a street leaves
    // them for edge states at once.
    EXPECT_GT(held, policy >= 2 ? 75 : 5);
  }
}

TEST_F(Junction_states_test, a_network_with_turns_keeps_to_edge_states)
{
  const std::shared_ptr<Network> grid = open_grid60();
  const std::vector<std::int32_t> oneway = {grid->get_definition().find_attribute("Oneway")};
  const View view(grid, 0, &oneway);
  Search_settings settings = settings_;
  settings.cost_attribute_names = {"Minutes"};
  settings.cost_attribute_indices = {grid->get_definition().find_attribute("Minutes")};
  settings.time_factors = {60.0};
  Shortest_path_search search(view, {});
  Shortest_path_search edge_states(view, {});
  edge_states.use_junction_states(false);
  std::mt19937 random(4158);
  std::uniform_int_distribution<std::int64_t> junction(1, 3600);
  for (int pair = 0; pair < 30; ++pair) {
    const trevan::Stop from = located_stop(junctions, junction(random), 0.0);
    const trevan::Stop to = located_stop(junctions, junction(random), 0.0);
    SCOPED_TRACE(describe(from) + " -> " + describe(to));
    const bool expected = edge_states.search(from, to, settings, true);
    ASSERT_EQ(search.search(from, to, settings, true), expected);
    EXPECT_FALSE(search.held_junction_states());
    if (expected) {
      EXPECT_NEAR(search.best_cost(), edge_states.best_cost(),
                  1e-9 * std::max(1.0, edge_states.best_cost()));
    }
  }
}

} // namespace
