// Route searches ask a network index for the adjacencies of one junction
// after another and for the cost of every edge they meet. This measures
// that loop over a random planar network of about 100,000 junctions, in a
// random junction order, with the index fully mapped and read through
// streams only, beside Boost.Graph's compressed sparse row graph walking
// the out-edges of the same junctions with an edge weight property map.
#include "memory_mapped_network_index.h"
#include "network_index_writer.h"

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

namespace {

struct Planar_network {
  std::int32_t junctions = 0;
  // (from junction, to junction, cost), eids from 1 in order.
  std::vector<std::tuple<std::int32_t, std::int32_t, double>> edges;
  std::vector<std::int32_t> order;
};

// A 317 x 316 grid with four in five of its streets kept.
const Planar_network& network()
{
  static const Planar_network made = [] {
    Planar_network n;
    constexpr int columns = 317, rows = 316;
    n.junctions = columns * rows;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> cost(1.0, 100.0);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const std::int32_t j = r * columns + c + 1;
        if (c + 1 < columns && random() % 5 != 0)
          n.edges.emplace_back(j, j + 1, cost(random));
        if (r + 1 < rows && random() % 5 != 0)
          n.edges.emplace_back(j, j + columns, cost(random));
      }
    n.order.resize(static_cast<std::size_t>(n.junctions));
    std::iota(n.order.begin(), n.order.end(), 1);
    std::shuffle(n.order.begin(), n.order.end(), random);
    return n;
  }();
  return made;
}

// The index files of the network: every incident edge an entry group of
// its own, no restrictions, one double cost per edge.
struct Index_on_disk {
  Temp_dir dir;
  Index_on_disk()
  {
    const Planar_network& n = network();
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> incident(
        static_cast<std::size_t>(n.junctions) + 1);
    Bytes weights;
    for (std::size_t e = 0; e < n.edges.size(); ++e) {
      const auto& [from, to, cost] = n.edges[e];
      const auto eid = static_cast<std::int32_t>(e + 1);
      incident[static_cast<std::size_t>(from)].emplace_back(eid, to);
      incident[static_cast<std::size_t>(to)].emplace_back(-eid, from);
      put<double>(weights, cost);
    }
    Bytes records, offsets;
    put<std::int32_t>(offsets, 0);
    std::int32_t valence = 0, longest = 0;
    for (std::int32_t j = 1; j <= n.junctions; ++j) {
      const auto& list = incident[static_cast<std::size_t>(j)];
      std::int32_t top_edge = 0, top_junction = 0;
      for (const auto& [edge, other] : list) {
        top_edge = std::max(top_edge, std::abs(edge));
        top_junction = std::max(top_junction, other);
      }
      const std::size_t start = records.size();
      for (std::size_t k = 0; k < list.size(); ++k) {
        const std::int32_t edge = std::abs(list[k].first);
        const std::int32_t other = list[k].second;
        put_int(records, static_cast<std::uint32_t>(edge == top_edge ? edge : top_edge - edge));
        put_int(records,
                static_cast<std::uint32_t>(other == top_junction ? other : top_junction - other));
        records.push_back(static_cast<Byte>((list[k].first > 0 ? 0x01 : 0) | 0x02 | 0x08 |
                                            (k + 1 == list.size() ? 0x04 : 0)));
      }
      put<std::int32_t>(offsets, static_cast<std::int32_t>(records.size()));
      valence = std::max(valence, static_cast<std::int32_t>(list.size()));
      longest = std::max(longest, static_cast<std::int32_t>(records.size() - start));
    }
    Index_files f;
    f.max_junction_eid = n.junctions;
    f.max_edge_eid = static_cast<std::int32_t>(n.edges.size());
    f.max_turn_eid = 0;
    f.max_valence = valence;
    f.junction_ranges = {{n.junctions, 0}};
    f.edge_ranges = {{f.max_edge_eid, 0}};
    f.weight_defs = {{{weight_def_bytes(0, 0, {})},
                      {[] {
                        Bytes def{4};
                        put<std::int32_t>(def, 2);
                        put<double>(def, 0.0);
                        put<double>(def, 100.0);
                        return def;
                      }()},
                      {weight_def_bytes(0, 0, {})}}};
    f.junction_restrictions.clear();
    f.edge_restrictions.clear();
    f.sources.clear();
    f.sparse_flags = {0, 0, 0};
    f.max_profile_id = -1;
    f.elements.fill(0);
    f.contents[0] = records;
    f.contents[1] = offsets;
    f.contents[3] = weights;
    f.max_adjacency_record_bytes = longest;
    f.max_edge_chain_record_bytes = 0;
    f.mapped_adjacency_bytes = static_cast<std::int32_t>(records.size());
    write_files(dir.base(), f);
  }
};

const Index_on_disk& index_files()
{
  static const Index_on_disk made;
  return made;
}

void query_every_junction(benchmark::State& state, std::int64_t mappable_cap)
{
  Schema schema;
  File_sections sections;
  {
    Cap_guard cap(mappable_cap);
    Network_index::open(index_files().dir.base(), schema, sections);
  }
  Network_index index(schema, sections);
  const auto& order = network().order;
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

void BM_network_index_adjacencies_streams(benchmark::State& state)
{
  query_every_junction(state, 0);
}
BENCHMARK(BM_network_index_adjacencies_streams)->Unit(benchmark::kMillisecond);

void BM_network_index_adjacencies_boost_csr(benchmark::State& state)
{
  using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, double>;
  const Planar_network& n = network();
  std::vector<std::pair<std::size_t, std::size_t>> arcs;
  std::vector<double> costs;
  for (const auto& [from, to, cost] : n.edges) {
    arcs.emplace_back(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    costs.push_back(cost);
    arcs.emplace_back(static_cast<std::size_t>(to), static_cast<std::size_t>(from));
    costs.push_back(cost);
  }
  const Graph graph(boost::edges_are_unsorted_multi_pass, arcs.begin(), arcs.end(), costs.begin(),
                    static_cast<std::size_t>(n.junctions) + 1);
  const auto weight = boost::get(boost::edge_bundle, graph);
  for (auto _ : state) {
    double total = 0;
    for (std::int32_t j : n.order) {
      auto [edge, end] = boost::out_edges(static_cast<std::size_t>(j), graph);
      for (; edge != end; ++edge)
        total += weight[*edge];
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n.order.size()));
}
BENCHMARK(BM_network_index_adjacencies_boost_csr)->Unit(benchmark::kMillisecond);

} // namespace
