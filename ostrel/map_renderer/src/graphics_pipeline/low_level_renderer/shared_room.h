// One block of the shared block pool that the objects of a label's text
// are made in together: its sequence group, its text sequences and their
// vertex words and index lists. Each of them was a block of its own, and
// every block a locked take on the labelling task and a locked give
// wherever the label went; those locked steps set the pace of labelling.
// The maker knows the bytes it needs from the glyph count before any quad
// is written, opens a room of that size, makes its objects in it and
// closes it when it is done. The block goes back to the pool when the last
// object made in it is freed, on whatever thread that is.
//
// Two kinds of piece are cut from a room:
// - objects made through Shared_room_allocator (allocate_shared: the object
//   with its counts). Each is counted, so that the block stays while any of
//   them does: a sequence may be held by a buffer, a pick or another thread
//   long after its group and its graphic are gone, and a weak reference
//   keeps the counts' piece.
// - the vertex arrays of a sequence made in the room (nested pieces). They
//   are not counted: their vertex list never lets such an array go to a
//   list outside the room (it copies the words instead, see
//   Vertex_storage_allocator), so an array ends before the last sequence of
//   its room does.
// A piece that no longer fits comes from the pool or the heap as before.
// Under AddressSanitizer a room cuts nothing: each object takes a block of
// the heap, so that a use of one after it was freed is still caught.
//
// Threads: open, the cutting of pieces and close on the maker's thread,
// before any object made in the room reaches another thread; the release
// of an object's piece on any thread.
#pragma once

#include "common/shared_block_pool.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

namespace Wexo_ostrel {
namespace Map_renderer {

class Shared_room {
public:
  // Pieces are cut in steps of this many bytes, each aligned for any object.
  static constexpr std::size_t step = 16;
  static constexpr std::size_t rounded(std::size_t bytes)
  {
    return (bytes + step - 1) & ~(step - 1);
  }
  // What allocate_shared asks of an allocator for an object of `bytes`:
  // the object beside its counts, its destroyer's table and the allocator
  // (24 bytes in this library), with room to spare. Too little is safe: a
  // piece that does not fit comes from the pool.
  static constexpr std::size_t shared_object_bytes(std::size_t bytes)
  {
    return rounded(bytes + 32);
  }

  // A room with `bytes` for its pieces, held by the maker until close();
  // std::bad_alloc when there is no memory.
  static Shared_room* open(std::size_t bytes);

  Shared_room(const Shared_room&) = delete;
  Shared_room& operator=(const Shared_room&) = delete;

  // A counted piece of `bytes`, or null when it does not fit (or the room
  // is closed).
  void* cut(std::size_t bytes) noexcept
  {
    void* piece = cut_nested(bytes);
    if (piece)
      parts_.store(parts_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return piece;
  }
  // A piece that lives inside a counted one's life; null when it does not
  // fit.
  void* cut_nested(std::size_t bytes) noexcept
  {
#if defined(__SANITIZE_ADDRESS__)
    static_cast<void>(bytes);
    return nullptr;
#else
    const std::size_t taken = rounded(bytes);
    if (taken < bytes || taken > static_cast<std::size_t>(end_ - next_))
      return nullptr;
    void* piece = next_;
    next_ += taken;
    return piece;
#endif
  }
  // Whether `p` lies in the room's block.
  bool holds(const void* p) const noexcept
  {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return at >= reinterpret_cast<std::uintptr_t>(this) &&
           at < reinterpret_cast<std::uintptr_t>(end_);
  }
  // Keeps the room for an object made outside it that still refers to it
  // (its counts' piece came from the pool); any thread.
  void hold() noexcept
  {
    parts_.fetch_add(1, std::memory_order_relaxed);
  }
  // A counted piece freed, or a hold let go: the last one gives the block
  // back.
  void release() noexcept
  {
    if (parts_.fetch_sub(1, std::memory_order_acq_rel) == 1)
      give_back_();
  }
  // The maker is done: nothing more is cut, and the maker's own hold goes.
  // A room nothing was made in goes back at once.
  void close() noexcept;

  // For tests: the bytes left to cut, and the bytes of the whole block.
  std::size_t bytes_left() const noexcept
  {
    return static_cast<std::size_t>(end_ - next_);
  }
  std::size_t block_bytes() const noexcept
  {
    return block_bytes_;
  }

private:
  Shared_room(std::size_t block_bytes, char* first, char* end) noexcept
      : block_bytes_(block_bytes), next_(first), end_(end)
  {
  }
  void give_back_() noexcept;

  // The maker's hold and one for each counted piece or outside object.
  std::atomic<std::uint32_t> parts_{1};
  std::size_t block_bytes_;
  char* next_;
  char* end_;
};

// A standard allocator over a room, for objects made with allocate_shared:
// the object and its counts in one piece of the room, or of the shared pool
// (holding the room) once it is full.
template <class T>
class Shared_room_allocator {
public:
  using value_type = T;

  explicit Shared_room_allocator(Shared_room& room) noexcept : room_(&room) {}
  template <class U>
  Shared_room_allocator(
      const Shared_room_allocator<U>& other) noexcept // NOLINT(google-explicit-constructor)
      : room_(other.room())
  {
  }

  T* allocate(std::size_t count)
  {
    static_assert(alignof(T) <= Shared_room::step, "a room's pieces are aligned to its step only");
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
      throw std::bad_array_new_length();
    if (void* piece = room_->cut(count * sizeof(T)))
      return static_cast<T*>(piece);
    void* block = Common::Shared_block_pool::take(count * sizeof(T));
    room_->hold();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t count) noexcept
  {
    if (!room_->holds(block))
      Common::Shared_block_pool::give(block, count * sizeof(T));
    room_->release();
  }

  Shared_room* room() const noexcept { return room_; }

  friend bool operator==(const Shared_room_allocator& a, const Shared_room_allocator& b) noexcept
  {
    return a.room_ == b.room_;
  }
  friend bool operator!=(const Shared_room_allocator& a, const Shared_room_allocator& b) noexcept
  {
    return a.room_ != b.room_;
  }

private:
  Shared_room* room_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
