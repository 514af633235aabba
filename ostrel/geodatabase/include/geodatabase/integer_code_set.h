// A set of 64-bit integer codes for membership tests on the write path.
// Codes usually crowd a narrow range (0..n, or a stride), so while they
// stay dense a bitmap over their range answers without branching on the
// answer; otherwise open addressing with linear probing over a
// power-of-two table, without the node chasing and division of the
// standard hash containers. The table always holds every code, so the
// bitmap can be rebuilt from it or dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Integer_code_set {
public:
  bool contains(long long code) const
  {
    if (dense_) {
      const std::uint64_t offset = dense_offset_(code);
      // Out-of-range offsets read bit 0 and are masked off, so neither
      // answer takes a branch (values outside the range are common and
      // would mispredict). The mask, not a conditional, keeps the
      // compiler from branching.
      const std::uint64_t inside = offset < dense_span_ ? 1 : 0;
      const std::uint64_t at = offset & (0 - inside);
      return (inside & (dense_bits_[at >> 6] >> (at & 63))) != 0;
    }
    if (code == empty_slot)
      return has_empty_slot_code_;
    if (slots_.empty())
      return false;
    for (std::size_t i = home_(code);; i = (i + 1) & mask_) {
      const long long slot = slots_[i];
      if (slot == code)
        return true;
      if (slot == empty_slot)
        return false;
    }
  }
  // False when the code was already there.
  bool insert(long long code);
  // False when the code was not there.
  bool erase(long long code);
  void clear();
  std::size_t size() const { return size_ + (has_empty_slot_code_ ? 1 : 0); }

private:
  // The one code that cannot sit in a slot marks free slots; it is kept
  // aside as a flag.
  static constexpr long long empty_slot = std::numeric_limits<long long>::min();

  std::size_t home_(long long code) const
  {
    // Fibonacci hashing: the high bits of the product spread sequential
    // and strided codes over the whole table.
    return static_cast<std::size_t>((static_cast<std::uint64_t>(code) * 0x9E3779B97F4A7C15ull) >>
                                    shift_);
  }
  // Unsigned, so codes below the base wrap past the span.
  std::uint64_t dense_offset_(long long code) const
  {
    return static_cast<std::uint64_t>(code) - static_cast<std::uint64_t>(dense_base_);
  }
  void grow_();
  bool insert_slot_(long long code);
  void mark_dense_(long long code);
  void rebuild_dense_();

  std::vector<long long> slots_;
  std::size_t mask_ = 0;
  unsigned shift_ = 64;
  std::size_t size_ = 0;
  bool has_empty_slot_code_ = false;

  // The bitmap: bit i stands for code dense_base_ + i (modulo 2^64). It
  // keeps at least one word while dense, for the masked read of an empty
  // span.
  bool dense_ = true;
  long long dense_base_ = 0;
  std::uint64_t dense_span_ = 0;
  std::vector<std::uint64_t> dense_bits_ = std::vector<std::uint64_t>(1, 0);
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
