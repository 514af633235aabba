// The engine's family blocks: a list of freed blocks per size class, and
// chunks doubling from 16 KiB to 64 KiB cut in order. The chunks stay
// below the size the heap maps fresh from the system: mapped chunks came
// back as new pages, faulted in again by every engine (a view of 10,000
// features faulted in some 600 pages more than its heap blocks did). Under
// AddressSanitizer free blocks and the uncut rest of a chunk are marked
// poisoned, so that a family used after it went is still caught.
#include "family_pool.h"

#include <algorithm>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define FAMILY_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define FAMILY_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define FAMILY_POOL_POISON(p, n) ((void)(p), (void)(n))
#define FAMILY_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Wexo_ostrel {
namespace Labeling {

namespace {

constexpr std::size_t first_chunk = 16 * 1024;
constexpr std::size_t largest_chunk = 64 * 1024;

} // namespace

Family_block_pool::~Family_block_pool()
{
  // The chunks go back to the heap whole: unpoisoned, as the heap lent them.
  for (const Chunk& chunk : m_chunks)
    FAMILY_POOL_UNPOISON(chunk.bytes.get(), chunk.size);
}

void* Family_block_pool::cut_(std::size_t size)
{
  if (static_cast<std::size_t>(m_end - m_next) < size) {
    m_chunk_size = m_chunk_size == 0 ? first_chunk : std::min(largest_chunk, 2 * m_chunk_size);
    m_chunks.push_back(
        Chunk{std::unique_ptr<std::byte[]>(new std::byte[m_chunk_size]), m_chunk_size});
    m_next = m_chunks.back().bytes.get();
    m_end = m_next + m_chunk_size;
    FAMILY_POOL_POISON(m_next, m_chunk_size);
  }
  void* p = m_next;
  m_next += size;
  FAMILY_POOL_UNPOISON(p, size);
  return p;
}

void* Family_block_pool::do_allocate(std::size_t bytes, std::size_t alignment)
{
  const std::size_t k = bytes == 0 ? 0 : (bytes - 1) / granule;
  if (k >= size_classes || alignment > granule) {
    void* p = ::operator new(bytes, std::align_val_t(alignment));
    hold_();
    return p;
  }
  void* p;
  if (Free_block* block = m_free[k]) {
    FAMILY_POOL_UNPOISON(block, (k + 1) * granule);
    m_free[k] = block->next;
    p = block;
  } else {
    p = cut_((k + 1) * granule);
  }
  hold_();
  return p;
}

void Family_block_pool::do_deallocate(void* p, std::size_t bytes, std::size_t alignment)
{
  const std::size_t k = bytes == 0 ? 0 : (bytes - 1) / granule;
  if (k >= size_classes || alignment > granule) {
    ::operator delete(p, std::align_val_t(alignment));
  } else {
    auto* block = static_cast<Free_block*>(p);
    block->next = m_free[k];
    m_free[k] = block;
    FAMILY_POOL_POISON(block, (k + 1) * granule);
  }
  // The last block of a pool whose handles went deletes it.
  release_();
}

} // namespace Labeling
} // namespace Wexo_ostrel
