// The prefix-code tree of the index's number decoder, and the table that
// can map its leaves to symbols. Both are read from a bit stream and
// re-initialised in place, keeping their buffers.
//
// A damaged stream cannot make a walk or a lookup leave its buffer: a tree
// whose children do not point strictly forward inside the tree, and a table
// whose entries leave its data area or exceed 32 bits, are refused with the
// invalid-argument error "Invalid array format" when they are read.
#pragma once

#include "storage/bit_stream.h"

#include <cstdint>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

// The error of every malformed number or string array.
[[noreturn]] void throw_invalid_array_format();

// A group number: groups of width payload bits, each followed by a
// continuation bit; group k lands at bit k * width of the result, and
// payload beyond 64 bits is dropped.
std::uint64_t read_group_number(Bit_stream& stream, unsigned int width);

class Decoding_tree {
public:
  void _init(Bit_stream& stream, std::uint32_t leafs, std::uint32_t leaf_bit_len);
  // Walks from the root, one bit per step, to a leaf; returns its value.
  std::uint32_t find_code(Bit_stream& stream) const
  {
    std::uint32_t node = 0;
    if (nodes_ == 0)
      return buffer_[0];
    // The first steps come from a table indexed by the next bits of the
    // word, when the walk they describe ends within the bits it holds.
    stream.fill_word();
    const Step& step = steps_[stream.unread_word_bits() & step_mask_];
    if (step.bits <= stream.bits_left_in_word()) {
      stream.consume_word_bits(step.bits);
      if (step.leaf)
        return buffer_[2 * nodes_ + step.target];
      node = step.target;
    }
    for (;;) {
      std::uint32_t child = buffer_[2 * node + (stream.read_bit() ? 1 : 0)];
      if (child >= nodes_)
        return buffer_[2 * nodes_ + (child - nodes_)];
      node = child;
    }
  }
  // The walk the step table gives for the low bits of bits, when it ends
  // at a leaf within the available bits: the leaf's value and the bits it
  // took. False otherwise, and for a tree of one leaf.
  bool find_code_in(std::uint32_t bits, unsigned int available, std::uint32_t& value,
                    unsigned int& taken) const
  {
    if (nodes_ == 0)
      return false;
    const Step& step = steps_[bits & step_mask_];
    if (!step.leaf || step.bits > available)
      return false;
    value = buffer_[2 * nodes_ + step.target];
    taken = step.bits;
    return true;
  }
  std::uint32_t leaf_count() const { return leafs_; }
  // The last _init read the tree it held before, leaf values and all.
  bool unchanged() const { return unchanged_; }
  // Both trees were read whole and have the same nodes and leaf values.
  bool same_tree(const Decoding_tree& other) const;

private:
  struct Step {
    std::uint32_t target = 0; // a leaf number, or the node the walk reached
    std::uint8_t bits = 0;    // bits the walk took
    bool leaf = false;
  };
  void build_steps_();

  std::vector<Step> steps_;
  std::uint32_t step_mask_ = 0;
  std::uint32_t nodes_ = 0;
  std::uint32_t leafs_ = 0;
  std::uint32_t leaf_bit_len_ = 0;
  // steps_ was built for the nodes buffer_ holds.
  bool steps_built_ = false;
  bool unchanged_ = false;
  std::vector<std::uint32_t> incoming_; // children read, before they are checked
  // 2 * nodes_ child indexes, then the leaf values.
  std::vector<std::uint32_t> buffer_;
};

class Data_table {
public:
  void _init(Bit_stream& stream, std::uint32_t count, bool fixed_form);
  // Writes entry i into destination: 4 bytes in fixed form, else the entry's
  // own bytes (none for an empty entry). Returns the byte count written.
  unsigned int get_data(std::uint32_t i, void* destination) const;
  // Entry i zero-extended to 32 bits.
  std::uint32_t entry(std::uint32_t i) const;
  std::uint32_t size() const { return size_; }

private:
  bool inited_ = false;
  bool fixed_form_ = true;
  std::uint32_t size_ = 0;
  std::vector<std::uint32_t> entries_; // fixed form
  std::vector<unsigned char> bytes_;   // variable form: the data area
  std::vector<std::uint32_t> offsets_; // variable form: size_ + 1 offsets
};

} // namespace Geocoding
} // namespace Wexo_ostrel
