// The kept arrays shared by threads: blocks taken and given back on many
// threads at once are never handed to two at a time, and what waits after
// stays within the bound.
#include "map_renderer/kept_arrays.h"

#include "block_store_stress.h"

#include <gtest/gtest.h>

namespace {

namespace ka = Wexo_ostrel::Map_renderer::Kept_arrays;

TEST(Kept_arrays_concurrency, threads_taking_and_giving_at_once_never_share_a_block)
{
  ka::release_kept();
  // Sizes of three lists, half the blocks given back on a thread of their
  // own.
  EXPECT_EQ(0, gavlin_test::blocks_handed_to_two_threads(
                   {6, 100, 8, {16 * 1024, 24 * 1024, 64 * 1024}}, ka::take, ka::give));
  EXPECT_LE(ka::kept_bytes(), ka::kept_limit);
  if (ka::pooled()) {
    EXPECT_GT(ka::kept_bytes(), 0u);
  }
  ka::release_kept();
  EXPECT_EQ(ka::kept_bytes(), 0u);
}

} // namespace
