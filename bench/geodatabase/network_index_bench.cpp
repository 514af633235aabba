// Route searches ask a network index for the adjacencies of one junction
// after another and for the cost of every edge they meet. This measures
// that loop over a random planar network of about 100,000 junctions, in a
// random junction order, with the index fully mapped and read through
// streams only, beside Boost.Graph's compressed sparse row graph walking
// the out-edges of the same junctions with an edge weight property map.
// A floor row reads the same mapped bytes with nothing but what the file
// layout makes necessary: what is left between it and the index is the
// index's own doing. The paired rows time the index and Boost in one
// loop, taking turns, for the ratio.
#include "../paired_timing.h"
#include "memory_mapped_network_index.h"
#include "network_index_writer.h"
#include "planar_network.h"

#include <benchmark/benchmark.h>

#include <boost/graph/compressed_sparse_row_graph.hpp>

#include <cstdlib>
#include <tuple>

#include <algorithm>
#include <climits>
#include <cmath>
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

// The sum of the edge costs of every junction's adjacencies, as the index
// answers them.
double index_total(Network_index& index, const std::vector<std::int32_t>& order)
{
  double total = 0;
  for (std::int32_t j : order) {
    std::int32_t count = 0;
    const Network_index::Fast_adjacency* first = nullptr;
    bool restricted = false;
    index.query_adjacencies(j, 0, true, 0, true, true, INT_MAX, count, first, restricted);
    for (std::int32_t k = 0; k < count; ++k)
      total += index.get_edge_double_weight_value(first[k].adjacent_edge_eid, 0);
  }
  return total;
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
    double total = index_total(index, order);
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

// The least any reader of these files does for the same answers: each
// junction's record found through the stored offsets, its entries' two
// integers and flag byte read (the flag size from the flag bits, the eids
// made absolute against the list's largest) and each edge's stored cost
// read, with no checks and no result object. The junctions and directions
// go into a checksum so that their decoding stays.
void walk_floor(benchmark::State& state, const std::vector<std::int32_t>& order)
{
  Schema schema;
  File_sections sections;
  Network_index::open(index_files().dir.base(), schema, sections);
  std::vector<std::int32_t> offset_scratch;
  std::vector<Byte> record_scratch, weight_scratch;
  const std::int32_t* offsets = sections.adjacency_offsets.get_little_endian_data(
      0, sections.adjacency_offsets.get_element_count(), offset_scratch);
  const Byte* records = sections.adjacency_records.get_little_endian_data(
      0, static_cast<std::int32_t>(sections.adjacency_records.get_byte_length()), record_scratch);
  const Byte* weights = sections.edge_weight_records.get_little_endian_data(
      0, static_cast<std::int32_t>(sections.edge_weight_records.get_byte_length()), weight_scratch);
  const auto record_bytes = static_cast<std::size_t>(schema.edge_record_bytes);
  const auto cost_at = static_cast<std::size_t>(schema.edge_weight_codecs[0].get_offset());
  // Flag bytes by bits 3 and 4: restriction bits of both edge sets, of the
  // junction only, of one edge set.
  const auto bytes_for = [](std::size_t bits) { return (bits + 7) / 8; };
  const std::size_t junction_bits = schema.junction_restriction_ids.size();
  const std::size_t edge_bits = schema.edge_restriction_ids.size();
  const std::size_t flag_bytes[4] = {
      bytes_for(5 + junction_bits + 2 * edge_bits), bytes_for(5 + junction_bits),
      bytes_for(5 + junction_bits + edge_bits), bytes_for(5 + junction_bits)};
  std::vector<std::int32_t> edges(static_cast<std::size_t>(schema.max_valence));
  const auto read_int = [](const Byte*& p) {
    const std::uint32_t b0 = p[0];
    std::int32_t value;
    if ((b0 & 0x80) == 0) {
      value = static_cast<std::int32_t>(b0);
      p += 1;
    } else if ((b0 & 0x40) == 0) {
      value = static_cast<std::int32_t>((b0 & 0x3F) << 8 | p[1]);
      p += 2;
    } else if ((b0 & 0x20) == 0) {
      value = static_cast<std::int32_t>((b0 & 0x1F) << 16 | p[1] << 8 | p[2]);
      p += 3;
    } else {
      value = static_cast<std::int32_t>((b0 & 0x1F) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
      p += 4;
    }
    return value;
  };
  std::int64_t checksum = 0;
  const auto walk = [&] {
    double total = 0;
    for (std::int32_t j : order) {
      if (offsets[j] == offsets[j - 1])
        continue;
      const Byte* p = records + offsets[j - 1];
      std::size_t n = 0;
      std::int32_t top_edge = 0, top_junction = 0, junction_sum = 0;
      for (;;) {
        const std::int32_t edge = read_int(p);
        const std::int32_t junction = read_int(p);
        const Byte flags = *p;
        p += flag_bytes[(flags >> 3) & 0x03];
        edges[n++] = edge;
        top_edge = std::max(top_edge, edge);
        top_junction = std::max(top_junction, junction);
        junction_sum += junction + (flags & 0x01);
        if (flags & 0x04)
          break;
      }
      checksum += junction_sum + top_junction;
      for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t edge = edges[k] < top_edge ? top_edge - edges[k] : edges[k];
        total +=
            load_le<double>(weights + static_cast<std::size_t>(edge - 1) * record_bytes + cost_at);
      }
    }
    return total;
  };
  // The same sum as the index's answers, or the row measures something else.
  Network_index index(schema, sections);
  if (walk() != index_total(index, order)) {
    state.SkipWithError("the floor's costs differ from the index's");
    return;
  }
  for (auto _ : state) {
    double total = walk();
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(checksum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(order.size()));
}

void BM_network_index_adjacencies_floor(benchmark::State& state)
{
  walk_floor(state, network().order);
}
BENCHMARK(BM_network_index_adjacencies_floor)->Unit(benchmark::kMillisecond);

void BM_network_index_adjacencies_floor_in_order(benchmark::State& state)
{
  walk_floor(state, junctions_in_order());
}
BENCHMARK(BM_network_index_adjacencies_floor_in_order)->Unit(benchmark::kMillisecond);

// Each out-edge's cost and the vertex it reaches, as a traversal reads
// them (the index's answers carry the adjacent junction too).
double boost_total(const std::vector<std::int32_t>& order, std::size_t& checksum)
{
  const network_bench::Csr_graph& graph = network_bench::boost_csr_graph();
  const auto weight = boost::get(boost::edge_bundle, graph);
  double total = 0;
  for (std::int32_t j : order) {
    auto [edge, end] = boost::out_edges(static_cast<std::size_t>(j), graph);
    for (; edge != end; ++edge) {
      total += weight[*edge];
      checksum += boost::target(*edge, graph);
    }
  }
  return total;
}

// Boost's sum checked against the index's; false skips the row.
bool boost_agrees(benchmark::State& state, Network_index& index,
                  const std::vector<std::int32_t>& order)
{
  std::size_t checksum = 0;
  const double ours = index_total(index, order);
  const double theirs = boost_total(order, checksum);
  // The out-edges come in another order than the index's entries.
  if (std::abs(ours - theirs) > 1e-9 * std::abs(ours)) {
    state.SkipWithError("Boost.Graph's costs differ from the index's");
    return false;
  }
  return true;
}

void walk_boost_csr(benchmark::State& state, const std::vector<std::int32_t>& order)
{
  {
    Schema schema;
    File_sections sections;
    Network_index::open(index_files().dir.base(), schema, sections);
    Network_index index(schema, sections);
    if (!boost_agrees(state, index, order))
      return;
  }
  std::size_t checksum = 0;
  for (auto _ : state) {
    double total = boost_total(order, checksum);
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(checksum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(order.size()));
}

// The mapped index and Boost in one loop, taking turns: both meet the
// same machine, each the caches the other left. The ratio counter is
// Boost's time over the index's.
void index_beside_boost_csr(benchmark::State& state, const std::vector<std::int32_t>& order)
{
  Schema schema;
  File_sections sections;
  {
    Cap_guard cap(-1);
    Network_index::open(index_files().dir.base(), schema, sections);
  }
  Network_index index(schema, sections);
  if (!boost_agrees(state, index, order))
    return;
  std::size_t checksum = 0;
  bench_pair::Paired_timing timing;
  for (auto _ : state)
    timing.run(
        [&] {
          double total = index_total(index, order);
          benchmark::DoNotOptimize(total);
        },
        [&] {
          double total = boost_total(order, checksum);
          benchmark::DoNotOptimize(total);
        });
  benchmark::DoNotOptimize(checksum);
  timing.report(state, static_cast<double>(order.size()));
}

void BM_network_index_adjacencies_beside_boost_csr(benchmark::State& state)
{
  index_beside_boost_csr(state, network().order);
}
BENCHMARK(BM_network_index_adjacencies_beside_boost_csr)->Unit(benchmark::kMillisecond);

void BM_network_index_adjacencies_beside_boost_csr_in_order(benchmark::State& state)
{
  index_beside_boost_csr(state, junctions_in_order());
}
BENCHMARK(BM_network_index_adjacencies_beside_boost_csr_in_order)->Unit(benchmark::kMillisecond);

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
