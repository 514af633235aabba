// The route search between two junctions and its open list: one
// find_shortest_path (no hierarchy, no turns, the path written into a
// traversal result) between random junction pairs of a 300 x 300 grid
// with random costs, beside Boost.Graph's dijkstra_shortest_paths on the
// same graph stopping at the target; and 1,000,000 records pushed into
// and popped from the search's Priority_queue, beside a mutable 4-ary
// boost::heap::d_ary_heap with an std::unordered_map from record to
// handle. Both graphs are built once. The search alone and Boost.Graph
// also report how many states (junctions, for Boost.Graph and for the
// search on this grid, whose states into a junction go on alike) each
// takes from its queue per pair.
//
//   taskset -c 11 build/release/bench/trevan/bench_trevan
//     --benchmark_filter='Shortest_path|Search_queue' --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "planar_network_file.h"
#include "priority_queue.h"
#include "shortest_path_search.h"
#include "traversal_result.h"

#include "geometry/point.h"
#include "trevan/route_settings.h"

#include <benchmark/benchmark.h>

#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <boost/heap/d_ary_heap.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

namespace trevan = Wexo_ostrel::Trevan;
using View = Wexo_ostrel::Geodatabase::Transportation_network_view;
using trevan::Details::Search_settings;
using trevan::Details::Shortest_path_search;
using trevan::Details::Traversal_result;

constexpr int grid_side = 300;

const network_bench::Planar_network& grid()
{
  static const network_bench::Planar_network made =
      network_bench::make_grid(grid_side, grid_side, true, 157);
  return made;
}

network_bench::Planar_network_file& grid_file()
{
  static network_bench::Planar_network_file file(grid(), true);
  return file;
}

const network_bench::Csr_graph& grid_graph()
{
  static const network_bench::Csr_graph graph = network_bench::make_csr_graph(grid());
  return graph;
}

// The same pairs on both sides, all of them in each iteration.
const std::vector<std::pair<std::int32_t, std::int32_t>>& pairs()
{
  static const auto made = [] {
    std::mt19937 random(1157);
    std::uniform_int_distribution<std::int32_t> junction(1, grid_side * grid_side);
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (int k = 0; k < 64; ++k)
      out.emplace_back(junction(random), junction(random));
    return out;
  }();
  return made;
}

trevan::Stop junction_stop(std::int32_t junction)
{
  trevan::Stop stop("stop", std::make_shared<Wexo_ostrel::Geometry::Point>(0.0, 0.0));
  stop.m_network_location = {1, junction, 0.0, true};
  stop.m_location_status = trevan::Location_status::located;
  return stop;
}

// Boost.Graph's search from a to b, stopped when b is settled.
struct Reached {};
struct Stop_at_target : boost::default_dijkstra_visitor {
  std::size_t target = 0;
  std::size_t* examined = nullptr;
  template <typename Graph>
  void examine_vertex(std::size_t u, const Graph&) const
  {
    ++*examined;
    if (u == target)
      throw Reached();
  }
};

double boost_cost(std::int32_t a, std::int32_t b, std::vector<double>& distance,
                  std::vector<std::size_t>& predecessor, std::size_t& examined)
{
  const network_bench::Csr_graph& graph = grid_graph();
  Stop_at_target visitor;
  visitor.target = static_cast<std::size_t>(b);
  visitor.examined = &examined;
  try {
    boost::dijkstra_shortest_paths(
        graph, static_cast<std::size_t>(a),
        boost::weight_map(boost::get(boost::edge_bundle, graph))
            .distance_map(boost::make_iterator_property_map(distance.begin(),
                                                            boost::get(boost::vertex_index, graph)))
            .predecessor_map(boost::make_iterator_property_map(
                predecessor.begin(), boost::get(boost::vertex_index, graph)))
            .visitor(visitor));
  } catch (const Reached&) {
    // The visitor throws to end the search at the target; the distance is set.
  }
  return distance[static_cast<std::size_t>(b)];
}

Search_settings minutes_settings()
{
  Search_settings settings;
  settings.use_hierarchy = false;
  settings.cost_attribute_names = {"Minutes"};
  settings.cost_attribute_indices = {0};
  settings.time_factors = {60.0};
  return settings;
}

void BM_Shortest_path_search(benchmark::State& state)
{
  const View view(grid_file().network());
  Shortest_path_search search(view, {});
  const Search_settings settings = minutes_settings();
  // The search must find Boost.Graph's costs.
  std::vector<double> distance(static_cast<std::size_t>(grid().junctions) + 1);
  std::vector<std::size_t> predecessor(distance.size());
  std::size_t examined = 0;
  for (const auto& [a, b] : pairs()) {
    const double theirs = boost_cost(a, b, distance, predecessor, examined);
    if (!search.search(junction_stop(a), junction_stop(b), settings, true) ||
        std::abs(search.best_cost() - theirs) > 1e-9 * std::max(1.0, theirs)) {
      state.SkipWithError("the costs differ from Boost.Graph's");
      return;
    }
  }
  for (auto _ : state)
    for (const auto& [a, b] : pairs()) {
      Traversal_result result(view);
      trevan::Details::Conditions conditions;
      benchmark::DoNotOptimize(search.find_shortest_path(junction_stop(a), junction_stop(b),
                                                         settings, result, conditions, true));
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs().size()));
}
BENCHMARK(BM_Shortest_path_search)->Unit(benchmark::kMillisecond);

// The search alone, without writing the path out.
void BM_Shortest_path_search_alone(benchmark::State& state)
{
  const View view(grid_file().network());
  Shortest_path_search search(view, {});
  const Search_settings settings = minutes_settings();
  double pops = 0.0;
  for (auto _ : state) {
    pops = 0.0;
    for (const auto& [a, b] : pairs()) {
      benchmark::DoNotOptimize(search.search(junction_stop(a), junction_stop(b), settings, true));
      pops += search.total_pops();
    }
  }
  // States taken from the queues per search, against the grid's junctions
  // that Boost.Graph settles.
  state.counters["pops_per_search"] = pops / static_cast<double>(pairs().size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs().size()));
}
BENCHMARK(BM_Shortest_path_search_alone)->Unit(benchmark::kMillisecond);

void BM_Shortest_path_boost_graph(benchmark::State& state)
{
  std::vector<double> distance(static_cast<std::size_t>(grid().junctions) + 1);
  std::vector<std::size_t> predecessor(distance.size());
  std::size_t examined = 0;
  for (auto _ : state) {
    examined = 0;
    for (const auto& [a, b] : pairs())
      benchmark::DoNotOptimize(boost_cost(a, b, distance, predecessor, examined));
  }
  state.counters["pops_per_search"] =
      static_cast<double>(examined) / static_cast<double>(pairs().size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs().size()));
}
BENCHMARK(BM_Shortest_path_boost_graph)->Unit(benchmark::kMillisecond);

// 1,000,000 records with random keys, pushed then popped in key order.
constexpr std::size_t queue_records = 1'000'000;

const std::vector<double>& queue_keys()
{
  static const auto made = [] {
    std::mt19937 random(134);
    std::uniform_real_distribution<double> key(0.0, 1e6);
    std::vector<double> out(queue_records);
    for (double& k : out)
      k = key(random);
    return out;
  }();
  return made;
}

void BM_Search_queue_push_pop(benchmark::State& state)
{
  using Queue = trevan::Details::Priority_queue<std::int64_t, std::hash<std::int64_t>,
                                                std::equal_to<std::int64_t>, double>;
  const std::vector<double>& keys = queue_keys();
  Queue queue(false);
  for (auto _ : state) {
    queue.clear();
    for (std::size_t i = 0; i < keys.size(); ++i)
      queue.push(static_cast<std::int64_t>(i), keys[i]);
    double last = 0.0;
    while (const auto* element = queue.pop())
      last = element->key;
    benchmark::DoNotOptimize(last);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(queue_records));
}
BENCHMARK(BM_Search_queue_push_pop)->Unit(benchmark::kMillisecond);

void BM_Search_queue_push_pop_boost_heap(benchmark::State& state)
{
  struct Node {
    std::int64_t record;
    double key;
  };
  struct Greater {
    bool operator()(const Node& a, const Node& b) const { return a.key > b.key; }
  };
  using Heap = boost::heap::d_ary_heap<Node, boost::heap::arity<4>, boost::heap::mutable_<true>,
                                       boost::heap::compare<Greater>>;
  const std::vector<double>& keys = queue_keys();
  for (auto _ : state) {
    Heap heap;
    std::unordered_map<std::int64_t, Heap::handle_type> index;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const auto record = static_cast<std::int64_t>(i);
      if (index.find(record) == index.end())
        index.emplace(record, heap.push({record, keys[i]}));
    }
    double last = 0.0;
    while (!heap.empty()) {
      last = heap.top().key;
      heap.pop();
    }
    benchmark::DoNotOptimize(last);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(queue_records));
}
BENCHMARK(BM_Search_queue_push_pop_boost_heap)->Unit(benchmark::kMillisecond);

} // namespace
