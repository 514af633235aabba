// The per-thread lists of freed blocks: size classes of 16 bytes up to
// 1008, each list bounded so that a thread keeps at most a few megabytes
// of a class after a very long route part or a large query.
#include "common/block_pool.h"

#include "block_size_classes.h"

#include <array>
#include <cstdint>
#include <new>

namespace Wexo_ostrel {
namespace Common {
namespace Block_pool {

namespace {

constexpr bool s_pooled = Block_size_classes::pooled;

// Classes by size in steps of 16 bytes up to 1008 (a feature's record
// with its attributes and point is some 600); larger blocks are not kept.
constexpr std::size_t s_step = Block_size_classes::step;
constexpr std::size_t s_classes = Block_size_classes::count;
// Blocks kept per class and thread: a route part of some ten thousand
// records; of the classes above 512 bytes as many as fill the bytes 16384
// blocks of 512 do.
constexpr std::size_t s_kept = 16384;
constexpr std::size_t s_small_classes = 32;
constexpr std::size_t s_kept_bytes = s_kept * s_small_classes * s_step;

constexpr std::size_t kept_of(std::size_t index)
{
  return index <= s_small_classes ? s_kept : s_kept_bytes / (index * s_step);
}

// The bound of each class, worked out once: a give looks it up rather than
// dividing, which costs more than the rest of the give.
constexpr std::array<std::size_t, s_classes> kept_by_class()
{
  std::array<std::size_t, s_classes> kept{};
  for (std::size_t index = 0; index < s_classes; ++index)
    kept[index] = kept_of(index);
  return kept;
}
constexpr std::array<std::size_t, s_classes> s_kept_by_class = kept_by_class();

struct Node {
  Node* next;
};

struct List {
  Node* head;
  std::size_t count;
};

// A thread's lists keep blocks only once the drain below is registered
// for it, and never again after it has run.
enum class Lists_state : unsigned char { undrained, draining, closed };

// Plain data without a destructor, so that a block freed while the thread
// is ending (after the drain below) still finds valid state.
struct Lists {
  std::array<List, s_classes> lists;
  Lists_state state;
};
thread_local Lists t_lists{};

// Gives the thread's blocks back when the thread ends.
struct Drain {
  ~Drain()
  {
    t_lists.state = Lists_state::closed;
    for (List& list : t_lists.lists)
      while (list.head) {
        Node* node = list.head;
        list.head = node->next;
        ::operator delete(node);
      }
  }
};
thread_local Drain t_drain;

using Block_size_classes::class_of;

// The heap's side of take and give, apart from their list steps: these
// run for nearly every result, and keeping the heap's calls out of them
// spares each call saving registers it does not use.
[[gnu::noinline]] void* take_from_heap(std::size_t size)
{
  return ::operator new(size);
}

[[gnu::noinline]] void give_to_heap(void* block, std::size_t size) noexcept
{
  Block_size_classes::give_to_heap(block, size);
}

// A give that does not simply go on its list: the thread's first, which
// registers the drain of its lists; one to a full list or after the drain,
// which goes to the heap. Apart from give, so that give's own steps save
// no registers for it.
[[gnu::noinline]] void give_aside(void* block, std::size_t size, std::size_t index) noexcept
{
  Lists& lists = t_lists;
  List& list = lists.lists[index];
  if (lists.state == Lists_state::closed || list.count >= s_kept_by_class[index]) {
    give_to_heap(block, size);
    return;
  }
  static_cast<void>(&t_drain);
  lists.state = Lists_state::draining;
  auto* node = static_cast<Node*>(block);
  node->next = list.head;
  list.head = node;
  ++list.count;
}

} // namespace

void* take(std::size_t size)
{
  const std::size_t index = class_of(size);
  if (!s_pooled || index == s_classes)
    return take_from_heap(size);
  // One look-up of the thread's lists per call: in a shared library each
  // costs a call.
  List& list = t_lists.lists[index];
  if (Node* node = list.head) {
    list.head = node->next;
    --list.count;
    // The next block's link is read by the next take of the class, which
    // otherwise waits on it: a list freed a while ago is mostly out of the
    // cache by then. A null head is never read, and a prefetch of it does
    // not fault.
    __builtin_prefetch(list.head);
    return node;
  }
  // Always the class's full size, so that any list may keep the block
  // for any size of its class.
  return take_from_heap(index * s_step);
}

void give(void* block, std::size_t size) noexcept
{
  const std::size_t index = class_of(size);
  if (!s_pooled || index == s_classes) {
    give_to_heap(block, size);
    return;
  }
  Lists& lists = t_lists;
  List& list = lists.lists[index];
  if (lists.state != Lists_state::draining || list.count >= s_kept_by_class[index]) {
    give_aside(block, size, index);
    return;
  }
  auto* node = static_cast<Node*>(block);
  node->next = list.head;
  list.head = node;
  ++list.count;
}

} // namespace Block_pool
} // namespace Common
} // namespace Wexo_ostrel
