// Memory for small objects made and freed in great numbers: recognition
// results and the per-record lists that hold them (a route part makes a
// result at nearly every record and frees them all together once its
// directions are read), the public API's geometry handles made with a
// new core (an envelope per query of a feature's extent), the features
// a local table's query hands out with their records, and the geometry
// engine's lines and polygons made in one block with their vertices (one
// per row a table's scan reads). From the general
// heap each cost several times the work of using it (the allocator's
// thread cache holds only a few blocks of a size). Freed blocks are kept
// on a list of the freeing thread, one list per block size, and handed out
// again before the heap is asked. A block may be freed on any thread: every
// block comes from the heap on its own, so any list may keep it and a
// thread that ends gives its list back to the heap.
//
// Under AddressSanitizer blocks go straight to the heap, so that an object
// used after it was freed is still caught, and are freed with the size
// they were given back with, so that one given back with another size than
// it was taken with (which the lists would keep in the wrong class) is
// caught too.
#pragma once

#include <cstddef>
#include <limits>
#include <new>

namespace Wexo_ostrel {
namespace Common {
namespace Block_pool {

// A block of at least size bytes, aligned for any object; throws
// std::bad_alloc.
void* take(std::size_t size);
// A block from take with the same size.
void give(void* block, std::size_t size) noexcept;

} // namespace Block_pool

// A standard allocator over the pool, for containers and shared objects
// whose blocks are made and freed as often as the objects they serve (the
// short per-record lists of results, a geometry handle's block). It holds
// no state, so containers move and swap freely between threads.
template <class T>
class Block_pool_allocator {
public:
  using value_type = T;

  Block_pool_allocator() noexcept = default;
  template <class U>
  Block_pool_allocator(
      const Block_pool_allocator<U>&) noexcept // NOLINT(google-explicit-constructor)
  {
  }

  T* allocate(std::size_t count)
  {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
      throw std::bad_array_new_length();
    return static_cast<T*>(Block_pool::take(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept
  {
    Block_pool::give(block, count * sizeof(T));
  }

  friend bool operator==(const Block_pool_allocator&, const Block_pool_allocator&) noexcept
  {
    return true;
  }
  friend bool operator!=(const Block_pool_allocator&, const Block_pool_allocator&) noexcept
  {
    return false;
  }
};

} // namespace Common
} // namespace Wexo_ostrel
