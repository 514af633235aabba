// A thread's freed blocks of one class are handed out again last freed
// first, each once, down to an empty list, after which the heap is asked
// again: take reads each block's link and looks at the next one ahead,
// and a list that runs empty must leave no block behind or handed out
// twice. On a thread of its own, whose lists start empty, so that the
// order is the test's alone. Under AddressSanitizer blocks go straight to
// the heap, so the case skips there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "common/block_pool.h"
#include "common/shared_block_pool.h"

namespace {

namespace common = Wexo_ostrel::Common;

TEST(Block_pool_reuse, freed_blocks_come_back_last_first_then_from_the_heap)
{
  if (!common::Shared_block_pool::pooled())
    GTEST_SKIP() << "blocks go straight to the heap under AddressSanitizer";
  std::thread([] {
    // Nine blocks of a class of a few cache lines.
    constexpr std::size_t size = 200;
    constexpr int count = 9;
    std::vector<void*> taken;
    for (int i = 0; i < count; ++i) {
      taken.push_back(common::Block_pool::take(size));
      std::memset(taken.back(), i, size);
    }
    for (void* block : taken)
      common::Block_pool::give(block, size);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      std::vector<void*> again;
      for (int i = 0; i < count; ++i) {
        again.push_back(common::Block_pool::take(size));
        // Each block whole is the taker's: nothing of the list is left in
        // it that a later take reads.
        std::memset(again.back(), 0xa5, size);
      }
      EXPECT_TRUE(std::equal(again.begin(), again.end(), taken.rbegin()));
      // The list is empty: the next block is a new one.
      void* fresh = common::Block_pool::take(size);
      EXPECT_EQ(taken.end(), std::find(taken.begin(), taken.end(), fresh));
      common::Block_pool::give(fresh, size);
      // Taken again first, ahead of the blocks given back after it.
      EXPECT_EQ(fresh, common::Block_pool::take(size));
      common::Block_pool::give(fresh, size);
      EXPECT_EQ(fresh, common::Block_pool::take(size));
      ::operator delete(fresh);
      for (auto block = again.rbegin(); block != again.rend(); ++block)
        common::Block_pool::give(*block, size);
      taken.assign(again.rbegin(), again.rend());
    }
  }).join();
}

} // namespace
