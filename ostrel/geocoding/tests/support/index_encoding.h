// Encoders of the locator index formats, for the tests and the benchmarks
// that build their inputs in memory (a tree of a million keys is far larger
// than any committed index file): the bit builder, the number decoder's
// codes, number arrays, compressed storages, dictionary trees, geometry
// storages of polylines, and a stream over bytes in memory. Number arrays,
// compressed storages and dictionary trees come out byte for byte as the
// test-data writer (tools/locator_index_writer.py) writes them, so that a
// benchmark's input reads as the tests' committed files do.
#pragma once

#include "engine/index/dictionary_tree.h"
#include "engine/index/geometry_storage.h"
#include "storage/input_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace index_encoding {

using Wexo_ostrel::Geocoding::Input_stream;

// ------------------------------------------------------------- encoding

// Bits least significant first, as the readers take them.
class Bit_builder {
public:
  Bit_builder& bit(bool b)
  {
    if (count_ % 8 == 0)
      bytes_.push_back(0);
    if (b)
      bytes_.back() |= static_cast<unsigned char>(1u << (count_ % 8));
    ++count_;
    return *this;
  }
  Bit_builder& value(std::uint64_t v, unsigned n)
  {
    for (unsigned k = 0; k < n; ++k)
      bit(((v >> k) & 1) != 0);
    return *this;
  }
  // A group number: width-bit payloads, each followed by a continuation bit.
  Bit_builder& group(std::uint64_t v, unsigned width)
  {
    for (;;) {
      value(v & ((1ULL << width) - 1), width);
      v >>= width;
      bit(v != 0);
      if (v == 0)
        return *this;
    }
  }
  // Zero bits up to the next 32-bit word, where storage blocks start.
  Bit_builder& align()
  {
    while (count_ % 32)
      bit(false);
    return *this;
  }
  std::size_t bits() const { return count_; }
  // The bytes written, then padding zero bytes (a reader may look ahead
  // past the last value).
  std::vector<unsigned char> bytes(std::size_t padding = 8) const
  {
    std::vector<unsigned char> out = bytes_;
    out.resize(out.size() + padding, 0);
    return out;
  }

private:
  std::vector<unsigned char> bytes_;
  std::size_t count_ = 0;
};

// Appends what the builder holds, without padding.
inline void append(std::vector<unsigned char>& out, const Bit_builder& w)
{
  const auto bytes = w.bytes(0);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

struct Code {
  std::uint32_t symbol, length, rest;
};

inline Code code_of(std::uint32_t difference)
{
  auto signed_difference = static_cast<std::int32_t>(difference);
  std::uint32_t low = static_cast<std::uint32_t>(signed_difference) & 1;
  std::int64_t q = static_cast<std::int64_t>(signed_difference) >> 1;
  std::uint32_t negative = 0;
  if (q < 0) {
    q = ~q;
    negative = 1;
  }
  std::uint32_t length = 0;
  while ((static_cast<std::uint64_t>(q) >> length) != 0)
    ++length;
  std::uint32_t rest = length >= 1 ? static_cast<std::uint32_t>(q - (1LL << (length - 1))) : 0;
  return {length << 2 | negative << 1 | low, length, rest};
}

// Running sums, a Huffman tree over the symbols used, direct codes.
inline void encode_array(Bit_builder& w, const std::uint32_t* values, std::size_t count)
{
  w.group(count, 7);
  std::vector<Code> codes(count);
  std::uint32_t previous = 0;
  std::unordered_map<std::uint32_t, std::uint64_t> weights;
  for (std::size_t i = 0; i < count; ++i) {
    codes[i] = code_of(values[i] - previous);
    previous = values[i];
    ++weights[codes[i].symbol];
  }
  if (weights.empty())
    weights[0] = 1;
  std::vector<std::uint32_t> symbols;
  for (auto& [s, n] : weights)
    symbols.push_back(s);
  std::sort(symbols.begin(), symbols.end());
  // Huffman nodes: leaves 0..L-1, then merged nodes.
  struct Node {
    std::uint64_t weight;
    int left = -1, right = -1, leaf = -1;
  };
  std::vector<Node> nodes;
  using Entry = std::pair<std::uint64_t, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  for (std::size_t k = 0; k < symbols.size(); ++k) {
    nodes.push_back({weights[symbols[k]], -1, -1, static_cast<int>(k)});
    queue.push({nodes.back().weight, static_cast<int>(k)});
  }
  while (queue.size() > 1) {
    auto a = queue.top();
    queue.pop();
    auto b = queue.top();
    queue.pop();
    nodes.push_back({a.first + b.first, a.second, b.second, -1});
    queue.push({nodes.back().weight, static_cast<int>(nodes.size() - 1)});
  }
  // Internal nodes breadth first from the root, so children point forward.
  std::vector<int> order;
  if (nodes.back().leaf < 0)
    order.push_back(static_cast<int>(nodes.size() - 1));
  for (std::size_t k = 0; k < order.size(); ++k)
    for (int child : {nodes[order[k]].left, nodes[order[k]].right})
      if (nodes[child].leaf < 0)
        order.push_back(child);
  std::unordered_map<int, std::uint32_t> number;
  for (std::size_t k = 0; k < order.size(); ++k)
    number[order[k]] = static_cast<std::uint32_t>(k);
  auto internal = static_cast<std::uint32_t>(order.size());
  auto id_of = [&](int node) {
    return nodes[node].leaf >= 0 ? internal + static_cast<std::uint32_t>(nodes[node].leaf)
                                 : number[node];
  };
  std::unordered_map<std::uint32_t, std::vector<int>> paths;
  std::vector<std::pair<int, std::vector<int>>> stack = {{static_cast<int>(nodes.size() - 1), {}}};
  while (!stack.empty()) {
    auto [node, path] = stack.back();
    stack.pop_back();
    if (nodes[node].leaf >= 0) {
      paths[symbols[static_cast<std::size_t>(nodes[node].leaf)]] = path;
      continue;
    }
    auto left = path, right = path;
    left.push_back(0);
    right.push_back(1);
    stack.push_back({nodes[node].left, left});
    stack.push_back({nodes[node].right, right});
  }
  std::uint32_t leaf_bits = 0;
  while ((symbols.back() >> leaf_bits) != 0)
    ++leaf_bits;
  w.value(0, 4); // no repeat, end, base or scale
  w.value(1, 1); // direct codes
  w.value(symbols.size(), 32);
  w.value(leaf_bits, 32);
  unsigned node_bits = 1;
  if (internal)
    for (node_bits = 0; (2ULL * internal) >> node_bits; ++node_bits) {
    }
  for (int node : order) {
    w.value(id_of(nodes[node].left), node_bits);
    w.value(id_of(nodes[node].right), node_bits);
  }
  for (std::uint32_t s : symbols)
    w.value(s, leaf_bits);
  for (const Code& c : codes) {
    for (int bit : paths[c.symbol])
      w.value(static_cast<unsigned>(bit), 1);
    if (c.length >= 2)
      w.value(c.rest, c.length - 1);
  }
}

// A 32-bit compressed storage (the 12-byte header) of values in blocks
// of block_size, starting at byte 0 of the result.
inline std::vector<unsigned char> encode_storage(const std::vector<std::uint32_t>& v,
                                                 std::uint32_t block_size)
{
  std::vector<unsigned char> out(12, 0);
  std::vector<std::uint32_t> offsets;
  for (std::size_t first = 0; first < v.size(); first += block_size) {
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    Bit_builder w;
    encode_array(w, v.data() + first, std::min<std::size_t>(block_size, v.size() - first));
    w.align();
    append(out, w);
  }
  auto index_offset = static_cast<std::uint32_t>(out.size());
  if (!v.empty()) {
    Bit_builder w;
    encode_array(w, offsets.data(), offsets.size());
    w.align();
    append(out, w);
  }
  // One zero word after the block index, as the index writer leaves it.
  out.resize(out.size() + 4, 0);
  std::uint32_t header[3] = {index_offset, static_cast<std::uint32_t>(v.size()), block_size};
  std::memcpy(out.data(), header, sizeof header);
  return out;
}

// A dictionary tree over sorted keys as an index stores it: the engine's
// own word array of the tree (the layout an in-memory dictionary reads),
// kept as a compressed storage of 64 words a block, so that a tree far
// larger than any committed index file (a million keys) can be read
// through the block cache.
inline std::vector<unsigned char> encode_dictionary_tree(const std::vector<std::wstring>& keys)
{
  const auto array = Wexo_ostrel::Geocoding::build_word_array(keys);
  std::vector<std::uint32_t> words(array->size());
  for (std::uint32_t i = 0; i < words.size(); ++i)
    words[i] = array->at(i);
  return encode_storage(words, 64);
}

// ------------------------------------------------------ geometry storages

inline void put_u32(std::vector<unsigned char>& out, std::uint32_t v)
{
  for (int k = 0; k < 4; ++k)
    out.push_back(static_cast<unsigned char>(v >> (8 * k)));
}

inline void put_f64(std::vector<unsigned char>& out, double d)
{
  std::uint64_t v;
  std::memcpy(&v, &d, 8);
  put_u32(out, static_cast<std::uint32_t>(v));
  put_u32(out, static_cast<std::uint32_t>(v >> 32));
}

// A number-decoder header (version 1, base 0, direct codes) whose tree is
// complete over the symbols 0 .. 2^bits − 1: symbol s is coded by its bits.
// Without a base (from_previous), each value is coded as its difference to
// the value before it.
inline void complete_tree_header(Bit_builder& w, unsigned bits, bool from_previous = false)
{
  const std::uint32_t symbols = 1u << bits;
  w.value(0, 1);                     // repeat
  w.value(0, 1);                     // end
  w.value(from_previous ? 0 : 1, 1); // base
  if (!from_previous)
    w.group(0, 5);
  w.value(0, 1); // scale
  w.value(1, 1); // direct
  w.group(symbols, 5);
  w.group(bits, 5);
  for (std::uint32_t node = 0; node + 1 < symbols; ++node) {
    w.value(2 * node + 1, bits + 1);
    w.value(2 * node + 2, bits + 1);
  }
  for (std::uint32_t s = 0; s < symbols; ++s)
    w.value(s, bits);
}

inline void put_value(Bit_builder& w, std::int32_t v, unsigned bits)
{
  const Code c = code_of(static_cast<std::uint32_t>(v));
  for (int bit = static_cast<int>(bits) - 1; bit >= 0; --bit)
    w.value((c.symbol >> bit) & 1u, 1);
  if (c.length >= 2)
    w.value(c.rest, c.length - 1);
}

// Single-part polylines of a fixed number of vertices on the storage's
// integer grid (non-negative), record-major.
struct Polyline_set {
  const std::vector<std::int32_t>& xy; // x, y per vertex
  std::uint32_t count;
  std::uint32_t vertices;
  std::uint32_t per_block;
  double unit, x_origin, y_origin;
  // Coordinate differences, also from one record's last vertex to the
  // next one's first, must code in one of 2^code_bits symbols.
  unsigned code_bits;
  // The coordinate differences coded each as its step from the difference
  // before it in the block (x and y in turn), those steps then having to
  // code in the symbols.
  bool coordinates_from_previous = false;
  // The part sizes coded each as its step from the size before it in the
  // block, so that only a block's first record codes its vertex count.
  bool part_sizes_from_previous = false;
};

// A geometry storage of the set, with one grid cell listing every block;
// block b coded with block_code_bits[b % size] bits instead of the set's
// when those are given, so that blocks of other trees follow each other.
inline std::vector<unsigned char>
geometry_storage_bytes(const Polyline_set& set, const std::vector<unsigned>& block_code_bits = {})
{
  const auto& p = set.xy;
  const std::uint32_t vertices = set.vertices, per_block = set.per_block;
  std::vector<unsigned char> out(4, 0);
  const std::uint32_t blocks = (set.count + per_block - 1) / per_block;
  std::vector<std::uint32_t> positions;
  std::vector<std::int32_t> bounds;
  std::int32_t gx = 0, gy = 0;
  for (std::uint32_t b = 0; b < blocks; ++b) {
    positions.push_back(static_cast<std::uint32_t>(out.size()));
    const std::uint32_t records = std::min(per_block, set.count - b * per_block);
    const unsigned bits =
        block_code_bits.empty() ? set.code_bits : block_code_bits[b % block_code_bits.size()];
    Bit_builder w;
    const std::int32_t* first = &p[std::size_t(b) * per_block * vertices * 2];
    w.value(0, 1); // no nulls
    w.value(0, 1); // first point not repeated
    w.value(0, 1); // carry
    w.value(1, 1); // single part
    w.value(static_cast<std::uint32_t>(first[0]), 32);
    w.value(static_cast<std::uint32_t>(first[1]), 32);
    w.group(0, 5);
    w.group(vertices, 5);
    complete_tree_header(w, bits, set.coordinates_from_previous);
    complete_tree_header(w, bits, set.part_sizes_from_previous);
    std::int32_t px = first[0], py = first[1];
    std::uint32_t coded = 0; // the coordinate decoder's value before the next
    const auto put_coordinate = [&](std::int32_t difference) {
      if (!set.coordinates_from_previous) {
        put_value(w, difference, bits);
        return;
      }
      put_value(w, static_cast<std::int32_t>(static_cast<std::uint32_t>(difference) - coded), bits);
      coded = static_cast<std::uint32_t>(difference);
    };
    std::int32_t xmin = INT32_MAX, xmax = 0, ymin = INT32_MAX, ymax = 0;
    for (std::uint32_t r = 0; r < records; ++r) {
      put_value(w, set.part_sizes_from_previous && r > 0 ? 0 : static_cast<std::int32_t>(vertices),
                bits);
      for (std::uint32_t v = 0; v < vertices; ++v) {
        const std::int32_t x = first[(r * vertices + v) * 2], y = first[(r * vertices + v) * 2 + 1];
        put_coordinate(x - px);
        put_coordinate(y - py);
        px = x;
        py = y;
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
      }
    }
    w.align();
    append(out, w);
    bounds.insert(bounds.end(), {xmin, xmax, ymin, ymax});
    gx = std::max(gx, xmax);
    gy = std::max(gy, ymax);
  }
  const auto header_position = static_cast<std::uint32_t>(out.size());
  std::memcpy(out.data(), &header_position, 4);
  const std::uint32_t header_size = 4 * 8 + 4 + 5 * 8 + 4 + 4 * 5 + 3 * 8 + 4 * 5;
  const std::uint32_t table = header_position + header_size;
  const std::uint32_t bounds_at = table + blocks * 8;
  const std::uint32_t grid_at = bounds_at + blocks * 16;
  for (std::uint32_t v : {0x10000u, 0u, 0u, 0u, table, bounds_at, grid_at, 0u})
    put_u32(out, v);
  put_u32(out, 0); // no spatial reference text
  for (int k = 0; k < 5; ++k)
    put_f64(out, 0);
  put_u32(out, 0);
  const std::uint32_t block_bytes =
      per_block *
      (Wexo_ostrel::Geocoding::Geometry_storage_impl::record_header_bytes + 4 + 8 * vertices);
  for (std::uint32_t v : {per_block, block_bytes, set.count, 1u, vertices})
    put_u32(out, v);
  put_f64(out, set.unit);
  put_f64(out, set.x_origin);
  put_f64(out, set.y_origin);
  for (std::uint32_t v :
       {0u, 0u, static_cast<std::uint32_t>(gx), static_cast<std::uint32_t>(gy), blocks})
    put_u32(out, v);
  for (std::uint32_t b = 0; b < blocks; ++b) {
    put_u32(out, std::min((b + 1) * per_block, set.count));
    put_u32(out, positions[b]);
  }
  for (std::int32_t v : bounds)
    put_u32(out, static_cast<std::uint32_t>(v));
  std::vector<std::uint32_t> grid = {
      1, 1, static_cast<std::uint32_t>(gx) + 1, static_cast<std::uint32_t>(gy) + 1, 0, 6, blocks};
  for (std::uint32_t b = 0; b < blocks; ++b)
    grid.push_back(b);
  const auto storage = encode_storage(grid, 1024);
  out.insert(out.end(), storage.begin(), storage.end());
  return out;
}

// An Input_stream over bytes in memory, which it keeps.
class Memory_stream : public Input_stream {
public:
  explicit Memory_stream(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
  int read(void* buffer, unsigned int count) override
  {
    std::size_t left = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    std::size_t n = count < left ? count : left;
    if (n)
      std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<int>(n);
  }
  void set_position(long long position) override { position_ = static_cast<std::size_t>(position); }
  long long get_position() override { return static_cast<long long>(position_); }
  void close() override {}
  bool is_open() override { return true; }
  bool is_eof() override { return position_ >= bytes_.size(); }
  long long size() override { return static_cast<long long>(bytes_.size()); }

private:
  std::vector<unsigned char> bytes_;
  std::size_t position_ = 0;
};

} // namespace index_encoding
