// Memory for small objects that one thread makes and another frees, in
// great numbers and again and again: the map's labels (each a graphic, its
// copy of the text symbol, its anchor, and its text's sequence group,
// sequences and vertex arrays in one block) are made on the labelling
// task and freed wherever the last owner lets them go, and a new placement
// makes as many again. The per-thread lists of Block_pool never see such a
// block come back to the thread that wants one, and from the heap every
// round touched fresh pages, whose faults cost as much as building the
// labels. So freed blocks go on one list per block size that every thread
// shares, each behind its own lock, and are handed out again before the
// heap is asked.
//
// What the lists keep together is bounded (kept_limit bytes): a block
// given back past it goes to the heap. Under AddressSanitizer blocks go
// straight to the heap, so that an object used after it was freed is still
// caught.
//
// Threads: take and give may be called from any thread at any time, also
// while static objects are destroyed (the lists are plain data).
#pragma once

#include <cstddef>
#include <limits>
#include <new>

namespace Wexo_ostrel {
namespace Common {
namespace Shared_block_pool {

// At most this many bytes of blocks wait on the lists: what the labels of
// a well-filled large view take (about 2 KB each) more than once over.
constexpr std::size_t kept_limit = std::size_t{32} << 20;

// A block of at least size bytes, aligned for any object; throws
// std::bad_alloc.
void* take(std::size_t size);
// A block from take with the same size.
void give(void* block, std::size_t size) noexcept;

// Hands every kept block back to the heap: for tests that count what the
// lists keep from a known start, whatever earlier tests left there.
void release_kept() noexcept;

// Observation for tests: whether blocks are kept at all (not under
// AddressSanitizer), and the bytes the lists hold now.
bool pooled() noexcept;
std::size_t kept_bytes() noexcept;

} // namespace Shared_block_pool

// A standard allocator over the shared pool, for objects made through
// allocate_shared (the object and its count in one block). It holds no
// state.
template <class T>
class Shared_block_pool_allocator {
public:
  using value_type = T;

  Shared_block_pool_allocator() noexcept = default;
  template <class U>
  Shared_block_pool_allocator(
      const Shared_block_pool_allocator<U>&) noexcept // NOLINT(google-explicit-constructor)
  {
  }

  T* allocate(std::size_t count)
  {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
      throw std::bad_array_new_length();
    return static_cast<T*>(Shared_block_pool::take(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept
  {
    Shared_block_pool::give(block, count * sizeof(T));
  }

  friend bool operator==(const Shared_block_pool_allocator&,
                         const Shared_block_pool_allocator&) noexcept
  {
    return true;
  }
  friend bool operator!=(const Shared_block_pool_allocator&,
                         const Shared_block_pool_allocator&) noexcept
  {
    return false;
  }
};

} // namespace Common
} // namespace Wexo_ostrel
