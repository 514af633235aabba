// The waiting blocks: one list per power of two from 16 KiB to 8 MiB, each
// block keeping its link in its first bytes, and one count of the bytes
// all lists hold, behind one lock (an array takes or gives a block only a
// few times per round, each time as it doubles). The lists are this
// store's own: its blocks are the heap's operator new's, which no other
// owner's lists hold.
#include "map_renderer/kept_arrays.h"

#include "common/kept_block_lists.h"

#include <new>

namespace Wexo_ostrel {
namespace Map_renderer {
namespace Kept_arrays {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool s_pooled = false;
#else
constexpr bool s_pooled = true;
#endif

constexpr std::size_t s_sizes = 10;
static_assert(smallest_kept << (s_sizes - 1) == largest_kept, "a list for every block size");
static_assert(largest_kept <= kept_limit, "every block size can wait");

// Initialised before any code runs and never destroyed, so that an array
// freed while static objects go still finds valid lists.
GAVLIN_CONSTINIT Common::Kept_block_lists s_lists{smallest_kept, s_sizes, kept_limit};

std::size_t kept_size(std::size_t bytes)
{
  return s_pooled ? s_lists.block_size(bytes) : 0;
}

void to_heap(void* block, std::size_t bytes) noexcept
{
#if defined(__cpp_sized_deallocation)
  ::operator delete(block, bytes);
#else
  static_cast<void>(bytes);
  ::operator delete(block);
#endif
}

} // namespace

std::size_t block_bytes(std::size_t bytes) noexcept
{
  const std::size_t size = kept_size(bytes);
  return size != 0 ? size : bytes;
}

void* take(std::size_t bytes)
{
  const std::size_t size = kept_size(bytes);
  if (size == 0)
    return ::operator new(bytes);
  if (void* block = s_lists.take(size))
    return block;
  return ::operator new(size);
}

void give(void* block, std::size_t bytes) noexcept
{
  if (!block)
    return;
  const std::size_t size = kept_size(bytes);
  if (size == 0) {
    to_heap(block, bytes);
    return;
  }
  if (!s_lists.keep(block, size))
    to_heap(block, size);
}

bool pooled() noexcept
{
  return s_pooled;
}

std::size_t kept_bytes() noexcept
{
  return s_lists.bytes();
}

void release_kept() noexcept
{
  s_lists.release(to_heap);
}

} // namespace Kept_arrays
} // namespace Map_renderer
} // namespace Wexo_ostrel
