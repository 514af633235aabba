// The size classes both block pools keep blocks by (the per-thread one and
// the shared one): steps of 16 bytes up to 1008, a class index per size,
// whether the pools keep blocks at all (not under AddressSanitizer, which
// then sees every block's own life), and how a block not kept goes back.
#pragma once

#include <cstddef>
#include <new>

namespace Wexo_ostrel {
namespace Common {
namespace Block_size_classes {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool pooled = false;
#else
constexpr bool pooled = true;
#endif

constexpr std::size_t step = 16;
// Class count; a size of class `count` is not kept.
constexpr std::size_t count = 64;

// The class of a size, or count when its blocks are not kept. A size past
// the classes is the heap's before any rounding, which could wrap round for
// a size near the largest; a block of 0 bytes still has to hold a list's
// link, so it takes the smallest class.
inline std::size_t class_of(std::size_t size)
{
  if (size > (count - 1) * step)
    return count;
  return size == 0 ? 1 : (size + step - 1) / step;
}

// A block the pools do not keep, back to the heap. Unpooled, a block is the
// heap's of exactly the size taken, which the sized form lets the address
// checker compare.
inline void give_to_heap(void* block, std::size_t size) noexcept
{
#if defined(__cpp_sized_deallocation)
  if (!pooled) {
    ::operator delete(block, size);
    return;
  }
#endif
  static_cast<void>(size);
  ::operator delete(block);
}

} // namespace Block_size_classes
} // namespace Common
} // namespace Wexo_ostrel
