// Stop sequencing's two costs: a 100 x 100 origin-destination matrix on
// the generated city (400 junctions) and on a 200 x 200 grid with random
// costs (40,000 junctions, the stops a 10 x 10 lattice over it), each
// beside 100 Dijkstra runs of Boost.Graph over the same view's junction
// graph, one per origin with every destination read; single rows of the
// grid's matrix beside Boost.Graph's Dijkstra stopped at its last
// destination; and the stop-order
// solver on random side
// matrices, exact on 10 stops beside a next_permutation search over every
// order and side, exact on 15 stops, and annealing on 100.
//
//   taskset -c 10 build/release/bench/trevan/bench_trevan
//     --benchmark_filter='OD_|Tsp_' --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "city_network_file.h"
#include "matrix.h"
#include "planar_network_file.h"
#include "od_search.h"
#include "tsp_solver.h"

#include "geodatabase/transportation_network_view.h"

#include "geometry/point.h"

#include <benchmark/benchmark.h>

#ifdef GAVLIN_BENCH_HAVE_BOOST_GRAPH
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <boost/graph/dijkstra_shortest_paths_no_color_map.hpp>
#endif

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace {

namespace gdb = Wexo_ostrel::Geodatabase;
namespace trevan = Wexo_ostrel::Trevan;
namespace details = Wexo_ostrel::Trevan::Details;
using View = gdb::Transportation_network_view;

// Only the city's stops are counted by this; the grid's hundred come from the bounds of the loops
// in grid_stops.
constexpr int od_stops = 100;
constexpr std::int32_t junction_source = 2;

trevan_bench::City_file& city()
{
  // Built on the first call and kept until the program ends, so the rows on the city share one
  // network and a run that filters them out never makes it.
  static trevan_bench::City_file file(0);
  return file;
}

// The stop comes ready located: its junction is given by source and object id, and the status says
// so. The point (0, 0) is the same for every stop and tells nothing of where the junction lies.
trevan::Stop junction_stop(std::int32_t source, std::int64_t object_id)
{
  trevan::Stop stop("s", std::make_shared<Wexo_ostrel::Geometry::Point>(0.0, 0.0));
  stop.m_network_location = {source, object_id, 0.0, true};
  stop.m_location_status = trevan::Location_status::located;
  return stop;
}

// Every fourth junction of the city.
std::vector<trevan::Stop> junction_stops()
{
  std::vector<trevan::Stop> stops;
  // Object ids start at 1, so the stops are 1, 5, 9 and so on to 4 * 99 + 1 = 397, inside the
  // city's 400 junctions.
  for (int i = 0; i < od_stops; ++i)
    stops.push_back(junction_stop(junction_source, 4 * i + 1));
  return stops;
}

// The 200 x 200 grid (its junction source is source 1, junction j object
// j) and a 10 x 10 lattice of its junctions, 20 rows and columns apart.
constexpr int grid_side = 200;
constexpr std::int32_t grid_junction_source = 1;

network_bench::Planar_network_file& grid_file()
{
  static network_bench::Planar_network_file file(
      network_bench::make_grid(grid_side, grid_side, true, 158), true);
  return file;
}

std::vector<trevan::Stop> grid_stops()
{
  std::vector<trevan::Stop> stops;
  // Rows and columns run 10, 30, ... 190, ten of each. Ids are row by row from 1: the first stop
  // is 10 * 200 + 10 + 1 = 2011, the last 190 * 200 + 190 + 1 = 38191. The stops are pushed row by
  // row too, so lattice row i, column j is stop 10 * i + j, which the choice of origins in
  // grid_row_network counts on.
  for (int r = 10; r < grid_side; r += 20)
    for (int c = 10; c < grid_side; c += 20)
      stops.push_back(junction_stop(grid_junction_source, r * grid_side + c + 1));
  return stops;
}

// Both sides look their cost attribute up here, so the matrix and Boost.Graph weigh the same one.
std::int32_t minutes(const View& view)
{
  return view.get_network()->get_definition().find_attribute("Minutes");
}

// One search object serves all iterations, so setting it up is off the clock and whatever it keeps
// between calls is reused. The stops are given as origins and as destinations, which makes the
// matrix square.
void run_od_matrix(benchmark::State& state, const View& view,
                   const std::vector<trevan::Stop>& stops)
{
  details::OD_search::Search_settings settings;
  settings.cost_attribute_index = minutes(view);
  settings.time_factor = 60.0;
  const trevan::Route_cancel cancel;
  details::OD_search search(view, cancel);
  const auto n = static_cast<std::int32_t>(stops.size());
  for (auto _ : state) {
    // A new matrix each turn, so that no iteration starts from the costs of the one before; making
    // it and filling it with DBL_MAX is on the clock.
    details::Dense_matrix<double> matrix(n, n, DBL_MAX);
    search.populate_matrix(stops, stops, settings, {}, matrix);
    benchmark::DoNotOptimize(matrix.values().data());
  }
  state.counters["origin_pops"] = search.origin_pops();
  state.counters["destination_pops"] = search.destination_pops();
}

void OD_matrix_100_by_100(benchmark::State& state)
{
  // The temporary view lives until run_od_matrix returns, so the search made inside never outlasts
  // it.
  run_od_matrix(state, View(city().network()), junction_stops());
}
BENCHMARK(OD_matrix_100_by_100)->Unit(benchmark::kMillisecond);

void OD_grid200_matrix_100_by_100(benchmark::State& state)
{
  run_od_matrix(state, View(grid_file().network()), grid_stops());
}
BENCHMARK(OD_grid200_matrix_100_by_100)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_BOOST_GRAPH
// The junction graph as the view gives it: an arc per traversable
// adjacency, costing its edge and the junction it reaches.
void run_boost_graph_dijkstra(benchmark::State& state, const View& view,
                              const std::vector<trevan::Stop>& stops)
{
  using Graph =
      boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                            boost::property<boost::edge_weight_t, double>>;
  const std::int32_t impedance = minutes(view);
  const auto count = static_cast<std::size_t>(view.get_element_count(View::Element_type::junction));
  // Junction ids run from 1 to count and serve as vertex numbers unchanged; vertex 0 is there only
  // to fill the gap and has no arcs.
  Graph graph(count + 1);
  std::vector<View::Adjacency> adjacencies;
  for (std::size_t j = 1; j <= count; ++j) {
    view.query_traversable_adjacencies(static_cast<std::int64_t>(j), View::null_eid, View::null_eid,
                                       true, INT_MAX, adjacencies);
    for (const View::Adjacency& a : adjacencies) {
      // An adjacency that reaches no junction has no vertex to end at, so it gives no arc.
      if (a.junction_eid == View::null_eid)
        continue;
      // A negative junction cost counts as nothing: an edge of 2.5 into a junction of -1 costs
      // 2.5, into one of 0.5 it costs 3.0. Dijkstra needs weights that are not negative. The same
      // sum is written out in grid_row_network, and the two must stay alike.
      const double cost = view.get_edge_cost(a.edge_range, impedance) +
                          std::max(0.0, view.get_junction_cost(a.junction_eid, impedance));
      boost::add_edge(j, static_cast<std::size_t>(a.junction_eid), cost, graph);
    }
  }
  // Stops name junctions by source and object id, while the graph is numbered by the view's own
  // ids, hence the lookup.
  std::vector<std::size_t> targets;
  for (const trevan::Stop& stop : stops)
    targets.push_back(static_cast<std::size_t>(view.get_junction_for_source_object(
        {stop.m_network_location.source_index, stop.m_network_location.object_id})));
  // One buffer for all the runs: each Dijkstra call resets every distance before it starts, so
  // nothing is carried from one origin to the next.
  std::vector<double> distance(count + 1);
  for (auto _ : state) {
    double sum = 0.0;
    for (const std::size_t origin : targets) {
      boost::dijkstra_shortest_paths(
          graph, origin,
          boost::distance_map(boost::make_iterator_property_map(
              distance.begin(), boost::get(boost::vertex_index, graph))));
      // Reading all 100 destinations after each run stands for filling a matrix row, and the sum
      // keeps those reads from being optimized away.
      for (const std::size_t target : targets)
        sum += distance[target];
    }
    benchmark::DoNotOptimize(sum);
  }
}

void OD_boost_graph_100_dijkstra_runs(benchmark::State& state)
{
  run_boost_graph_dijkstra(state, View(city().network()), junction_stops());
}
BENCHMARK(OD_boost_graph_100_dijkstra_runs)->Unit(benchmark::kMillisecond);

void OD_grid200_boost_graph_100_dijkstra_runs(benchmark::State& state)
{
  run_boost_graph_dijkstra(state, View(grid_file().network()), grid_stops());
}
BENCHMARK(OD_grid200_boost_graph_100_dijkstra_runs)->Unit(benchmark::kMillisecond);

// One row of the matrix at a time (1 x 100, ten origins in turn) beside
// Boost.Graph's Dijkstra from the same origin over a compressed sparse row
// junction graph, stopped once it settled the last destination: what a
// caller asking for one origin's costs would otherwise write. Both sides'
// costs are checked equal first.
using Row_graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, double>;

// Vertices are the view's junction ids, as in the adjacency list graph. The targets keep the order
// of grid_stops, so target j is column j of the generator's row; the origins are some of the
// targets.
struct Row_network {
  Row_graph graph;
  std::vector<std::size_t> targets;
  std::vector<std::size_t> origins;
};

const Row_network& grid_row_network()
{
  // Everything is copied into the result, so the view may go when the lambda ends. Callers in the
  // timed rows ask for it once before their loop, which keeps the building off the clock.
  static const Row_network made = [] {
    const View view(grid_file().network());
    const std::int32_t impedance = minutes(view);
    const auto count =
        static_cast<std::size_t>(view.get_element_count(View::Element_type::junction));
    // Kept in step: costs[i] belongs to arcs[i], and the graph's constructor reads them in that
    // order.
    std::vector<std::pair<std::size_t, std::size_t>> arcs;
    std::vector<double> costs;
    std::vector<View::Adjacency> adjacencies;
    for (std::size_t j = 1; j <= count; ++j) {
      view.query_traversable_adjacencies(static_cast<std::int64_t>(j), View::null_eid,
                                         View::null_eid, true, INT_MAX, adjacencies);
      for (const View::Adjacency& a : adjacencies) {
        if (a.junction_eid == View::null_eid)
          continue;
        arcs.emplace_back(j, static_cast<std::size_t>(a.junction_eid));
        costs.push_back(view.get_edge_cost(a.edge_range, impedance) +
                        std::max(0.0, view.get_junction_cost(a.junction_eid, impedance)));
      }
    }
    // This constructor goes over the arcs more than once, which vector iterators allow, and sorts
    // them by source itself.
    Row_network n{Row_graph(boost::edges_are_unsorted_multi_pass, arcs.begin(), arcs.end(),
                            costs.begin(), count + 1),
                  {},
                  {}};
    for (const trevan::Stop& stop : grid_stops())
      n.targets.push_back(static_cast<std::size_t>(view.get_junction_for_source_object(
          {stop.m_network_location.source_index, stop.m_network_location.object_id})));
    // Every eleventh stop is the lattice's diagonal: k = 1 gives stop 11, lattice row 1, column 1.
    // OD_grid200_row_1_by_100 lists the same indices by hand, and the cost check pairs the two
    // lists by position.
    for (std::size_t k = 0; k < 10; ++k)
      n.origins.push_back(n.targets[k * 11]);
    return n;
  }();
  return made;
}

// The row's costs, Dijkstra stopped at its last target.
struct Row_done {};
// Boost.Graph takes visitors by value and may copy them, so the marks and the count are held by
// reference: all copies then count down the one number in boost_row, which must outlive the
// search.
class Row_visitor : public boost::default_dijkstra_visitor {
public:
  Row_visitor(const std::vector<char>& target, std::size_t& left) : target_(target), left_(left) {}
  // A vertex is examined when it leaves the queue, at which point its distance is final. Throwing
  // at the last target therefore leaves every target's cost settled, though other vertices may
  // still hold tentative ones. The mark is tested first, so other vertices leave the count alone.
  void examine_vertex(std::size_t v, const Row_graph&) const
  {
    if (target_[v] && --left_ == 0)
      throw Row_done{};
  }

private:
  const std::vector<char>& target_;
  std::size_t& left_;
};

// Needs distance and target sized to the graph's vertices, with target all zero; it hands target
// back zeroed for the next call. The distances need no clearing, since the search resets them.
void boost_row(std::size_t origin, std::vector<double>& distance, std::vector<char>& target,
               std::vector<double>& row)
{
  const Row_network& n = grid_row_network();
  std::size_t left = 0;
  // Counts distinct targets: a vertex is examined once, so a target listed twice and counted twice
  // would keep the count from reaching zero and the search from stopping early.
  for (const std::size_t t : n.targets)
    if (!target[t]) {
      target[t] = 1;
      ++left;
    }
  std::vector<std::size_t> predecessor(distance.size());
  try {
    // If some target cannot be reached, the count stays above zero and the search returns normally
    // once its queue runs out, with that target's distance still at its starting maximum.
    boost::dijkstra_shortest_paths_no_color_map(
        n.graph, origin,
        boost::weight_map(boost::get(boost::edge_bundle, n.graph))
            .distance_map(boost::make_iterator_property_map(
                distance.begin(), boost::get(boost::vertex_index, n.graph)))
            .predecessor_map(boost::make_iterator_property_map(
                predecessor.begin(), boost::get(boost::vertex_index, n.graph)))
            .visitor(Row_visitor(target, left)));
  } catch (const Row_done&) {
    // Boost's way to stop a search early: the visitor met the last target.
  }
  row.clear();
  for (const std::size_t t : n.targets) {
    row.push_back(distance[t]);
    target[t] = 0;
  }
}

void OD_grid200_row_1_by_100(benchmark::State& state)
{
  const View view(grid_file().network());
  const std::vector<trevan::Stop> stops = grid_stops();
  const Row_network& n = grid_row_network();
  details::OD_search::Search_settings settings;
  settings.cost_attribute_index = minutes(view);
  settings.time_factor = 60.0;
  const trevan::Route_cancel cancel;
  details::OD_search search(view, cancel);
  std::vector<trevan::Stop> origins;
  // The diagonal stops, in the order of grid_row_network's origins.
  for (const std::size_t k : {0, 11, 22, 33, 44, 55, 66, 77, 88, 99})
    origins.push_back(stops[k]);
  const auto columns = static_cast<std::int32_t>(stops.size());
  // The same costs as Boost.Graph's.
  std::vector<double> distance(num_vertices(n.graph));
  std::vector<char> target(distance.size(), 0);
  std::vector<double> theirs;
  for (std::size_t o = 0; o < origins.size(); ++o) {
    details::Dense_matrix<double> row(1, columns, DBL_MAX);
    search.populate_matrix({origins[o]}, stops, settings, {}, row);
    boost_row(n.origins[o], distance, target, theirs);
    for (std::int32_t j = 0; j < columns; ++j) {
      const double ours = row.get_value(0, j);
      // The tolerance is relative above a cost of 1 and absolute below it: 2.5e-7 at a cost of
      // 250, 1e-9 at 0.2. The two sides may add the same costs in a different order, so exact
      // equality is not asked.
      if (std::abs(ours - theirs[static_cast<std::size_t>(j)]) > 1e-9 * std::max(1.0, ours)) {
        // SkipWithError only marks the row as failed, so the return is needed to leave before the
        // timed loop.
        state.SkipWithError("the row differs from Boost.Graph's costs");
        return;
      }
    }
  }
  for (auto _ : state)
    for (const trevan::Stop& origin : origins) {
      details::Dense_matrix<double> row(1, columns, DBL_MAX);
      search.populate_matrix({origin}, stops, settings, {}, row);
      benchmark::DoNotOptimize(row.values().data());
    }
  // One iteration is ten rows, so the reported time is for all ten; the items rate counts single
  // rows.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(origins.size()));
  state.counters["origin_pops"] = search.origin_pops();
}
BENCHMARK(OD_grid200_row_1_by_100)->Unit(benchmark::kMillisecond);

void OD_grid200_row_boost_graph_one_to_many(benchmark::State& state)
{
  const Row_network& n = grid_row_network();
  std::vector<double> distance(num_vertices(n.graph));
  std::vector<char> target(distance.size(), 0);
  std::vector<double> row;
  for (auto _ : state)
    for (const std::size_t origin : n.origins) {
      boost_row(origin, distance, target, row);
      benchmark::DoNotOptimize(row.data());
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n.origins.size()));
}
BENCHMARK(OD_grid200_row_boost_graph_one_to_many)->Unit(benchmark::kMillisecond);
#endif

// Spreads the two-sided stops evenly: 3 among 10 fall at 0, 3 and 6, and 20 among 100 at every
// fifth. They are distinct as long as two_sided is at most n, which the matrix sizes of the
// callers count on.
std::vector<trevan::Curb_approach> curbs_of(int n, int two_sided)
{
  std::vector<trevan::Curb_approach> curbs(static_cast<std::size_t>(n),
                                           trevan::Curb_approach::either_side);
  for (int k = 0; k < two_sided; ++k)
    curbs[static_cast<std::size_t>(k * n / two_sided)] = trevan::Curb_approach::no_uturn;
  return curbs;
}

trevan::Route_settings settings_of(const std::vector<trevan::Curb_approach>& curbs)
{
  trevan::Route_settings settings;
  for (const trevan::Curb_approach curb : curbs) {
    trevan::Stop stop("s", std::make_shared<Wexo_ostrel::Geometry::Point>(0.0, 0.0));
    stop.m_curb_approach = curb;
    settings.m_stops.push_back(stop);
  }
  return settings;
}

// Rows and columns are sides, not stops: one for an either_side stop and two for a no_uturn one.
// The fixed seed gives the same matrix for the same size on each call, and a to b is drawn apart
// from b to a, so the costs are not symmetric.
details::Dense_matrix<double> random_sides(int sides)
{
  std::mt19937 random(158);
  std::uniform_real_distribution<double> cost(1.0, 100.0);
  details::Dense_matrix<double> matrix(sides, sides, DBL_MAX);
  for (int a = 0; a < sides; ++a)
    for (int b = 0; b < sides; ++b)
      matrix.set_value(a, b, cost(random));
  return matrix;
}

void run_solver(benchmark::State& state, int n, int two_sided)
{
  const auto curbs = curbs_of(n, two_sided);
  const trevan::Route_settings settings = settings_of(curbs);
  const details::Dense_matrix<double> matrix = random_sides(n + two_sided);
  const trevan::Route_cancel cancel;
  for (auto _ : state) {
    // Made anew each turn, so every iteration solves from the start; the matrix and settings are
    // made once, off the clock.
    details::Tsp_solver solver(matrix, cancel, settings);
    benchmark::DoNotOptimize(solver.sequence_stops().data());
  }
}

void Tsp_exact_10_stops(benchmark::State& state)
{
  run_solver(state, 10, 3);
}
BENCHMARK(Tsp_exact_10_stops)->Unit(benchmark::kMillisecond);
void Tsp_exact_15_stops(benchmark::State& state)
{
  run_solver(state, 15, 3);
}
BENCHMARK(Tsp_exact_15_stops)->Unit(benchmark::kMillisecond);
void Tsp_annealing_100_stops(benchmark::State& state)
{
  // 20 two-sided stops make a matrix of 120 by 120 sides.
  run_solver(state, 100, 20);
}
BENCHMARK(Tsp_annealing_100_stops)->Unit(benchmark::kMillisecond);

// Every order and every side choice of the 10 stops, each tour summed.
void Tsp_next_permutation_10_stops(benchmark::State& state)
{
  const int n = 10;
  const auto curbs = curbs_of(n, 3);
  // The matrix indices of each stop's sides, numbered in stop order: stop 0 has {0, 1}, stop 1
  // {2}, stop 2 {3}, stop 3 {4, 5}. The numbering ends at 13, so random_sides gives the very
  // matrix that Tsp_exact_10_stops solves.
  std::vector<std::vector<int>> sides;
  int next = 0;
  for (const auto curb : curbs) {
    sides.push_back(curb == trevan::Curb_approach::no_uturn ? std::vector<int>{next, next + 1}
                                                            : std::vector<int>{next});
    next += static_cast<int>(sides.back().size());
  }
  const details::Dense_matrix<double> matrix = random_sides(next);
  for (auto _ : state) {
    std::vector<int> order(static_cast<std::size_t>(n));
    // next_permutation reaches all 10! = 3,628,800 orders only when it starts from the ascending
    // one.
    std::iota(order.begin(), order.end(), 0);
    double best = DBL_MAX;
    std::vector<int> at(static_cast<std::size_t>(n));
    do {
      // Three two-sided stops give 2 * 2 * 2 = 8 choices; the bound must follow the 3 passed to
      // curbs_of.
      for (unsigned choice = 0; choice < 8u; ++choice) {
        unsigned bit = 0;
        for (int p = 0; p < n; ++p) {
          const auto& s = sides[static_cast<std::size_t>(order[static_cast<std::size_t>(p)])];
          // A bit is used up only at a two-sided stop, so bits go to those stops in the order they
          // are visited. Choice 5, binary 101, takes the second side at the first and third of
          // them and the first side at the second.
          at[static_cast<std::size_t>(p)] = s.size() == 2 ? s[(choice >> bit++) & 1u] : s[0];
        }
        double cost = 0.0;
        // Nine legs for ten stops: the path is open, with no leg back to its start.
        for (int p = 0; p + 1 < n; ++p)
          cost += matrix.get_value(at[static_cast<std::size_t>(p)],
                                   at[static_cast<std::size_t>(p + 1)]);
        best = std::min(best, cost);
      }
    } while (std::next_permutation(order.begin(), order.end()));
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(Tsp_next_permutation_10_stops)->Unit(benchmark::kMillisecond);

} // namespace
