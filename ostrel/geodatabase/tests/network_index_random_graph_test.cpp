// A random network of a few thousand junctions, written through the test
// writer and queried in every mapping mode, against a model kept here: for
// each junction its incident edges in stored order with their entry groups
// and restriction bits, and each edge's cost and level. Eids are spread
// so that their integers take one to three bytes, and the flag bytes vary
// between one and two, so that records of every shape lie side by side and
// at the mapped ends.
#include "network_index_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace Wexo_ostrel::Geodatabase::Memory_mapped_network_index;
using namespace network_index_test;

namespace {

constexpr std::int32_t max_junction_eid = 20000;
constexpr std::int32_t max_edge_eid = 40000;

// Restriction ids in the schema: junction 8 (bit 5); edges 1 to 4 (bits 6
// to 9 for the first set, 10 to 13 for the second). In use: 8, 2 and 4.
const std::vector<std::int32_t> junction_restrictions{8};
const std::vector<std::int32_t> edge_restrictions{1, 2, 3, 4};
const std::vector<std::int32_t> edges_in_use{2, 4};

struct Model_entry {
  std::int32_t edge;
  std::int32_t other;
  bool at_from;
  std::int32_t group;
  int kind; // 0 junction bits only, 1 one edge set, 2 two sets
  bool junction_bit;
  bool first[4];
  bool second[4];
};

struct Model_edge {
  std::int32_t from, to;
  double cost;
  std::int32_t level;
};

struct Model {
  std::vector<std::vector<Model_entry>> at; // by junction eid
  std::vector<Model_edge> edges;            // by edge eid (0 unused)
  std::vector<bool> used_edge;
};

// (last edge eid, level) ascending; edges past the last range have none.
using Levels = std::vector<std::pair<std::int32_t, std::int32_t>>;

std::int32_t hierarchy_of(std::int32_t edge, const Levels& levels)
{
  for (const auto& [last, level] : levels)
    if (edge <= last)
      return level;
  return -1;
}

bool edge_restricted(const Model_entry& e, bool forward)
{
  if (e.kind == 0)
    return false;
  const bool* set = e.kind == 1 || forward ? e.first : e.second;
  return set[1] || set[3]; // ids 2 and 4
}

Model make_model(unsigned seed)
{
  Model m;
  std::mt19937 random(seed);
  m.at.resize(max_junction_eid + 1);
  m.edges.resize(max_edge_eid + 1);
  m.used_edge.assign(max_edge_eid + 1, false);
  // 3,000 live junctions and 9,000 edges among them, eids drawn at random.
  std::vector<std::int32_t> junctions(max_junction_eid);
  std::iota(junctions.begin(), junctions.end(), 1);
  std::shuffle(junctions.begin(), junctions.end(), random);
  junctions.resize(3000);
  std::vector<std::int32_t> eids(max_edge_eid);
  std::iota(eids.begin(), eids.end(), 1);
  std::shuffle(eids.begin(), eids.end(), random);
  eids.resize(9000);
  std::uniform_real_distribution<double> cost(0.0, 100.0);
  for (std::int32_t eid : eids) {
    const std::int32_t a = junctions[random() % junctions.size()];
    std::int32_t b = junctions[random() % junctions.size()];
    while (b == a)
      b = junctions[random() % junctions.size()];
    m.edges[static_cast<std::size_t>(eid)] = {a, b, cost(random),
                                              static_cast<std::int32_t>(random() % 256)};
    m.used_edge[static_cast<std::size_t>(eid)] = true;
    const auto entry = [&](std::int32_t other, bool at_from) {
      Model_entry e{eid, other, at_from, 0, static_cast<int>(random() % 3), random() % 2 == 0,
                    {},  {}};
      for (int i = 0; i < 4; ++i) {
        e.first[i] = random() % 4 == 0;
        e.second[i] = random() % 4 == 0;
      }
      return e;
    };
    m.at[static_cast<std::size_t>(a)].push_back(entry(b, true));
    m.at[static_cast<std::size_t>(b)].push_back(entry(a, false));
  }
  for (auto& list : m.at) {
    std::shuffle(list.begin(), list.end(), random);
    std::int32_t group = 0;
    for (std::size_t k = 0; k < list.size(); ++k) {
      list[k].group = group;
      if (k + 1 < list.size() && random() % 2 == 0)
        ++group;
    }
  }
  return m;
}

Bytes flag_bytes(const Model_entry& e, bool ends_group)
{
  std::uint32_t bits = (e.at_from ? 0x01u : 0) | (ends_group ? 0x02u : 0) |
                       (e.kind == 0   ? 0x08u
                        : e.kind == 1 ? 0x10u
                                      : 0) |
                       (e.junction_bit ? 1u << 5 : 0);
  for (int i = 0; i < 4; ++i) {
    if (e.kind >= 1 && e.first[i])
      bits |= 1u << (6 + i);
    if (e.kind == 2 && e.second[i])
      bits |= 1u << (10 + i);
  }
  if (e.kind == 0)
    return {static_cast<Byte>(bits)};
  return {static_cast<Byte>(bits), static_cast<Byte>(bits >> 8)};
}

struct Written {
  std::int64_t mappable_bytes = 0; // sections 0 to 9
  std::int32_t mapped_adjacency_bytes = 0;
};

// Each edge's feature handle (negative: none) by edge eid, where given, is
// written as the first word of the edge's chain record.
Written write_model(const Model& m, const Levels& levels, const std::string& base,
                    const std::vector<std::int32_t>* handles = nullptr)
{
  Bytes records, offsets;
  put<std::int32_t>(offsets, 0);
  std::int32_t valence = 0, longest = 0;
  for (std::int32_t j = 1; j <= max_junction_eid; ++j) {
    const auto& list = m.at[static_cast<std::size_t>(j)];
    std::vector<Adjacency_entry> entries;
    for (std::size_t k = 0; k < list.size(); ++k) {
      const bool ends = k + 1 == list.size() || list[k + 1].group != list[k].group;
      entries.push_back({list[k].edge, list[k].other, flag_bytes(list[k], ends)});
    }
    const Bytes record = entries.empty() ? Bytes() : adjacency_record_bytes(entries);
    records.insert(records.end(), record.begin(), record.end());
    put<std::int32_t>(offsets, static_cast<std::int32_t>(records.size()));
    valence = std::max(valence, static_cast<std::int32_t>(list.size()));
    longest = std::max(longest, static_cast<std::int32_t>(record.size()));
  }
  // Edge records: the level as a byte at 0, the cost at 1 (unaligned).
  Bytes weights;
  for (std::int32_t e = 1; e <= max_edge_eid; ++e) {
    const Model_edge& edge = m.edges[static_cast<std::size_t>(e)];
    weights.push_back(static_cast<Byte>(edge.level));
    put<double>(weights, edge.cost);
  }

  Index_files f = adjacency_only_files(records, offsets, weights, longest);
  f.max_junction_eid = max_junction_eid;
  f.max_edge_eid = max_edge_eid;
  f.max_valence = valence;
  f.junction_ranges = {{10000, 0}, {max_junction_eid, 1}};
  f.edge_ranges = levels;
  const Bytes none = weight_def_bytes(0, 0, {});
  const Bytes cost_def = float64_def_bytes(0, {0.0, 100.0});
  f.weight_defs = {{{none, none}, {cost_def, weight_def_bytes(2, 0, {0, 255})}, {none, none}}};
  f.junction_restrictions = junction_restrictions;
  f.edge_restrictions = edge_restrictions;
  // Reduced, half the records are mapped; the rest, and the record
  // across the boundary, are read through the stream.
  f.mapped_adjacency_bytes = static_cast<std::int32_t>(records.size() / 2);
  f.mapped_profile_bytes = 0;
  f.mapped_edge_chain_bytes = 0;
  std::int64_t chain_bytes = 0;
  if (handles != nullptr) {
    Bytes chains, chain_offsets;
    for (std::int32_t e = 1; e <= max_edge_eid; ++e) {
      put<std::int32_t>(chain_offsets, static_cast<std::int32_t>(chains.size()));
      put<std::int32_t>(chains, (*handles)[static_cast<std::size_t>(e)]);
    }
    chain_bytes = static_cast<std::int64_t>(chains.size() + chain_offsets.size());
    f.mapped_edge_chain_bytes = static_cast<std::int32_t>(chains.size());
    f.max_edge_chain_record_bytes = 4;
    f.contents[8] = std::move(chains);
    f.contents[9] = std::move(chain_offsets);
  }
  write_files(base, f);
  return {static_cast<std::int64_t>(records.size() + offsets.size() + weights.size()) + chain_bytes,
          f.mapped_adjacency_bytes};
}

using Answer = std::vector<std::tuple<std::int32_t, std::int32_t, bool, std::int32_t, bool>>;

// What a query returns: (edge, junction, along, hierarchy, junction
// restricted) of each adjacency left, in stored order.
Answer expected(const Model& m, const Levels& levels, std::int32_t j, bool forward,
                std::int32_t max_hierarchy, int arrival, std::int32_t policy,
                bool restrictions_in_use = true)
{
  const auto& list = m.at[static_cast<std::size_t>(j)];
  const std::int32_t groups = list.empty() ? 0 : list.back().group + 1;
  bool exclude_arrival = false;
  if (arrival >= 0)
    exclude_arrival = policy == 0   ? true
                      : policy == 1 ? groups > 1
                      : policy == 2 ? groups <= 2
                      : policy == 3 ? groups == 2
                                    : false;
  Answer out;
  for (const Model_entry& e : list) {
    const std::int32_t h = hierarchy_of(e.edge, levels);
    if (h > max_hierarchy || (restrictions_in_use && edge_restricted(e, forward)))
      continue;
    if (exclude_arrival && e.group == list[static_cast<std::size_t>(arrival)].group)
      continue;
    out.emplace_back(e.edge, e.other, e.at_from == forward, h,
                     restrictions_in_use && e.junction_bit);
  }
  return out;
}

Answer asked(Network_index& index, std::int32_t j, bool forward, std::int32_t max_hierarchy,
             std::int32_t from_edge, bool from_along)
{
  std::int32_t count = -1;
  const Network_index::Fast_adjacency* first = nullptr;
  bool restricted = true;
  index.query_adjacencies(j, from_edge, from_along, 0, true, forward, max_hierarchy, count, first,
                          restricted);
  EXPECT_FALSE(restricted);
  Answer out;
  for (std::int32_t k = 0; k < count; ++k) {
    EXPECT_EQ(-1, first[k].turn_eid);
    out.emplace_back(first[k].adjacent_edge_eid, first[k].adjacent_junction_eid, first[k].is_along,
                     first[k].edge_hierarchy_value, first[k].junction_restricted);
  }
  return out;
}

// A model's files, written and opened whole.
struct Opened_model {
  Temp_dir dir;
  Schema schema;
  File_sections sections;
  Opened_model(const Model& m, const Levels& levels)
  {
    write_model(m, levels, dir.base());
    Network_index::open(dir.base(), schema, sections);
  }
};

} // namespace

// Three edge levels; one level that leaves the upper half of the edges
// without one (never cut); no levels. Reduced mappings need two levels, so
// the last two are read fully mapped and through streams only.
TEST(Network_index_random_graph, queries_agree_with_the_model_in_every_mapping)
{
  const Model m = make_model(23);
  // The one level ends on an edge in use, so that the edge at its end is asked.
  std::int32_t half = max_edge_eid / 2;
  while (!m.used_edge[static_cast<std::size_t>(half)])
    ++half;
  const Levels hierarchies[] = {{{13000, 1}, {26000, 2}, {max_edge_eid, 3}}, {{half, 2}}, {}};
  for (const Levels& levels : hierarchies) {
    Temp_dir dir;
    const Written written = write_model(m, levels, dir.base());
    std::vector<std::int64_t> caps{-1, 0};
    if (levels.size() > 1)
      caps.push_back(written.mappable_bytes - 1);
    for (std::int64_t cap : caps) {
      SCOPED_TRACE(testing::Message() << levels.size() << " levels, cap " << cap);
      Schema schema;
      File_sections sections;
      {
        Cap_guard guard(cap);
        Network_index::open(dir.base(), schema, sections);
      }
      const std::uint32_t mapped_records = sections.get_mapped_byte_length(0);
      if (cap < 0)
        ASSERT_EQ(sections.adjacency_records.get_byte_length(), mapped_records);
      else if (cap > 0)
        ASSERT_EQ(static_cast<std::uint32_t>(written.mapped_adjacency_bytes), mapped_records);
      else
        ASSERT_EQ(0u, mapped_records);
      Network_index index(schema, sections);
      std::vector<std::int32_t> unmatched_j, unmatched_e, unmatched_t;
      index.set_in_use_restrictions({8}, edges_in_use, {}, unmatched_j, unmatched_e, unmatched_t);

      std::mt19937 random(5);
      for (std::int32_t j = 1; j <= max_junction_eid; ++j) {
        const auto& list = m.at[static_cast<std::size_t>(j)];
        if (list.empty() && random() % 20 != 0)
          continue;
        for (bool forward : {true, false})
          for (std::int32_t max_hierarchy : {INT_MAX, 2, 0}) {
            ASSERT_EQ(expected(m, levels, j, forward, max_hierarchy, -1, 0),
                      asked(index, j, forward, max_hierarchy, 0, true))
                << cap << " " << j << " " << forward << " " << max_hierarchy;
          }
        // Arriving on one of the junction's edges, under each backtrack rule.
        if (list.empty())
          continue;
        const int arrival = static_cast<int>(random() % list.size());
        const Model_entry& from = list[static_cast<std::size_t>(arrival)];
        for (std::int32_t policy : {0, 1, 2, 3, -1}) {
          index.set_backtrack_policy(policy);
          for (bool forward : {true, false}) {
            const bool along = forward ? !from.at_from : from.at_from;
            ASSERT_EQ(expected(m, levels, j, forward, INT_MAX, arrival, policy),
                      asked(index, j, forward, INT_MAX, from.edge, along))
                << cap << " " << j << " " << policy << " " << forward;
          }
        }
        index.set_backtrack_policy(Network_index::backtrack_at_dead_ends_and_intersections);
      }

      for (std::int32_t e = 1; e <= max_edge_eid; ++e) {
        if (!m.used_edge[static_cast<std::size_t>(e)])
          continue;
        const Model_edge& edge = m.edges[static_cast<std::size_t>(e)];
        ASSERT_EQ(edge.cost, index.get_edge_double_weight_value(e, 0)) << cap << " " << e;
        ASSERT_EQ(edge.level, index.get_edge_integer_weight_value(e, 1)) << cap << " " << e;
        ASSERT_EQ(hierarchy_of(e, levels), index.get_edge_hierarchy_value(e)) << e;
      }
    }
  }
}

// Indexes of one network share the adjacencies the first query decoded;
// each applies its own restrictions, direction and hierarchy limit to
// them, whichever asked first, and one index's change of restrictions
// leaves the other's answers alone.
TEST(Network_index_random_graph, indexes_sharing_decoded_adjacencies_keep_their_own_restrictions)
{
  const Model m = make_model(31);
  const Levels levels{{13000, 1}, {26000, 2}, {max_edge_eid, 3}};
  Temp_dir dir;
  write_model(m, levels, dir.base());
  Schema schema;
  File_sections sections;
  Network_index::open(dir.base(), schema, sections);
  Network_index plain(schema, sections);
  Network_index restricted(schema, sections);
  std::vector<std::int32_t> unmatched_j, unmatched_e, unmatched_t;
  restricted.set_in_use_restrictions({8}, edges_in_use, {}, unmatched_j, unmatched_e, unmatched_t);
  const auto check_all = [&](bool plain_first) {
    for (std::int32_t j = 1; j <= max_junction_eid; j += 7)
      for (bool forward : {true, false})
        for (std::int32_t max_hierarchy : {INT_MAX, 3, 1}) {
          const Answer without = expected(m, levels, j, forward, max_hierarchy, -1, 0, false);
          const Answer with = expected(m, levels, j, forward, max_hierarchy, -1, 0, true);
          if (plain_first) {
            ASSERT_EQ(without, asked(plain, j, forward, max_hierarchy, 0, true)) << j;
            ASSERT_EQ(with, asked(restricted, j, forward, max_hierarchy, 0, true)) << j;
          } else {
            ASSERT_EQ(with, asked(restricted, j, forward, max_hierarchy, 0, true)) << j;
            ASSERT_EQ(without, asked(plain, j, forward, max_hierarchy, 0, true)) << j;
          }
        }
  };
  check_all(false);
  check_all(true);
  // The restricted index drops its restrictions; the plain one is unchanged.
  restricted.set_in_use_restrictions({}, {}, {}, unmatched_j, unmatched_e, unmatched_t);
  for (std::int32_t j = 1; j <= max_junction_eid; j += 7)
    ASSERT_EQ(asked(plain, j, true, INT_MAX, 0, true), asked(restricted, j, true, INT_MAX, 0, true))
        << j;
}

// An index without restrictions over a network whose edges all share one
// level (or have none) keeps or cuts every entry at once; it must still
// cut them all under a limit below that level, and a network whose levels
// differ must keep cutting edge by edge.
TEST(Network_index_random_graph, plain_queries_over_one_level_follow_every_limit)
{
  const Model m = make_model(37);
  std::int32_t half = max_edge_eid / 2;
  while (!m.used_edge[static_cast<std::size_t>(half)])
    ++half;
  const Levels hierarchies[] = {{{max_edge_eid, 2}}, {}, {{half, 2}}};
  for (const Levels& levels : hierarchies) {
    SCOPED_TRACE(testing::Message() << levels.size() << " levels");
    Temp_dir dir;
    write_model(m, levels, dir.base());
    Schema schema;
    File_sections sections;
    Network_index::open(dir.base(), schema, sections);
    Network_index index(schema, sections);
    for (std::int32_t j = 1; j <= max_junction_eid; j += 3)
      for (bool forward : {true, false})
        for (std::int32_t max_hierarchy : {INT_MAX, 2, 1, -1, -2})
          ASSERT_EQ(expected(m, levels, j, forward, max_hierarchy, -1, 0, false),
                    asked(index, j, forward, max_hierarchy, 0, true))
              << j << " " << forward << " " << max_hierarchy;
  }
}

// Plain queries over one level keep every entry at once, most junctions'
// from a block of their own; an index that takes restrictions into use
// after such queries, and later drops them, must answer each query by the
// restrictions in use at the time, in either direction and under a cut.
TEST(Network_index_random_graph, one_level_answers_follow_restrictions_taken_and_dropped)
{
  const Model m = make_model(41);
  const Levels levels{{max_edge_eid, 2}};
  const Opened_model opened(m, levels);
  Network_index index(opened.schema, opened.sections);
  std::vector<std::int32_t> unmatched_j, unmatched_e, unmatched_t;
  const auto check_all = [&](bool restrictions_in_use) {
    SCOPED_TRACE(restrictions_in_use ? "restricted" : "plain");
    std::size_t few = 0, many = 0;
    for (std::int32_t j = 1; j <= max_junction_eid; j += 2) {
      const std::size_t n = m.at[static_cast<std::size_t>(j)].size();
      few += n >= 1 && n <= 4;
      many += n > 4;
      for (bool forward : {true, false})
        for (std::int32_t max_hierarchy : {INT_MAX, 2, 1})
          ASSERT_EQ(expected(m, levels, j, forward, max_hierarchy, -1, 0, restrictions_in_use),
                    asked(index, j, forward, max_hierarchy, 0, true))
              << j << " " << forward << " " << max_hierarchy;
    }
    // Junctions with few edges and with many both took part.
    EXPECT_GT(few, 100u);
    EXPECT_GT(many, 100u);
  };
  check_all(false);
  index.set_in_use_restrictions({8}, edges_in_use, {}, unmatched_j, unmatched_e, unmatched_t);
  check_all(true);
  index.set_in_use_restrictions({}, {}, {}, unmatched_j, unmatched_e, unmatched_t);
  check_all(false);
}

// The ways on at a junction, as a walk along a route counts them: of the
// continuations at every level, those other than the way back, each
// feature once per direction at its first edge (edges without one are one
// feature). Over any query's answer, and read straight from the flat
// table where it answers plainly: one level (most junctions from a block
// of their own, the others from the table's entries) and three (the
// entries only), and not at all with restrictions in use or nothing
// mapped.
TEST(Network_index_random_graph, ways_on_drop_the_way_back_and_repeated_features_per_direction)
{
  const Model m = make_model(43);
  // Few features, a quarter of the edges without one, so that two edges
  // of one feature (or of none) often meet at a junction.
  std::mt19937 random(7);
  std::vector<std::int32_t> handles(max_edge_eid + 1, -1);
  for (std::int32_t& handle : handles)
    handle = random() % 4 == 0 ? -1 - static_cast<std::int32_t>(random() % 3)
                               : static_cast<std::int32_t>(random() % 5);
  const auto feature = [&](std::int32_t edge) {
    return std::max(-1, handles[static_cast<std::size_t>(edge)]);
  };
  const Levels hierarchies[] = {{{max_edge_eid, 2}}, {{13000, 1}, {26000, 2}, {max_edge_eid, 3}}};
  std::size_t dropped_back = 0, dropped_repeat = 0;
  for (const Levels& levels : hierarchies)
    for (const std::int64_t cap : {std::int64_t{-1}, std::int64_t{0}}) {
      Temp_dir dir;
      write_model(m, levels, dir.base(), &handles);
      Schema schema;
      File_sections sections;
      {
        Cap_guard guard(cap);
        Network_index::open(dir.base(), schema, sections);
      }
      Network_index index(schema, sections);
      std::vector<std::int32_t> unmatched_j, unmatched_e, unmatched_t;
      for (const bool restrictions_in_use : {false, true}) {
        SCOPED_TRACE(testing::Message() << levels.size() << " levels, cap " << cap
                                        << (restrictions_in_use ? ", restricted" : ", plain"));
        if (restrictions_in_use)
          index.set_in_use_restrictions({8}, edges_in_use, {}, unmatched_j, unmatched_e,
                                        unmatched_t);
        else
          index.set_in_use_restrictions({}, {}, {}, unmatched_j, unmatched_e, unmatched_t);
        std::size_t plain_few = 0, plain_many = 0, plain_none = 0;
        for (std::int32_t j = 1; j <= max_junction_eid; j += 3) {
          const std::size_t n = m.at[static_cast<std::size_t>(j)].size();
          for (const bool forward : {true, false}) {
            const Answer continuations =
                expected(m, levels, j, forward, INT_MAX, -1, 0, restrictions_in_use);
            // No way back, one of the continuations, and its edge the
            // other way, which is not among them unless it comes twice.
            std::vector<std::pair<std::int32_t, bool>> backs{{0, true}};
            if (!continuations.empty()) {
              const auto& picked = continuations[random() % continuations.size()];
              backs.emplace_back(std::get<0>(picked), std::get<2>(picked));
              backs.emplace_back(std::get<0>(picked), !std::get<2>(picked));
            }
            for (const auto& [back_edge, back_along] : backs) {
              std::vector<std::int32_t> ways{-7};
              std::vector<std::pair<std::int32_t, bool>> seen;
              for (std::size_t k = 0; k < continuations.size(); ++k) {
                const std::int32_t edge = std::get<0>(continuations[k]);
                const bool along = std::get<2>(continuations[k]);
                if (edge == back_edge && along == back_along) {
                  ++dropped_back;
                  continue;
                }
                const std::pair<std::int32_t, bool> key{feature(edge), along};
                if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
                  ++dropped_repeat;
                  continue;
                }
                seen.push_back(key);
                ways.push_back(static_cast<std::int32_t>(k));
              }

              std::int32_t count = -1;
              const Network_index::Fast_adjacency* first = nullptr;
              bool turn_restricted = true;
              index.query_adjacencies(j, 0, true, 0, true, forward, INT_MAX, count, first,
                                      turn_restricted);
              std::vector<std::int32_t> queried{-7};
              index.append_ways(first, count, back_edge, back_along, queried);
              ASSERT_EQ(ways, queried) << j << " " << forward << " " << back_edge;

              std::vector<std::int32_t> plain{-7};
              if (index.append_plain_ways(j, forward, back_edge, back_along, plain)) {
                ASSERT_EQ(ways, plain) << j << " " << forward << " " << back_edge;
                plain_few += n >= 1 && n <= 4;
                plain_many += n > 4;
              } else {
                ASSERT_EQ(std::vector<std::int32_t>{-7}, plain) << j;
                ++plain_none;
              }
            }
          }
        }
        if (cap < 0 && !restrictions_in_use) {
          EXPECT_GT(plain_few, 100u);
          EXPECT_GT(plain_many, 100u);
        } else {
          EXPECT_EQ(0u, plain_few + plain_many);
        }
        // Junctions without entries are the record's to answer.
        EXPECT_GT(plain_none, 0u);
      }
    }
  EXPECT_GT(dropped_back, 1000u);
  EXPECT_GT(dropped_repeat, 1000u);
}
