// The quad tree's block pool: blocks are aligned, as large as promised and
// never overlap while live, freed ones come back for the same size class,
// and blocks too large for the pool go to the heap and back on their own.
#include "index/quad_tree_block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <iterator>
#include <set>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

struct Live_block {
  unsigned char* p;
  std::size_t bytes;
  unsigned char mark;
};

// Fills a block's whole rounded size with its mark, so that an overlap
// with another live block shows as a changed byte.
void fill(const Live_block& b)
{
  std::memset(b.p, b.mark, Quad_tree_block_pool::rounded_size(b.bytes));
}
bool intact(const Live_block& b)
{
  for (std::size_t i = 0; i < Quad_tree_block_pool::rounded_size(b.bytes); ++i)
    if (b.p[i] != b.mark)
      return false;
  return true;
}

} // namespace

TEST(Quad_tree_block_pool, blocks_are_aligned_disjoint_and_recycled)
{
  // Around the line classes, the power-of-two classes, the largest pooled
  // size and the chunk size.
  const std::size_t sizes[] = {1, 64, 65, 104, 1000, 4096, 4097, 70000, 262144, 262145, 1 << 20};
  Quad_tree_block_pool pool;
  std::mt19937 rng(3);
  std::vector<Live_block> live;
  auto add = [&] {
    const std::size_t bytes = sizes[rng() % std::size(sizes)];
    Live_block b{static_cast<unsigned char*>(pool.allocate(bytes)), bytes,
                 static_cast<unsigned char>(rng())};
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.p) % Quad_tree_block_pool::alignment, 0u);
    EXPECT_GE(Quad_tree_block_pool::rounded_size(bytes), bytes);
    fill(b);
    live.push_back(b);
  };
  for (int i = 0; i < 300; ++i)
    add();
  for (int round = 0; round < 3; ++round) {
    // Free every other block, then ask again for the sizes of the pooled
    // ones: the freed blocks of each class serve them without new memory.
    std::vector<Live_block> kept;
    std::multiset<std::size_t> freed;
    for (size_t i = 0; i < live.size(); ++i) {
      if (i % 2 == 0) {
        kept.push_back(live[i]);
        continue;
      }
      pool.deallocate(live[i].p, live[i].bytes);
      if (live[i].bytes <= 262144)
        freed.insert(live[i].bytes);
    }
    live = kept;
    const std::size_t held = pool.held_bytes();
    for (std::size_t bytes : freed) {
      Live_block b{static_cast<unsigned char*>(pool.allocate(bytes)), bytes,
                   static_cast<unsigned char>(rng())};
      fill(b);
      live.push_back(b);
    }
    EXPECT_EQ(pool.held_bytes(), held);
    for (int i = 0; i < 100; ++i)
      add();
    for (const Live_block& b : live)
      ASSERT_TRUE(intact(b)) << b.bytes;
  }
  EXPECT_GT(pool.held_bytes(), 0u);
  pool.release();
  EXPECT_EQ(pool.held_bytes(), 0u);
  // Usable again after a release.
  void* p = pool.allocate(100);
  std::memset(p, 1, 100);
}

// A small tree's pool holds a small chunk, not a huge page cleared for a
// few blocks; as blocks are asked for, the chunks grow to the largest
// size, and a block of the largest pooled size still fits a chunk.
TEST(Quad_tree_block_pool, chunks_grow_from_small_to_a_huge_page)
{
  Quad_tree_block_pool pool;
  pool.allocate(100);
  const std::size_t first = pool.held_bytes();
  EXPECT_GT(first, 0u);
  EXPECT_LT(first, std::size_t(2) << 20);
  std::size_t before = first, largest_step = 0;
  for (int i = 0; i < 20000; ++i) {
    pool.allocate(4000);
    largest_step = std::max(largest_step, pool.held_bytes() - before);
    before = pool.held_bytes();
  }
  EXPECT_EQ(largest_step, std::size_t(2) << 20);
  void* big = pool.allocate(262144);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(big) % Quad_tree_block_pool::alignment, 0u);
  std::memset(big, 7, 262144);
  pool.release();
  pool.allocate(100);
  EXPECT_EQ(pool.held_bytes(), first) << "a release starts again from a small chunk";
}
