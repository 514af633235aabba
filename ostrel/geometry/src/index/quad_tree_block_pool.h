// Memory for the quad tree's per-quad blocks. A tree of a million boxes
// makes some hundred thousand blocks and regrows each several times as its
// quad fills, so taking every one from the general heap cost a fifth of the
// build in the allocator's own bookkeeping. The pool carves blocks from
// chunks aligned to a cache line (growing to huge pages as the tree grows)
// and keeps freed ones by size class for the next block of that class;
// everything goes back at once.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Quad_tree_block_pool {
public:
  static constexpr std::size_t alignment = 64;

  Quad_tree_block_pool() = default;
  ~Quad_tree_block_pool() { release(); }
  Quad_tree_block_pool(const Quad_tree_block_pool&) = delete;
  Quad_tree_block_pool& operator=(const Quad_tree_block_pool&) = delete;

  // The bytes a request of this size really gets; callers may use them all.
  // Inline for the line classes, which nearly every block falls in.
  static std::size_t rounded_size(std::size_t bytes)
  {
    if (bytes <= line_classes_ * alignment)
      return static_cast<std::size_t>(line_class_(bytes)) * alignment;
    return rounded_size_large_(bytes);
  }
  // Aligned memory of rounded_size(bytes); throws std::bad_alloc. A block of
  // a line class comes inline from its free list or the current chunk.
  void* allocate(std::size_t bytes)
  {
    if (bytes <= line_classes_ * alignment) {
      const int c = line_class_(bytes);
      if (Free_block* f = m_free[c]) {
        m_free[c] = f->next;
        return f;
      }
      const std::size_t size = static_cast<std::size_t>(c) * alignment;
      if (static_cast<std::size_t>(m_end - m_next) >= size) {
        void* p = m_next;
        m_next += size;
        return p;
      }
    }
    return allocate_slow_(bytes);
  }
  // Memory from allocate with the same size (or any size that rounds the
  // same way). A block of a line class goes back inline, as it came.
  void deallocate(void* p, std::size_t bytes)
  {
    if (bytes <= line_classes_ * alignment) {
      Free_block* f = new (p) Free_block;
      Free_block*& head = m_free[line_class_(bytes)];
      f->next = head;
      head = f;
      return;
    }
    deallocate_slow_(p, bytes);
  }
  // Gives every chunk and large block back; blocks handed out before are
  // all invalid.
  void release();
  // Bytes held from the heap.
  std::size_t held_bytes() const { return m_held; }

private:
  // Classes 1 to 64 are multiples of a cache line; above that powers of two
  // up to a quarter chunk. Larger blocks come from the heap one by one.
  static constexpr std::size_t line_classes_ = 64;
  // Chunks start at 64 KiB and double up to a huge page (used where the
  // system has them, see the source).
  static constexpr std::size_t chunk_bytes_ = std::size_t(2) << 20;
  static constexpr std::size_t first_chunk_bytes_ = std::size_t(64) << 10;
  static constexpr std::size_t largest_pooled_ = chunk_bytes_ / 4;
  static constexpr int class_count_ = 64 + 8; // 4 KiB * 2^k up to 512 KiB
  static int class_of_(std::size_t bytes);
  static int line_class_(std::size_t bytes)
  {
    return bytes == 0 ? 1 : static_cast<int>((bytes + alignment - 1) / alignment);
  }
  static std::size_t rounded_size_large_(std::size_t bytes);
  void* allocate_slow_(std::size_t bytes);
  void deallocate_slow_(void* p, std::size_t bytes);
  static std::size_t class_bytes_(int c);

  struct Free_block {
    Free_block* next;
  };
  Free_block* m_free[class_count_ + 1] = {};
  std::vector<char*> m_chunks;
  std::vector<void*> m_large; // few: only quads with thousands of entries
  char* m_next = nullptr;     // unused rest of the last chunk
  char* m_end = nullptr;
  std::size_t m_held = 0;
  std::size_t m_next_chunk_bytes = first_chunk_bytes_;
};

} // namespace Geometry
} // namespace Wexo_ostrel
