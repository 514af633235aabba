// An allocator that keeps a few freed blocks of its size on the thread
// that freed them and hands them out again before asking the heap: the
// handles made with a new core (an envelope per query of a feature's
// extent, a point per vertex asked for) are mostly made and ended one at a
// time, so the next one takes the block the last one gave back, and the
// heap's own bookkeeping for an allocation and its release, as much as the
// rest of making the handle, is done once for many.
#pragma once

#include <cstddef>
#include <new>

namespace Gavlin {

// The freed blocks of one size on the calling thread. The list itself is
// plain data, so that it can still be reached while the thread ends: a
// block freed after the list has been let go (a handle ended by another
// thread-local object's destructor) goes straight back to the heap.
template <std::size_t Size>
class Recycled_blocks {
public:
  // A block of Size bytes, or null when none is kept.
  static void* take() noexcept
  {
    Free_list& list = free_list_;
    Free_block* block = list.head;
    if (!block)
      return nullptr;
    list.head = block->next;
    --list.count;
    return block;
  }
  // Keeps the block for the next take(); false when the list is full or
  // the thread is ending (the caller frees it).
  static bool keep(void* bytes) noexcept
  {
    Free_list& list = free_list_;
    if (list.count == most_kept || list.closed)
      return false;
    if (!list.watched) {
      list.watched = true;
      // The list is let go with the thread.
      watch_.touch();
    }
    list.head = new (bytes) Free_block{list.head};
    ++list.count;
    return true;
  }

private:
  static constexpr unsigned most_kept = 8;
  struct Free_block {
    Free_block* next;
  };
  struct Free_list {
    Free_block* head;
    unsigned count;
    bool watched;
    bool closed;
  };
  // Frees what is kept when the thread ends, and keeps nothing after.
  struct Watch {
    void touch() noexcept {}
    Watch() = default;
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    ~Watch()
    {
      Free_list& list = free_list_;
      list.closed = true;
      while (Free_block* block = list.head) {
        list.head = block->next;
        ::operator delete(block);
      }
      list.count = 0;
    }
  };
  static thread_local Free_list free_list_;
  static thread_local Watch watch_;
};

template <std::size_t Size>
thread_local typename Recycled_blocks<Size>::Free_list Recycled_blocks<Size>::free_list_{};
template <std::size_t Size>
thread_local typename Recycled_blocks<Size>::Watch Recycled_blocks<Size>::watch_;

// For std::allocate_shared: one object at a time through the recycled
// blocks of its size, any other count from the heap.
template <class T>
struct Recycled_block_allocator {
  using value_type = T;
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the heap's blocks must suit the object");

  Recycled_block_allocator() = default;
  template <class U>
  explicit Recycled_block_allocator(const Recycled_block_allocator<U>& /*other*/) noexcept
  {
  }

  T* allocate(std::size_t n)
  {
    if (n == 1)
      if (void* bytes = Recycled_blocks<block_size>::take())
        return static_cast<T*>(bytes);
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* object, std::size_t n) noexcept
  {
    if (n == 1 && Recycled_blocks<block_size>::keep(object))
      return;
    ::operator delete(object);
  }

  template <class U>
  bool operator==(const Recycled_block_allocator<U>& /*other*/) const noexcept
  {
    return true;
  }
  template <class U>
  bool operator!=(const Recycled_block_allocator<U>& /*other*/) const noexcept
  {
    return false;
  }

private:
  // A free block holds a link to the next.
  static constexpr std::size_t block_size = sizeof(T) < sizeof(void*) ? sizeof(void*) : sizeof(T);
};

} // namespace Gavlin
