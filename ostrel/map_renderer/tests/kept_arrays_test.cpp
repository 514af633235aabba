// The kept arrays: which sizes are kept and as what block, a round's
// arrays serving the next round's (on another thread too), the bound on
// what waits, and a node recycler's large chunks and a table's bucket
// array going there and back.
#include "map_renderer/kept_arrays.h"
#include "map_renderer/node_recycler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace ka = Wexo_ostrel::Map_renderer::Kept_arrays;

constexpr std::size_t KiB = 1024, MiB = 1024 * 1024;

// Every test starts and ends with nothing waiting.
class Kept_arrays : public testing::Test {
protected:
  void SetUp() override
  {
    if (!ka::pooled())
      GTEST_SKIP() << "blocks go straight to the heap under AddressSanitizer";
    ka::release_kept();
  }
  void TearDown() override { ka::release_kept(); }
};

TEST(Kept_array_sizes, arrays_between_the_kept_sizes_take_the_next_power_of_two)
{
  struct Case {
    std::size_t bytes, block;
  };
  const bool pooled = ka::pooled();
  for (const Case& c :
       {Case{0, 0}, Case{16 * KiB - 1, 16 * KiB - 1}, Case{16 * KiB, 16 * KiB},
        Case{16 * KiB + 1, 32 * KiB}, Case{400000, 512 * KiB}, Case{512 * KiB, 512 * KiB},
        Case{5 * MiB, 8 * MiB}, Case{8 * MiB, 8 * MiB}, Case{8 * MiB + 1, 8 * MiB + 1}})
    EXPECT_EQ(ka::block_bytes(c.bytes), pooled ? c.block : c.bytes) << c.bytes;
}

TEST_F(Kept_arrays, a_rounds_blocks_serve_the_next_round_and_others_stay_the_heaps)
{
  // One round: arrays of three kept sizes, and two the heap serves.
  void* small = ka::take(20 * KiB);
  void* middle = ka::take(300 * KiB);
  void* large = ka::take(480 * KiB);
  void* below = ka::take(8 * KiB);
  void* above = ka::take(9 * MiB);
  ka::give(below, 8 * KiB);
  ka::give(above, 9 * MiB);
  EXPECT_EQ(ka::kept_bytes(), 0u) << "sizes outside the kept ones go to the heap";
  ka::give(small, 20 * KiB);
  ka::give(middle, 300 * KiB);
  ka::give(large, 480 * KiB);
  EXPECT_EQ(ka::kept_bytes(), (32 + 512 + 512) * KiB);

  // The next round's arrays of the same blocks take them, the last given
  // first, whatever their exact sizes.
  EXPECT_EQ(ka::take(17 * KiB), small);
  EXPECT_EQ(ka::take(260 * KiB), large);
  EXPECT_EQ(ka::take(512 * KiB), middle);
  EXPECT_EQ(ka::kept_bytes(), 0u);
  ka::give(small, 17 * KiB);
  ka::give(large, 260 * KiB);
  ka::give(middle, 512 * KiB);
}

TEST_F(Kept_arrays, what_waits_stays_within_the_bound_and_the_rest_goes_to_the_heap)
{
  // Three of the largest blocks are more than the bound holds.
  static_assert(3 * ka::largest_kept > ka::kept_limit && 2 * ka::largest_kept <= ka::kept_limit,
                "two largest blocks fit the bound, three do not");
  std::vector<void*> blocks;
  for (int i = 0; i < 3; ++i)
    blocks.push_back(ka::take(ka::largest_kept));
  for (void* block : blocks)
    ka::give(block, ka::largest_kept);
  EXPECT_EQ(ka::kept_bytes(), 2 * ka::largest_kept);
  // The two kept are those given first; the third went back to the heap.
  const std::set<void*> kept{ka::take(ka::largest_kept), ka::take(ka::largest_kept)};
  EXPECT_EQ(kept, (std::set<void*>{blocks[0], blocks[1]}));
  EXPECT_EQ(ka::kept_bytes(), 0u);
  for (void* block : kept)
    ka::give(block, ka::largest_kept);

  // Smaller blocks fill up to the bound exactly, and none past it.
  ka::release_kept();
  blocks.clear();
  const std::size_t count = ka::kept_limit / (ka::smallest_kept * 4) + 5;
  for (std::size_t i = 0; i < count; ++i)
    blocks.push_back(ka::take(ka::smallest_kept * 4));
  for (void* block : blocks)
    ka::give(block, ka::smallest_kept * 4);
  EXPECT_EQ(ka::kept_bytes(), ka::kept_limit);
}

TEST_F(Kept_arrays, a_vector_grown_again_on_another_thread_finds_the_last_ones_room)
{
  using Ids = std::vector<int, mr::Kept_array_allocator<int>>;
  const auto fill = [](Ids& ids) {
    for (int i = 0; i < 100000; ++i)
      ids.push_back(i);
  };
  const int* first_room = nullptr;
  std::size_t first_capacity = 0;
  std::thread([&] {
    Ids ids;
    fill(ids);
    first_room = ids.data();
    first_capacity = ids.capacity();
  }).join();
  EXPECT_GT(ka::kept_bytes(), first_capacity * sizeof(int))
      << "the last room and those it grew through wait";
  Ids again;
  fill(again);
  EXPECT_EQ(again.data(), first_room);
  EXPECT_EQ(again.capacity(), first_capacity);
  for (int i = 0; i < 100000; i += 997)
    ASSERT_EQ(again[static_cast<std::size_t>(i)], i);
}

using Recycled_set =
    std::unordered_set<int, std::hash<int>, std::equal_to<int>, mr::Node_recycling_allocator<int>>;

TEST_F(Kept_arrays, a_recyclers_large_chunks_wait_for_the_next_recycler)
{
  // Nodes of 32 bytes: chunks of 16 nodes doubling to 1,024, those of
  // 512 nodes and more (16 KiB and more) the kept block at or below them.
  constexpr std::size_t node = 32, count = 6000;
  const auto fill = [&](mr::Node_recycler& nodes, std::vector<void*>& taken) {
    EXPECT_TRUE(nodes.serves(node));
    for (std::size_t i = 0; i < count; ++i)
      taken.push_back(nodes.take());
  };
  std::vector<void*> first;
  {
    mr::Node_recycler nodes;
    fill(nodes, first);
    // 16 + 32 + ... + 256 nodes, then 511 in 16 KiB and 1,023 in each
    // 32 KiB: none holds more than planned.
    EXPECT_EQ(nodes.chunk_count(), 11u);
    EXPECT_EQ(ka::kept_bytes(), 0u);
    for (void* n : first)
      nodes.give(n);
    EXPECT_EQ(nodes.chunk_count(), 0u) << "the last node took the chunks with it";
    EXPECT_EQ(ka::kept_bytes(), (16 + 5 * 32) * KiB);
  }
  mr::Node_recycler nodes;
  std::vector<void*> second;
  fill(nodes, second);
  EXPECT_EQ(ka::kept_bytes(), 0u) << "the next recycler took them all";
  const std::set<void*> before(first.begin(), first.end());
  std::size_t again = 0;
  for (void* n : second)
    again += before.count(n);
  EXPECT_GE(again, count - 1007) << "the nodes of the large chunks lie where they lay";
  for (void* n : second)
    nodes.give(n);
}

TEST_F(Kept_arrays, a_tables_bucket_array_waits_for_the_next_table)
{
  mr::Node_recycler nodes;
  std::size_t bucket_bytes = 0;
  {
    Recycled_set table{mr::Node_recycling_allocator<int>(nodes)};
    table.reserve(20000);
    bucket_bytes = table.bucket_count() * sizeof(void*);
    EXPECT_EQ(ka::kept_bytes(), 0u);
  }
  ASSERT_GE(bucket_bytes, ka::smallest_kept);
  EXPECT_EQ(ka::kept_bytes(), ka::block_bytes(bucket_bytes));
  Recycled_set table{mr::Node_recycling_allocator<int>(nodes)};
  table.reserve(20000);
  EXPECT_EQ(ka::kept_bytes(), 0u);
}

} // namespace

namespace {

TEST(Kept_array_allocator, a_request_past_what_a_container_can_hold_is_a_length_error)
{
  struct Wide {
    char bytes[40];
  };
  EXPECT_EQ(std::allocator_traits<mr::Kept_array_allocator<int>>::max_size({}),
            std::allocator_traits<std::allocator<int>>::max_size({}));
  EXPECT_EQ(std::allocator_traits<mr::Kept_array_allocator<Wide>>::max_size({}),
            std::allocator_traits<std::allocator<Wide>>::max_size({}));
  std::vector<Wide, mr::Kept_array_allocator<Wide>> wide;
  EXPECT_THROW(wide.reserve(wide.max_size() + 1), std::length_error);
  std::vector<int, mr::Kept_array_allocator<int>> ints;
  EXPECT_THROW(ints.resize(SIZE_MAX / sizeof(int)), std::length_error);
}

} // namespace
