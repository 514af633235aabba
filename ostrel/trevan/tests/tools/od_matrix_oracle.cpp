// Expected origin-destination costs between junctions and edge stops of a
// generated network, from Boost.Graph's Dijkstra over the network's edge
// list with its turns expanded (network_index_writer.py grid60 writes it):
// a node per directed edge, reached at its head, an arc per allowed
// continuation weighted by the step's turn, edge and far junction, each
// times its soft-restriction factor. The U-turns the edge list leaves out
// are added here under each policy (see uturn_allowed), with Oneway in use
// (E and A lines) and without it (R and P lines added).
//
// A stop on an edge (either side of the vehicle) starts both ways from its
// position, along the rest of the edge to the far junction. It is reached
// by a node of its own per direction, from every node that may continue
// onto the edge, for the turn and the edge up to the stop; an origin on the
// same edge behind it reaches it directly.
//
// Where two paths share the least key they may differ in cost, and a
// search may settle on either: each cell gives the least key and the least
// and the greatest cost of a path with that key, from two runs ordered by
// (key, cost) and (key, -cost). Costs and positions are multiples of 1/8,
// so the sums are exact and equal keys compare equal.
//
// Stops: junctions and points on edges at random, and on a network with
// dead ends (a fourth argument) also dead ends, junctions of two edges and
// points on edges near a dead end, where the policies differ; drawn from
// the seed a fifth argument gives, and with a sixth that many more points
// on edges at random that may be reached and left one way only, along
// the stored edge (a stop name ending in /a) and against it (/b) in turn. On a
// network with no turn features every edge stop is drawn at random.
//
// Not part of the build: the tests read its committed output. Build and
// run (see tests/data/README.md):
//
//     g++ -O2 -std=c++17 -o /tmp/od_matrix_oracle ostrel/trevan/tests/tools/od_matrix_oracle.cpp
//     /tmp/od_matrix_oracle Grid60_ND_edges.csv 16 6 > ostrel/trevan/tests/data/grid60_od_costs.csv
//     /tmp/od_matrix_oracle Deadends_ND_edges.csv 16 6 6 >
//     ostrel/trevan/tests/data/deadends_od_costs.csv
//
// Output, one cell a line: 1 with Oneway in use (else 0), the U-turn
// policy, origin, destination, the least key, the least and the greatest
// cost; the three are -1 when nothing reaches the destination. A stop is
// j<junction> or e<directed edge along its stored edge>/<position on it>,
// followed by /a or /b where it is usable one way only.
// The diagonal is a junction's own cost, 0 on an edge.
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
  bool turn; // a turn feature's
};

struct Network {
  std::map<long, std::pair<double, double>> junctions; // cost, factor
  std::map<long, Directed_edge> edges;                 // by directed eid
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
      n.continuations.push_back({std::stol(f[1]), std::stol(f[2]), std::stod(f[4]), std::stod(f[5]),
                                 f[0] == "P", std::stol(f[3]) >= 0});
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

// A junction, or a position along a stored edge (as a fraction of its
// along direction, the directed edge 2k - 1), usable both ways (side 0),
// along only (1) or against only (2): a stop that must lie on one side of
// the vehicle.
struct Stop {
  long junction = -1;
  long along = -1;
  double position = 0.0;
  int side = 0;
};

std::string name_of(const Stop& stop)
{
  char text[64];
  if (stop.along < 0)
    std::snprintf(text, sizeof text, "j%ld", stop.junction);
  else
    std::snprintf(text, sizeof text, "e%ld/%.17g%s", stop.along, stop.position,
                  stop.side == 1   ? "/a"
                  : stop.side == 2 ? "/b"
                                   : "");
  return text;
}

using Weight = std::pair<double, double>; // key, cost

// The graph under one configuration; node k stands for the k-th directed
// edge of `order`. into[k]: the nodes that continue onto node k's edge and
// the turn's weight.
struct Expanded {
  std::vector<long> order;
  std::map<long, std::size_t> node_of;
  std::vector<std::pair<std::size_t, std::size_t>> arcs;
  std::vector<Weight> weights;
  std::vector<std::vector<std::pair<std::size_t, Weight>>> into;
};

Weight edge_part(const Network& n, long eid, double from, double to)
{
  const Directed_edge& e = n.edges.at(eid);
  return {(to - from) * e.cost * e.factor, (to - from) * e.cost};
}

Weight plus(const Weight& a, const Weight& b)
{
  return {a.first + b.first, a.second + b.second};
}

// The rest of the way from a point of an edge: its far junction.
Weight far_junction(const Network& n, long eid)
{
  const auto& far = n.junctions.at(n.edges.at(eid).head);
  return {far.first * far.second, far.first};
}

Expanded expand(const Network& n, const Config& config)
{
  Expanded x;
  for (const auto& [eid, e] : n.edges)
    if (!(config.oneway && e.one_way)) {
      x.node_of[eid] = x.order.size();
      x.order.push_back(eid);
    }
  x.into.resize(x.order.size());
  const auto add = [&](std::size_t from, long to, const Weight& turn) {
    const std::size_t node = x.node_of.at(to);
    x.arcs.push_back({from, node});
    x.weights.push_back(plus(turn, plus(edge_part(n, to, 0.0, 1.0), far_junction(n, to))));
    x.into[node].push_back({from, turn});
  };
  for (const Continuation& c : n.continuations)
    if (!(config.oneway && c.one_way))
      add(x.node_of.at(c.from), c.to, {c.turn_cost * c.turn_factor, c.turn_cost});
  for (const auto& [eid, node] : x.node_of) {
    const long back = eid % 2 ? eid + 1 : eid - 1;
    if (x.node_of.count(back) != 0 &&
        uturn_allowed(config.policy, n.degree.at(n.edges.at(eid).head)))
      add(node, back, {0.0, 0.0});
  }
  return x;
}

struct Cell {
  double key = -1.0, least = -1.0, most = -1.0;
};

// The directions of a stop's edge usable under `x`, with the stop's
// position along each.
std::vector<std::pair<long, double>> directions_of(const Expanded& x, const Stop& stop)
{
  std::vector<std::pair<long, double>> ways;
  if (x.node_of.count(stop.along) != 0 && stop.side != 2)
    ways.push_back({stop.along, stop.position});
  if (x.node_of.count(stop.along + 1) != 0 && stop.side != 1)
    ways.push_back({stop.along + 1, 1.0 - stop.position});
  return ways;
}

// Least-key costs from `origin` to each of `stops`.
std::vector<Cell> solve(const Network& n, const Expanded& x, const Stop& origin,
                        const std::vector<Stop>& stops)
{
  const std::size_t start = x.order.size();
  std::size_t nodes = start + 1;
  std::vector<std::pair<std::size_t, std::size_t>> arcs = x.arcs;
  std::vector<Weight> weights = x.weights;
  const auto arc = [&](std::size_t from, std::size_t to, const Weight& w) {
    arcs.push_back({from, to});
    weights.push_back(w);
  };
  // The origin's first steps; a junction's own cost is added at the end.
  Weight own{0.0, 0.0};
  if (origin.along < 0) {
    const auto& first = n.junctions.at(origin.junction);
    own = {first.first * first.second, first.first};
    for (std::size_t k = 0; k < x.order.size(); ++k)
      if (n.edges.at(x.order[k]).tail == origin.junction)
        arc(start, k, plus(edge_part(n, x.order[k], 0.0, 1.0), far_junction(n, x.order[k])));
  } else {
    for (const auto& [eid, at] : directions_of(x, origin))
      arc(start, x.node_of.at(eid), plus(edge_part(n, eid, at, 1.0), far_junction(n, eid)));
  }
  // A node per direction of every edge stop.
  std::vector<std::vector<std::size_t>> sinks(stops.size());
  for (std::size_t s = 0; s < stops.size(); ++s) {
    if (stops[s].along < 0)
      continue;
    for (const auto& [eid, at] : directions_of(x, stops[s])) {
      const std::size_t sink = nodes++;
      sinks[s].push_back(sink);
      const std::size_t node = x.node_of.at(eid);
      const Weight part = edge_part(n, eid, 0.0, at);
      for (const auto& [from, turn] : x.into[node])
        arc(from, sink, plus(turn, part));
      if (origin.along < 0 && n.edges.at(eid).tail == origin.junction)
        arc(start, sink, part);
      if (origin.along == stops[s].along)
        for (const auto& [own_eid, own_at] : directions_of(x, origin))
          if (own_eid == eid && own_at <= at)
            arc(start, sink, edge_part(n, eid, own_at, at));
    }
  }

  std::vector<std::vector<Distance>> runs;
  for (const double sign : {1.0, -1.0}) {
    Graph g(nodes);
    for (std::size_t k = 0; k < arcs.size(); ++k)
      boost::add_edge(arcs[k].first, arcs[k].second,
                      Distance{weights[k].first, sign * weights[k].second}, g);
    std::vector<Distance> distance(nodes);
    boost::dijkstra_shortest_paths(g, start,
                                   boost::distance_map(distance.data())
                                       .distance_compare(std::less<Distance>())
                                       .distance_combine(Add())
                                       .distance_inf(Distance{DBL_MAX, DBL_MAX})
                                       .distance_zero(Distance{0.0, 0.0}));
    runs.push_back(std::move(distance));
  }
  std::vector<Cell> cells;
  for (std::size_t s = 0; s < stops.size(); ++s) {
    const Stop& stop = stops[s];
    Cell cell;
    // A stop on an edge with no usable way (one way only, against a
    // one-way street) is not even its own destination.
    if (stop.junction == origin.junction && stop.along == origin.along &&
        stop.position == origin.position && stop.side == origin.side &&
        (stop.along < 0 || !directions_of(x, stop).empty())) {
      cell = {own.first, own.second, own.second};
      cells.push_back(cell);
      continue;
    }
    std::vector<std::size_t> reached = sinks[s];
    if (stop.along < 0)
      for (std::size_t k = 0; k < x.order.size(); ++k)
        if (n.edges.at(x.order[k]).head == stop.junction)
          reached.push_back(k);
    Distance low{DBL_MAX, DBL_MAX}, high{DBL_MAX, DBL_MAX};
    for (const std::size_t node : reached) {
      low = std::min(low, runs[0][node]);
      high = std::min(high, runs[1][node]);
    }
    if (low.first < DBL_MAX) {
      // Both runs order by the key first: they agree on it.
      if (low.first != high.first) {
        std::cerr << "runs disagree on the key of " << name_of(origin) << " -> " << name_of(stop)
                  << "\n";
        std::exit(1);
      }
      cell = {low.first + own.first, low.second + own.second, -high.second + own.second};
    }
    cells.push_back(cell);
  }
  return cells;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 4 || argc > 7) {
    std::cerr << "usage: od_matrix_oracle EDGES.csv JUNCTION_STOPS EDGE_STOPS_OF_EACH_KIND "
                 "[DEAD_END_STOPS_OF_EACH_KIND [SEED [ONE_SIDED_EDGE_STOPS]]]\n";
    return 2;
  }
  const Network n = read(argv[1]);
  const long junction_count = std::stol(argv[2]);
  const long edge_count = std::stol(argv[3]);
  // Distinct junctions and edges from the raw generator output, so that
  // the choice does not depend on a library's distributions.
  // The stops drawn: the same for a network unless a seed is given.
  const unsigned seed = argc == 6 ? static_cast<unsigned>(std::stoul(argv[5])) : 158u;
  std::mt19937 random(seed);
  std::vector<Stop> stops;
  std::set<long> taken;
  while (static_cast<long>(taken.size()) < junction_count) {
    const long j = 1 + static_cast<long>(random() % n.junctions.size());
    if (taken.insert(j).second)
      stops.push_back({j, -1, 0.0});
  }
  // Edges at random, then as many again among those a turn feature leads
  // onto, where a stop's cost includes the turn. The last stored edge is
  // the town's hyperedge, which no stop is located on.
  const long stored = n.edges.rbegin()->first / 2;
  std::vector<long> turned_onto;
  for (const Continuation& c : n.continuations)
    if (c.turn && !c.one_way && (c.to + 1) / 2 < stored)
      turned_onto.push_back((c.to + 1) / 2);
  std::sort(turned_onto.begin(), turned_onto.end());
  turned_onto.erase(std::unique(turned_onto.begin(), turned_onto.end()), turned_onto.end());
  std::mt19937 edges(10 * seed);
  taken.clear();
  while (static_cast<long>(taken.size()) < 2 * edge_count) {
    // A network with no turn features draws all of them at random.
    const bool turned = static_cast<long>(taken.size()) >= edge_count && !turned_onto.empty();
    const long k = turned ? turned_onto[edges() % turned_onto.size()]
                          : 1 + static_cast<long>(edges() % static_cast<unsigned long>(stored - 1));
    const double position = static_cast<double>(1 + edges() % 7) / 8.0;
    if (taken.insert(k).second)
      stops.push_back({-1, 2 * k - 1, position});
  }
  // Where the network has dead ends: a given number of its dead ends, of
  // its junctions of two edges and of points on edges up to two edges
  // from a dead end, where the U-turn policies tell junctions apart.
  if (argc >= 5) {
    const long count = std::stol(argv[4]);
    std::vector<long> dead_ends, two_edges, near_dead_end;
    std::set<long> near; // junctions up to two edges from a dead end
    for (const auto& [j, degree] : n.degree)
      if (degree <= 2) {
        (degree == 1 ? dead_ends : two_edges).push_back(j);
        if (degree == 1)
          near.insert(j);
      }
    for (int step = 0; step < 2; ++step) {
      std::set<long> next = near;
      for (const auto& [eid, e] : n.edges)
        if (near.count(e.tail) != 0)
          next.insert(e.head);
      near = next;
    }
    for (const auto& [eid, e] : n.edges)
      if (eid % 2 == 1 && (near.count(e.head) != 0 || near.count(e.tail) != 0))
        near_dead_end.push_back(eid);
    // One stop to a junction or an edge, as above.
    const auto unused = [&](const Stop& stop) {
      return std::none_of(stops.begin(), stops.end(), [&](const Stop& s) {
        return stop.along < 0 ? s.junction == stop.junction : s.along == stop.along;
      });
    };
    std::mt19937 ends(100 * seed);
    // A kind the network lacks adds no stop.
    const auto pick = [&](const std::vector<long>& from, bool edge) {
      for (long k = 0; k < count && !from.empty();) {
        const long x = from.at(ends() % from.size());
        const double position = edge ? static_cast<double>(1 + ends() % 7) / 8.0 : 0.0;
        const Stop stop = edge ? Stop{-1, x, position} : Stop{x, -1, 0.0};
        if (unused(stop)) {
          stops.push_back(stop);
          ++k;
        }
      }
    };
    pick(dead_ends, false);
    pick(two_edges, false);
    pick(near_dead_end, true);
  }
  // Edge stops usable one way only, along and against in turn.
  if (argc == 7) {
    std::mt19937 sided(1000 * seed);
    const long count = std::stol(argv[6]);
    for (long k = 0; k < count; ++k) {
      const long stored_edge =
          1 + static_cast<long>(sided() % static_cast<unsigned long>(stored - 1));
      const double position = static_cast<double>(1 + sided() % 7) / 8.0;
      stops.push_back({-1, 2 * stored_edge - 1, position, k % 2 == 0 ? 1 : 2});
    }
  }
  const Config configs[] = {{true, 0}, {true, 1},  {true, 2}, {true, 3},
                            {true, 4}, {false, 0}, {false, 3}};
  for (const Config& config : configs) {
    const Expanded x = expand(n, config);
    for (const Stop& origin : stops) {
      const std::vector<Cell> cells = solve(n, x, origin, stops);
      for (std::size_t k = 0; k < stops.size(); ++k)
        std::printf("%d,%d,%s,%s,%.17g,%.17g,%.17g\n", config.oneway ? 1 : 0, config.policy,
                    name_of(origin).c_str(), name_of(stops[k]).c_str(), cells[k].key,
                    cells[k].least, cells[k].most);
    }
  }
  return 0;
}
