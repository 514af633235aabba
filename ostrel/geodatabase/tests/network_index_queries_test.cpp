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

#include <gtest/gtest.h>

#include "network_index_queries_fixture.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using namespace Wexo_ostrel::Geodatabase::Memory_mapped_network_index;
using namespace network_index_test;

namespace {

std::ostream& operator<<(std::ostream& out, const Answer& a)
{
  return out << "{" << a.edge << " " << a.junction << " " << a.turn << " " << a.hierarchy << " "
             << a.along << " " << a.junction_restricted << "}";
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

// A list cut short among sound ones: plain queries of it are corrupt in
// every mapping, and the other junctions answer as on the sound network.
TEST(Network_index_queries, a_list_cut_short_is_corrupt_beside_sound_ones)
{
  for (std::int64_t cap : {std::int64_t{-1}, std::int64_t{0}}) {
    Opened sound(city(), cap);
    Network_index reference(sound.schema, sound.sections);
    Index_files f = city();
    std::vector<Bytes> records = city_records();
    records[1].pop_back();
    set_adjacencies(f, records);
    Opened net(f, cap);
    Network_index index(net.schema, net.sections);
    for (std::int32_t j : {1, 3, 4, 5, 1})
      for (bool forward : {true, false})
        EXPECT_EQ(ask(reference, {j, 0, true, 0, true, forward}),
                  ask(index, {j, 0, true, 0, true, forward}))
            << cap << " " << j;
    for (int twice = 0; twice < 2; ++twice)
      expect_failure<Transportation_network_corrupt_exception>(
          [&] { ask(index, {2}); }, "Jtopo_rec_list_decoder::decode", std::to_string(cap));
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
