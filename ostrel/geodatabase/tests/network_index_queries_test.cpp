// Queries of a network index over a small network written byte for byte:
// adjacencies under each backtrack policy with hierarchy, restrictions and
// turns; weights of every storage kind; source objects both ways with
// dense and sparse lookups; edge chains with a hyperedge; historical
// profiles. The same answers come through mapped sections and streams.
//
// Junction 1 is an intersection of three entry groups (edges 1, 2 and 3
// with 4), junction 2 a dead end on edge 1, junction 3 has no record,
// junction 4 joins two groups (edges 3 and 5), junction 5 ends edges 4
// and 5. Edges 1 and 2 are hierarchy level 1, 3 and 4 level 2, edge 5
// lies beyond the ranges. Edge 4 is also the hyperedge over edges 1 and 2
// in the chain of edge source object 10.
#include "network_index_fixture.h"

#include "geodatabase/geodatabase_exception.h"

#include "common/exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using namespace Wexo_ostrel::Geodatabase::Memory_mapped_network_index;
using namespace network_index_test;

namespace {

// Junction restriction 8 (bit 5), edge restriction 9 (bits 6 and 7), turn
// restriction 6 (bit 3).
constexpr Byte from_junction = 0x01, ends_group = 0x02, no_edge_bits = 0x08, junction_bit = 0x20,
               forward_bit = 0x40, backward_bit = 0x80;

struct Entry {
  std::int32_t edge;
  std::int32_t junction;
  Byte flags;
};

Bytes adjacency_record(const std::vector<Entry>& entries, const Bytes& turns = {})
{
  std::vector<Adjacency_entry> written;
  for (const Entry& e : entries)
    written.push_back({e.edge, e.junction, Bytes{e.flags}});
  return adjacency_record_bytes(written, turns);
}

Bytes turn_record(std::uint32_t eid, std::uint32_t first, std::uint32_t last, Byte flags)
{
  Bytes out;
  put_int(out, eid);
  put_int(out, first);
  put_int(out, last);
  out.push_back(flags);
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
  Bytes out;
  for (const Bytes& part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

template <typename T>
Bytes values(std::initializer_list<T> list)
{
  Bytes out;
  for (T v : list)
    put(out, v);
  return out;
}

// The records of each junction and the offsets section over them.
void set_adjacencies(Index_files& f, const std::vector<Bytes>& records)
{
  Bytes all;
  Bytes offsets;
  put<std::int32_t>(offsets, 0);
  for (const Bytes& record : records) {
    all.insert(all.end(), record.begin(), record.end());
    put<std::int32_t>(offsets, static_cast<std::int32_t>(all.size()));
  }
  f.contents[0] = all;
  f.contents[1] = offsets;
  f.max_adjacency_record_bytes = static_cast<std::int32_t>(all.size());
  f.mapped_adjacency_bytes = static_cast<std::int32_t>(all.size());
}

std::vector<Bytes> city_records()
{
  // Turn 1 (from edge 2 along into entry 2, edge 3) is open; the two-part
  // turn 2 (entry 1 to entry 3, edge 4) is restricted by id 6.
  const Bytes turns = concat({turn_record(1, 2, 2, 0x04), turn_record(2, 1, 3, 0x01 | 1 << 3)});
  return {
      adjacency_record({{1, 2, from_junction | ends_group | no_edge_bits},
                        {2, 3, ends_group | junction_bit},
                        {3, 4, from_junction},
                        {4, 5, from_junction | ends_group | backward_bit}},
                       turns),
      adjacency_record({{1, 1, ends_group | no_edge_bits}}),
      Bytes(),
      adjacency_record({{3, 1, ends_group | no_edge_bits}, {5, 5, from_junction | ends_group}}),
      adjacency_record({{4, 1, no_edge_bits}, {5, 4, ends_group | forward_bit}}),
  };
}

Bytes edge_chains()
{
  // Object 10: junctions 2, 1, 4, 5 at 0, 0.25, 0.75, 1; leaves 1 (opens),
  // 2 (closes) and 3, then hyperedge 4.
  Bytes chain_a = values<std::int32_t>({0});
  chain_a.push_back(0x01 | 0x02 << 2 | 0x00 << 4 | 0x03 << 6);
  put_int(chain_a, 4 - 2);
  for (std::uint32_t v : {4 - 1, 4 - 2, 4 - 3, 4})
    put_int(chain_a, v);
  for (std::uint32_t v : {5 - 2, 5 - 1, 5 - 4, 5})
    put_int(chain_a, v);
  put<float>(chain_a, 0.25f);
  put<float>(chain_a, 0.75f);
  // Object 11: edge 5 from junction 5 to junction 3.
  Bytes chain_b = values<std::int32_t>({1});
  chain_b.push_back(0x03 | 1 << 2);
  put_int(chain_b, 5);
  put_int(chain_b, 5);
  put_int(chain_b, 5 - 3);
  return concat({chain_a, chain_b});
}

Index_files city()
{
  Index_files f;
  f.max_junction_eid = 5;
  f.max_edge_eid = 5;
  f.max_turn_eid = 2;
  f.max_valence = 4;
  f.junction_ranges = {{3, 0}, {5, 1}};
  f.edge_ranges = {{2, 1}, {4, 2}};
  f.junction_restrictions = {8};
  f.edge_restrictions = {9};
  f.turn_restrictions = {6};
  // Junctions: a flag that is always false, a byte. Edges: a double and a
  // coded double. Turns: a flag and a constant integer.
  f.weight_defs = {
      {{weight_def_bytes(1, 0, {}), weight_def_bytes(2, 0, {0, 255})},
       {concat({Bytes{4}, values<std::int32_t>({2}), values<double>({0, 100})}),
        concat({Bytes{4 | 1 << 3}, values<std::int32_t>({3}), values<double>({0.5, 1.5, 2.5})})},
       {weight_def_bytes(1, 0, {}, false, true), weight_def_bytes(2, 1, {77})}}};
  f.sources = {{0, 1, 5}, {1, 10, 11}, {2, 1, 2}};
  f.sparse_counts = {0, 2, 0};
  f.sparse_flags = {0, 1, 0};
  set_adjacencies(f, city_records());
  f.contents[2] = Bytes{10, 20, 30, 40, 50};
  Bytes edge_records;
  for (int e = 1; e <= 5; ++e) {
    edge_records.push_back(static_cast<Byte>(e % 3));
    put<double>(edge_records, e * 1.5);
  }
  f.contents[3] = edge_records;
  f.contents[4] = Bytes{0, 1};
  // Profiles: block base -1; edge 1 along at 1 (record 0, one id for the
  // week), edge 2 along at 5 (record 1, an id per day), against at 1.
  Bytes profiles{0x00, 0x10, 33, 0x80, 0xFF, 0xFF};
  for (std::uint16_t day = 0; day < 7; ++day)
    put<std::uint16_t>(profiles, static_cast<std::uint16_t>(day + 1));
  f.contents[5] = profiles;
  f.contents[6] = values<std::int32_t>({-1});
  f.contents[7] = Bytes{1, 0, 5, 1, 0, 0, 0, 0, 0, 0};
  const Bytes chains = edge_chains();
  f.contents[8] = chains;
  f.max_edge_chain_record_bytes = 24;
  f.mapped_edge_chain_bytes = static_cast<std::int32_t>(chains.size());
  f.mapped_profile_bytes = static_cast<std::int32_t>(profiles.size());
  const std::int32_t chain_b = 22;
  f.contents[9] = values<std::int32_t>({0, 0, 0, 0, chain_b});
  f.contents[10] = values<std::int32_t>({0, 1, 2, 3, -1});
  f.contents[11] = values<std::int32_t>({1, 2, 3, 4, 0});
  f.contents[12] = values<std::int32_t>({0, 1, 1, 5});
  f.contents[13] = values<std::int32_t>({0, 1});
  f.contents[14] = values<std::int32_t>({1, 2, 1});
  f.contents[15] = values<std::int32_t>({0, 1, 3});
  return f;
}

struct Opened {
  Temp_dir dir;
  Schema schema;
  File_sections sections;
  explicit Opened(const Index_files& files, std::int64_t cap = -1)
  {
    write_files(dir.base(), files);
    Cap_guard guard(cap);
    Network_index::open(dir.base(), schema, sections);
  }
};

struct Answer {
  std::int32_t edge, junction, turn, hierarchy;
  bool along, junction_restricted;
  bool operator==(const Answer& o) const
  {
    return edge == o.edge && junction == o.junction && turn == o.turn && hierarchy == o.hierarchy &&
           along == o.along && junction_restricted == o.junction_restricted;
  }
};

std::ostream& operator<<(std::ostream& out, const Answer& a)
{
  return out << "{" << a.edge << " " << a.junction << " " << a.turn << " " << a.hierarchy << " "
             << a.along << " " << a.junction_restricted << "}";
}

struct Query {
  std::int32_t at;
  std::int32_t from = 0;
  bool from_along = true;
  std::int32_t turn_start = 0;
  bool turn_start_along = true;
  bool forward = true;
  std::int32_t max_hierarchy = 10;
};

std::vector<Answer> ask(Network_index& index, const Query& q, bool* turn_restricted = nullptr)
{
  std::int32_t count = -1;
  const Network_index::Fast_adjacency* first = nullptr;
  bool restricted = true;
  index.query_adjacencies(q.at, q.from, q.from_along, q.turn_start, q.turn_start_along, q.forward,
                          q.max_hierarchy, count, first, restricted);
  if (turn_restricted)
    *turn_restricted = restricted;
  EXPECT_EQ(count == 0, first == nullptr);
  std::vector<Answer> answers;
  for (std::int32_t i = 0; i < count; ++i)
    answers.push_back({first[i].adjacent_edge_eid, first[i].adjacent_junction_eid,
                       first[i].turn_eid, first[i].edge_hierarchy_value, first[i].is_along,
                       first[i].junction_restricted});
  return answers;
}

} // namespace

TEST(Network_index_queries, adjacencies_apply_restrictions_hierarchy_and_turns)
{
  for (std::int64_t cap : {std::int64_t{-1}, std::int64_t{0}}) {
    Opened net(city(), cap);
    Network_index index(net.schema, net.sections);
    std::vector<std::int32_t> unmatched_j, unmatched_e, unmatched_t;
    index.set_in_use_restrictions({8, 1}, {9}, {6, 2}, unmatched_j, unmatched_e, unmatched_t);
    EXPECT_EQ(std::vector<std::int32_t>{1}, unmatched_j);
    EXPECT_TRUE(unmatched_e.empty());
    EXPECT_EQ(std::vector<std::int32_t>{2}, unmatched_t);

    const Answer e1{1, 2, -1, 1, true, false}, e2{2, 3, -1, 1, false, true},
        e3{3, 4, -1, 2, true, false}, e4{4, 5, -1, 2, true, false};
    // Forward: edge 4's restriction is of the other direction.
    EXPECT_EQ((std::vector<Answer>{e1, e2, e3, e4}), ask(index, {1}));
    // Backward: edge 4 is restricted, the directions turn round.
    EXPECT_EQ((std::vector<Answer>{{1, 2, -1, 1, false, false},
                                   {2, 3, -1, 1, true, true},
                                   {3, 4, -1, 2, false, false}}),
              ask(index, {1, 0, true, 0, true, false}));
    // Hierarchy 1 leaves out levels 2; edge 5 (beyond the ranges) stays.
    EXPECT_EQ((std::vector<Answer>{e1, e2}), ask(index, {1, 0, true, 0, true, true, 1}));
    EXPECT_EQ((std::vector<Answer>{{5, 5, -1, -1, true, false}}),
              ask(index, {4, 0, true, 0, true, true, 0}));
    // Turns from edge 2: the open one names its turn, the restricted one
    // removes its target.
    bool turn_restricted = false;
    Answer e3_turn = e3;
    e3_turn.turn = 1;
    EXPECT_EQ((std::vector<Answer>{e1, e2, e3_turn}),
              ask(index, {1, 0, true, 2, true, true}, &turn_restricted));
    EXPECT_TRUE(turn_restricted);
    ask(index, {1}, &turn_restricted);
    EXPECT_FALSE(turn_restricted);
    // Without restrictions in use nothing is restricted.
    Network_index plain(net.schema, net.sections);
    EXPECT_EQ(4u, ask(plain, {1, 0, true, 2, true, true}).size());
    EXPECT_EQ(-1, ask(plain, {1})[1].turn);
    EXPECT_FALSE(ask(plain, {1})[1].junction_restricted);

    // Equal offsets: no adjacencies, whatever is asked.
    EXPECT_TRUE(ask(index, {3, 2, true}).empty());
  }
}

TEST(Network_index_queries, the_backtrack_policy_decides_the_arrival_group)
{
  Opened net(city());
  Network_index index(net.schema, net.sections);
  // Arrivals: along edge 1 at dead end 2 (one group), along edge 3 at
  // junction 4 (two groups), along edge 2 at junction 1 (three groups).
  struct Case {
    std::int32_t policy;
    bool dead_end, two_groups, intersection;
  } cases[] = {{0, false, false, false}, {1, true, false, false}, {2, false, false, true},
               {3, true, false, true},   {4, true, true, true},   {-1, true, true, true}};
  for (const Case& c : cases) {
    index.set_backtrack_policy(c.policy);
    const auto returns = [&](const Query& q, std::int32_t edge) {
      for (const Answer& a : ask(index, q))
        if (a.edge == edge)
          return true;
      return false;
    };
    EXPECT_EQ(c.dead_end, returns({2, 1, true}, 1)) << c.policy;
    EXPECT_EQ(c.two_groups, returns({4, 3, true}, 3)) << c.policy;
    EXPECT_EQ(c.intersection, returns({1, 2, true}, 2)) << c.policy;
    // Only the arrival's group goes: the other groups stay.
    EXPECT_TRUE(returns({4, 3, true}, 5)) << c.policy;
    EXPECT_TRUE(returns({1, 2, true}, 1)) << c.policy;
  }
  // Along edge 1 into junction 1 is not how edge 1 meets junction 1.
  index.set_backtrack_policy(3);
  expect_failure<Common::Invalid_argument_exception>(
      [&] {
        ask(index, {1, 1, true});
      },
      "Network_index::decode_adjacencies");
  expect_failure<Common::Invalid_argument_exception>(
      [&] {
        ask(index, {1, 5, true});
      },
      "Network_index::decode_adjacencies");
  // Backward from edge 1 against: the arrival is edge 1's entry again.
  EXPECT_EQ(4u, ask(index, {1, 1, true, 0, true, false}).size());
}

TEST(Network_index_queries, damaged_adjacency_records_are_corrupt)
{
  struct Case {
    const char* label;
    Bytes record;
    Query query;
  } cases[] = {
      {"edge twice the same way",
       adjacency_record({{1, 2, from_junction | ends_group}, {1, 3, from_junction | ends_group}}),
       {1, 1, false}},
      {"turn start twice",
       adjacency_record({{2, 2, ends_group}, {2, 3, ends_group}}),
       {1, 0, true, 2, true}},
      {"arrival after the last group",
       adjacency_record({{1, 2, ends_group}, {2, 3, from_junction}}),
       {1, 2, false}},
      {"turn target past the entries",
       adjacency_record({{1, 2, ends_group}, {2, 3, ends_group}}, turn_record(1, 1, 9, 0x04)),
       {1, 0, true, 1, true}},
  };
  for (const Case& c : cases) {
    Index_files f = city();
    std::vector<Bytes> records = city_records();
    records[0] = c.record;
    set_adjacencies(f, records);
    Opened net(f);
    Network_index index(net.schema, net.sections);
    expect_failure<Transportation_network_corrupt_exception>(
        [&] { ask(index, c.query); }, "Network_index::decode_adjacencies", c.label);
  }
}

TEST(Network_index_queries, weights_read_constants_bits_codes_and_values)
{
  for (std::int64_t cap : {std::int64_t{-1}, std::int64_t{0}}) {
    Opened net(city(), cap);
    Network_index index(net.schema, net.sections);
    EXPECT_TRUE(index.is_constant_false_weight_value(0, 0));
    EXPECT_FALSE(index.is_constant_false_weight_value(0, 1));
    EXPECT_FALSE(index.is_constant_false_weight_value(2, 0));
    EXPECT_FALSE(index.is_constant_false_weight_value(2, 1));
    for (std::int32_t j = 1; j <= 5; ++j) {
      EXPECT_FALSE(index.get_junction_boolean_weight_value(j, 0));
      EXPECT_EQ(j * 10, index.get_junction_integer_weight_value(j, 1));
    }
    const double codes[] = {0.5, 1.5, 2.5};
    for (std::int32_t e = 1; e <= 5; ++e) {
      EXPECT_EQ(e * 1.5, index.get_edge_double_weight_value(e, 0));
      EXPECT_EQ(codes[e % 3], index.get_edge_double_weight_value(e, 1));
    }
    EXPECT_FALSE(index.get_turn_boolean_weight_value(1, 0));
    EXPECT_TRUE(index.get_turn_boolean_weight_value(2, 0));
    EXPECT_EQ(77, index.get_turn_integer_weight_value(2, 1));
    EXPECT_EQ(1, index.get_edge_hierarchy_value(2));
    EXPECT_EQ(-1, index.get_edge_hierarchy_value(5));
    EXPECT_EQ(2, index.get_max_edge_hierarchy_value());
  }
}

// A network whose junctions have no weights at all: every reader gives
// zero, with nothing of the (empty) junction records read.
TEST(Network_index_queries, weights_an_element_type_lacks_read_as_zero)
{
  Index_files f = city();
  f.weight_defs[0] = {weight_def_bytes(0, 0, {}), weight_def_bytes(0, 0, {})};
  f.contents[2] = Bytes{};
  for (std::int64_t cap : {std::int64_t{-1}, std::int64_t{0}}) {
    Opened net(f, cap);
    Network_index index(net.schema, net.sections);
    for (std::int32_t j = 1; j <= 5; ++j)
      for (std::int32_t w = 0; w < 2; ++w) {
        EXPECT_FALSE(index.get_junction_boolean_weight_value(j, w));
        EXPECT_EQ(0, index.get_junction_integer_weight_value(j, w));
        EXPECT_EQ(0.0f, index.get_junction_float_weight_value(j, w));
        EXPECT_EQ(0.0, index.get_junction_double_weight_value(j, w));
      }
    // The other element types keep their values.
    EXPECT_EQ(1.5, index.get_edge_double_weight_value(1, 0));
    EXPECT_EQ(77, index.get_turn_integer_weight_value(2, 1));
  }
}

TEST(Network_index_queries, source_objects_both_ways)
{
  for (std::int64_t cap : {std::int64_t{-1}, std::int64_t{0}}) {
    Opened net(city(), cap);
    Network_index index(net.schema, net.sections);
    std::int32_t source = 0, oid = 0;
    index.get_junction_source_oid(3, source, oid);
    EXPECT_EQ(0, source);
    EXPECT_EQ(3, oid);
    index.get_junction_source_oid(5, source, oid);
    EXPECT_EQ(-1, source);
    EXPECT_EQ(-1, oid);
    index.get_edge_source_oid(2, source, oid);
    EXPECT_EQ(1, source);
    EXPECT_EQ(10, oid);
    index.get_edge_source_oid(5, source, oid);
    EXPECT_EQ(11, oid);
    index.get_turn_source_oid(2, source, oid);
    EXPECT_EQ(2, source);
    EXPECT_EQ(2, oid);

    EXPECT_EQ(2, index.get_eid_for_junction_source_oid(0, 2));
    // A dense entry of 0 names no junction.
    EXPECT_EQ(-1, index.get_eid_for_junction_source_oid(0, 5));
    EXPECT_EQ(std::vector<std::int32_t>{1}, index.get_eids_for_turn_source_oid(2, 1));
    EXPECT_EQ((std::vector<std::int32_t>{2, 1}), index.get_eids_for_turn_source_oid(2, 2));

    struct Bad {
      std::int32_t source, oid;
    } bad[] = {{1, 10}, {0, 0}, {0, 6}, {3, 1}, {-1, 1}};
    for (const Bad& b : bad)
      expect_failure<Common::Invalid_argument_exception>(
          [&] { index.get_eid_for_junction_source_oid(b.source, b.oid); },
          "Network_index::get_eid_for_junction_source_oid");
    expect_failure<Common::Invalid_argument_exception>(
        [&] { index.get_eids_for_turn_source_oid(0, 1); },
        "Network_index::get_eids_for_turn_source_oid");
    std::vector<Network_index::Edge_info> infos;
    expect_failure<Common::Invalid_argument_exception>(
        [&] { index.get_edge_infos_for_source_oid(2, 1, true, infos); },
        "Network_index::get_edge_infos_for_source_oid");
  }
}

TEST(Network_index_queries, edge_chains_give_leaves_then_hyperedges)
{
  for (std::int64_t cap : {std::int64_t{-1}, std::int64_t{0}}) {
    Opened net(city(), cap);
    Network_index index(net.schema, net.sections);
    std::vector<Network_index::Edge_info> infos;
    index.get_edge_infos_for_source_oid(1, 10, false, infos);
    const auto as_tuples = [](const std::vector<Network_index::Edge_info>& list) {
      std::vector<std::tuple<int, int, int, double, double>> out;
      for (const auto& i : list)
        out.emplace_back(i.edge_eid, i.from_junction_eid, i.to_junction_eid, i.from_position,
                         i.to_position);
      return out;
    };
    using T = std::tuple<int, int, int, double, double>;
    EXPECT_EQ((std::vector<T>{{1, 2, 1, 0.0, 0.25}, {2, 1, 4, 0.25, 0.75}, {3, 4, 5, 0.75, 1.0}}),
              as_tuples(infos));
    index.get_edge_infos_for_source_oid(1, 10, true, infos);
    EXPECT_EQ((std::vector<T>{{1, 2, 1, 0.0, 0.25},
                              {2, 1, 4, 0.25, 0.75},
                              {3, 4, 5, 0.75, 1.0},
                              {4, 2, 4, 0.0, 0.75}}),
              as_tuples(infos));
    index.get_edge_infos_for_source_oid(1, 11, true, infos);
    EXPECT_EQ((std::vector<T>{{5, 5, 3, 0.0, 1.0}}), as_tuples(infos));

    std::vector<std::int32_t> children;
    std::vector<double> positions;
    index.get_hyperedge_children(4, children, positions);
    EXPECT_EQ((std::vector<std::int32_t>{1, 2}), children);
    EXPECT_EQ((std::vector<double>{0.0, 0.25, 0.75}), positions);
  }
  // An edge whose chain does not list it has no children to give.
  Index_files misplaced = city();
  misplaced.contents[9] = values<std::int32_t>({0, 0, 0, 0, 0});
  Opened net(misplaced);
  Network_index index(net.schema, net.sections);
  std::vector<std::int32_t> children;
  std::vector<double> positions;
  expect_failure<Common::Invalid_argument_exception>(
      [&] { index.get_hyperedge_children(5, children, positions); },
      "Network_index::get_hyperedge_children");
}

TEST(Network_index_queries, profiles_per_edge_direction_and_day)
{
  Opened net(city());
  Network_index index(net.schema, net.sections);
  double seconds = 0;
  std::int32_t id = 0;
  index.get_historical_profile(1, true, 4, seconds, id);
  EXPECT_EQ(33, id);
  EXPECT_EQ(std::ldexp(1.0, net.schema.historical_profile_codec.get_power()), seconds);
  index.get_historical_profile(1, false, 4, seconds, id);
  EXPECT_EQ(std::numeric_limits<double>::lowest(), seconds);
  EXPECT_EQ(-1, id);
  for (std::int32_t day = 0; day < 7; ++day) {
    index.get_historical_profile(2, true, day, seconds, id);
    EXPECT_EQ(day + 1, id);
    EXPECT_EQ(-1.0, seconds);
  }
  index.get_historical_profile(2, false, 0, seconds, id);
  EXPECT_EQ(33, id);
}

TEST(Network_index_queries, lists_and_offsets_past_their_sections_are_corrupt)
{
  struct Case {
    const char* label;
    std::size_t section;
    Bytes content;
    const char* message;
  } cases[] = {
      {"turn list past its section", 15, values<std::int32_t>({0, 1, 9}),
       "Network_index::get_eids_for_turn_source_oid"},
      {"turn list backwards", 15, values<std::int32_t>({0, 2, 1}),
       "Network_index::get_eids_for_turn_source_oid"},
      {"chain offset past the records", 9, values<std::int32_t>({0, 0, 0, 0, 500}),
       "Network_index::get_edge_source_oid"},
      {"profile past its records", 6, values<std::int32_t>({100}),
       "Network_index::get_historical_profile"},
  };
  for (const Case& c : cases) {
    Index_files f = city();
    f.contents[c.section] = c.content;
    Opened net(f);
    Network_index index(net.schema, net.sections);
    std::int32_t source = 0, oid = 0, id = 0;
    double seconds = 0;
    expect_failure<Transportation_network_corrupt_exception>(
        [&] {
          if (c.section == 15)
            index.get_eids_for_turn_source_oid(2, 2);
          else if (c.section == 9)
            index.get_edge_source_oid(5, source, oid);
          else
            index.get_historical_profile(1, true, 0, seconds, id);
        },
        c.message, c.label);
  }
}

// Many indexes over the same sections from several threads: each answers
// as a lone index does, through the mapping and through the streams.
TEST(Network_index_queries_concurrency, indexes_on_shared_sections_answer_alike)
{
  for (std::int64_t cap : {std::int64_t{-1}, std::int64_t{0}}) {
    Opened net(city(), cap);
    const int queries = cap < 0 ? 100000 : 10000;
    // The lone index's answers for every junction and edge.
    Network_index lone(net.schema, net.sections);
    std::vector<std::vector<Answer>> adjacencies;
    for (std::int32_t j = 1; j <= 5; ++j)
      adjacencies.push_back(ask(lone, {j}));
    std::vector<double> costs;
    for (std::int32_t e = 1; e <= 5; ++e)
      costs.push_back(lone.get_edge_double_weight_value(e, 1));

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] {
        Network_index index(net.schema, net.sections);
        std::mt19937 random(static_cast<unsigned>(t));
        std::vector<Network_index::Edge_info> infos;
        for (int q = 0; q < queries; ++q) {
          const auto j = static_cast<std::int32_t>(random() % 5 + 1);
          const auto e = static_cast<std::int32_t>(random() % 5 + 1);
          std::int32_t count = 0;
          const Network_index::Fast_adjacency* first = nullptr;
          bool restricted = false;
          index.query_adjacencies(j, 0, true, 0, true, true, 10, count, first, restricted);
          if (count !=
                  static_cast<std::int32_t>(adjacencies[static_cast<std::size_t>(j - 1)].size()) ||
              (count > 0 &&
               first[0].adjacent_edge_eid != adjacencies[static_cast<std::size_t>(j - 1)][0].edge))
            ++wrong;
          if (index.get_edge_double_weight_value(e, 1) != costs[static_cast<std::size_t>(e - 1)])
            ++wrong;
          if (q % 16 == 0) {
            index.get_edge_infos_for_source_oid(1, 10, true, infos);
            if (infos.size() != 4)
              ++wrong;
          }
        }
      });
    for (std::thread& thread : threads)
      thread.join();
    EXPECT_EQ(0, wrong.load()) << cap;
  }
}
