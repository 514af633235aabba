// The route search on a generated 60 x 60 grid with one-way streets, turn
// costs, prohibited turns and a soft restriction, against least keys that
// Boost.Graph's Dijkstra (tests/tools/shortest_path_oracle.cpp) and, for
// the first pairs, networkx (tests/tools/shortest_path_networkx.py) found
// over the grid's edge list with its turns expanded. Costs and paths are
// compared where the oracle's path did not depend on the order of its
// adjacency lists. The grid has three road classes: with the hierarchy
// the search never finds less than the least key, finds it wherever
// neither side grew far enough to drop a class, and takes fewer steps.
#include "grid_oracle_paths.h"
#include "route_network_fixture.h"
#include "shortest_path_search.h"
#include "traversal_result.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace route_test;
using Wexo_ostrel::Trevan::Details::Search_settings;
using Wexo_ostrel::Trevan::Details::Shortest_path_search;
using Wexo_ostrel::Trevan::Details::Traversal_result;
using View = gdb::Transportation_network_view;

class Shortest_path_oracle_test : public Route_network_test {
protected:
  void SetUp() override
  {
    Route_network_test::SetUp();
    grid_ = open_grid60();
    const Definition& definition = grid_->get_definition();
    in_use_ = {definition.find_attribute("Oneway"), definition.find_attribute("AvoidAvenues")};
    settings_.use_hierarchy = false;
    settings_.cost_attribute_names = {"Minutes"};
    settings_.cost_attribute_indices = {definition.find_attribute("Minutes")};
    settings_.time_factors = {60.0};
  }

  std::shared_ptr<Network> grid_;
  std::vector<std::int32_t> in_use_;
  Search_settings settings_;
};

TEST_F(Shortest_path_oracle_test, keys_costs_and_paths_are_the_oracles)
{
  const std::vector<Expected_path> expected = read_paths("grid60_paths.csv");
  const std::vector<Expected_path> second_opinion = read_paths("grid60_networkx.csv");
  ASSERT_EQ(500u, expected.size());
  ASSERT_EQ(50u, second_opinion.size());
  // No U-turns: the edge list has none.
  const View view(grid_, 0, &in_use_);
  Shortest_path_search search(view, {});
  int unique = 0;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const Expected_path& p = expected[k];
    SCOPED_TRACE(std::to_string(p.from) + " -> " + std::to_string(p.to));
    if (k < second_opinion.size()) {
      ASSERT_EQ(p.from, second_opinion[k].from);
      EXPECT_NEAR(p.key, second_opinion[k].key, 1e-9 * std::max(1.0, p.key));
    }
    const bool found = search.search(located_stop(junctions, p.from, 0.0),
                                     located_stop(junctions, p.to, 0.0), settings_, true);
    ASSERT_EQ(p.key >= 0.0, found);
    if (!found)
      continue;
    EXPECT_NEAR(p.key, search.best_key(), 1e-9 * std::max(1.0, p.key));
    if (!p.unique)
      continue;
    ++unique;
    EXPECT_NEAR(p.cost, search.best_cost(), 1e-9 * std::max(1.0, p.cost));
    Traversal_result result(view);
    Wexo_ostrel::Trevan::Details::Conditions conditions;
    ASSERT_TRUE(search.find_shortest_path(located_stop(junctions, p.from, 0.0),
                                          located_stop(junctions, p.to, 0.0), settings_, result,
                                          conditions, true));
    std::vector<std::int64_t> edges;
    for (std::int32_t n = 1; n < result.get_record_count(); ++n)
      edges.push_back(result.get_record(n).edge.eid);
    EXPECT_EQ(p.edges, edges);
    EXPECT_NEAR(p.cost, result.get_total_costs()[0], 1e-9 * std::max(1.0, p.cost));
  }
  EXPECT_GT(unique, 0);
}

TEST_F(Shortest_path_oracle_test, the_hierarchy_never_undercuts_and_takes_fewer_steps)
{
  using Side = Shortest_path_search::Search_direction;
  const std::vector<Expected_path> expected = read_paths("grid60_paths.csv");
  const View view(grid_, 0, &in_use_);
  ASSERT_EQ(3, view.get_max_edge_hierarchy_value());
  Shortest_path_search search(view, {});
  Search_settings hierarchical = settings_;
  hierarchical.use_hierarchy = true;
  long exact_pops = 0, hierarchical_pops = 0;
  int dropped = 0, kept = 0;
  for (std::size_t k = 0; k < expected.size(); k += 5) {
    const Expected_path& p = expected[k];
    if (p.key < 0.0)
      continue;
    SCOPED_TRACE(std::to_string(p.from) + " -> " + std::to_string(p.to));
    ASSERT_TRUE(search.search(located_stop(junctions, p.from, 0.0),
                              located_stop(junctions, p.to, 0.0), settings_, true));
    exact_pops += search.total_pops();
    ASSERT_TRUE(search.search(located_stop(junctions, p.from, 0.0),
                              located_stop(junctions, p.to, 0.0), hierarchical, true));
    hierarchical_pops += search.total_pops();
    EXPECT_GE(search.best_key(), p.key - 1e-9 * p.key);
    // A class is dropped only after 2000 steps of a side at its level.
    if (search.side_pops(Side::forward) < 2000 && search.side_pops(Side::backward) < 2000) {
      ++kept;
      EXPECT_NEAR(p.key, search.best_key(), 1e-9 * std::max(1.0, p.key));
    } else {
      dropped += search.best_key() > p.key + 1e-9 * p.key;
    }
  }
  EXPECT_GT(kept, 10);
  EXPECT_LT(hierarchical_pops, exact_pops);
  // Some long paths lose their best road.
  EXPECT_GT(dropped, 0);
}

} // namespace
