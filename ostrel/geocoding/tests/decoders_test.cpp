// The index decoders: symbols and their differences, base, running sums,
// repeats, scales and end values, trees and tables, number arrays of both
// versions and string arrays, raw and compressed, with the malformed
// streams they refuse. Round trips read arrays of up to 200,000 values
// that the writer encoded.
#include "index_test_support.h"

#include "storage/array_deserializer.h"
#include "storage/bit_stream.h"
#include "storage/numlen_decompressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <stdexcept>

using namespace Wexo_ostrel::Geocoding;
using index_test::Bit_builder;
using index_test::Memory_stream;

namespace {

struct Header {
  bool repeat = false;
  std::optional<std::uint64_t> end, base, scale;
  int version = 0;
  // Internal nodes' children (two per node), then the leaf values.
  std::vector<std::uint32_t> children;
  std::vector<std::uint32_t> leaves;
  unsigned leaf_bit_len = 4;
  // Without direct codes: the symbol table, fixed or variable form.
  std::optional<std::vector<std::uint32_t>> table;
  bool variable_table = false;
};

void write_header(Bit_builder& b, const Header& h)
{
  b.bit(h.repeat);
  for (const auto* field : {&h.end, &h.base, &h.scale}) {
    b.bit(field->has_value());
    if (*field)
      b.group(**field, 5);
  }
  b.bit(!h.table);
  auto leafs = static_cast<std::uint32_t>(h.leaves.size());
  if (h.version == 0)
    b.value(leafs, 32).value(h.leaf_bit_len, 32);
  else
    b.group(leafs, 5).group(h.leaf_bit_len, 5);
  std::uint32_t nodes = leafs - 1;
  unsigned node_bits = 1;
  if (nodes != 0)
    for (node_bits = 0; (2ULL * nodes) >> node_bits; ++node_bits) {
    }
  for (std::uint32_t c : h.children)
    b.value(c, node_bits);
  for (std::uint32_t v : h.leaves)
    b.value(v, h.leaf_bit_len);
  if (!h.table)
    return;
  b.group(h.table->size(), 5);
  if (h.version == 0)
    b.bit(!h.variable_table);
  if (!h.variable_table) {
    for (std::uint32_t e : *h.table)
      b.group(e, 5);
    return;
  }
  auto bit_length = [](std::uint32_t v) {
    unsigned n = 0;
    for (; v >> n; ++n) {
    }
    return n;
  };
  unsigned area = 0;
  for (std::uint32_t e : *h.table)
    area += (bit_length(e) + 7) / 8;
  b.group(area, 5);
  unsigned length = 0;
  for (std::uint32_t e : *h.table) {
    unsigned next = bit_length(e);
    b.bit(next < length).group(next > length ? next - length : length - next, 5);
    length = next;
    b.value(e, next);
  }
}

Header one_leaf(std::uint32_t symbol)
{
  Header h;
  h.leaves = {symbol};
  h.base = 0;
  return h;
}

// Leaf 0 on bit 0, leaf 1 on bit 1.
Header two_leaves(std::uint32_t on_zero, std::uint32_t on_one)
{
  Header h;
  h.children = {1, 2};
  h.leaves = {on_zero, on_one};
  return h;
}

std::shared_ptr<Bit_stream> bits_of(const Bit_builder& b)
{
  return std::make_shared<Bit_stream>(std::make_shared<Memory_stream>(b.bytes()));
}

template <typename T>
std::vector<T> decode(const Bit_builder& b, std::size_t count, int version = 0,
                      std::vector<bool>* ends = nullptr)
{
  auto bits = bits_of(b);
  Numlen_decompressor_dispatcher<T> decoder(*bits, version == 0 ? Compressor_version::version_0
                                                                : Compressor_version::version_1);
  decoder.start_processing();
  std::vector<T> out(count);
  for (auto& v : out) {
    Token<T> token;
    token.value = &v;
    decoder.process(token);
    if (ends)
      ends->push_back(token.end);
  }
  decoder.stop_processing();
  return out;
}

template <typename T>
void expect_invalid(const Bit_builder& b, std::size_t count)
{
  try {
    decode<T>(b, count);
    FAIL() << "accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalid array format");
  }
}

} // namespace

TEST(Index_decoders, symbols_give_their_differences)
{
  struct Row {
    std::uint32_t symbol;
    std::int32_t with_zero, with_one; // by the extra bit, where one is read
  };
  const Row rows[] = {{0, 0, 0}, {1, 1, 1}, {2, -2, -2},  {3, -1, -1},
                      {4, 2, 2}, {5, 3, 3}, {6, -4, -4},  {7, -3, -3},
                      {8, 4, 6}, {9, 5, 7}, {10, -6, -8}, {11, -5, -7}};
  for (const Row& row : rows) {
    for (int extra = 0; extra < 2; ++extra) {
      Bit_builder b;
      write_header(b, one_leaf(row.symbol));
      // The extra bit, then a marker that shows whether it was consumed.
      b.bit(extra != 0).value(0x5A, 8);
      auto bits = bits_of(b);
      Numlen_decompressor_dispatcher<std::uint32_t> decoder(*bits, Compressor_version::version_0);
      decoder.start_processing();
      auto value = static_cast<std::int32_t>(decoder.next());
      EXPECT_EQ(value, extra ? row.with_one : row.with_zero) << row.symbol;
      bool reads_extra = row.symbol >= 8;
      std::uint64_t rest = bits->read_value(reads_extra ? 8 : 9);
      EXPECT_EQ(rest, reads_extra ? 0x5Au : (0x5Au << 1 | static_cast<unsigned>(extra)))
          << row.symbol;
    }
  }
}

TEST(Index_decoders, one_leaf_tree_reads_no_bits)
{
  Header h = one_leaf(4);
  h.base.reset();
  Bit_builder b;
  write_header(b, h);
  b.value(0xC3, 8);
  auto bits = bits_of(b);
  Numlen_decompressor_dispatcher<std::uint32_t> decoder(*bits, Compressor_version::version_0);
  decoder.start_processing();
  for (std::uint32_t expected : {2u, 4u, 6u, 8u})
    EXPECT_EQ(decoder.next(), expected);
  EXPECT_EQ(bits->read_value(8), 0xC3u);
}

TEST(Index_decoders, base_flag_against_running_sums_repeats_scales_and_ends)
{
  struct Row {
    const char* what;
    Header header;
    std::vector<bool> stream_bits;
    std::vector<std::uint32_t> expected;
    std::vector<bool> ends;
  };
  Header base = two_leaves(4, 0);
  base.base = 10;
  Header running = two_leaves(4, 0);
  Header repeat = one_leaf(4);
  repeat.base.reset();
  repeat.repeat = true;
  repeat.scale = 3;
  Header end = two_leaves(0, 4);
  end.base = 0;
  end.end = 0;
  Row rows[] = {
      {"base + difference", base, {0, 0, 1, 0}, {12, 12, 10, 12}, {}},
      {"running sums from 0", running, {0, 0, 1, 0}, {2, 4, 4, 6}, {}},
      // Repeat bit 1: the previous unscaled value again, no symbol read.
      {"repeat and scale", repeat, {0, 1, 0, 1}, {6, 6, 12, 12}, {}},
      {"end flag on value 0", end, {0, 1, 0}, {0, 2, 0}, {true, false, true}},
  };
  for (Row& row : rows) {
    Bit_builder b;
    write_header(b, row.header);
    for (bool bit : row.stream_bits)
      b.bit(bit);
    std::vector<bool> ends;
    EXPECT_EQ(decode<std::uint32_t>(b, row.expected.size(), 0, &ends), row.expected) << row.what;
    if (!row.ends.empty()) {
      EXPECT_EQ(ends, row.ends) << row.what;
    }
  }
}

TEST(Index_decoders, symbol_tables_fixed_and_variable)
{
  // Three leaves: leaf 0 on bit 1, leaf 1 on 0 0, leaf 2 on 0 1.
  Header h;
  h.children = {1, 2, 3, 4};
  h.leaves = {0, 1, 2};
  h.leaf_bit_len = 2;
  h.base = 0;
  for (bool variable : {false, true}) {
    // A variable table whose first non-empty entry is the last: the empty
    // ones decode as symbol 0.
    h.table = std::vector<std::uint32_t>{0, 0, 9};
    h.variable_table = variable;
    Bit_builder b;
    write_header(b, h);
    b.bit(1).bit(0).bit(0).bit(0).bit(1).bit(1); // leaf 0; leaf 1; leaf 2 with extra bit 1
    EXPECT_EQ(decode<std::uint32_t>(b, 3), (std::vector<std::uint32_t>{0, 0, 7}))
        << (variable ? "variable" : "fixed");
  }
}

namespace {

// Children lists of trees of leafs leaves (see Header::children). Balanced:
// node i has children 2i + 1 and 2i + 2. A chain: bit 0 goes one node
// deeper, bit 1 ends at a leaf, so the last leaves lie deeper than any
// step table reaches.
std::vector<std::uint32_t> balanced_children(std::uint32_t leafs)
{
  std::vector<std::uint32_t> children;
  for (std::uint32_t i = 0; i + 1 < leafs; ++i)
    children.insert(children.end(), {2 * i + 1, 2 * i + 2});
  return children;
}

std::vector<std::uint32_t> chain_children(std::uint32_t leafs)
{
  const std::uint32_t nodes = leafs - 1;
  std::vector<std::uint32_t> children;
  for (std::uint32_t i = 0; i < nodes; ++i) {
    if (i + 1 < nodes)
      children.insert(children.end(), {i + 1, nodes + i});
    else
      children.insert(children.end(), {nodes + i, nodes + i + 1});
  }
  return children;
}

// Leaf values that are symbols of codes up to max_code bits long, among
// them the code of no bits.
std::vector<std::uint32_t> symbols(std::uint32_t count, std::uint32_t max_code,
                                   std::mt19937& random)
{
  std::vector<std::uint32_t> out(count);
  for (auto& v : out)
    v = static_cast<std::uint32_t>(random() % ((max_code + 1) * 4));
  out[0] = 1;
  return out;
}

template <typename T>
void expect_runs_read_as_single_values(const Header& header, std::mt19937& random)
{
  Bit_builder b;
  write_header(b, header);
  for (int k = 0; k < 100000; ++k)
    b.bit((random() & 1u) != 0);
  auto single_bits = bits_of(b);
  auto run_bits = bits_of(b);
  const auto version =
      header.version == 0 ? Compressor_version::version_0 : Compressor_version::version_1;
  Numlen_decompressor_dispatcher<T> single(*single_bits, version), runs(*run_bits, version);
  single.start_processing();
  runs.start_processing();
  std::vector<T> one_by_one, in_runs;
  while (in_runs.size() < 1500) {
    const auto n = static_cast<std::uint32_t>(random() % 40);
    for (std::uint32_t k = 0; k < n; ++k)
      one_by_one.push_back(single.next());
    in_runs.resize(in_runs.size() + n);
    runs.next_values(in_runs.data() + in_runs.size() - n, n);
    ASSERT_EQ(in_runs, one_by_one);
    ASSERT_EQ(run_bits->get_position(), single_bits->get_position()) << in_runs.size();
    ASSERT_EQ(run_bits->get_bit_offset(), single_bits->get_bit_offset()) << in_runs.size();
    ASSERT_EQ(runs.previous(), single.previous());
  }
}

} // namespace

// A run of values read at once gives what reading them one at a time
// gives and leaves the stream where those reads leave it: codes within a
// word and across its end, chains deeper than the step table, a tree of
// one leaf, symbol tables, base and running values, repeats and scales,
// 32- and 64-bit values.
TEST(Index_decoders, runs_of_values_read_as_value_after_value)
{
  std::mt19937 random(191);
  struct Row {
    const char* what;
    Header header;
    bool wide;
  };
  std::vector<Row> rows;
  auto add = [&](const char* what, std::vector<std::uint32_t> children, std::uint32_t leafs,
                 std::uint32_t max_code, bool wide) {
    Header h;
    h.children = std::move(children);
    h.leaves = symbols(leafs, max_code, random);
    h.leaf_bit_len = 9;
    h.version = wide ? 1 : 0;
    rows.push_back({what, h, wide});
  };
  add("balanced, 32 leaves", balanced_children(32), 32, 31, false);
  add("balanced, 37 leaves", balanced_children(37), 37, 31, false);
  add("chain of 24 leaves", chain_children(24), 24, 20, false);
  add("balanced, 64-bit codes", balanced_children(40), 40, 63, true);
  Row based = rows[0];
  based.what = "from a base";
  based.header.base = 1000;
  Row repeats = rows[1];
  repeats.what = "repeats and scales";
  repeats.header.repeat = true;
  repeats.header.scale = 3;
  Row table = rows[2];
  table.what = "symbol table";
  table.header.table = symbols(24, 31, random);
  for (auto& leaf : table.header.leaves)
    leaf %= 24;
  Row single = {"one leaf", one_leaf(19 << 2), false};
  single.header.leaf_bit_len = 9;
  rows.insert(rows.end(), {based, repeats, table, single});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.wide)
      expect_runs_read_as_single_values<std::uint64_t>(row.header, random);
    else
      expect_runs_read_as_single_values<std::uint32_t>(row.header, random);
  }

  // A symbol longer than the value is refused in a run as alone.
  Header long_code = two_leaves(1 << 2, 33 << 2);
  long_code.leaf_bit_len = 8;
  Bit_builder b;
  write_header(b, long_code);
  b.bit(0).bit(0).bit(1).value(0, 64);
  auto bits = bits_of(b);
  Numlen_decompressor_dispatcher<std::uint32_t> decoder(*bits, Compressor_version::version_0);
  decoder.start_processing();
  std::uint32_t out[3] = {};
  EXPECT_THROW(decoder.next_values(out, 3), std::invalid_argument);
}

// A decoder started again on another tree decodes with that tree, though
// it has as many nodes and leaves as the one before or differs only in its
// leaf values, and also after a damaged tree broke off its reading midway.
TEST(Index_decoders, a_decoder_started_again_decodes_with_the_new_tree)
{
  std::mt19937 random(7);
  const std::uint32_t leafs = 16;
  Header balanced;
  balanced.children = balanced_children(leafs);
  balanced.leaves = symbols(leafs, 9, random);
  balanced.leaf_bit_len = 6;
  balanced.base = 0;
  Header chain = balanced;
  chain.children = chain_children(leafs);
  Header relabelled = balanced;
  std::reverse(relabelled.leaves.begin(), relabelled.leaves.end());
  // Its first nodes overwrite those the decoder holds before node 12's
  // child, not after it, stops the reading.
  Header damaged = chain;
  damaged.children[24] = 5;
  std::vector<bool> stream(20000);
  for (std::size_t k = 0; k < stream.size(); ++k)
    stream[k] = (random() & 1u) != 0;

  // The values each tree gives from a decoder of its own.
  auto fresh = [&](const Header& h) {
    Bit_builder b;
    write_header(b, h);
    for (bool bit : stream)
      b.bit(bit);
    return decode<std::uint32_t>(b, 700);
  };
  // One decoder over one stream holding every header in turn, each
  // followed by the same values.
  Bit_builder b;
  const Header* order[] = {&balanced, &chain, &balanced, &relabelled, &damaged, &balanced};
  std::vector<long long> starts;
  for (const Header* h : order) {
    b.align();
    starts.push_back(static_cast<long long>(b.bits() / 8));
    write_header(b, *h);
    for (bool bit : stream)
      b.bit(bit);
  }
  auto bits = bits_of(b);
  Numlen_decompressor_dispatcher<std::uint32_t> decoder(*bits, Compressor_version::version_0);
  for (std::size_t k = 0; k < starts.size(); ++k) {
    SCOPED_TRACE(k);
    bits->set_position(starts[k]);
    if (order[k] == &damaged) {
      EXPECT_THROW(decoder.start_processing(), std::invalid_argument);
      continue;
    }
    decoder.start_processing();
    // Enough values in runs for the decoder to make the most of a tree
    // it keeps reading.
    std::vector<std::uint32_t> values(700);
    for (std::size_t i = 0; i < 650; i += 50)
      decoder.next_values(values.data() + i, 50);
    for (std::size_t i = 650; i < values.size(); ++i)
      values[i] = decoder.next();
    EXPECT_EQ(values, fresh(*order[k]));
  }
}

TEST(Index_decoders, malformed_trees_and_tables_are_refused)
{
  struct Row {
    const char* what;
    Header header;
  };
  Header forward = two_leaves(0, 4);
  forward.children = {1, 3}; // 3 is past nodes + leafs
  Header loop = two_leaves(0, 4);
  loop.children = {0, 2}; // back to itself: a walk would never end
  Header table = two_leaves(0, 3);
  table.table = std::vector<std::uint32_t>{4}; // leaf value 3 has no entry
  Header long_code = one_leaf(33 << 2);        // 33 bits in a 32-bit value
  long_code.leaf_bit_len = 8;
  Row rows[] = {{"child past the tree", forward},
                {"child not after its node", loop},
                {"leaf without a table entry", table},
                {"code longer than the value", long_code}};
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    Bit_builder b;
    write_header(b, row.header);
    b.bit(1).bit(1).value(0, 64);
    expect_invalid<std::uint32_t>(b, 2);
  }
}

TEST(Index_decoders, arrays_of_both_versions_round_trip)
{
  struct Row {
    const char* file;
    std::uint32_t seed;
    std::size_t count;
    unsigned width;
    std::uint64_t scale = 1;
  };
  const Row rows[] = {{"array_v0_0.bits", 5, 0, 32},
                      {"array_v0_1000.bits", 6, 1000, 32},
                      {"array_v0_200000.bits", 7, 200000, 32},
                      {"array_v1_0.bits", 5, 0, 64},
                      {"array_v1_1000.bits", 6, 1000, 64},
                      {"array_v1_200000.bits", 7, 200000, 64},
                      // Base 12345, end value 0 and scale 3.
                      {"array_v0_flags.bits", 8, 5000, 32, 3},
                      {"array_v1_flags.bits", 8, 5000, 64, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    auto bytes = index_test::read_file(index_test::data_path(row.file));
    ASSERT_FALSE(bytes.empty());
    Bit_stream bits(std::make_shared<Memory_stream>(bytes));
    auto expected = index_test::pattern_values(row.seed, row.count, row.width);
    for (auto& v : expected)
      v *= row.scale;
    std::uint32_t size = 1;
    if (row.width == 32) {
      std::unique_ptr<std::uint32_t[]> values;
      ASSERT_EQ(deserialize_array<std::uint32_t>(bits, values, &size), row.count);
      EXPECT_EQ(size, row.count * 4);
      for (std::size_t i = 0; i < row.count; ++i)
        ASSERT_EQ(values[i], static_cast<std::uint32_t>(expected[i])) << i;
    } else {
      std::unique_ptr<std::uint64_t[]> values;
      ASSERT_EQ(deserialize_array<std::uint64_t>(bits, values, &size), row.count);
      EXPECT_EQ(size, row.count * 8);
      for (std::size_t i = 0; i < row.count; ++i)
        ASSERT_EQ(values[i], expected[i]) << i;
    }
  }
}

TEST(Index_decoders, wide_counts_come_in_15_bit_groups)
{
  Header h = one_leaf(4);
  h.version = 1;
  for (std::uint64_t count : {0ULL, 40000ULL}) {
    Bit_builder b;
    b.group(count, 15);
    write_header(b, h);
    b.value(0xA7, 8);
    Bit_stream bits(std::make_shared<Memory_stream>(b.bytes()));
    std::unique_ptr<std::uint64_t[]> values;
    ASSERT_EQ(deserialize_array<std::uint64_t>(bits, values), count);
    if (count) {
      EXPECT_EQ(values[count - 1], 2u);
    }
    // A count of 0 still consumes the whole header.
    EXPECT_EQ(bits.read_value(8), 0xA7u) << count;
  }
}

namespace {

// A compressed string stream: distances 1 (bit 0) or 0 (bit 1, the end),
// lengths always 5.
Bit_builder compressed_strings(std::uint64_t count, std::uint64_t data_size,
                               const std::vector<int>& literals_after_copy)
{
  Bit_builder b;
  b.group(count, 7).bit(1).group(data_size, 5);
  Header distances = two_leaves(1, 0);
  distances.base = 0;
  write_header(b, distances);
  write_header(b, one_leaf(9)); // 5 with the extra bit 0
  for (int literal : {0x61, 0x62})
    b.bit(0).value(static_cast<std::uint64_t>(literal), 8);
  b.bit(1).bit(0).bit(0); // copy: distance 1, length 5
  for (int literal : literals_after_copy)
    b.bit(0).value(static_cast<std::uint64_t>(literal), 8);
  b.bit(1).bit(1); // distance 0: the end
  return b;
}

std::vector<std::uint16_t> strings_of(const Bit_builder& b, std::uint32_t* count = nullptr)
{
  Bit_stream bits(std::make_shared<Memory_stream>(b.bytes()));
  std::unique_ptr<std::uint16_t[]> out;
  std::uint32_t size = 0;
  std::uint32_t n = deserialize_string_array(bits, out, &size);
  if (count)
    *count = n;
  return std::vector<std::uint16_t>(out.get(), out.get() + size / 2);
}

} // namespace

TEST(Index_decoders, string_arrays)
{
  // Copy distance 1, length 5 repeats the last byte; three literal zeros
  // finish the string.
  EXPECT_EQ(strings_of(compressed_strings(1, 10, {0, 0, 0})),
            (std::vector<std::uint16_t>{1, 0x6261, 0x6262, 0x6262, 0x0062, 0}));
  // Distance 0 ends the data although the area has room left.
  EXPECT_EQ(strings_of(compressed_strings(1, 14, {0, 0, 0})),
            (std::vector<std::uint16_t>{1, 0x6261, 0x6262, 0x6262, 0x0062, 0, 0, 0}));

  // Raw: 0x000A ends a string as 0x0000.
  Bit_builder raw;
  raw.group(2, 7).bit(0).group(10, 7);
  for (std::uint16_t unit : {0x61, 0x62, 0x0A, 0x63, 0x00})
    raw.value(unit, 16);
  EXPECT_EQ(strings_of(raw), (std::vector<std::uint16_t>{2, 5, 0x61, 0x62, 0, 0x63, 0}));

  // Count 0: nothing after the count is read.
  Bit_builder none;
  none.group(0, 7).value(0x3C, 8);
  Bit_stream bits(std::make_shared<Memory_stream>(none.bytes()));
  std::unique_ptr<std::uint16_t[]> out;
  EXPECT_EQ(deserialize_string_array(bits, out), 0u);
  EXPECT_FALSE(out);
  EXPECT_EQ(bits.read_value(8), 0x3Cu);
}

TEST(Index_decoders, malformed_string_arrays_raise_invalid_array_format)
{
  struct Row {
    const char* what;
    Bit_builder stream;
  };
  Bit_builder unterminated;
  unterminated.group(1, 7).bit(0).group(4, 7).value(0x61, 16).value(0x62, 16);
  Bit_builder too_many; // more strings than the data could end
  too_many.group(9, 7).bit(0).group(4, 7).value(0, 32);
  Bit_builder long_area; // positions would not fit in 16 bits
  long_area.group(1, 7).bit(1).group(131070, 5);
  Bit_builder before_start; // a copy before anything is written
  before_start.group(1, 7).bit(1).group(10, 5);
  Header distances = two_leaves(1, 0);
  distances.base = 0;
  write_header(before_start, distances);
  write_header(before_start, one_leaf(9));
  before_start.bit(1).bit(0).bit(0);
  Row rows[] = {{"no terminator", unterminated},
                // Its sum with the positions would wrap round to a tiny buffer.
                {"data size beyond 32 bits", compressed_strings(1, ~0ULL - 1, {0, 0, 0})},
                {"count beyond the data", too_many},
                {"area longer than 65534 units", long_area},
                {"back-reference before the start", before_start},
                {"copy past the area", compressed_strings(1, 6, {})},
                {"literal past the area", compressed_strings(1, 8, {0, 0, 0})}};
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    Bit_stream bits(std::make_shared<Memory_stream>(row.stream.bytes()));
    std::unique_ptr<std::uint16_t[]> out;
    try {
      deserialize_string_array(bits, out);
      FAIL() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Invalid array format");
    }
  }
}

TEST(Index_decoders, counts_beyond_the_stream_are_refused_before_allocating)
{
  Bit_builder b;
  b.group(0xFFFFFFF0u, 7);
  write_header(b, one_leaf(4));
  Bit_stream bits(std::make_shared<Memory_stream>(b.bytes()));
  std::unique_ptr<std::uint32_t[]> values;
  EXPECT_THROW(deserialize_array<std::uint32_t>(bits, values), std::invalid_argument);

  // A tree whose leaf count the stream cannot hold, and one without leaves.
  for (std::uint32_t leafs : {0x7FFFFFFFu, 0u}) {
    Bit_builder tree;
    tree.bit(0).bit(0).bit(0).bit(0).bit(1).value(leafs, 32).value(4, 32);
    expect_invalid<std::uint32_t>(tree, 1);
  }
}
