// Decoding_tree and Data_table: reading them, with the checks that keep
// walks and lookups inside their buffers.
#include "storage/decoding_tree.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

void throw_invalid_array_format()
{
  throw std::invalid_argument("Invalid array format");
}

std::uint64_t read_group_number(Bit_stream& stream, unsigned int width)
{
  std::uint64_t value = 0;
  // A valid number needs at most ceil(64 / width) groups; a stream that
  // keeps the continuation bit set far beyond that is damaged (past its end
  // the bits would repeat for ever).
  for (unsigned int shift = 0;; shift += width) {
    std::uint64_t payload = stream.read_value(width);
    if (shift < 64)
      value |= payload << shift;
    if (!stream.read_bit())
      return value;
    if (shift > 64 * 4)
      throw_invalid_array_format();
  }
}

namespace {

// Refuses a structure that promises more bits than the stream still holds.
void check_fits(Bit_stream& stream, long double bits)
{
  long long left = stream.remaining_bits();
  if (left >= 0 && bits > static_cast<long double>(left))
    throw_invalid_array_format();
}

unsigned int significant_bits(std::uint64_t value)
{
  unsigned int bits = 0;
  for (; value != 0; value >>= 1)
    ++bits;
  return bits;
}

} // namespace

void Decoding_tree::_init(Bit_stream& stream, std::uint32_t leafs, std::uint32_t leaf_bit_len)
{
  if (leafs == 0 || leaf_bit_len > 32)
    throw_invalid_array_format();
  std::uint32_t nodes = leafs - 1;
  unsigned int node_bit_len = nodes == 0 ? 1 : significant_bits(2ULL * nodes);
  check_fits(stream, 2.0L * nodes * node_bit_len + static_cast<long double>(leafs) * leaf_bit_len);
  std::size_t needed = 2 * static_cast<std::size_t>(nodes) + leafs;
  if (buffer_.size() < needed)
    buffer_.resize(needed);
  // A tree read again with the same nodes and leaves keeps the step table
  // built for it: blocks whose coders share their trees (one code for a
  // whole storage) start without rebuilding it.
  bool same = steps_built_ && nodes == nodes_ && leafs == leafs_;
  steps_built_ = false;
  unchanged_ = false;
  nodes_ = nodes;
  leafs_ = leafs;
  leaf_bit_len_ = leaf_bit_len;
  std::uint64_t limit = static_cast<std::uint64_t>(nodes) + leafs;
  const std::size_t children = 2 * static_cast<std::size_t>(nodes);
  if (node_bit_len <= 32) {
    // All children at once, checked and compared after.
    incoming_.resize(children);
    stream.read_fields(node_bit_len, incoming_.data(), children);
    for (std::size_t k = 0; k < children; ++k) {
      // Children point strictly forward, so every walk ends at a leaf.
      if (incoming_[k] <= k / 2 || incoming_[k] >= limit) {
        nodes_ = leafs_ = 0;
        throw_invalid_array_format();
      }
    }
    same = same && std::equal(incoming_.begin(), incoming_.end(), buffer_.begin());
    std::copy(incoming_.begin(), incoming_.end(), buffer_.begin());
  } else {
    // Node numbers wider than 32 bits (trees of 2^31 nodes or more, which
    // only a stream that large gets past check_fits with), one at a time.
    for (std::size_t k = 0; k < children; ++k) {
      const std::uint64_t child = stream.read_value(node_bit_len);
      if (child <= k / 2 || child >= limit) {
        nodes_ = leafs_ = 0;
        throw_invalid_array_format();
      }
      buffer_[k] = static_cast<std::uint32_t>(child);
    }
    same = false;
  }
  incoming_.resize(leafs);
  stream.read_fields(leaf_bit_len, incoming_.data(), leafs);
  unchanged_ = same && std::equal(incoming_.begin(), incoming_.end(), buffer_.begin() + children);
  std::copy(incoming_.begin(), incoming_.end(), buffer_.begin() + children);
  // The table holds leaf numbers, not values, so new leaf values need no
  // new table.
  if (!same)
    build_steps_();
  steps_built_ = true;
}

bool Decoding_tree::same_tree(const Decoding_tree& other) const
{
  if (!steps_built_ || !other.steps_built_ || nodes_ != other.nodes_ || leafs_ != other.leafs_)
    return false;
  const std::size_t size = 2 * static_cast<std::size_t>(nodes_) + leafs_;
  return std::equal(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(size),
                    other.buffer_.begin());
}

void Decoding_tree::build_steps_()
{
  if (nodes_ == 0) {
    steps_.clear(); // a single leaf: walks take no step
    return;
  }
  // Small trees get small tables, so that building one costs no more than
  // the values it will decode.
  unsigned int table_bits = 1;
  while (table_bits < 10 && (1u << table_bits) < 4 * leafs_)
    ++table_bits;
  struct Walk {
    std::uint32_t node, path;
    unsigned int depth;
  };
  Walk stack[2 * 10 + 2];
  std::size_t top = 0;
  // Nor larger than the deepest leaf needs: entries past it would repeat
  // the same walks (a block's coders are often shallow trees, and a read
  // of a few records after a block start decodes few values with them).
  unsigned int deepest = 1;
  stack[top++] = {0, 0, 0};
  while (top > 0 && deepest < table_bits) {
    const Walk w = stack[--top];
    for (std::uint32_t side = 0; side < 2; ++side) {
      const std::uint32_t child = buffer_[2 * w.node + side];
      const unsigned int depth = w.depth + 1;
      if (child >= nodes_ || depth >= table_bits)
        deepest = std::max(deepest, depth);
      else
        stack[top++] = {child, 0, depth};
    }
  }
  table_bits = deepest;
  steps_.assign(std::size_t{1} << table_bits, Step{});
  step_mask_ = (1u << table_bits) - 1;
  // Every walk of up to table_bits steps once, from the root: a walk that
  // takes d bits fills the entries whose low d bits are its path, so the
  // table costs one visit per entry instead of one walk per entry (blocks
  // of the geometry storage start three decoders each).
  top = 0;
  stack[top++] = {0, 0, 0};
  while (top > 0) {
    const Walk w = stack[--top];
    for (std::uint32_t side = 0; side < 2; ++side) {
      const std::uint32_t child = buffer_[2 * w.node + side];
      const std::uint32_t path = w.path | (side << w.depth);
      const unsigned int depth = w.depth + 1;
      Step step;
      step.bits = static_cast<std::uint8_t>(depth);
      if (child >= nodes_) {
        step.leaf = true;
        step.target = child - nodes_;
      } else if (depth < table_bits) {
        stack[top++] = {child, path, depth};
        continue;
      } else {
        step.target = child;
      }
      for (std::uint32_t pattern = path; pattern <= step_mask_; pattern += 1u << depth)
        steps_[pattern] = step;
    }
  }
}

void Data_table::_init(Bit_stream& stream, std::uint32_t count, bool fixed_form)
{
  inited_ = false;
  fixed_form_ = fixed_form;
  size_ = 0;
  if (fixed_form) {
    check_fits(stream, 6.0L * count); // each entry takes at least one group
    entries_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
      entries_[i] = static_cast<std::uint32_t>(read_group_number(stream, 5));
  } else {
    check_fits(stream, 6.0L * count); // a sign bit and a group per entry
    std::uint64_t area = read_group_number(stream, 5);
    // Entry bytes come from stream bits: at most one byte per 8 bits plus
    // one partial byte per entry.
    long long left = stream.remaining_bits();
    if (left >= 0 && area > static_cast<std::uint64_t>(left / 8) + count + 8)
      throw_invalid_array_format();
    bytes_.assign(static_cast<std::size_t>(area), 0);
    offsets_.assign(static_cast<std::size_t>(count) + 1, 0);
    long long length = 0;
    std::size_t next = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      bool subtract = stream.read_bit();
      std::uint64_t change = read_group_number(stream, 5);
      if (change > 64)
        throw_invalid_array_format();
      length += subtract ? -static_cast<long long>(change) : static_cast<long long>(change);
      // An entry is at most a 32-bit symbol and must fit in the data area.
      if (length < 0 || length > 32)
        throw_invalid_array_format();
      // Entries before the first non-empty one are empty spans at offset
      // 0: they decode as 0, and nothing of theirs was ever read.
      offsets_[i] = static_cast<std::uint32_t>(next);
      std::size_t bytes = static_cast<std::size_t>((length + 7) / 8);
      if (bytes > bytes_.size() - next)
        throw_invalid_array_format();
      if (length != 0)
        stream.read_bits(bytes_.data() + next, static_cast<unsigned int>(length));
      next += bytes;
    }
    offsets_[count] = static_cast<std::uint32_t>(next);
  }
  size_ = count;
  inited_ = true;
}

unsigned int Data_table::get_data(std::uint32_t i, void* destination) const
{
  if (!inited_ || i >= size_)
    throw_invalid_array_format();
  if (fixed_form_) {
    std::memcpy(destination, &entries_[i], 4);
    return 4;
  }
  unsigned int bytes = offsets_[i + 1] - offsets_[i];
  if (bytes != 0)
    std::memcpy(destination, bytes_.data() + offsets_[i], bytes);
  return bytes;
}

std::uint32_t Data_table::entry(std::uint32_t i) const
{
  if (!inited_ || i >= size_)
    throw_invalid_array_format();
  if (fixed_form_)
    return entries_[i];
  std::uint32_t value = 0;
  for (std::uint32_t k = offsets_[i + 1]; k > offsets_[i]; --k)
    value = (value << 8) | bytes_[k - 1];
  return value;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
