// Route searches ask a network index for the adjacencies of one junction
// after another and for the cost of every edge they meet. This measures
// that loop over a random planar network of about 100,000 junctions, in a
// random junction order, with the index fully mapped and read through
// streams only, beside Boost.Graph's compressed sparse row graph walking
// the out-edges of the same junctions with an edge weight property map.
#include "memory_mapped_network_index.h"
#include "network_index_writer.h"
#include "planar_network.h"

#include <benchmark/benchmark.h>

#include <boost/graph/compressed_sparse_row_graph.hpp>

#include <cstdlib>
#include <tuple>

#include <algorithm>
#include <climits>
#include <memory>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

using namespace Wexo_ostrel::Geodatabase::Memory_mapped_network_index;
using namespace network_index_test;
using network_bench::Index_on_disk;
using network_bench::network;
using network_bench::Planar_network;

namespace {

const Index_on_disk& index_files()
{
  static const Index_on_disk made;
  return made;
}

// The junctions in eid order: the same work with the index's bytes read
// front to back, so that what is left is the decoding itself.
const std::vector<std::int32_t>& junctions_in_order()
{
  static const std::vector<std::int32_t> made = [] {
    std::vector<std::int32_t> order(network().order.size());
    std::iota(order.begin(), order.end(), 1);
    return order;
  }();
  return made;
}

void query_every_junction(benchmark::State& state, std::int64_t mappable_cap,
                          const std::vector<std::int32_t>& order = network().order)
{
  Schema schema;
  File_sections sections;
  {
    Cap_guard cap(mappable_cap);
    Network_index::open(index_files().dir.base(), schema, sections);
  }
  Network_index index(schema, sections);
  for (auto _ : state) {
    double total = 0;
    for (std::int32_t j : order) {
      std::int32_t count = 0;
      const Network_index::Fast_adjacency* first = nullptr;
      bool restricted = false;
      index.query_adjacencies(j, 0, true, 0, true, true, INT_MAX, count, first, restricted);
      for (std::int32_t k = 0; k < count; ++k)
        total += index.get_edge_double_weight_value(first[k].adjacent_edge_eid, 0);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(order.size()));
}

void BM_network_index_adjacencies_mapped(benchmark::State& state)
{
  query_every_junction(state, -1);
}
BENCHMARK(BM_network_index_adjacencies_mapped)->Unit(benchmark::kMillisecond);

void BM_network_index_adjacencies_mapped_in_order(benchmark::State& state)
{
  query_every_junction(state, -1, junctions_in_order());
}
BENCHMARK(BM_network_index_adjacencies_mapped_in_order)->Unit(benchmark::kMillisecond);

void BM_network_index_adjacencies_streams(benchmark::State& state)
{
  query_every_junction(state, 0);
}
BENCHMARK(BM_network_index_adjacencies_streams)->Unit(benchmark::kMillisecond);

void walk_boost_csr(benchmark::State& state, const std::vector<std::int32_t>& order)
{
  const network_bench::Csr_graph& graph = network_bench::boost_csr_graph();
  const auto weight = boost::get(boost::edge_bundle, graph);
  for (auto _ : state) {
    double total = 0;
    for (std::int32_t j : order) {
      auto [edge, end] = boost::out_edges(static_cast<std::size_t>(j), graph);
      for (; edge != end; ++edge)
        total += weight[*edge];
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(order.size()));
}

void BM_network_index_adjacencies_boost_csr(benchmark::State& state)
{
  walk_boost_csr(state, network().order);
}
BENCHMARK(BM_network_index_adjacencies_boost_csr)->Unit(benchmark::kMillisecond);

void BM_network_index_adjacencies_boost_csr_in_order(benchmark::State& state)
{
  walk_boost_csr(state, junctions_in_order());
}
BENCHMARK(BM_network_index_adjacencies_boost_csr_in_order)->Unit(benchmark::kMillisecond);

} // namespace
