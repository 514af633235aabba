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
    unpoison_(chunk.bytes.get(), chunk.size);
}

void Family_block_pool::add_chunk_()
{
  m_chunk_size = m_chunk_size == 0 ? first_chunk : std::min(largest_chunk, 2 * m_chunk_size);
  m_chunks.push_back(
      Chunk{std::unique_ptr<std::byte[]>(new std::byte[m_chunk_size]), m_chunk_size});
  m_next = m_chunks.back().bytes.get();
  m_end = m_next + m_chunk_size;
  poison_(m_next, m_chunk_size);
}

void* Family_block_pool::take_large_(std::size_t bytes, std::size_t alignment)
{
  void* p = ::operator new(bytes, std::align_val_t(alignment));
  hold_();
  return p;
}

void Family_block_pool::give_large_(void* p, std::size_t alignment)
{
  ::operator delete(p, std::align_val_t(alignment));
  release_();
}

} // namespace Labeling
} // namespace Wexo_ostrel
