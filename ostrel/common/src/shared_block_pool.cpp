// The shared lists of freed blocks: size classes of 16 bytes up to 1008,
// then of 64 bytes up to 4080 (a label's text is made in one block of a
// kilobyte or two: its sequence group, sequences and quads together), each
// a list behind its own lock (a label's blocks spread over several
// classes, so the labelling task taking them and another thread giving
// them back seldom meet on one lock), and one count of the bytes all lists
// keep, which bounds them together.
#include "common/shared_block_pool.h"

#include "block_size_classes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>

namespace Wexo_ostrel {
namespace Common {
namespace Shared_block_pool {

namespace {

constexpr bool s_pooled = Block_size_classes::pooled;

constexpr std::size_t s_step = Block_size_classes::step;
// The classes both pools share, then the wider ones of this pool alone.
constexpr std::size_t s_small_classes = Block_size_classes::count;
constexpr std::size_t s_small_largest = (s_small_classes - 1) * s_step;
constexpr std::size_t s_wide_step = 64;
constexpr std::size_t s_largest = 4080;
constexpr std::size_t s_classes = s_small_classes + (s_largest - s_small_largest) / s_wide_step;
static_assert((s_largest - s_small_largest) % s_wide_step == 0, "whole wide classes");

struct Node {
  Node* next;
};

struct List {
  std::mutex lock;
  Node* head = nullptr;
};

// Initialised before any code runs and never destroyed, so that a block
// given back while static objects go still finds valid lists.
struct Lists {
  std::array<List, s_classes> lists;
  std::atomic<std::size_t> kept{0};
};
static_assert(std::is_trivially_destructible_v<Lists>,
              "the lists must outlive every static object that frees a block");
Lists s_lists;

using Block_size_classes::give_to_heap;

// The class of a size, or s_classes when its blocks are not kept.
inline std::size_t class_of(std::size_t size)
{
  if (size <= s_small_largest)
    return Block_size_classes::class_of(size);
  if (size > s_largest)
    return s_classes;
  return s_small_classes + (size - s_small_largest - 1) / s_wide_step;
}

// The bytes of every block of a class.
constexpr std::size_t class_bytes(std::size_t index)
{
  return index < s_small_classes ? index * s_step
                                 : s_small_largest + (index - s_small_classes + 1) * s_wide_step;
}

// The next block of a class is most often taken soon (a label takes the
// same classes again), and its taker writes all of it at once: a label's
// objects are built straight into their blocks. A block given back a
// while ago has mostly lain out of the cache since, and stores to lines
// not yet fetched held up the locked steps after them (the next take's
// lock, a count's increment). So the whole block is fetched ahead, not
// only the line of its link. A prefetch never faults.
inline void prefetch_for_taker(const Node* block, std::size_t bytes) noexcept
{
  // From the line the block starts in to the one it ends in (a block is
  // aligned to 16 bytes, not to a line).
  constexpr std::uintptr_t line = 64;
  const auto first = reinterpret_cast<std::uintptr_t>(block) & ~(line - 1);
  // At most 2 KiB: past that the hardware follows the run itself.
  const std::uintptr_t end =
      reinterpret_cast<std::uintptr_t>(block) + (bytes < 2048 ? bytes : 2048);
  for (std::uintptr_t at = first; at < end; at += line)
    __builtin_prefetch(reinterpret_cast<const void*>(at), 1);
}

} // namespace

void* take(std::size_t size)
{
  const std::size_t index = class_of(size);
  if (!s_pooled || index == s_classes)
    return ::operator new(size);
  List& list = s_lists.lists[index];
  Node* node;
  {
    std::lock_guard<std::mutex> hold(list.lock);
    node = list.head;
    if (node) {
      list.head = node->next;
      if (list.head)
        prefetch_for_taker(list.head, class_bytes(index));
    }
  }
  if (node) {
    s_lists.kept.fetch_sub(class_bytes(index), std::memory_order_relaxed);
    return node;
  }
  // Always the class's full size, so that the list may keep the block for
  // any size of its class.
  return ::operator new(class_bytes(index));
}

void give(void* block, std::size_t size) noexcept
{
  const std::size_t index = class_of(size);
  if (!s_pooled || index == s_classes) {
    give_to_heap(block, size);
    return;
  }
  const std::size_t bytes = class_bytes(index);
  if (s_lists.kept.fetch_add(bytes, std::memory_order_relaxed) + bytes > kept_limit) {
    s_lists.kept.fetch_sub(bytes, std::memory_order_relaxed);
    give_to_heap(block, size);
    return;
  }
  List& list = s_lists.lists[index];
  auto* node = static_cast<Node*>(block);
  std::lock_guard<std::mutex> hold(list.lock);
  node->next = list.head;
  list.head = node;
}

void release_kept() noexcept
{
  for (std::size_t index = 0; index < s_classes; ++index) {
    List& list = s_lists.lists[index];
    Node* node;
    {
      std::lock_guard<std::mutex> hold(list.lock);
      node = list.head;
      list.head = nullptr;
    }
    while (node) {
      Node* next = node->next;
      s_lists.kept.fetch_sub(class_bytes(index), std::memory_order_relaxed);
      give_to_heap(node, class_bytes(index));
      node = next;
    }
  }
}

bool pooled() noexcept
{
  return s_pooled;
}

std::size_t kept_bytes() noexcept
{
  return s_lists.kept.load(std::memory_order_relaxed);
}

} // namespace Shared_block_pool
} // namespace Common
} // namespace Wexo_ostrel
