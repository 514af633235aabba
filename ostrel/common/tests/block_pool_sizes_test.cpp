// The sizes at the edges of both block pools' classes: a block of 0 bytes
// can be given back and holds the list's link, and a size near the largest
// is refused as the heap refuses it instead of rounding round to a tiny
// class, and an allocator's count whose bytes overflow is refused. Under
// AddressSanitizer blocks go straight to the heap (which aborts rather than
// throws on a refused size), so the pools' own cases skip there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "common/block_pool.h"
#include "common/shared_block_pool.h"

namespace {

namespace common = Wexo_ostrel::Common;

template <class Take, class Give>
void check_edges(Take take, Give give)
{
  // A block of no bytes comes back into a class whose blocks hold a link:
  // the next block of the smallest class is one the test may fill.
  void* none = take(0);
  ASSERT_NE(nullptr, none);
  give(none, 0);
  void* small = take(16);
  std::memset(small, 0x5a, 16);
  give(small, 16);
  for (const std::size_t huge :
       {std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max() - 3,
        std::numeric_limits<std::size_t>::max() - 15}) {
    EXPECT_THROW(take(huge), std::bad_alloc) << huge;
  }
}

TEST(Block_pool_sizes, no_bytes_and_sizes_near_the_largest)
{
  if (!common::Shared_block_pool::pooled())
    GTEST_SKIP() << "blocks go straight to the heap under AddressSanitizer";
  check_edges([](std::size_t size) { return common::Block_pool::take(size); },
              [](void* block, std::size_t size) { common::Block_pool::give(block, size); });
  check_edges([](std::size_t size) { return common::Shared_block_pool::take(size); },
              [](void* block, std::size_t size) { common::Shared_block_pool::give(block, size); });
}

TEST(Block_pool_sizes, an_allocator_refuses_a_count_whose_bytes_overflow)
{
  const std::size_t count = std::numeric_limits<std::size_t>::max() / sizeof(std::uint64_t) + 2;
  EXPECT_THROW(common::Block_pool_allocator<std::uint64_t>().allocate(count),
               std::bad_array_new_length);
  EXPECT_THROW(common::Shared_block_pool_allocator<std::uint64_t>().allocate(count),
               std::bad_array_new_length);
}

} // namespace
