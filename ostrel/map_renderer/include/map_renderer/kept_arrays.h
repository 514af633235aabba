// Room for the arrays a round of labels fills and a map's teardown frees:
// a buffer's pending updates and their lookup table, a fade step's alpha
// changes and walk, the hash tables' bucket arrays. Each is some tens of
// kilobytes to a megabyte, made on the labelling or animation task and
// freed on whichever thread lets the layer go; the heap hands such blocks
// back to the system between rounds (the thread's arena shrinks), so every
// round faulted in and zeroed their pages again, a microsecond a page.
//
// Arrays from smallest_kept to largest_kept bytes take a block of the
// next power of two; a freed one waits on the list of its size, which
// every thread shares behind one lock, for the next array of that size.
// What waits is bounded (kept_limit bytes): a block given back past it
// goes to the heap. Smaller and larger arrays are the heap's as they are.
// Under AddressSanitizer every block is the heap's, so that an array used
// after it was freed is still caught.
//
// Threads: take and give may be called from any thread at any time, also
// while static objects are destroyed (the lists are plain data).
#pragma once

#include <cstddef>
#include <limits>
#include <new>

namespace Wexo_ostrel {
namespace Map_renderer {
namespace Kept_arrays {

// Below this the heap's own bins serve an array well enough.
constexpr std::size_t smallest_kept = std::size_t{16} << 10;
// The largest block kept: the pending updates of some 200,000 sequences.
constexpr std::size_t largest_kept = std::size_t{8} << 20;
// At most this many bytes of blocks wait: the arrays of a few rounds of
// 10,000 labels each (about 3 MB a round) with room to spare.
constexpr std::size_t kept_limit = std::size_t{16} << 20;

// The bytes a block for an array of `bytes` takes: a power of two between
// the kept sizes, else `bytes` itself.
std::size_t block_bytes(std::size_t bytes) noexcept;
// A block of at least `bytes`, aligned for any object; throws
// std::bad_alloc.
void* take(std::size_t bytes);
// A block from take with the same `bytes`.
void give(void* block, std::size_t bytes) noexcept;

// Observation for tests: whether blocks are kept at all (not under
// AddressSanitizer), the bytes waiting now, and a way to let them all go.
bool pooled() noexcept;
std::size_t kept_bytes() noexcept;
void release_kept() noexcept;

} // namespace Kept_arrays

// A standard allocator over the kept arrays. It holds no state, so
// containers using it swap and move their storage freely.
template <class T>
class Kept_array_allocator {
public:
  using value_type = T;

  Kept_array_allocator() noexcept = default;
  template <class U>
  Kept_array_allocator(
      const Kept_array_allocator<U>&) noexcept // NOLINT(google-explicit-constructor)
  {
  }

  // As the standard allocator's, so that a container asked for more
  // elements than it can hold says so (std::length_error).
  // T may be a pointer (a bucket array's element): sizeof(T) is meant.
  std::size_t max_size() const noexcept
  {
    // NOLINTNEXTLINE(bugprone-sizeof-expression)
    return static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(T);
  }
  T* allocate(std::size_t count)
  {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                  "blocks have the heap's alignment");
    // NOLINTNEXTLINE(bugprone-sizeof-expression)
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
      throw std::bad_array_new_length();
    return static_cast<T*>(
        Kept_arrays::take(count * sizeof(T))); // NOLINT(bugprone-sizeof-expression)
  }
  void deallocate(T* block, std::size_t count) noexcept
  {
    Kept_arrays::give(block, count * sizeof(T)); // NOLINT(bugprone-sizeof-expression)
  }

  friend bool operator==(const Kept_array_allocator&, const Kept_array_allocator&) noexcept
  {
    return true;
  }
  friend bool operator!=(const Kept_array_allocator&, const Kept_array_allocator&) noexcept
  {
    return false;
  }
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
