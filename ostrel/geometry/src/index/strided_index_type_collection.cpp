// Record pool of the index structures: block growth, the free list and the
// cheap liveness test behind the checked handles of the spatial indexes.
#include "index/strided_index_type_collection.h"

#include "geometry/geometry_exception.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Blocks kept per thread: 64 blocks of 256 KB, enough for the graphs and
// shapes of a 100,000-vertex overlay, little for a thread to hold on to.
constexpr std::size_t cached_blocks_max = 64;

// A fixed array: giving blocks back happens in destructors and must not
// allocate.
struct Block_cache {
  std::array<int*, cached_blocks_max> blocks{};
  std::size_t count = 0;
  ~Block_cache();
};

// Set once the thread's cache is gone: a pool that outlives it (a
// thread_local one made before the cache) frees its blocks directly.
thread_local bool block_cache_closed = false;

Block_cache& block_cache()
{
  thread_local Block_cache cache;
  return cache;
}

Block_cache::~Block_cache()
{
  block_cache_closed = true;
  for (std::size_t i = 0; i < count; ++i)
    delete[] blocks[i];
}

std::unique_ptr<int[]> take_block(int ints)
{
  if (!block_cache_closed) {
    Block_cache& cache = block_cache();
    if (cache.count > 0)
      return std::unique_ptr<int[]>(cache.blocks[--cache.count]);
  }
  return std::unique_ptr<int[]>(new int[static_cast<std::size_t>(ints)]);
}

} // namespace

Strided_index_type_collection::Strided_index_type_collection(int stride)
{
  // Two records per block at least, so that the block number is a multiply.
  if (stride < 1 || stride + 1 > block_ints_ / 2)
    throw_invalid_argument_exception(
        message_text("record stride ", stride, " out of range").c_str());
  m_stride = stride;
  m_real_stride = stride + 1;
  m_per_block = block_ints_ / m_real_stride;
  m_magic = UINT64_MAX / static_cast<std::uint64_t>(m_per_block) + 1;
}

Strided_index_type_collection::~Strided_index_type_collection()
{
  release_blocks_();
}

void Strided_index_type_collection::release_blocks_()
{
  if (!block_cache_closed) {
    Block_cache& cache = block_cache();
    for (auto& block : m_blocks) {
      if (cache.count == cached_blocks_max)
        break;
      cache.blocks[cache.count++] = block.release();
    }
  }
  std::vector<std::unique_ptr<int[]>>().swap(m_blocks);
}

void Strided_index_type_collection::grow_to_(std::int64_t records)
{
  std::int64_t blocks = (records + m_per_block - 1) / m_per_block;
  if (blocks * m_per_block > INT32_MAX - 1)
    throw std::bad_alloc();
  while (static_cast<std::int64_t>(m_blocks.size()) < blocks)
    m_blocks.push_back(take_block(block_ints_));
}

int Strided_index_type_collection::new_element()
{
  int element;
  if (m_free_head != -1) {
    element = m_free_head;
    int* r = record_(element);
    m_free_head = r[0];
    r[m_stride] = element - 1;
  } else {
    if (m_last == capacity())
      grow_to_(((static_cast<std::int64_t>(capacity()) + 1) * 4) / 3);
    element = m_last + 1;
    record_(element)[m_stride] = m_last;
    ++m_last;
  }
  int* r = record_(element);
  std::fill(r, r + m_stride, -1);
  ++m_count;
  return element;
}

void Strided_index_type_collection::delete_element(int element)
{
  int* r = record_(element);
  const int i = element - 1;
  r[m_stride] = dead_mark_;
  if (i + 1 == m_last) {
    m_last = i;
  } else {
    r[0] = m_free_head;
    m_free_head = element;
  }
  --m_count;
}

void Strided_index_type_collection::delete_all(bool release_memory)
{
  if (release_memory)
    release_blocks_();
  m_last = 0;
  m_free_head = -1;
  m_count = 0;
}

void Strided_index_type_collection::set_capacity(int n)
{
  if (n > capacity())
    grow_to_(n);
}

bool Strided_index_type_collection::is_live_element(int element) const
{
  if (element < 1 || element > m_last)
    return false;
  return record_(element)[m_stride] == element - 1;
}

void Strided_index_type_collection::swap(int element_1, int element_2)
{
  int* a = record_(element_1);
  int* b = record_(element_2);
  std::swap_ranges(a, a + m_stride, b);
}

void Strided_index_type_collection::swap_field(int element_1, int element_2, int field)
{
  std::swap(record_(element_1)[field], record_(element_2)[field]);
}

int Strided_index_type_collection::estimate_memory_size() const
{
  if (m_blocks.empty())
    return 40;
  std::int64_t bytes = 104 + 32 * static_cast<std::int64_t>(m_blocks.capacity()) +
                       4 * static_cast<std::int64_t>(m_blocks.size()) * block_ints_;
  return static_cast<int>(std::min<std::int64_t>(bytes, INT32_MAX));
}

} // namespace Geometry
} // namespace Wexo_ostrel
