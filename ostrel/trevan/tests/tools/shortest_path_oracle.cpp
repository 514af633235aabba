// Expected answers for the route search on a generated network, from
// Boost.Graph's Dijkstra over the network's edge list with its turns
// expanded (network_index_writer.py grid60 writes it). A node per usable
// directed edge, reached at its head; an arc per continuation, weighted
// by the scaled key of the step (turn, edge and far junction, each times
// its soft-restriction factor). A pair's search starts from a node of its
// own that stands for the first junction.
//
// Not part of the build: the tests read its committed output. Build and
// run (see tests/data/README.md):
//
//     g++ -O2 -std=c++17 -o /tmp/shortest_path_oracle
//     ostrel/trevan/tests/tools/shortest_path_oracle.cpp /tmp/shortest_path_oracle
//     Grid60_ND_edges.csv 500 > ostrel/trevan/tests/data/grid60_paths.csv
//
// Output, one pair a line: first junction, second junction, the least key,
// the unscaled cost of the path found, 1 when a second run over reversed
// adjacency lists finds the same path (else 0), and the path's directed
// edges; a key of -1 when the second junction cannot be reached.
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Arc {
  long from, to;
  double key, cost;
};

struct Network {
  std::map<long, std::pair<double, double>> junctions; // cost, factor
  std::vector<long> eids;
  std::map<long, long> node_of; // eid -> node
  std::vector<long> tail, head;
  std::vector<double> edge_cost, edge_factor;
  std::vector<Arc> arcs; // between nodes
};

Network read(const char* path)
{
  Network n;
  std::ifstream in(path);
  std::string line;
  std::vector<std::vector<std::string>> continuations;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string field; std::getline(s, field, ',');)
      f.push_back(field);
    if (f[0] == "J") {
      n.junctions[std::stol(f[1])] = {std::stod(f[2]), std::stod(f[3])};
    } else if (f[0] == "E") {
      n.node_of[std::stol(f[1])] = static_cast<long>(n.eids.size());
      n.eids.push_back(std::stol(f[1]));
      n.tail.push_back(std::stol(f[2]));
      n.head.push_back(std::stol(f[3]));
      n.edge_cost.push_back(std::stod(f[4]));
      n.edge_factor.push_back(std::stod(f[5]));
    } else if (f[0] == "A") {
      continuations.push_back(f);
    }
  }
  for (const auto& f : continuations) {
    const long from = n.node_of.at(std::stol(f[1]));
    const long to = n.node_of.at(std::stol(f[2]));
    const auto& far = n.junctions.at(n.head[to]);
    const double turn_cost = std::stod(f[4]), turn_factor = std::stod(f[5]);
    n.arcs.push_back(
        {from, to,
         turn_cost * turn_factor + n.edge_cost[to] * n.edge_factor[to] + far.first * far.second,
         turn_cost + n.edge_cost[to] + far.first});
  }
  return n;
}

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, double>>;

struct Answer {
  double key = -1.0, cost = -1.0;
  std::vector<long> path;
};

// The least-key path from junction a to junction b; the start node is the
// last one, its arcs lead to the directed edges leaving a.
Answer solve(const Network& n, long a, long b, bool reversed)
{
  const long start = static_cast<long>(n.eids.size());
  std::vector<Arc> arcs = n.arcs;
  const auto& first = n.junctions.at(a);
  for (std::size_t k = 0; k < n.eids.size(); ++k)
    if (n.tail[k] == a) {
      const auto& far = n.junctions.at(n.head[k]);
      arcs.push_back({start, static_cast<long>(k),
                      n.edge_cost[k] * n.edge_factor[k] + far.first * far.second,
                      n.edge_cost[k] + far.first});
    }
  if (reversed)
    arcs.assign(arcs.rbegin(), arcs.rend());
  Graph g(n.eids.size() + 1);
  std::map<std::pair<long, long>, double> cost_of;
  for (const Arc& arc : arcs) {
    boost::add_edge(static_cast<std::size_t>(arc.from), static_cast<std::size_t>(arc.to), arc.key,
                    g);
    cost_of[{arc.from, arc.to}] = arc.cost;
  }
  std::vector<double> distance(boost::num_vertices(g));
  std::vector<std::size_t> predecessor(boost::num_vertices(g));
  boost::dijkstra_shortest_paths(
      g, static_cast<std::size_t>(start),
      boost::predecessor_map(predecessor.data()).distance_map(distance.data()));
  Answer answer;
  if (a == b) {
    answer.key = first.first * first.second;
    answer.cost = first.first;
    return answer;
  }
  long best = -1;
  for (std::size_t k = 0; k < n.eids.size(); ++k)
    if (n.head[k] == b && distance[k] < std::numeric_limits<double>::max() &&
        (best < 0 || distance[k] < distance[static_cast<std::size_t>(best)]))
      best = static_cast<long>(k);
  if (best < 0)
    return answer;
  answer.key = distance[static_cast<std::size_t>(best)] + first.first * first.second;
  answer.cost = first.first;
  for (long v = best; v != start; v = static_cast<long>(predecessor[static_cast<std::size_t>(v)])) {
    const long u = static_cast<long>(predecessor[static_cast<std::size_t>(v)]);
    answer.cost += cost_of.at({u, v});
    answer.path.insert(answer.path.begin(), n.eids[static_cast<std::size_t>(v)]);
  }
  return answer;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::cerr << "usage: shortest_path_oracle EDGES.csv PAIRS\n";
    return 2;
  }
  const Network n = read(argv[1]);
  const long pairs = std::stol(argv[2]);
  const long junctions = static_cast<long>(n.junctions.size());
  // Raw generator output, so that the pairs do not depend on a library's
  // distributions.
  std::mt19937 random(157);
  for (long p = 0; p < pairs; ++p) {
    const long a = 1 + static_cast<long>(random() % static_cast<unsigned long>(junctions));
    const long b = 1 + static_cast<long>(random() % static_cast<unsigned long>(junctions));
    const Answer answer = solve(n, a, b, false);
    const Answer again = solve(n, a, b, true);
    std::printf("%ld,%ld,%.17g,%.17g,%d,", a, b, answer.key, answer.cost,
                answer.path == again.path ? 1 : 0);
    for (std::size_t k = 0; k < answer.path.size(); ++k)
      std::printf("%s%ld", k ? " " : "", answer.path[k]);
    std::printf("\n");
  }
  return 0;
}
