// Expected origin-destination costs between junctions of a generated
// network, from Boost.Graph's Dijkstra over the network's edge list with
// its turns expanded (network_index_writer.py grid60 writes it): a node per
// directed edge, reached at its head, an arc per allowed continuation
// weighted by the step's turn, edge and far junction, each times its
// soft-restriction factor. The U-turns the edge list leaves out are added
// here under each policy (see uturn_allowed), with Oneway in use (E and A
// lines) and without it (R and P lines added).
//
// Where two paths share the least key they may differ in cost, and a
// search may settle on either: each cell gives the least key and the least
// and the greatest cost of a path with that key, from two runs ordered by
// (key, cost) and (key, -cost). The costs are multiples of 1/8, so the
// sums are exact and equal keys compare equal.
//
// Not part of the build: the tests read its committed output. Build and
// run (see tests/data/README.md):
//
//     g++ -O2 -std=c++17 -o /tmp/od_matrix_oracle ostrel/trevan/tests/tools/od_matrix_oracle.cpp
//     /tmp/od_matrix_oracle Grid60_ND_edges.csv 16 > ostrel/trevan/tests/data/grid60_od_costs.csv
//
// Output, one cell a line: 1 with Oneway in use (else 0), the U-turn
// policy, origin junction, destination junction, the least key, the least
// and the greatest cost; the three are -1 when nothing reaches the
// destination. The diagonal is the junction's own cost.
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Directed_edge {
  long eid, tail, head;
  double cost, factor;
  bool one_way; // forbidden while Oneway is in use
};

struct Continuation {
  long from, to; // directed eids
  double turn_cost, turn_factor;
  bool one_way;
};

struct Network {
  std::map<long, std::pair<double, double>> junctions; // cost, factor
  std::map<long, Directed_edge> edges;                  // by directed eid
  std::vector<Continuation> continuations;
  std::map<long, int> degree; // stored edges at a junction, usable or not
};

std::vector<std::string> fields_of(const std::string& line)
{
  std::vector<std::string> f;
  std::stringstream s(line);
  for (std::string field; std::getline(s, field, ',');)
    f.push_back(field);
  return f;
}

Network read(const char* path)
{
  Network n;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = fields_of(line);
    if (f[0] == "J") {
      n.junctions[std::stol(f[1])] = {std::stod(f[2]), std::stod(f[3])};
    } else if (f[0] == "E" || f[0] == "R") {
      const Directed_edge e{std::stol(f[1]), std::stol(f[2]), std::stol(f[3]),
                            std::stod(f[4]), std::stod(f[5]), f[0] == "R"};
      n.edges[e.eid] = e;
    } else if (f[0] == "A" || f[0] == "P") {
      n.continuations.push_back({std::stol(f[1]), std::stol(f[2]), std::stod(f[4]),
                                 std::stod(f[5]), f[0] == "P"});
    }
  }
  // Directed eids 2k - 1 and 2k are the two ways of stored edge k.
  std::set<std::pair<long, long>> seen;
  for (const auto& [eid, e] : n.edges) {
    const long stored = (eid + 1) / 2;
    for (const long j : {e.tail, e.head})
      if (seen.insert({j, stored}).second)
        ++n.degree[j];
  }
  return n;
}

// Whether a path arriving at a junction of `degree` edges may go back
// along the edge it came by: never (0), at dead ends (1), at
// intersections of three or more edges (2), at both (3), always (other).
bool uturn_allowed(int policy, int degree)
{
  switch (policy) {
  case 0:
    return false;
  case 1:
    return degree == 1;
  case 2:
    return degree > 2;
  case 3:
    return degree != 2;
  default:
    return true;
  }
}

using Distance = std::pair<double, double>; // key, then cost or -cost
using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, Distance>>;

struct Add {
  Distance operator()(const Distance& a, const Distance& b) const
  {
    return {a.first + b.first, a.second + b.second};
  }
};

struct Config {
  bool oneway;
  int policy;
};

// The graph under one configuration; node k stands for the k-th directed
// edge of `order`, the last node is the origin (its arcs added per solve).
struct Expanded {
  std::vector<long> order;
  std::map<long, std::size_t> node_of;
  std::vector<std::pair<std::size_t, std::size_t>> arcs;
  std::vector<std::pair<double, double>> weights; // key, cost
};

Expanded expand(const Network& n, const Config& config)
{
  Expanded x;
  for (const auto& [eid, e] : n.edges)
    if (!(config.oneway && e.one_way)) {
      x.node_of[eid] = x.order.size();
      x.order.push_back(eid);
    }
  const auto step = [&](long to, double turn_cost, double turn_factor) {
    const Directed_edge& e = n.edges.at(to);
    const auto& far = n.junctions.at(e.head);
    return std::make_pair(turn_cost * turn_factor + e.cost * e.factor + far.first * far.second,
                          turn_cost + e.cost + far.first);
  };
  for (const Continuation& c : n.continuations) {
    if (config.oneway && c.one_way)
      continue;
    x.arcs.push_back({x.node_of.at(c.from), x.node_of.at(c.to)});
    x.weights.push_back(step(c.to, c.turn_cost, c.turn_factor));
  }
  for (const auto& [eid, node] : x.node_of) {
    const long back = eid % 2 ? eid + 1 : eid - 1;
    const auto reverse = x.node_of.find(back);
    if (reverse == x.node_of.end() ||
        !uturn_allowed(config.policy, n.degree.at(n.edges.at(eid).head)))
      continue;
    x.arcs.push_back({node, reverse->second});
    x.weights.push_back(step(back, 0.0, 1.0));
  }
  return x;
}

struct Cell {
  double key = -1.0, least = -1.0, most = -1.0;
};

// Least-key costs from junction `origin` to each of `destinations`.
std::vector<Cell> solve(const Network& n, const Expanded& x, long origin,
                        const std::vector<long>& destinations)
{
  const std::size_t start = x.order.size();
  std::vector<std::pair<std::size_t, std::size_t>> arcs = x.arcs;
  std::vector<std::pair<double, double>> weights = x.weights;
  for (std::size_t k = 0; k < x.order.size(); ++k) {
    const Directed_edge& e = n.edges.at(x.order[k]);
    if (e.tail != origin)
      continue;
    const auto& far = n.junctions.at(e.head);
    arcs.push_back({start, k});
    weights.push_back({e.cost * e.factor + far.first * far.second, e.cost + far.first});
  }
  std::vector<std::vector<Distance>> runs;
  for (const double sign : {1.0, -1.0}) {
    Graph g(start + 1);
    for (std::size_t k = 0; k < arcs.size(); ++k)
      boost::add_edge(arcs[k].first, arcs[k].second,
                      Distance{weights[k].first, sign * weights[k].second}, g);
    std::vector<Distance> distance(start + 1);
    boost::dijkstra_shortest_paths(
        g, start,
        boost::distance_map(distance.data())
            .distance_compare(std::less<Distance>())
            .distance_combine(Add())
            .distance_inf(Distance{DBL_MAX, DBL_MAX})
            .distance_zero(Distance{0.0, 0.0}));
    runs.push_back(std::move(distance));
  }
  const auto& first = n.junctions.at(origin);
  std::vector<Cell> cells;
  for (const long destination : destinations) {
    Cell cell;
    if (destination == origin) {
      cell = {first.first * first.second, first.first, first.first};
      cells.push_back(cell);
      continue;
    }
    Distance low{DBL_MAX, DBL_MAX}, high{DBL_MAX, DBL_MAX};
    for (std::size_t k = 0; k < x.order.size(); ++k)
      if (n.edges.at(x.order[k]).head == destination) {
        low = std::min(low, runs[0][k]);
        high = std::min(high, runs[1][k]);
      }
    if (low.first < DBL_MAX) {
      // Both runs order by the key first: they agree on it.
      if (low.first != high.first) {
        std::cerr << "runs disagree on the key of " << origin << " -> " << destination << "\n";
        std::exit(1);
      }
      cell = {low.first + first.first * first.second, low.second + first.first,
              -high.second + first.first};
    }
    cells.push_back(cell);
  }
  return cells;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::cerr << "usage: od_matrix_oracle EDGES.csv STOPS\n";
    return 2;
  }
  const Network n = read(argv[1]);
  const long count = std::stol(argv[2]);
  const unsigned long junctions = n.junctions.size();
  // Distinct junctions from the raw generator output, so that the choice
  // does not depend on a library's distributions.
  std::mt19937 random(158);
  std::vector<long> stops;
  while (static_cast<long>(stops.size()) < count) {
    const long j = 1 + static_cast<long>(random() % junctions);
    if (std::find(stops.begin(), stops.end(), j) == stops.end())
      stops.push_back(j);
  }
  const Config configs[] = {{true, 0},  {true, 1},  {true, 2}, {true, 3},
                            {true, 4},  {false, 0}, {false, 3}};
  for (const Config& config : configs) {
    const Expanded x = expand(n, config);
    for (const long origin : stops) {
      const std::vector<Cell> cells = solve(n, x, origin, stops);
      for (std::size_t k = 0; k < stops.size(); ++k)
        std::printf("%d,%d,%ld,%ld,%.17g,%.17g,%.17g\n", config.oneway ? 1 : 0, config.policy,
                    origin, stops[k], cells[k].key, cells[k].least, cells[k].most);
    }
  }
  return 0;
}
