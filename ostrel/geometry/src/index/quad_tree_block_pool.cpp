// Size classes, chunk carving and recycling of the quad tree's block pool.
#include "index/quad_tree_block_pool.h"

#include "common/huge_page_block.h"

#include <algorithm>
#include <new>

namespace Wexo_ostrel {
namespace Geometry {

int Quad_tree_block_pool::class_of_(std::size_t bytes)
{
  const std::size_t lines = (bytes + alignment - 1) / alignment;
  if (lines <= line_classes_)
    return static_cast<int>(lines == 0 ? 1 : lines);
  int c = static_cast<int>(line_classes_);
  for (std::size_t size = line_classes_ * alignment; size < bytes; size *= 2)
    ++c;
  return c;
}

std::size_t Quad_tree_block_pool::class_bytes_(int c)
{
  if (c <= static_cast<int>(line_classes_))
    return static_cast<std::size_t>(c) * alignment;
  return (line_classes_ * alignment) << (c - static_cast<int>(line_classes_));
}

std::size_t Quad_tree_block_pool::rounded_size_large_(std::size_t bytes)
{
  if (bytes > largest_pooled_)
    return (bytes + alignment - 1) / alignment * alignment;
  return class_bytes_(class_of_(bytes));
}

void* Quad_tree_block_pool::allocate_slow_(std::size_t bytes)
{
  if (bytes > largest_pooled_) {
    const std::size_t size = rounded_size(bytes);
    m_large.reserve(m_large.size() + 1);
    void* p = ::operator new(size, std::align_val_t(alignment));
    m_large.push_back(p);
    m_held += size;
    return p;
  }
  const int c = class_of_(bytes);
  if (Free_block* f = m_free[c]) {
    m_free[c] = f->next;
    return f;
  }
  const std::size_t size = class_bytes_(c);
  if (static_cast<std::size_t>(m_end - m_next) < size) {
    // The rest of the old chunk is too small for this class: hand it to
    // the line classes, so that no memory is stranded. Every size is a
    // whole number of lines, so the rest is too.
    while (m_next != m_end) {
      const std::size_t rest = static_cast<std::size_t>(m_end - m_next);
      const std::size_t piece = rest < line_classes_ * alignment ? rest : line_classes_ * alignment;
      deallocate(m_next, piece);
      m_next += piece;
    }
    m_chunks.reserve(m_chunks.size() + 1);
    // A query reaches a dozen blocks scattered over the whole tree, and
    // with small pages nearly every one is also a miss in the address
    // translation cache.
    // A small tree takes small chunks, so that it does not clear a whole
    // huge page each time it is built; the chunks double up to one.
    const std::size_t bytes = std::min(chunk_bytes_, std::max(m_next_chunk_bytes, 2 * size));
    m_next_chunk_bytes = std::min(chunk_bytes_, 2 * bytes);
    char* chunk = static_cast<char*>(Common::allocate_huge_page_block(bytes, alignment));
    m_chunks.push_back(chunk);
    m_held += bytes;
    m_next = chunk;
    m_end = chunk + bytes;
  }
  void* p = m_next;
  m_next += size;
  return p;
}

void Quad_tree_block_pool::deallocate_slow_(void* p, std::size_t bytes)
{
  if (bytes > largest_pooled_) {
    for (void*& q : m_large)
      if (q == p) {
        q = m_large.back();
        m_large.pop_back();
        break;
      }
    ::operator delete(p, std::align_val_t(alignment));
    m_held -= rounded_size(bytes);
    return;
  }
  const int c = class_of_(bytes);
  Free_block* f = new (p) Free_block;
  f->next = m_free[c];
  m_free[c] = f;
}

void Quad_tree_block_pool::release()
{
  for (char* chunk : m_chunks)
    Common::free_huge_page_block(chunk);
  m_chunks.clear();
  for (void* p : m_large)
    ::operator delete(p, std::align_val_t(alignment));
  m_large.clear();
  for (Free_block*& f : m_free)
    f = nullptr;
  m_next = m_end = nullptr;
  m_held = 0;
  m_next_chunk_bytes = first_chunk_bytes_;
}

} // namespace Geometry
} // namespace Wexo_ostrel
