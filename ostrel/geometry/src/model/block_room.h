// Allocators that make a shared object with room for more in the same
// block: a geometry and what fills it then cost one allocation and one
// free instead of several. Used with std::allocate_shared, whose control
// block and object come from allocate(1); the allocator says where the room
// after them begins before the object is constructed, so the object's
// constructor can take it.
#pragma once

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
    const std::size_t head = round_to_max_align(n * sizeof(T));
    char* block = static_cast<char*>(::operator new(head + m_room_bytes));
    *m_room = m_room_bytes != 0 ? block + head : nullptr;
    return reinterpret_cast<T*>(block);
  }
  void deallocate(T* p, std::size_t) noexcept { ::operator delete(p); }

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
// later. The object's control block keeps a weak hold on the lender: a
// block made by make_shared or allocate_shared keeps its memory while any
// hold on it is left, so the borrower lives on safely after the lender's
// object is gone, and the memory goes with the last of the two.
struct Lent_room {
  void* bytes = nullptr;
  std::size_t size = 0;
  std::weak_ptr<void> lender;
};

// Makes the object, and room after it as Room_after_allocator does, in the
// lent room when both fit (max-aligned, as the room must be), else in a
// block of its own.
template <class T>
struct Lent_room_allocator {
  using value_type = T;

  Lent_room_allocator(const Lent_room& lent, std::size_t room_bytes, void** room)
      : m_lent(lent), m_room_bytes(room_bytes), m_room(room)
  {
  }
  template <class U>
  Lent_room_allocator(const Lent_room_allocator<U>& other)
      : m_lent(other.m_lent), m_room_bytes(other.m_room_bytes), m_room(other.m_room)
  {
  }

  T* allocate(std::size_t n)
  {
    const std::size_t head = round_to_max_align(n * sizeof(T));
    char* block = head + m_room_bytes <= m_lent.size
                      ? static_cast<char*>(m_lent.bytes)
                      : static_cast<char*>(::operator new(head + m_room_bytes));
    *m_room = m_room_bytes != 0 ? block + head : nullptr;
    return reinterpret_cast<T*>(block);
  }
  // The lent room goes with the lender's block, once this allocator's
  // hold (the last copy is destroyed after this call) lets go of it.
  void deallocate(T* p, std::size_t) noexcept
  {
    if (static_cast<void*>(p) != m_lent.bytes)
      ::operator delete(p);
  }

  template <class U>
  bool operator==(const Lent_room_allocator<U>& other) const noexcept
  {
    return m_lent.bytes == other.m_lent.bytes;
  }
  template <class U>
  bool operator!=(const Lent_room_allocator<U>& other) const noexcept
  {
    return !(*this == other);
  }

  Lent_room m_lent;
  std::size_t m_room_bytes;
  void** m_room;
};

} // namespace Geometry
} // namespace Wexo_ostrel
