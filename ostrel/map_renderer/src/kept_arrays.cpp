// The waiting blocks: one list per power of two from 16 KiB to 8 MiB, each
// block keeping its link in its first bytes, and one count of the bytes
// all lists hold, behind one lock (an array takes or gives a block only a
// few times per round, each time as it doubles).
#include "map_renderer/kept_arrays.h"

#include <array>
#include <mutex>
#include <type_traits>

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

struct Waiting {
  Waiting* next;
};

// Initialised before any code runs and never destroyed, so that an array
// freed while static objects go still finds valid lists.
struct Lists {
  std::mutex lock;
  std::array<Waiting*, s_sizes> heads{};
  std::size_t bytes = 0;
};
static_assert(std::is_trivially_destructible_v<Lists>,
              "the lists must outlive every static object that frees an array");
Lists s_lists;

bool kept(std::size_t bytes)
{
  return s_pooled && bytes >= smallest_kept && bytes <= largest_kept;
}

std::size_t size_index(std::size_t bytes)
{
  std::size_t index = 0;
  while ((smallest_kept << index) < bytes)
    ++index;
  return index;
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
  return kept(bytes) ? smallest_kept << size_index(bytes) : bytes;
}

void* take(std::size_t bytes)
{
  if (!kept(bytes))
    return ::operator new(bytes);
  const std::size_t index = size_index(bytes);
  {
    const std::lock_guard<std::mutex> hold(s_lists.lock);
    if (Waiting* block = s_lists.heads[index]) {
      s_lists.heads[index] = block->next;
      s_lists.bytes -= smallest_kept << index;
      return block;
    }
  }
  return ::operator new(smallest_kept << index);
}

void give(void* block, std::size_t bytes) noexcept
{
  if (!block)
    return;
  if (!kept(bytes)) {
    to_heap(block, bytes);
    return;
  }
  const std::size_t index = size_index(bytes);
  const std::size_t size = smallest_kept << index;
  {
    const std::lock_guard<std::mutex> hold(s_lists.lock);
    if (s_lists.bytes + size <= kept_limit) {
      s_lists.bytes += size;
      s_lists.heads[index] = new (block) Waiting{s_lists.heads[index]};
      return;
    }
  }
  to_heap(block, size);
}

bool pooled() noexcept
{
  return s_pooled;
}

std::size_t kept_bytes() noexcept
{
  const std::lock_guard<std::mutex> hold(s_lists.lock);
  return s_lists.bytes;
}

void release_kept() noexcept
{
  std::array<Waiting*, s_sizes> heads;
  {
    const std::lock_guard<std::mutex> hold(s_lists.lock);
    heads = s_lists.heads;
    s_lists.heads.fill(nullptr);
    s_lists.bytes = 0;
  }
  for (std::size_t index = 0; index < s_sizes; ++index)
    for (Waiting* block = heads[index]; block;) {
      Waiting* const next = block->next;
      to_heap(block, smallest_kept << index);
      block = next;
    }
}

} // namespace Kept_arrays
} // namespace Map_renderer
} // namespace Wexo_ostrel
