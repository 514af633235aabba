// Storage for the vertex words and indices of sequences. Arrays under a
// megabyte come from the process-wide shared block pool (which keeps
// blocks of up to 4,080 bytes, the heap's above that), or from the block
// their sequence was made in (shared_room.h).
// Larger ones are rounded up to a size class, and a freed block is kept for
// the next array of its class instead of going back to the system: the C
// library maps blocks of tens of megabytes afresh every time, so a large
// fill or buffer built again and again (a detailed polygon tessellated anew
// on every refresh) would fault in, zero and unmap all its pages each time,
// which costs more than writing the vertices. What is kept is bounded in
// total size and in age, and let go all at once when the map pauses.
//
// Thread-safe: arrays are made and freed on builder threads and the render
// thread alike.
#pragma once

#include "graphics_pipeline/low_level_renderer/shared_room.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace Vertex_storage {

// Arrays of this size and above are rounded to a class and kept when freed.
constexpr std::size_t large_array_bytes = std::size_t(1) << 20;
// At most this much is kept; a block that would not fit pushes out the
// blocks kept longest, and a block larger than the whole limit is freed.
// Enough for a fill of a few million vertices (its word and index arrays
// with the steps they grew through) beside a buffer's repack.
constexpr std::size_t kept_bytes_limit = std::size_t(256) << 20;
// A block unused this long is freed at the next large allocation or free.
constexpr int kept_seconds_limit = 10;

// The bytes a block of `bytes` really takes: itself below
// large_array_bytes, else rounded up to an eighth of its power of two.
std::size_t size_class(std::size_t bytes);
// std::bad_alloc when the system has no memory.
void* allocate(std::size_t bytes);
// `bytes` must be what allocate was given for `block`.
void deallocate(void* block, std::size_t bytes) noexcept;
// The bytes kept for reuse now.
std::size_t kept_bytes();
// Frees every kept block.
void release_kept() noexcept;

} // namespace Vertex_storage

// An array's allocator may also hold the room of the sequence it belongs
// to (shared_room.h), whose first arrays are then cut from the sequence's
// own block. Such an array must never move to a list outside the room, for
// it ends when the room's last object does: a copy or a move to a list of
// another allocator copies the words (the allocator neither propagates nor
// compares equal), and a list built by copying has no room.
template <class T>
class Vertex_storage_allocator {
public:
  using value_type = T;
  using propagate_on_container_copy_assignment = std::false_type;
  using propagate_on_container_move_assignment = std::false_type;
  using propagate_on_container_swap = std::false_type;
  using is_always_equal = std::false_type;

  Vertex_storage_allocator() noexcept = default;
  explicit Vertex_storage_allocator(Shared_room* room) noexcept : room_(room) {}
  template <class U>
  Vertex_storage_allocator(const Vertex_storage_allocator<U>& other) noexcept : room_(other.room())
  {
  }
  Vertex_storage_allocator select_on_container_copy_construction() const noexcept { return {}; }

  T* allocate(std::size_t n)
  {
    static_assert(alignof(T) <= Shared_room::step, "a room's pieces are aligned to its step only");
    if (room_)
      if (void* piece = room_->cut_nested(n * sizeof(T)))
        return static_cast<T*>(piece);
    return static_cast<T*>(Vertex_storage::allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept
  {
    // A piece of the room goes with the room.
    if (room_ && room_->holds(p))
      return;
    Vertex_storage::deallocate(p, n * sizeof(T));
  }

  // Growing by resize leaves the new words as they are: every writer fills
  // what it adds, and zeroing megabytes only to write them again doubles
  // the memory traffic of building a sequence.
  template <class U>
  void construct(U* p) noexcept
  {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args)
  {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  Shared_room* room() const noexcept { return room_; }

  friend bool operator==(const Vertex_storage_allocator& a, const Vertex_storage_allocator& b)
  {
    return a.room_ == b.room_;
  }
  friend bool operator!=(const Vertex_storage_allocator& a, const Vertex_storage_allocator& b)
  {
    return a.room_ != b.room_;
  }

private:
  Shared_room* room_ = nullptr;
};

// The vertex words and index lists of sequences; resize does not zero.
using Vertex_words = std::vector<std::uint32_t, Vertex_storage_allocator<std::uint32_t>>;

} // namespace Map_renderer
} // namespace Wexo_ostrel
