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
// A family allocated through Family_allocator holds a share of its pool,
// so a family still referred to after its engine went (a shared pointer
// someone kept) frees its block into a pool that is still there. The pool
// is not synchronised: it serves the labelling thread of its engine, the
// only thread that makes, drops or refers to the engine's families.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

class Family_block_pool final : public std::pmr::memory_resource {
public:
  Family_block_pool() = default;
  Family_block_pool(const Family_block_pool&) = delete;
  Family_block_pool& operator=(const Family_block_pool&) = delete;
  ~Family_block_pool() override;

private:
  // Blocks are whole granules; larger or more aligned ones go to the heap.
  static constexpr std::size_t granule = 16;
  static constexpr std::size_t size_classes = 64;
  struct Free_block {
    Free_block* next;
  };

  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override
  {
    return this == &other;
  }
  void* cut_(std::size_t size);

  std::array<Free_block*, size_classes> m_free{};
  struct Chunk {
    std::unique_ptr<std::byte[]> bytes;
    std::size_t size;
  };
  std::vector<Chunk> m_chunks;
  std::byte* m_next = nullptr;
  std::byte* m_end = nullptr;
  std::size_t m_chunk_size = 0;
};

using Family_pool = std::shared_ptr<std::pmr::memory_resource>;

inline Family_pool make_family_pool()
{
  return std::make_shared<Family_block_pool>();
}

template <typename T>
class Family_allocator {
public:
  using value_type = T;

  explicit Family_allocator(Family_pool pool) : m_pool(std::move(pool)) {}
  template <typename U>
  Family_allocator(const Family_allocator<U>& other) : m_pool(other.pool())
  {
  }

  T* allocate(std::size_t n)
  {
    return static_cast<T*>(m_pool->allocate(n * sizeof(T), alignof(T)));
  }
  void deallocate(T* p, std::size_t n) { m_pool->deallocate(p, n * sizeof(T), alignof(T)); }
  const Family_pool& pool() const { return m_pool; }

  template <typename U>
  friend bool operator==(const Family_allocator& a, const Family_allocator<U>& b)
  {
    return a.pool() == b.pool();
  }
  template <typename U>
  friend bool operator!=(const Family_allocator& a, const Family_allocator<U>& b)
  {
    return !(a == b);
  }

private:
  Family_pool m_pool;
};

// A shared T from the pool, or from the heap when there is none.
template <typename T, typename... Args>
std::shared_ptr<T> make_family(const Family_pool& pool, Args&&... args)
{
  if (!pool)
    return std::make_shared<T>(std::forward<Args>(args)...);
  return std::allocate_shared<T>(Family_allocator<T>(pool), std::forward<Args>(args)...);
}

} // namespace Labeling
} // namespace Wexo_ostrel
