// The engine's family blocks: a list of freed blocks per size class, and
// chunks doubling from 16 KiB to 1 MiB cut in order. Under
// AddressSanitizer free blocks and the uncut rest of a chunk are marked
// poisoned, so that a family used after it went is still caught.
//
// The chunks of a pool that went wait on one list per chunk size
// (Common::Kept_block_lists, of this pool's own), shared by every thread
// behind one lock (a pool takes or gives a chunk only a
// few times per MiB of families), for the next pool wanting a chunk of
// that size. A waiting chunk keeps its link in its first bytes; under
// AddressSanitizer the rest of it stays poisoned, so that a family used
// after its engine went is still caught.
//
// A large block (an array of a view's size) is a whole chunk size from
// the same lists: the pass's arrays of one engine are there for the next
// one's, with their pages.
//
// A chunk new to the pools has its pages faulted in at once, in one call,
// where the system allows it: the heap hands large chunks out as fresh
// pages, and faulting in a page by page as the families are cut costs
// nearly twice as much (here 2.4 against 1.35 us a page). A chunk taken
// from the waiting ones has its pages already.
#include "family_pool.h"

#include "common/kept_block_lists.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Wexo_ostrel {
namespace Labeling {

namespace {

constexpr std::size_t first_chunk = 16 * 1024;
constexpr std::size_t largest_chunk = 1024 * 1024;
// Chunks and large blocks: 16 KiB to 16 MiB, doubling (chunks up to 1 MiB).
constexpr std::size_t largest_kept = 16 * 1024 * 1024;
constexpr std::size_t chunk_sizes = 11;
static_assert(first_chunk << (chunk_sizes - 1) == largest_kept, "a list for every chunk size");
static_assert(largest_chunk <= largest_kept, "every chunk can wait");

// Faults in the whole pages of a chunk new to the pools; nothing where the
// system cannot (the pages then come as the chunk is cut).
void fault_in(std::byte* bytes, std::size_t size)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr std::uintptr_t page = 4096;
  const auto begin = (reinterpret_cast<std::uintptr_t>(bytes) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(bytes) + size) & ~(page - 1);
  if (begin < end)
    static_cast<void>(madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE));
#else
  static_cast<void>(bytes);
  static_cast<void>(size);
#endif
}

// The waiting chunks and large blocks of every engine's pool.
GAVLIN_CONSTINIT Common::Kept_block_lists s_kept{first_chunk, chunk_sizes, kept_chunk_limit};

// The chunk size a large block takes, or 0 for one the heap serves as it
// is: smaller than a chunk (the heap reuses those), larger than a list's,
// or more aligned than the heap's blocks.
std::size_t kept_block_size(std::size_t bytes, std::size_t alignment)
{
  if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
    return 0;
  return s_kept.block_size(bytes);
}

} // namespace

std::size_t kept_chunk_bytes() noexcept
{
  return s_kept.bytes();
}

Family_block_pool::~Family_block_pool()
{
  // A chunk waits for the next pool with only its link unpoisoned
  // (poisoned before another thread can take it); one past the limit goes
  // back to the heap whole, unpoisoned, as the heap lent it.
  for (Chunk& chunk : m_chunks)
    if (wait_(chunk.bytes.get(), chunk.size))
      static_cast<void>(chunk.bytes.release());
}

std::byte* Family_block_pool::take_chunk_(std::size_t size)
{
  auto* bytes = static_cast<std::byte*>(s_kept.take(size));
  if (bytes == nullptr) {
    bytes = new std::byte[size];
    fault_in(bytes, size);
  }
  return bytes;
}

bool Family_block_pool::wait_(std::byte* block, std::size_t size)
{
  unpoison_(block, size);
  poison_(block + Common::Kept_block_lists::link_bytes,
          size - Common::Kept_block_lists::link_bytes);
  if (s_kept.keep(block, size))
    return true;
  unpoison_(block, size);
  return false;
}

void Family_block_pool::add_chunk_()
{
  m_chunk_size = m_chunk_size == 0 ? first_chunk : std::min(largest_chunk, 2 * m_chunk_size);
  Chunk chunk{std::unique_ptr<std::byte[]>(take_chunk_(m_chunk_size)), m_chunk_size};
  m_chunks.push_back(std::move(chunk));
  m_next = m_chunks.back().bytes.get();
  m_end = m_next + m_chunk_size;
  poison_(m_next, m_chunk_size);
}

void* Family_block_pool::take_large_(std::size_t bytes, std::size_t alignment)
{
  void* p;
  if (const std::size_t size = kept_block_size(bytes, alignment)) {
    std::byte* block = take_chunk_(size);
    // Past the bytes asked for the block stays poisoned (a waiting one
    // is, but for its link).
    poison_(block, size);
    unpoison_(block, bytes);
    p = block;
  } else {
    p = ::operator new(bytes, std::align_val_t(alignment));
  }
  hold_();
  return p;
}

void Family_block_pool::give_large_(void* p, std::size_t bytes, std::size_t alignment)
{
  if (const std::size_t size = kept_block_size(bytes, alignment)) {
    auto* block = static_cast<std::byte*>(p);
    if (!wait_(block, size))
      delete[] block;
  } else {
    ::operator delete(p, std::align_val_t(alignment));
  }
  release_();
}

} // namespace Labeling
} // namespace Wexo_ostrel
