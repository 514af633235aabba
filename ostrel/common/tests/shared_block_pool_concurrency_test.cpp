// The shared pool of freed blocks: a block freed on one thread is handed
// out again on another, no block is handed to two owners at once while
// threads take and give back together, and what the lists keep stays
// within their bound. Under AddressSanitizer the pool keeps nothing, and
// the cases that look for kept blocks skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "common/shared_block_pool.h"

#include "block_store_stress.h"

namespace pool = Wexo_ostrel::Common::Shared_block_pool;

namespace {

// Sizes of one class each, of classes nothing else in this program uses.
constexpr std::size_t size_a = 1000, size_b = 776, size_c = 664;

} // namespace

TEST(Shared_block_pool_concurrency, a_block_given_back_on_one_thread_is_taken_on_another)
{
  if (!pool::pooled())
    GTEST_SKIP() << "blocks go straight to the heap under AddressSanitizer";
  // Up to 1008 bytes the classes are 16 bytes wide, above 64 (a label's
  // text in one block), up to 4080; the count of kept bytes moves by the
  // whole class.
  const struct {
    const char* what;
    std::size_t given, taken, class_bytes;
  } cases[] = {
      {"the same size", size_a, size_a, 1008},
      {"another size of its class", size_b, size_b - 4, 784},
      {"a wide class", 1009, 1072, 1072},
      {"another size of a wide class", 2000, 1969, 2032},
      {"the widest class", 4080, 4017, 4080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    void* given = pool::take(c.given);
    std::thread([&] { pool::give(given, c.given); }).join();
    const std::size_t kept = pool::kept_bytes();
    void* taken = nullptr;
    std::thread([&] { taken = pool::take(c.taken); }).join();
    EXPECT_EQ(taken, given);
    EXPECT_EQ(kept - c.class_bytes, pool::kept_bytes());
    pool::give(taken, c.taken);
  }
  // Past the widest class a block is the heap's: nothing is kept of it.
  const std::size_t kept = pool::kept_bytes();
  void* large = pool::take(4081);
  pool::give(large, 4081);
  EXPECT_EQ(kept, pool::kept_bytes());
}

TEST(Shared_block_pool_concurrency, threads_taking_and_giving_at_once_never_share_a_block)
{
  // Three sizes at once, blocks freed on one thread and taken on another
  // most of them: half go back on a thread of their own.
  EXPECT_EQ(0, gavlin_test::blocks_handed_to_two_threads({6, 300, 40, {size_a, size_b, size_c}},
                                                         pool::take, pool::give));
  EXPECT_LE(pool::kept_bytes(), pool::kept_limit);
}

TEST(Shared_block_pool_concurrency, the_lists_keep_no_more_than_their_bound)
{
  if (!pool::pooled())
    GTEST_SKIP() << "blocks go straight to the heap under AddressSanitizer";
  // More blocks than the bound holds, given back from two threads: the
  // lists fill up to the bound and the rest goes to the heap.
  const std::size_t count = pool::kept_limit / size_a + 2000;
  std::vector<void*> blocks(count);
  for (void*& block : blocks)
    block = pool::take(size_a);
  const auto give_half = [&](std::size_t first) {
    for (std::size_t i = first; i < count; i += 2)
      pool::give(blocks[i], size_a);
  };
  std::thread other(give_half, 0);
  give_half(1);
  other.join();
  EXPECT_LE(pool::kept_bytes(), pool::kept_limit);
  EXPECT_GT(pool::kept_bytes(), pool::kept_limit - 2 * 1008);
  // Taking them again empties the lists of what they kept of this size:
  // the count goes down by each one taken.
  const std::size_t before = pool::kept_bytes();
  std::set<void*> again;
  for (int i = 0; i < 100; ++i)
    again.insert(pool::take(size_a));
  EXPECT_EQ(again.size(), 100u);
  EXPECT_EQ(pool::kept_bytes(), before - 100 * 1008);
  for (void* block : again)
    pool::give(block, size_a);
}
