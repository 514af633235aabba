// A route search over a query view: one-to-all Dijkstra over the view's
// traversable adjacencies and edge costs on the planar network of about
// 100,000 junctions, with a plain view and with a view carrying 1,000 cost
// adjustments and 100 barriers, beside Boost.Graph's dijkstra_shortest_paths
// on the same graph as a compressed sparse row graph.
//
//   taskset -c 9 build/release/bench/geodatabase/bench_geodatabase
//     --benchmark_filter=Network_view --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "planar_network_file.h"

#include "geodatabase/transportation_network_view.h"

#include <benchmark/benchmark.h>

#include <boost/graph/detail/d_ary_heap.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace gdb = Wexo_ostrel::Geodatabase;
using Definition = gdb::Transportation_network_definition;
using View = gdb::Transportation_network_view;
using network_bench::network;
using network_bench::Planar_network;

namespace {

// Runs one-to-all Dijkstra from a single junction and returns the sum of the distances found, once
// over a query view and once through Boost.Graph. Junction eids serve directly as array indexes
// and as Boost vertices; as they start at 1, the arrays have one slot more than there are
// junctions, and slot 0 stays unreached. run_search allocates the buffers once, checks the plain
// view's sum against Boost's where asked, and then times search, which resets the buffers itself.
// The views read the network that plan() holds for the whole run.
constexpr std::int32_t source_junction = 50'000;

network_bench::Planar_network_file& plan()
{
  static network_bench::Planar_network_file file;
  return file;
}

// Distances from the source to every junction over the view, with the
// same 4-ary heap Boost.Graph's Dijkstra keeps its queue in.
double search(const View& view, std::vector<double>& distance, std::vector<std::size_t>& in_heap,
              std::vector<View::Adjacency>& out)
{
  // The buffers come back used from the pass before, so both are reset here; a leftover distance
  // would look like a path already found.
  std::fill(distance.begin(), distance.end(), std::numeric_limits<double>::infinity());
  std::fill(in_heap.begin(), in_heap.end(), static_cast<std::size_t>(-1));
  // The heap does not store distances: it reads them through this map whenever it compares two
  // junctions. The second map is where it records each junction's place in the queue, which update
  // needs to find it.
  const auto distance_map =
      boost::make_iterator_property_map(distance.begin(), boost::identity_property_map());
  const auto index_map =
      boost::make_iterator_property_map(in_heap.begin(), boost::identity_property_map());
  boost::d_ary_heap_indirect<std::size_t, 4, decltype(index_map), decltype(distance_map),
                             std::less<double>>
      queue(distance_map, index_map);
  distance[source_junction] = 0;
  queue.push(source_junction);
  while (!queue.empty()) {
    const std::size_t j = queue.top();
    queue.pop();
    const double d = distance[j];
    view.query_traversable_adjacencies(static_cast<std::int64_t>(j), View::null_eid, View::null_eid,
                                       true, std::numeric_limits<std::int32_t>::max(), out);
    for (const View::Adjacency& a : out) {
      // The edge can be travelled but the junction at its end cannot be entered, so the path stops
      // here.
      if (!a.junction_is_traversable)
        continue;
      // The penalty multiplies the edge's whole cost: from distance 5, an edge of cost 2 with
      // factor 1.5 reaches the far junction at 8.
      const double next = d + view.get_edge_cost(a.edge_range, 0) * a.edge_penalty_factor;
      const auto far = static_cast<std::size_t>(a.junction_eid);
      // The strict comparison leaves ties alone. As long as no cost is negative, a junction
      // already taken from the queue never passes this test, so one that passes with a finite
      // distance is still queued.
      if (next < distance[far]) {
        // Must be read before the new distance is stored, or every junction would seem queued and
        // update would be called for one never pushed. Going from infinity to 8 pushes; going from
        // 9 to 8 updates.
        const bool queued = distance[far] < std::numeric_limits<double>::infinity();
        // Stored before the heap is touched, because push and update place the junction by the
        // value they read through the map.
        distance[far] = next;
        if (queued)
          queue.update(far);
        else
          queue.push(far);
      }
    }
  }
  // Unreached junctions and slot 0 are still infinite and would swamp the sum, so they are left
  // out.
  double total = 0;
  for (const double d : distance)
    if (d < std::numeric_limits<double>::infinity())
      total += d;
  return total;
}

double boost_search(std::vector<double>& distance)
{
  const network_bench::Csr_graph& graph = network_bench::boost_csr_graph();
  boost::dijkstra_shortest_paths(
      graph, static_cast<std::size_t>(source_junction),
      boost::weight_map(boost::get(boost::edge_bundle, graph))
          .distance_map(boost::make_iterator_property_map(distance.begin(),
                                                          boost::get(boost::vertex_index, graph))));
  // Boost fills the distances itself and, with no other infinity given, marks unreached vertices
  // with the largest double, so the test differs from the one in search.
  double total = 0;
  for (const double d : distance)
    if (d < std::numeric_limits<double>::max())
      total += d;
  return total;
}

void run_search(benchmark::State& state, const View& view, bool same_as_boost)
{
  std::vector<double> distance(static_cast<std::size_t>(network().junctions) + 1);
  std::vector<std::size_t> in_heap(distance.size());
  std::vector<View::Adjacency> out;
  // The plain view must find Boost.Graph's distances.
  if (same_as_boost) {
    // Only the sums are compared, with a relative tolerance because rounding may differ: a sum of
    // 1e8 may be off by 0.1.
    std::vector<double> expected(distance.size());
    const double theirs = boost_search(expected);
    if (std::abs(search(view, distance, in_heap, out) - theirs) > 1e-9 * theirs) {
      state.SkipWithError("the distances differ from Boost.Graph's");
      return;
    }
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(search(view, distance, in_heap, out));
  state.SetItemsProcessed(state.iterations() * network().junctions);
}

void BM_Network_view_dijkstra(benchmark::State& state)
{
  const View view(plan().network());
  run_search(state, view, true);
}
BENCHMARK(BM_Network_view_dijkstra)->Unit(benchmark::kMillisecond);

// 1,000 adjustments (scaled stretches, added costs at points, scaled
// junctions) and 100 barriers (points on edges and junctions), at random.
void BM_Network_view_dijkstra_adjusted(benchmark::State& state)
{
  const Planar_network& n = network();
  // The library may run this function several times to settle its iteration count; the fixed seed
  // gives each run the same adjustments and barriers.
  std::mt19937 random(153);
  // Edge eids start at 1 and there are two for every entry of n.edges.
  std::uniform_int_distribution<std::int64_t> edge(1,
                                                   2 * static_cast<std::int64_t>(n.edges.size()));
  std::uniform_int_distribution<std::int64_t> junction(1, n.junctions);
  std::uniform_real_distribution<double> position(0.0, 1.0);
  View::Network_cost_adjustments adjustments;
  // The cases take turns, giving 334 stretches, 333 points and 333 junctions. A position is drawn
  // each time, though the junction case does not use it.
  for (int k = 0; k < 1000; ++k) {
    const double p = position(random);
    switch (k % 3) {
    case 0:
      // Starting at half the end keeps the stretch in order and inside the edge: a draw of 0.6
      // scales the part from 0.3 to 0.6.
      adjustments.edge_ranges.push_back(
          {{edge(random), p / 2, p}, {0, View::Cost_adjustment_type::scale_cost, 1.5}});
      break;
    case 1:
      adjustments.edge_positions.push_back(
          {{edge(random), p}, {0, View::Cost_adjustment_type::add_cost, 2.0}});
      break;
    default:
      adjustments.junction_adjustments.push_back(
          {junction(random), {0, View::Cost_adjustment_type::scale_cost, 2.0}});
    }
  }
  View::Network_barriers barriers;
  // Fifty of each kind. The same junction may be drawn twice, so there can be fewer distinct
  // barriers.
  for (int k = 0; k < 100; ++k)
    if (k % 2)
      barriers.edge_positions.push_back({edge(random), position(random)});
    else
      barriers.junction_eids.push_back(junction(random));
  const View view(plan().network(), 3, nullptr, nullptr, &barriers, &adjustments);
  // Boost's graph has the unadjusted costs, so there is no sum to check this view against.
  run_search(state, view, false);
}
BENCHMARK(BM_Network_view_dijkstra_adjusted)->Unit(benchmark::kMillisecond);

void BM_Network_view_dijkstra_boost_csr(benchmark::State& state)
{
  std::vector<double> distance(static_cast<std::size_t>(network().junctions) + 1);
  // Called before the loop so that any building on first use stays out of the timing.
  network_bench::boost_csr_graph();
  for (auto _ : state)
    benchmark::DoNotOptimize(boost_search(distance));
  state.SetItemsProcessed(state.iterations() * network().junctions);
}
BENCHMARK(BM_Network_view_dijkstra_boost_csr)->Unit(benchmark::kMillisecond);

} // namespace
