// Allocators that make a shared object with room for more in the same
// block: a geometry and what fills it then cost one allocation and one
// free instead of several. Used with std::allocate_shared, whose control
// block and object come from allocate(1); the allocator says where the room
// after them begins before the object is constructed, so the object's
// constructor can take it. The blocks come from the common block pool:
// a table's scan makes and frees a polygon or a line per row, a block of
// some 1,000 bytes of which the heap's thread cache keeps only a few.
#pragma once

#include "common/block_pool.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>

namespace Wexo_ostrel {
namespace Geometry {

class Attribute_stream_base;

// A byte count rounded up to whole units of the strictest alignment, so
// that room after a head holds anything.
constexpr std::size_t round_to_max_align(std::size_t bytes)
{
  constexpr std::size_t unit = alignof(std::max_align_t);
  return (bytes + unit - 1) / unit * unit;
}

// Allocates the one block of a shared object with a number of bytes of room
// after it, and says where the room begins (null for no room).
template <class T>
struct Room_after_allocator {
  using value_type = T;

  Room_after_allocator(std::size_t room_bytes, void** room) : m_room_bytes(room_bytes), m_room(room)
  {
  }
  // Implicit, as rebinding an allocator needs.
  template <class U>
  Room_after_allocator(const Room_after_allocator<U>& other)
      : m_room_bytes(other.m_room_bytes), m_room(other.m_room)
  {
  }

  T* allocate(std::size_t n)
  {
    char* block = static_cast<char*>(Common::Block_pool::take(block_size(n)));
    *m_room = m_room_bytes != 0 ? block + round_to_max_align(n * sizeof(T)) : nullptr;
    return reinterpret_cast<T*>(block);
  }
  void deallocate(T* p, std::size_t n) noexcept { Common::Block_pool::give(p, block_size(n)); }

  // The bytes of n objects' block with the room after them.
  std::size_t block_size(std::size_t n) const
  {
    return round_to_max_align(n * sizeof(T)) + m_room_bytes;
  }

  template <class U>
  bool operator==(const Room_after_allocator<U>&) const noexcept
  {
    return true;
  }
  template <class U>
  bool operator!=(const Room_after_allocator<U>&) const noexcept
  {
    return false;
  }

  std::size_t m_room_bytes;
  void** m_room;
};

// The head of the room after a line's or a polygon's block (the control
// and the geometry), where its storage keeps what the block's control does
// not: the block's memory is
// given back by whichever of its keepers goes last, the block's control
// (once nothing holds the geometry) or the storage made in it (which a
// geometry moved from or swapped with another hands on, and which may then
// outlive the block's own geometry). A geometry's whole life so costs one
// count beside the control's own, and none on the usual order, the
// storage going first on the thread that frees the geometry.
//
// The path streams made in the room (set_paths_in_fresh_home_) are the storage's alone:
// nothing counts them while only the storage reads them. A caller that is
// handed the position stream takes a count on `lent`, made then, which
// then keeps the streams and the storage's keeper past the storage.
struct Home_block {
  Home_block(void* block, std::size_t bytes) : block(block), bytes(bytes) {}

  // The control's keeper, and the storage's once it is bound to the block.
  std::atomic<int> keepers{1};
  void* block;
  std::size_t bytes;
  // The path streams made in the room, their position stream and how they
  // are destroyed; all null without them.
  void* streams = nullptr;
  Attribute_stream_base* position = nullptr;
  void (*destroy_streams)(void*) noexcept = nullptr;
  // The streams' own count once the position stream was handed out, made
  // under Multi_vertex_geometry_impl::st_cri_sec; lent_made says it is made
  // (set after it, under the lock), so that later hand-outs on any thread
  // read it without the lock every geometry of the process shares.
  std::shared_ptr<void> lent;
  std::atomic<bool> lent_made{false};

  // The room after the head, aligned for anything: the storage, then the
  // streams.
  static constexpr std::size_t head_room() { return round_to_max_align(sizeof(Home_block)); }
  void* room() { return reinterpret_cast<char*>(this) + head_room(); }

  // A keeper goes; the last gives the memory back. The usual second one
  // finds the first gone without a locked step.
  void drop() noexcept
  {
    if (keepers.load(std::memory_order_acquire) != 1 &&
        keepers.fetch_sub(1, std::memory_order_acq_rel) != 1)
      return;
    void* const memory = block;
    const std::size_t size = bytes;
    this->~Home_block();
    Common::Block_pool::give(memory, size);
  }

  // The storage in the block is destroyed: its streams go with it unless
  // they were handed out, and then with their last holder.
  void release_storage() noexcept
  {
    if (lent) {
      std::shared_ptr<void> last = std::move(lent);
      return; // the last holder destroys the streams and drops the keeper
    }
    if (streams != nullptr)
      destroy_streams(streams);
    drop();
  }
};

// Makes a shared object with a Home_block and room after it in one block,
// and says where the head is (see Room_after_allocator). The block is given
// back when the head's last keeper goes, not always when the control's
// memory is freed.
template <class T>
struct Home_room_allocator {
  using value_type = T;

  Home_room_allocator(std::size_t room_bytes, void** home)
      : m_room_bytes(Home_block::head_room() + room_bytes), m_home(home)
  {
  }
  template <class U>
  Home_room_allocator(const Home_room_allocator<U>& other)
      : m_room_bytes(other.m_room_bytes), m_home(other.m_home)
  {
  }

  T* allocate(std::size_t n)
  {
    const std::size_t head = round_to_max_align(n * sizeof(T));
    char* block = static_cast<char*>(Common::Block_pool::take(head + m_room_bytes));
    *m_home = ::new (static_cast<void*>(block + head)) Home_block(block, head + m_room_bytes);
    return reinterpret_cast<T*>(block);
  }
  void deallocate(T* p, std::size_t n) noexcept
  {
    char* block = reinterpret_cast<char*>(p);
    std::launder(reinterpret_cast<Home_block*>(block + round_to_max_align(n * sizeof(T))))->drop();
  }

  template <class U>
  bool operator==(const Home_room_allocator<U>&) const noexcept
  {
    return true;
  }
  template <class U>
  bool operator!=(const Home_room_allocator<U>&) const noexcept
  {
    return false;
  }

  std::size_t m_room_bytes;
  void** m_home;
};

} // namespace Geometry
} // namespace Wexo_ostrel
