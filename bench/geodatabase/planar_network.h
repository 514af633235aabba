// The random planar network the network benchmarks search: a 317 x 316
// grid with four in five of its streets kept (about 100,000 junctions), a
// random junction order, and its index files: every incident edge an entry
// group of its own, no restrictions, one double cost per edge (the same
// both ways). With weights_for_view the files carry the weights a query
// view of a one-attribute definition reads: the cost along and against,
// then the eight built-in weights (none stored).
#pragma once

#include "memory_mapped_network_index.h"
#include "network_index_writer.h"

#include <boost/graph/compressed_sparse_row_graph.hpp>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace network_bench {

using namespace Wexo_ostrel::Geodatabase::Memory_mapped_network_index;
using namespace network_index_test;

struct Planar_network {
  std::int32_t junctions = 0;
  // (from junction, to junction, cost), eids from 1 in order.
  std::vector<std::tuple<std::int32_t, std::int32_t, double>> edges;
  std::vector<std::int32_t> order;
};

// A columns x rows grid with random costs; unless every street is kept,
// four in five of them.
inline Planar_network make_grid(int columns, int rows, bool keep_every_street, unsigned seed)
{
  Planar_network n;
  n.junctions = columns * rows;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> cost(1.0, 100.0);
  const auto kept = [&] { return keep_every_street || random() % 5 != 0; };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const std::int32_t j = r * columns + c + 1;
      if (c + 1 < columns && kept())
        n.edges.emplace_back(j, j + 1, cost(random));
      if (r + 1 < rows && kept())
        n.edges.emplace_back(j, j + columns, cost(random));
    }
  n.order.resize(static_cast<std::size_t>(n.junctions));
  std::iota(n.order.begin(), n.order.end(), 1);
  std::shuffle(n.order.begin(), n.order.end(), random);
  return n;
}

// A 317 x 316 grid with four in five of its streets kept.
inline const Planar_network& network()
{
  static const Planar_network made = make_grid(317, 316, false, 5);
  return made;
}

// The index files of a network: every incident edge an entry group of
// its own, no restrictions, one double cost per edge. With sources,
// junction j is object j of a junction source and edge b object b of an
// edge source (an edge chain of its own), so that stops can stand on
// junctions and paths be written out.
struct Index_on_disk {
  Temp_dir dir;
  explicit Index_on_disk(bool weights_for_view = false, const Planar_network& n = network(),
                         bool sources = false)
  {
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> incident(
        static_cast<std::size_t>(n.junctions) + 1);
    Bytes weights;
    for (std::size_t e = 0; e < n.edges.size(); ++e) {
      const auto& [from, to, cost] = n.edges[e];
      const auto eid = static_cast<std::int32_t>(e + 1);
      incident[static_cast<std::size_t>(from)].emplace_back(eid, to);
      incident[static_cast<std::size_t>(to)].emplace_back(-eid, from);
      put<double>(weights, cost);
      if (weights_for_view)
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
    Index_files f = adjacency_only_files(records, offsets, weights, longest);
    f.max_junction_eid = n.junctions;
    f.max_edge_eid = static_cast<std::int32_t>(n.edges.size());
    f.max_valence = valence;
    f.junction_ranges = {{n.junctions, 0}};
    f.edge_ranges = {{f.max_edge_eid, 0}};
    const Bytes cost_def = float64_def_bytes(0, {0.0, 100.0});
    const Bytes none = weight_def_bytes(0, 0, {});
    if (weights_for_view) {
      std::vector<Bytes> edge(10, none);
      edge[0] = edge[1] = cost_def;
      f.weight_defs = {{std::vector<Bytes>(10, none), edge, std::vector<Bytes>(10, none)}};
    } else {
      f.weight_defs = {{{none}, {cost_def}, {none}}};
    }
    if (sources) {
      f.sources = {{1, 1, f.max_edge_eid}, {0, 1, n.junctions}};
      Bytes handles, eids;
      for (std::int32_t j = 1; j <= n.junctions; ++j) {
        put<std::int32_t>(handles, j - 1);
        put<std::int32_t>(eids, j);
      }
      f.contents[10] = handles;
      f.contents[11] = eids;
      // Chain records: the handle, one element (the last, code 3) with
      // two junctions, the eid, the junctions max-relative.
      Bytes chains, chain_offsets, first_eids;
      for (std::size_t e = 0; e < n.edges.size(); ++e) {
        const auto& [from, to, cost] = n.edges[e];
        const auto eid = static_cast<std::int32_t>(e + 1);
        put<std::int32_t>(chain_offsets, static_cast<std::int32_t>(chains.size()));
        put<std::int32_t>(first_eids, eid);
        put<std::int32_t>(chains, eid - 1);
        chains.push_back(0x03 | 1 << 2);
        put_int(chains, static_cast<std::uint32_t>(eid));
        const std::int32_t top = std::max(from, to);
        put_int(chains, static_cast<std::uint32_t>(from == top ? from : top - from));
        put_int(chains, static_cast<std::uint32_t>(to == top ? to : top - to));
      }
      f.contents[8] = chains;
      f.contents[9] = chain_offsets;
      f.contents[12] = first_eids;
      f.mapped_edge_chain_bytes = static_cast<std::int32_t>(chains.size());
    }
    f.max_edge_chain_record_bytes = sources ? 24 : 0;
    write_files(dir.base(), f);
  }
};

// The same network for Boost.Graph: both directions of every edge at its
// cost, vertex j for junction j.
using Csr_graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, double>;

inline Csr_graph make_csr_graph(const Planar_network& n)
{
  std::vector<std::pair<std::size_t, std::size_t>> arcs;
  std::vector<double> costs;
  for (const auto& [from, to, cost] : n.edges) {
    arcs.emplace_back(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    costs.push_back(cost);
    arcs.emplace_back(static_cast<std::size_t>(to), static_cast<std::size_t>(from));
    costs.push_back(cost);
  }
  return Csr_graph(boost::edges_are_unsorted_multi_pass, arcs.begin(), arcs.end(), costs.begin(),
                   static_cast<std::size_t>(n.junctions) + 1);
}

inline const Csr_graph& boost_csr_graph()
{
  static const Csr_graph graph = make_csr_graph(network());
  return graph;
}

} // namespace network_bench
