// Fixtures shared by network_index_queries_test.cpp and network_index_queries_concurrency_test.cpp.
#pragma once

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

// One incident edge as the tests spell it out: the edge, the junction at its other end and exactly
// one flag byte, so a record needing two flag bytes cannot be built from these.
struct Entry {
  std::int32_t edge;
  std::int32_t junction;
  Byte flags;
};

// Entry order carries meaning: ends_group closes the run of entries up to and including its own,
// and turn records refer to entries by position.
inline Bytes adjacency_record(const std::vector<Entry>& entries, const Bytes& turns = {})
{
  std::vector<Adjacency_entry> written;
  for (const Entry& e : entries)
    written.push_back({e.edge, e.junction, Bytes{e.flags}});
  return adjacency_record_bytes(written, turns);
}

// Here first and last are positions in the junction's entry list, counted from 0, so 3 names the
// fourth entry. Nothing is checked, which lets a test name entry 9 in a list of two.
inline Bytes turn_record(std::uint32_t eid, std::uint32_t first, std::uint32_t last, Byte flags)
{
  Bytes out;
  put_int(out, eid);
  put_int(out, first);
  put_int(out, last);
  out.push_back(flags);
  return out;
}

inline Bytes concat(std::initializer_list<Bytes> parts)
{
  Bytes out;
  for (const Bytes& part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Callers spell out T because it fixes the width written: {0, 100} takes 8 bytes as std::int32_t
// but 16 as double.
template <typename T>
inline Bytes values(std::initializer_list<T> list)
{
  Bytes out;
  for (T v : list)
    put(out, v);
  return out;
}

// The records of each junction and the offsets section over them.
inline void set_adjacencies(Index_files& f, const std::vector<Bytes>& records)
{
  Bytes all;
  Bytes offsets;
  // With this leading 0, junction n lies between offsets n - 1 and n. An empty record repeats the
  // offset before it, which is how junction 3 gets no adjacencies.
  put<std::int32_t>(offsets, 0);
  for (const Bytes& record : records) {
    all.insert(all.end(), record.begin(), record.end());
    put<std::int32_t>(offsets, static_cast<std::int32_t>(all.size()));
  }
  f.contents[0] = all;
  f.contents[1] = offsets;
  // The length of all records together is a valid upper bound for a single one, so it need not be
  // recomputed when a test swaps a record.
  f.max_adjacency_record_bytes = static_cast<std::int32_t>(all.size());
  f.mapped_adjacency_bytes = static_cast<std::int32_t>(all.size());
}

inline std::vector<Bytes> city_records()
{
  // Turn 1 (from edge 2 along into entry 2, edge 3) is open; the two-part
  // turn 2 (entry 1 to entry 3, edge 4) is restricted by id 6.
  const Bytes turns = concat({turn_record(1, 2, 2, 0x04), turn_record(2, 1, 3, 0x01 | 1 << 3)});
  // Element 0 belongs to junction 1. Its ends_group bits fall on edges 1, 2 and 4, so edges 3 and
  // 4 share the third group.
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

// Each put_int here takes one byte, so chain_a is 4 + 1 + 1 + 4 + 4 + 8 = 22 bytes long. city()
// relies on that number as the offset of chain_b; a change to chain_a's length must be carried
// over there.
inline Bytes edge_chains()
{
  // Object 10: junctions 2, 1, 4, 5 at 0, 0.25, 0.75, 1; leaves 1 (opens),
  // 2 (closes) and 3, then hyperedge 4.
  Bytes chain_a = values<std::int32_t>({0});
  // Four two-bit codes packed from the low end: 1, 2, 0 and 3 make 0xC9.
  chain_a.push_back(0x01 | 0x02 << 2 | 0x00 << 4 | 0x03 << 6);
  put_int(chain_a, 4 - 2);
  for (std::uint32_t v : {4 - 1, 4 - 2, 4 - 3, 4})
    put_int(chain_a, v);
  // The last junction is written whole and the others as their distance below it: 2, 1, 4, 5
  // become 3, 4, 1, 5.
  for (std::uint32_t v : {5 - 2, 5 - 1, 5 - 4, 5})
    put_int(chain_a, v);
  // Only the inner positions are stored; queries supply 0 and 1 for the ends. Both values are
  // exact as floats, so tests can compare them for equality.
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

inline Index_files city()
{
  Index_files f;
  f.max_junction_eid = 5;
  f.max_edge_eid = 5;
  f.max_turn_eid = 2;
  f.max_valence = 4;
  f.junction_ranges = {{3, 0}, {5, 1}};
  // Pairs of last eid and level: edges 1 and 2 get level 1, 3 and 4 level 2, and edge 5 is past
  // the last range and reads as -1.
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
  // Source id, then its lowest and highest object id: source 0 accepts 1 to 5 and refuses 0 and 6.
  f.sources = {{0, 1, 5}, {1, 10, 11}, {2, 1, 2}};
  f.sparse_counts = {0, 2, 0};
  f.sparse_flags = {0, 1, 0};
  set_adjacencies(f, city_records());
  f.contents[2] = Bytes{10, 20, 30, 40, 50};
  Bytes edge_records;
  // Nine bytes per edge, the code first and the double unaligned at offset 1. Edge 4 gets code 1,
  // which reads as 1.5, and the double 6.0.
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
  // Two bytes per edge, along then against, added to the block base to give a byte offset into the
  // profiles: 5 - 1 = 4 is where the second record starts. A 0 means no profile in that direction.
  f.contents[7] = Bytes{1, 0, 5, 1, 0, 0, 0, 0, 0, 0};
  const Bytes chains = edge_chains();
  f.contents[8] = chains;
  f.max_edge_chain_record_bytes = 24;
  f.mapped_edge_chain_bytes = static_cast<std::int32_t>(chains.size());
  f.mapped_profile_bytes = static_cast<std::int32_t>(profiles.size());
  const std::int32_t chain_b = 22;
  // Edges 1 to 4 share the chain at 0; only edge 5 uses the second.
  f.contents[9] = values<std::int32_t>({0, 0, 0, 0, chain_b});
  f.contents[10] = values<std::int32_t>({0, 1, 2, 3, -1});
  // Object id to junction eid, where 0 means none; the section before it goes the other way and
  // marks junction 5 with -1.
  f.contents[11] = values<std::int32_t>({1, 2, 3, 4, 0});
  f.contents[12] = values<std::int32_t>({0, 1, 1, 5});
  f.contents[13] = values<std::int32_t>({0, 1});
  f.contents[14] = values<std::int32_t>({1, 2, 1});
  // Bounds into the turn list above: object 1 owns [0, 1), turn 1, and object 2 owns [1, 3), turns
  // 2 and 1 in that order.
  f.contents[15] = values<std::int32_t>({0, 1, 3});
  return f;
}

// Members are destroyed in reverse order, so sections goes before the directory holding its files.
struct Opened {
  Temp_dir dir;
  Schema schema;
  File_sections sections;
  explicit Opened(const Index_files& files, std::int64_t cap = -1)
  {
    write_files(dir.base(), files);
    // The guard must be alive while open runs, as the cap decides what gets mapped: -1 maps the
    // sections whole, 0 leaves them to streams.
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

// Tests fill this by position, so the field order must stay. An edge of 0 in from or turn_start
// means none, and the default limit of 10 lies above both levels of the city.
struct Query {
  std::int32_t at;
  std::int32_t from = 0;
  bool from_along = true;
  std::int32_t turn_start = 0;
  bool turn_start_along = true;
  bool forward = true;
  std::int32_t max_hierarchy = 10;
};

// Copies the adjacencies out, so callers keep no pointer into the index. The outputs start at
// values a plain query must overwrite.
inline std::vector<Answer> ask(Network_index& index, const Query& q,
                               bool* turn_restricted = nullptr)
{
  std::int32_t count = -1;
  const Network_index::Fast_adjacency* first = nullptr;
  bool restricted = true;
  index.query_adjacencies(q.at, q.from, q.from_along, q.turn_start, q.turn_start_along, q.forward,
                          q.max_hierarchy, count, first, restricted);
  if (turn_restricted)
    *turn_restricted = restricted;
  // The pointer is null exactly when nothing is found; a count left at -1 beside a null pointer
  // fails here too.
  EXPECT_EQ(count == 0, first == nullptr);
  std::vector<Answer> answers;
  for (std::int32_t i = 0; i < count; ++i)
    answers.push_back({first[i].adjacent_edge_eid, first[i].adjacent_junction_eid,
                       first[i].turn_eid, first[i].edge_hierarchy_value, first[i].is_along,
                       first[i].junction_restricted});
  return answers;
}

} // namespace
