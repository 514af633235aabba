// The origin-destination search on the generated 60 x 60 grid (one-way
// streets, turn costs, prohibited turns, a soft restriction) between
// junctions and stops part-way along edges, against the costs Boost.Graph's
// Dijkstra finds over the grid's edge list with its turns and, per U-turn
// policy, its U-turns expanded (tests/tools/od_matrix_oracle.cpp,
// data/grid60_od_costs.csv), with Oneway in use and without it. Where
// paths of one least key differ in cost the oracle gives the range, and
// any of them is a right answer; the two-stop search must agree with it on
// the key and fall in the range.
#include "matrix.h"
#include "od_search.h"
#include "route_network_fixture.h"
#include "shortest_path_search.h"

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

class OD_search_oracle_test : public Route_network_test {
protected:
  void SetUp() override
  {
    Route_network_test::SetUp();
    grid_ = open_grid60();
    const Definition& definition = grid_->get_definition();
    oneway_ = definition.find_attribute("Oneway");
    avoid_ = definition.find_attribute("AvoidAvenues");
    od_.cost_attribute_index = definition.find_attribute("Minutes");
    od_.time_factor = 60.0;
    path_.use_hierarchy = false;
    path_.cost_attribute_names = {"Minutes"};
    path_.cost_attribute_indices = {od_.cost_attribute_index};
    path_.time_factors = {60.0};
  }

  std::shared_ptr<Network> grid_;
  std::int32_t oneway_ = -1, avoid_ = -1;
  OD_search::Search_settings od_;
  Search_settings path_;
  trevan::Route_cancel cancel_;
};

// A stop the oracle names, located as the locator would: a junction, or
// the source feature and position of a point on a directed edge.
trevan::Stop stop_named(const View& view, const std::string& name)
{
  if (name.at(0) == 'j')
    return located_stop(junctions, std::stoll(name.substr(1)), 0.0);
  const std::size_t slash = name.find('/');
  const View::Source_object_position at = view.get_source_object_for_edge(View::Edge_position{
      std::stoll(name.substr(1, slash - 1)), std::stod(name.substr(slash + 1))});
  return located_stop(at.source_object.source_index, at.source_object.object_id, at.position);
}

bool within(double value, const Oracle_cell& cell)
{
  const double slack = 1e-9 * std::max(1.0, cell.most);
  return value >= cell.least - slack && value <= cell.most + slack;
}

TEST_F(OD_search_oracle_test, every_cell_under_each_u_turn_policy_is_a_least_key_cost_of_the_oracle)
{
  const std::vector<Oracle_matrix> oracle = read_oracle("grid60_od_costs.csv");
  ASSERT_EQ(oracle.size(), 7u);
  int ties = 0;
  std::map<std::pair<bool, View::Backtrack_policy>, std::vector<double>> found;
  for (const Oracle_matrix& m : oracle) {
    SCOPED_TRACE((m.oneway ? "Oneway, U-turn policy " : "no Oneway, U-turn policy ") +
                 std::to_string(m.policy));
    ASSERT_EQ(m.stops.size(), 28u);
    ASSERT_EQ(m.cells.size(), m.stops.size() * m.stops.size());
    std::vector<std::int32_t> restrictions = {avoid_};
    if (m.oneway)
      restrictions.push_back(oneway_);
    const View view(grid_, m.policy, &restrictions);
    std::vector<trevan::Stop> stops;
    for (const std::string& name : m.stops)
      stops.push_back(stop_named(view, name));
    const int n = static_cast<int>(stops.size());
    Dense_matrix<double> matrix(n, n, DBL_MAX);
    OD_search od(view, cancel_);
    od.populate_matrix(stops, stops, od_, {}, matrix);
    found[{m.oneway, m.policy}] = matrix.values();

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
        ties += want.least != want.most;
        // The two-stop search, on every fourth origin: the same least key.
        if (i == j || i % 4 != 0)
          continue;
        ASSERT_TRUE(search.search(stops[i], stops[j], path_, true));
        EXPECT_NEAR(search.best_key(), want.key, 1e-9 * want.key);
        EXPECT_TRUE(within(search.best_cost(), want))
            << search.best_cost() << " outside [" << want.least << ", " << want.most << "]";
      }
  }
  // The fixture holds cells whose least key several costs share, and the
  // policies and Oneway change some cells (the grid has no dead ends:
  // policies 0 and 1 agree there).
  EXPECT_GT(ties, 0);
  EXPECT_NE(found.at({true, 0}), found.at({true, 3}));
  EXPECT_NE(found.at({true, 3}), found.at({false, 3}));
}

} // namespace
