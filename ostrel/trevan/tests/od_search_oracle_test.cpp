// The origin-destination search on generated networks (one-way streets,
// turn costs, prohibited turns, a soft restriction) between junctions and
// stops part-way along edges, against the costs Boost.Graph's Dijkstra
// finds over the network's edge list with its turns and, per U-turn
// policy, its U-turns expanded (tests/tools/od_matrix_oracle.cpp), with
// Oneway in use and without it: the 60 x 60 grid
// (data/grid60_od_costs.csv), and a 20 x 20 grid with dead ends and
// junctions of two edges where going on along the street is forbidden, so
// that the policies differ (data/deadends_od_costs.csv). Where paths of one
// least key differ in cost the oracle gives the range, and any of them is
// a right answer; the two-stop search must agree with it on the key and
// fall in the range. On five random networks with no turns (gaps, dead
// ends, random one-way streets), with stops on edges reached and left one
// way only among them, the origin searches keep one state per junction,
// and give the oracle's costs so as over edge states.
#include "matrix.h"
#include "od_search.h"
#include "route_network_fixture.h"
#include "shortest_path_search.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace route_test;
using Wexo_ostrel::Trevan::Details::Dense_matrix;
using Wexo_ostrel::Trevan::Details::OD_search;
using Wexo_ostrel::Trevan::Details::Search_settings;
using Wexo_ostrel::Trevan::Details::Shortest_path_search;
using View = gdb::Transportation_network_view;

struct Oracle_cell {
  double key = -1.0, least = -1.0, most = -1.0;
};

// One matrix of the oracle: its configuration, its stops in the order
// the rows list them (j<junction> or e<directed edge>/<position>), and the
// cells by (origin, destination).
struct Oracle_matrix {
  bool oneway = true;
  View::Backtrack_policy policy = 0;
  std::vector<std::string> stops;
  std::map<std::pair<std::string, std::string>, Oracle_cell> cells;
};

std::vector<Oracle_matrix> read_oracle(const std::string& file)
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/" + file);
  std::vector<Oracle_matrix> matrices;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string field; std::getline(s, field, ',');)
      f.push_back(field);
    const bool oneway = f.at(0) == "1";
    const View::Backtrack_policy policy = std::stoi(f.at(1));
    if (matrices.empty() || matrices.back().oneway != oneway || matrices.back().policy != policy)
      matrices.push_back({oneway, policy, {}, {}});
    Oracle_matrix& m = matrices.back();
    const std::string& from = f.at(2);
    const std::string& to = f.at(3);
    if (std::find(m.stops.begin(), m.stops.end(), from) == m.stops.end())
      m.stops.push_back(from);
    m.cells[{from, to}] = {std::stod(f.at(4)), std::stod(f.at(5)), std::stod(f.at(6))};
  }
  return matrices;
}

// A stop the oracle names, located as the locator would: a junction, or
// the source feature and position of a point on a directed edge; one
// usable along its edge only (/a) lies right of a vehicle that must keep
// it on its right, one usable against it only (/b) right of one that must
// keep it on its left.
trevan::Stop stop_named(const View& view, const std::string& name)
{
  if (name.at(0) == 'j')
    return located_stop(junctions, std::stoll(name.substr(1)), 0.0);
  const std::size_t slash = name.find('/');
  const View::Source_object_position at = view.get_source_object_for_edge(View::Edge_position{
      std::stoll(name.substr(1, slash - 1)), std::stod(name.substr(slash + 1))});
  trevan::Stop stop =
      located_stop(at.source_object.source_index, at.source_object.object_id, at.position);
  const std::size_t side = name.find('/', slash + 1);
  if (side != std::string::npos) {
    stop.m_curb_approach = name.substr(side + 1) == "a" ? trevan::Curb_approach::right_of_vehicle
                                                        : trevan::Curb_approach::left_of_vehicle;
    stop.m_solved_curb_approach = stop.m_curb_approach;
  }
  return stop;
}

bool within(double value, const Oracle_cell& cell)
{
  const double slack = 1e-9 * std::max(1.0, cell.most);
  return value >= cell.least - slack && value <= cell.most + slack;
}

// The matrices found under each configuration, by (Oneway in use, policy),
// the number of cells whose least key several costs share, and per
// configuration the origin searches that kept to junction states.
struct Found {
  std::map<std::pair<bool, View::Backtrack_policy>, std::vector<double>> matrices;
  int ties = 0;
  std::map<std::pair<bool, View::Backtrack_policy>, int> junction_state_origins;
};

class OD_search_oracle_test : public Route_network_test {
protected:
  // Solves every matrix of the oracle's `file` on the committed network
  // `name` and compares it cell by cell; the two-stop search from every
  // fourth origin must find the same least key. junction_states: whether
  // the origin searches may keep one state per junction.
  void check_every_cell(const std::string& name, const std::string& file, std::size_t stop_count,
                        Found& found, bool junction_states = true)
  {
    copy_committed_index(name, name);
    const auto network = std::make_shared<Network>(db_, network_test::turns_definition(name));
    const Definition& definition = network->get_definition();
    const std::int32_t oneway = definition.find_attribute("Oneway");
    const std::int32_t avoid = definition.find_attribute("AvoidAvenues");
    OD_search::Search_settings od;
    od.cost_attribute_index = definition.find_attribute("Minutes");
    od.time_factor = 60.0;
    Search_settings path;
    path.use_hierarchy = false;
    path.cost_attribute_names = {"Minutes"};
    path.cost_attribute_indices = {od.cost_attribute_index};
    path.time_factors = {60.0};
    trevan::Route_cancel cancel;

    const std::vector<Oracle_matrix> oracle = read_oracle(file);
    ASSERT_EQ(oracle.size(), 7u);
    for (const Oracle_matrix& m : oracle) {
      SCOPED_TRACE((m.oneway ? "Oneway, U-turn policy " : "no Oneway, U-turn policy ") +
                   std::to_string(m.policy));
      ASSERT_EQ(m.stops.size(), stop_count);
      ASSERT_EQ(m.cells.size(), m.stops.size() * m.stops.size());
      std::vector<std::int32_t> restrictions = {avoid};
      if (m.oneway)
        restrictions.push_back(oneway);
      const View view(network, m.policy, &restrictions);
      std::vector<trevan::Stop> stops;
      for (const std::string& stop : m.stops)
        stops.push_back(stop_named(view, stop));
      const int n = static_cast<int>(stops.size());
      Dense_matrix<double> matrix(n, n, DBL_MAX);
      OD_search search_od(view, cancel);
      search_od.use_junction_states(junction_states);
      search_od.populate_matrix(stops, stops, od, {}, matrix);
      found.matrices[{m.oneway, m.policy}] = matrix.values();
      found.junction_state_origins[{m.oneway, m.policy}] = search_od.junction_state_origins();

      Shortest_path_search search(view, {});
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          SCOPED_TRACE(m.stops[i] + " -> " + m.stops[j]);
          const Oracle_cell& want = m.cells.at({m.stops[i], m.stops[j]});
          const double cell = matrix.get_value(i, j);
          if (want.key < 0.0) {
            EXPECT_EQ(cell, DBL_MAX);
            continue;
          }
          EXPECT_TRUE(within(cell, want))
              << cell << " outside [" << want.least << ", " << want.most << "]";
          found.ties += want.least != want.most;
          if (i == j || i % 4 != 0)
            continue;
          ASSERT_TRUE(search.search(stops[i], stops[j], path, true));
          EXPECT_NEAR(search.best_key(), want.key, 1e-9 * want.key);
          EXPECT_TRUE(within(search.best_cost(), want))
              << search.best_cost() << " outside [" << want.least << ", " << want.most << "]";
        }
    }
  }
};

TEST_F(OD_search_oracle_test, every_cell_under_each_u_turn_policy_is_a_least_key_cost_of_the_oracle)
{
  Found found;
  ASSERT_NO_FATAL_FAILURE(check_every_cell("Grid60_ND", "grid60_od_costs.csv", 28, found));
  // The fixture holds cells whose least key several costs share, and the
  // policies and Oneway change some cells (the grid has no dead ends:
  // policies 0 and 1 agree there).
  EXPECT_GT(found.ties, 0);
  EXPECT_NE(found.matrices.at({true, 0}), found.matrices.at({true, 3}));
  EXPECT_NE(found.matrices.at({true, 3}), found.matrices.at({false, 3}));
}

TEST_F(OD_search_oracle_test, on_a_network_with_dead_ends_each_policy_turns_where_it_allows)
{
  // Stops at dead ends, at junctions of two edges and near dead ends
  // among the random ones. Turning at a dead end (policies 1 and 3), at an
  // intersection (2 and 3) and at a junction of two edges (any other)
  // each give some cells a cheaper path than the policy without it.
  Found found;
  ASSERT_NO_FATAL_FAILURE(check_every_cell("Deadends_ND", "deadends_od_costs.csv", 46, found));
  EXPECT_NE(found.matrices.at({true, 0}), found.matrices.at({true, 1}));
  EXPECT_NE(found.matrices.at({true, 2}), found.matrices.at({true, 3}));
  EXPECT_NE(found.matrices.at({true, 3}), found.matrices.at({true, 4}));
  EXPECT_NE(found.matrices.at({true, 0}), found.matrices.at({true, 2}));
}

TEST_F(OD_search_oracle_test, random_networks_without_turns_give_the_oracle_costs_over_either_state)
{
  for (int seed = 1; seed <= 5; ++seed) {
    const std::string name = "Random" + std::to_string(seed) + "_ND";
    const std::string file = "random" + std::to_string(seed) + "_od_costs.csv";
    SCOPED_TRACE(name);
    Found junction_states;
    Found edge_states;
    {
      SCOPED_TRACE("over junction states");
      ASSERT_NO_FATAL_FAILURE(check_every_cell(name, file, 26, junction_states, true));
    }
    {
      SCOPED_TRACE("over edge states");
      ASSERT_NO_FATAL_FAILURE(check_every_cell(name, file, 26, edge_states, false));
    }
    for (const auto& [configuration, held] : junction_states.junction_state_origins) {
      SCOPED_TRACE("U-turn policy " + std::to_string(configuration.second));
      EXPECT_EQ(edge_states.junction_state_origins.at(configuration), 0);
      // Where U-turns are allowed anywhere, the searches from the ten
      // junctions and some from inside streets keep to junction states to
      // the end, a one-way street beside them or not. Elsewhere, with
      // destinations inside streets, a search leaves them for edge states
      // once it meets a state that may not turn back.
      if (configuration.second == 4) {
        EXPECT_GT(held, 10);
      }
    }
  }
}

} // namespace
