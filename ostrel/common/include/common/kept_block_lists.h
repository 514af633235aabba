// Lists of freed power-of-two blocks waiting for the next owner that wants
// one of their size: a size per list from `smallest` bytes up, doubling,
// each block keeping its link in its first bytes, and one count of the
// bytes all lists hold, which a bound caps. The label engine keeps its
// families' chunks and a pass's large arrays this way, and the map core a
// round's large arrays, each in lists of its own: what a block is made
// with, how it is faulted in, whether it is kept under AddressSanitizer
// and how much may wait stay the owner's.
//
// An owner keeps one in static storage: it is initialised before any code
// runs (a constant expression) and never destroyed, so that a block freed
// while static objects go, or on a thread still running after main, finds
// valid lists.
//
// Threads: take, keep, bytes and release may be called from any thread at
// any time; one lock guards the lists (a block is taken or kept only a few
// times per megabyte its owner uses).
#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <stdexcept>

// The instances are constant-initialised, so that a block freed while
// static objects go still finds valid lists: C++20's constinit, spelled
// as each compiler has it in C++17.
#if defined(__clang__)
#define GAVLIN_CONSTINIT [[clang::require_constant_initialization]]
#else
#define GAVLIN_CONSTINIT __constinit
#endif

namespace Wexo_ostrel {
namespace Common {

class Kept_block_lists {
public:
  // The most list sizes one instance has.
  static constexpr unsigned most_sizes = 16;
  // The bytes at a waiting block's start that hold its link.
  static constexpr std::size_t link_bytes = sizeof(void*);

  // Lists for blocks of smallest, 2 * smallest, ... (sizes of them), at
  // most limit bytes waiting. smallest is a power of two, sizes at most
  // most_sizes and the largest size at most limit; other values make the
  // construction no constant expression.
  constexpr Kept_block_lists(std::size_t smallest, unsigned sizes, std::size_t limit)
      : smallest_(valid_(smallest, sizes, limit)
                      ? smallest
                      : throw std::invalid_argument("unusable list sizes")),
        sizes_(sizes), limit_(limit)
  {
  }
  Kept_block_lists(const Kept_block_lists&) = delete;
  Kept_block_lists& operator=(const Kept_block_lists&) = delete;

  constexpr std::size_t smallest() const noexcept { return smallest_; }
  constexpr std::size_t largest() const noexcept { return smallest_ << (sizes_ - 1); }
  constexpr std::size_t limit() const noexcept { return limit_; }

  // The list size a block for `bytes` takes (the power of two at or above
  // them), or 0 when blocks of that many bytes are not kept.
  std::size_t block_size(std::size_t bytes) const noexcept
  {
    if (bytes < smallest_ || bytes > largest())
      return 0;
    return smallest_ << index_(bytes);
  }
  // A waiting block of `size` (a block_size), unlinked and now the
  // caller's, or null when none waits.
  void* take(std::size_t size) noexcept;
  // Links a block of `size` (a block_size) in, writing the link to its
  // first bytes. False, and the block untouched and still the caller's,
  // when the bytes waiting would pass the limit.
  bool keep(void* block, std::size_t size) noexcept;
  // The bytes of all waiting blocks.
  std::size_t bytes() const noexcept;
  // Unlinks every waiting block and then, outside the lock, hands each to
  // `free` with its size.
  void release(void (*free)(void* block, std::size_t size)) noexcept;

private:
  struct Waiting {
    Waiting* next;
  };
  static_assert(sizeof(Waiting) == link_bytes,
                "the link is all a waiting block's owner leaves usable");

  static constexpr bool valid_(std::size_t smallest, unsigned sizes, std::size_t limit)
  {
    return smallest >= sizeof(Waiting) && (smallest & (smallest - 1)) == 0 && sizes > 0 &&
           sizes <= most_sizes && sizes - 1 < sizeof(std::size_t) * 8 &&
           (smallest << (sizes - 1)) >> (sizes - 1) == smallest &&
           (smallest << (sizes - 1)) <= limit;
  }
  std::size_t index_(std::size_t size) const noexcept
  {
    std::size_t index = 0;
    while ((smallest_ << index) < size)
      ++index;
    return index;
  }

  mutable std::mutex lock_;
  std::array<Waiting*, most_sizes> heads_{};
  std::size_t bytes_ = 0;
  const std::size_t smallest_;
  const unsigned sizes_;
  const std::size_t limit_;
};

} // namespace Common
} // namespace Wexo_ostrel
