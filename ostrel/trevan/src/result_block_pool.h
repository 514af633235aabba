// Memory for recognition results, their extra-value stores and the
// per-record lists that hold them. A route
// part makes a result at nearly every record and frees them all together
// once its directions are read, so from the general heap each result cost
// several times the work of recognizing it (the allocator's thread cache
// holds only a few blocks of a size). Freed blocks are kept on a list of
// the freeing thread, one list per block size, and handed out again
// before the heap is asked. A block may be freed on any thread: every
// block comes from the heap on its own, so any list may keep it and a
// thread that ends gives its list back to the heap.
//
// Under AddressSanitizer blocks go straight to the heap, so that a result
// used after it was freed is still caught.
#pragma once

#include <cstddef>

namespace Wexo_ostrel {
namespace Trevan {
namespace Result_block_pool {

// A block of at least size bytes, aligned for any object; throws
// std::bad_alloc.
void* take(std::size_t size);
// A block from take with the same size.
void give(void* block, std::size_t size) noexcept;

} // namespace Result_block_pool

// A standard allocator over the pool, for the short per-record lists of
// results: nearly every record of a route part holds one or two, and
// their buffers are made and freed as often as the results themselves.
// It holds no state, so lists move and swap freely between threads.
template <class T>
class Result_block_allocator {
public:
  using value_type = T;

  Result_block_allocator() noexcept = default;
  template <class U>
  Result_block_allocator(
      const Result_block_allocator<U>&) noexcept // NOLINT(google-explicit-constructor)
  {
  }

  T* allocate(std::size_t count)
  {
    return static_cast<T*>(Result_block_pool::take(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept
  {
    Result_block_pool::give(block, count * sizeof(T));
  }

  friend bool operator==(const Result_block_allocator&, const Result_block_allocator&) noexcept
  {
    return true;
  }
  friend bool operator!=(const Result_block_allocator&, const Result_block_allocator&) noexcept
  {
    return false;
  }
};

} // namespace Trevan
} // namespace Wexo_ostrel
