// Where one engine allocates its feature and label families and the nodes
// of its index of them: loading a view makes a few of each per feature,
// and taken one heap block at a time they cost more than the rest of
// loading. The pool cuts them from a few large chunks and keeps each freed
// block on a list of its size for the next feature; the standard pool
// resource answers as slowly as the heap for these sizes (it looks up the
// size's pool and, on a free, the chunk).
//
// Memory kept: the chunks, as many as the most blocks alive at once
// needed (the families of the largest view loaded), until the pool goes.
// Then they wait, up to kept_chunk_limit bytes of them in the process, for
// the next engine's pool on any thread: a new engine loading a view would
// otherwise fault in fresh pages for every family, and the faults cost
// about as much as loading does. Past the limit a chunk goes to the heap.
// The large arrays of a pass (its index, its lists and grids of point
// features, a view's size each) are blocks of the pool too, and wait
// beside the chunks once freed, for the same reason: the heap hands
// blocks that large out as fresh pages for every engine.
// The pool lives while a Family_pool handle or one of its blocks does, so a
// family still referred to after its engine went (a shared pointer someone
// kept) frees its block into a pool that is still there. It counts them
// itself: a family's allocator is a plain pointer, and making or dropping
// a family touches no shared count for its pool. The pool is not
// synchronised, its count included: it serves the labelling thread of its
// engine, the only thread that makes, drops or refers to the engine's
// families.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace Wexo_ostrel {
namespace Labeling {

class Family_pool;
Family_pool make_family_pool();

// At most this many bytes of chunks of pools that went, and of large
// blocks freed, wait for a new pool: the families of a view of some 40,000
// point features.
constexpr std::size_t kept_chunk_limit = std::size_t{32} << 20;
// Observation for tests: the bytes of chunks and large blocks waiting now.
std::size_t kept_chunk_bytes() noexcept;

class Family_block_pool final : public std::pmr::memory_resource {
public:
  Family_block_pool(const Family_block_pool&) = delete;
  Family_block_pool& operator=(const Family_block_pool&) = delete;

  // What allocate and deallocate do, inline: the families' allocator calls
  // them without the virtual call, a block being a few instructions when
  // its size class has one free or the chunk has room.
  void* take(std::size_t bytes, std::size_t alignment)
  {
    const std::size_t k = bytes == 0 ? 0 : (bytes - 1) / granule;
    if (k >= size_classes || alignment > granule)
      return take_large_(bytes, alignment);
    void* p;
    if (Free_block* block = m_free[k]) {
      unpoison_(block, (k + 1) * granule);
      m_free[k] = block->next;
      p = block;
    } else {
      p = cut_((k + 1) * granule);
    }
    hold_();
    return p;
  }
  void give(void* p, std::size_t bytes, std::size_t alignment)
  {
    const std::size_t k = bytes == 0 ? 0 : (bytes - 1) / granule;
    if (k >= size_classes || alignment > granule) {
      give_large_(p, bytes, alignment);
      return;
    }
    auto* block = static_cast<Free_block*>(p);
    block->next = m_free[k];
    m_free[k] = block;
    poison_(block, (k + 1) * granule);
    // The last block of a pool whose handles went deletes it.
    release_();
  }

private:
  friend class Family_pool;
  friend Family_pool make_family_pool();
  Family_block_pool() = default;
  ~Family_block_pool() override;
  void hold_() { ++m_holds; }
  // The last hold deletes the pool.
  void release_()
  {
    if (--m_holds == 0)
      delete this;
  }

  // Blocks are whole granules; larger or more aligned ones go to the heap.
  static constexpr std::size_t granule = 16;
  static constexpr std::size_t size_classes = 64;
  struct Free_block {
    Free_block* next;
  };

  void* do_allocate(std::size_t bytes, std::size_t alignment) override
  {
    return take(bytes, alignment);
  }
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override
  {
    give(p, bytes, alignment);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override
  {
    return this == &other;
  }
  // Blocks from 16 KiB to 16 MiB, of the heap's alignment, are whole
  // chunk sizes (a power of two) taken from and given back to the waiting
  // chunks; the rest go to the heap as they are.
  void* take_large_(std::size_t bytes, std::size_t alignment);
  void give_large_(void* p, std::size_t bytes, std::size_t alignment);
  void* cut_(std::size_t size)
  {
    if (static_cast<std::size_t>(m_end - m_next) < size)
      add_chunk_();
    void* p = m_next;
    m_next += size;
    unpoison_(p, size);
    return p;
  }
  // A chunk large enough for any pooled block.
  void add_chunk_();
  // A waiting chunk of the size, or a new one with its pages faulted in.
  static std::byte* take_chunk_(std::size_t size);
  // Puts a chunk or large block on the waiting lists, only its link
  // unpoisoned; false, and the block unpoisoned, when it would pass the
  // limit: it stays the caller's to free.
  static bool wait_(std::byte* block, std::size_t size);
  // Under AddressSanitizer free blocks and the uncut rest of a chunk are
  // marked poisoned, so that a family used after it went is still caught.
  static void poison_(void* p, std::size_t n)
  {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
  }
  static void unpoison_(void* p, std::size_t n)
  {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
  }

  std::array<Free_block*, size_classes> m_free{};
  struct Chunk {
    std::unique_ptr<std::byte[]> bytes;
    std::size_t size;
  };
  std::vector<Chunk> m_chunks;
  std::byte* m_next = nullptr;
  std::byte* m_end = nullptr;
  std::size_t m_chunk_size = 0;
  // The handles and the blocks handed out.
  std::uintptr_t m_holds = 0;
};

// A share of a pool, or none.
class Family_pool {
public:
  Family_pool() = default;
  Family_pool(std::nullptr_t) {} // NOLINT(google-explicit-constructor): no pool, as for a pointer
  Family_pool(const Family_pool& other) : m_pool(other.m_pool)
  {
    if (m_pool)
      m_pool->hold_();
  }
  Family_pool(Family_pool&& other) noexcept : m_pool(std::exchange(other.m_pool, nullptr)) {}
  Family_pool& operator=(Family_pool other) noexcept
  {
    std::swap(m_pool, other.m_pool);
    return *this;
  }
  ~Family_pool()
  {
    if (m_pool)
      m_pool->release_();
  }

  std::pmr::memory_resource* get() const { return m_pool; }
  std::pmr::memory_resource* operator->() const { return m_pool; }
  Family_block_pool* blocks() const { return m_pool; }
  explicit operator bool() const { return m_pool != nullptr; }

  friend Family_pool make_family_pool();

private:
  Family_block_pool* m_pool = nullptr;
};

inline Family_pool make_family_pool()
{
  Family_pool pool;
  pool.m_pool = new Family_block_pool();
  pool.m_pool->hold_();
  return pool;
}

// An allocator that cuts its blocks from a pool when it has one and takes
// them from the heap when it has none (as made by default): the families
// and their index always have the engine's, a footprint shared with code
// outside an engine keeps the heap there. A container moved or swapped
// takes the other's allocator with its storage; one copied keeps the pool
// of the one it was copied from.
template <typename T>
class Block_allocator {
public:
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;

  Block_allocator() = default;
  explicit Block_allocator(Family_block_pool* pool) : m_pool(pool) {}
  template <typename U>
  Block_allocator(const Block_allocator<U>& other) : m_pool(other.pool())
  {
  }

  T* allocate(std::size_t n)
  {
    if (m_pool == nullptr)
      return std::allocator<T>().allocate(n);
    return static_cast<T*>(m_pool->take(n * size, alignof(T)));
  }
  void deallocate(T* p, std::size_t n)
  {
    if (m_pool == nullptr)
      std::allocator<T>().deallocate(p, n);
    else
      m_pool->give(p, n * size, alignof(T));
  }
  Family_block_pool* pool() const { return m_pool; }

  template <typename U>
  friend bool operator==(const Block_allocator& a, const Block_allocator<U>& b)
  {
    return a.pool() == b.pool();
  }
  template <typename U>
  friend bool operator!=(const Block_allocator& a, const Block_allocator<U>& b)
  {
    return !(a == b);
  }

private:
  // The element's own size: for the index's buckets T is a pointer.
  static constexpr std::size_t size = sizeof(T); // NOLINT(bugprone-sizeof-expression)
  Family_block_pool* m_pool = nullptr;
};

// A vector whose storage comes from a pool when it was made with one.
template <typename T>
using Block_vector = std::vector<T, Block_allocator<T>>;

// A shared T from the pool, or from the heap when there is none.
template <typename T, typename... Args>
std::shared_ptr<T> make_family(const Family_pool& pool, Args&&... args)
{
  if (!pool)
    return std::make_shared<T>(std::forward<Args>(args)...);
  return std::allocate_shared<T>(Block_allocator<T>(pool.blocks()), std::forward<Args>(args)...);
}

} // namespace Labeling
} // namespace Wexo_ostrel
