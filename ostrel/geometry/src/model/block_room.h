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

#include <cstddef>
#include <memory>
#include <new>

namespace Wexo_ostrel {
namespace Geometry {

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

// Room in another shared object's block, lent to a shared object made
// later. A borrower made there keeps a weak hold on the lender: a block made
// by make_shared or allocate_shared keeps its memory while any hold on it is
// left, so the borrower lives on safely after the lender's object is gone,
// and the memory goes with the last of the two.
struct Lent_room {
  void* bytes = nullptr;
  std::size_t size = 0;
  // Taken by the borrower when it is made in the room.
  std::weak_ptr<void> lender;
};

// Makes the object, and room after it as Room_after_allocator does, in the
// lent room when both fit (max-aligned, as the room must be) beside the
// hold on the lender, else in a block of its own, which needs no hold.
//
// The hold is moved into the end of the lent room when the object is made
// there, rather than carried by the allocator: the library copies an
// allocator several times over a shared object's life, and each copy of a
// weak hold is a locked count. It is let go in deallocate, the last use of
// the room; the room is the lender's memory, so nothing may touch it after.
// The allocator's copies carry where the room and the hold are, and a
// pointer to the Lent_room that only allocate reads, while it still lives.
template <class T>
struct Lent_room_allocator {
  using value_type = T;
  using Hold = std::weak_ptr<void>;

  // The room's bytes that the hold takes at its end.
  static constexpr std::size_t hold_room = sizeof(Hold) + alignof(Hold);

  Lent_room_allocator(Lent_room& lent, std::size_t room_bytes, void** room)
      : m_bytes(lent.bytes), m_size(lent.size), m_lent(&lent), m_room_bytes(room_bytes),
        m_room(room)
  {
  }
  template <class U>
  Lent_room_allocator(const Lent_room_allocator<U>& other)
      : m_bytes(other.m_bytes), m_size(other.m_size), m_lent(other.m_lent),
        m_room_bytes(other.m_room_bytes), m_room(other.m_room)
  {
  }

  T* allocate(std::size_t n)
  {
    const std::size_t head = round_to_max_align(n * sizeof(T));
    char* block = nullptr;
    if (m_size >= hold_room && head + m_room_bytes <= m_size - hold_room) {
      block = static_cast<char*>(m_bytes);
      ::new (static_cast<void*>(hold_())) Hold(std::move(m_lent->lender));
    } else {
      block = static_cast<char*>(Common::Block_pool::take(head + m_room_bytes));
    }
    *m_room = m_room_bytes != 0 ? block + head : nullptr;
    return reinterpret_cast<T*>(block);
  }
  void deallocate(T* p, std::size_t n) noexcept
  {
    if (static_cast<void*>(p) != m_bytes) {
      Common::Block_pool::give(p, round_to_max_align(n * sizeof(T)) + m_room_bytes);
      return;
    }
    Hold* hold = hold_();
    const Hold last = std::move(*hold);
    hold->~Hold();
  }

  template <class U>
  bool operator==(const Lent_room_allocator<U>& other) const noexcept
  {
    return m_bytes == other.m_bytes;
  }
  template <class U>
  bool operator!=(const Lent_room_allocator<U>& other) const noexcept
  {
    return !(*this == other);
  }

  // The hold's place: the last aligned slot of the room.
  Hold* hold_() const
  {
    const std::size_t at = (m_size - sizeof(Hold)) / alignof(Hold) * alignof(Hold);
    return reinterpret_cast<Hold*>(static_cast<char*>(m_bytes) + at);
  }

  void* m_bytes;
  std::size_t m_size;
  Lent_room* m_lent;
  std::size_t m_room_bytes;
  void** m_room;
};

} // namespace Geometry
} // namespace Wexo_ostrel
