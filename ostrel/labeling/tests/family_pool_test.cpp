// The engine's pool of family blocks: blocks handed out at once never
// share bytes, a freed block of a size is handed out again for that size,
// sizes past the pooled ones and stricter alignments still work, the pool
// lives while a handle or a block does, a footprint's rectangles cut from
// it keep it and go with their storage when moved, and a family (or a
// footprint copied from its label) kept after its engine went is still
// whole. The chunks pools leave when they go wait for a new pool only up
// to their bound, and so do large blocks, in the list of their chunk size.
#include "common/geometry.h"
#include "engine_fakes.h"
#include "family_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <utility>
#include <vector>

using namespace engine_fakes;

TEST(Family_pool, blocks_stay_apart_and_freed_ones_come_back_for_their_size)
{
  struct Case {
    std::size_t bytes;
    std::size_t alignment;
    bool pooled;
  };
  const Case cases[] = {
      {1, 1, true},     {16, 8, true},   {17, 8, true},      {250, 8, true}, {1024, 16, true},
      {1025, 8, false}, {64, 64, false}, {100000, 8, false}, {0, 1, true},
  };
  L::Family_pool pool = L::make_family_pool();
  struct Block {
    unsigned char* p;
    std::size_t bytes;
    std::size_t alignment;
    unsigned char mark;
    bool pooled;
  };
  std::vector<Block> blocks;
  // Several blocks of every size, interleaved, filled with their own mark.
  for (int round = 0; round < 40; ++round)
    for (const Case& c : cases) {
      auto* p = static_cast<unsigned char*>(pool->allocate(c.bytes, c.alignment));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % c.alignment, 0u) << c.bytes;
      const auto mark = static_cast<unsigned char>(blocks.size() % 251 + 1);
      std::memset(p, mark, c.bytes);
      blocks.push_back({p, c.bytes, c.alignment, mark, c.pooled});
    }
  auto marks_kept = [&blocks] {
    for (const Block& b : blocks)
      for (std::size_t i = 0; i < b.bytes; ++i)
        if (b.p != nullptr && b.p[i] != b.mark)
          return false;
    return true;
  };
  ASSERT_TRUE(marks_kept());
  // Every third block freed: a pooled size hands the freed blocks out
  // again, newest first, and the blocks still held keep their bytes.
  std::vector<Block> freed;
  for (std::size_t i = 0; i < blocks.size(); i += 3) {
    pool->deallocate(blocks[i].p, blocks[i].bytes, blocks[i].alignment);
    freed.push_back(blocks[i]);
    blocks[i].p = nullptr;
  }
  EXPECT_TRUE(marks_kept());
  // Taken again in the reverse order of freeing: each pooled size class
  // hands out its newest freed block first.
  std::vector<Block> again;
  for (auto f = freed.rbegin(); f != freed.rend(); ++f) {
    auto* p = static_cast<unsigned char*>(pool->allocate(f->bytes, f->alignment));
    if (f->pooled) {
      EXPECT_EQ(p, f->p) << f->bytes << " bytes";
    }
    std::memset(p, 0xEE, f->bytes);
    again.push_back({p, f->bytes, f->alignment, 0xEE, f->pooled});
  }
  EXPECT_TRUE(marks_kept());
  blocks.insert(blocks.end(), again.begin(), again.end());
  EXPECT_TRUE(marks_kept());
  for (const Block& b : blocks)
    if (b.p != nullptr)
      pool->deallocate(b.p, b.bytes, b.alignment);
}

TEST(Family_pool, chunks_left_for_a_new_pool_stay_within_their_bound)
{
  // Pools holding more chunks together than the bound, let go one after
  // another: what waits stays within the bound, and the chunks past it go
  // to the heap (LeakSanitizer reports one that went nowhere), while the
  // bound is nearly filled (a chunk is at most 1 MiB).
  constexpr std::size_t block = 1024, largest_chunk = std::size_t{1} << 20;
  constexpr std::size_t per_pool = L::kept_chunk_limit / 4 / block;
  // Chunks that earlier tests of this process left waiting would fill the
  // bound first and serve the new pool in place of these pools' own: they
  // are held as large blocks of their sizes (16 KiB to 16 MiB) until the
  // end, so that the test starts from no waiting chunk whatever ran before.
  L::Family_pool holder = L::make_family_pool();
  std::vector<std::pair<void*, std::size_t>> held;
  for (std::size_t size = std::size_t{16} << 10; size <= std::size_t{16} << 20; size *= 2)
    for (std::size_t before = L::kept_chunk_bytes(); before != 0; before = L::kept_chunk_bytes()) {
      held.emplace_back(holder.blocks()->take(size, 8), size);
      if (L::kept_chunk_bytes() == before)
        break; // none of this size waited: the block came from the heap
    }
  ASSERT_EQ(L::kept_chunk_bytes(), 0u);
  std::vector<std::pair<L::Family_pool, std::vector<void*>>> pools;
  for (int i = 0; i < 5; ++i) {
    pools.emplace_back(L::make_family_pool(), std::vector<void*>());
    for (std::size_t k = 0; k < per_pool; ++k)
      pools.back().second.push_back(pools.back().first.blocks()->take(block, 8));
  }
  for (auto& [pool, blocks] : pools) {
    for (void* p : blocks)
      pool.blocks()->give(p, block, 8);
    pool = nullptr;
    EXPECT_LE(L::kept_chunk_bytes(), L::kept_chunk_limit);
  }
  EXPECT_GT(L::kept_chunk_bytes(), L::kept_chunk_limit - largest_chunk);
  // A new pool cuts its blocks from the chunks that wait.
  const std::size_t waiting = L::kept_chunk_bytes();
  L::Family_pool pool = L::make_family_pool();
  std::vector<void*> blocks;
  for (std::size_t k = 0; k < per_pool; ++k)
    blocks.push_back(pool.blocks()->take(block, 8));
  EXPECT_LE(L::kept_chunk_bytes(), waiting - per_pool * block + largest_chunk);
  for (void* p : blocks)
    pool.blocks()->give(p, block, 8);
  for (const auto& [p, size] : held)
    holder.blocks()->give(p, size, 8);
}

// A large block is a whole chunk size that waits, once freed, for a pool
// asking for that size; sizes outside the lists, or more aligned than the
// heap's blocks, go to the heap. Each block is written over all the bytes
// asked for: under AddressSanitizer one cut too small is an overflow.
TEST(Family_pool, large_blocks_wait_for_a_new_pool_in_the_list_of_their_chunk_size)
{
  struct Case {
    std::size_t bytes;
    std::size_t alignment;
    std::size_t waits; // the chunk size it waits as, 0 for the heap's
  };
  constexpr std::size_t KiB = 1024, MiB = 1024 * KiB;
  const Case cases[] = {
      {16 * KiB, 8, 16 * KiB},   {16 * KiB + 1, 8, 32 * KiB},
      {100000, 16, 128 * KiB},   {1 * MiB, 8, 1 * MiB},
      {1 * MiB + 8, 8, 2 * MiB}, {16 * MiB, 8, 16 * MiB},
      {16 * MiB + 1, 8, 0},      {100000, 64, 0},
      {16 * KiB - 1, 8, 0},
  };
  // What waits from earlier tests is taken first, list by list (blocks of
  // a size until one comes fresh), so that each case starts with nothing
  // of its size waiting and room under the bound.
  L::Family_pool drain = L::make_family_pool();
  std::vector<std::pair<void*, std::size_t>> drained;
  auto drain_list = [&](std::size_t size) {
    for (;;) {
      const std::size_t before = L::kept_chunk_bytes();
      drained.emplace_back(drain->allocate(size, 8), size);
      if (L::kept_chunk_bytes() == before)
        return;
    }
  };
  for (std::size_t size = 16 * KiB; size <= 16 * MiB; size *= 2)
    drain_list(size);
  ASSERT_EQ(L::kept_chunk_bytes(), 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " bytes aligned to " << c.alignment);
    if (c.waits != 0)
      drain_list(c.waits);
    void* first;
    {
      L::Family_pool pool = L::make_family_pool();
      first = pool->allocate(c.bytes, c.alignment);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % c.alignment, 0u);
      std::memset(first, 0x5A, c.bytes);
      const std::size_t before = L::kept_chunk_bytes();
      pool->deallocate(first, c.bytes, c.alignment);
      EXPECT_EQ(L::kept_chunk_bytes(), before + c.waits);
    }
    L::Family_pool next = L::make_family_pool();
    const std::size_t before = L::kept_chunk_bytes();
    void* again = next->allocate(c.bytes, c.alignment);
    std::memset(again, 0xA5, c.bytes);
    if (c.waits != 0) {
      EXPECT_EQ(again, first);
      EXPECT_EQ(L::kept_chunk_bytes(), before - c.waits);
    } else {
      EXPECT_EQ(L::kept_chunk_bytes(), before);
    }
    next->deallocate(again, c.bytes, c.alignment);
  }
  for (const auto& [p, size] : drained)
    drain->deallocate(p, size, 8);
}

// A vector from the pool grows through every large size, each larger
// block taken while the smaller one is still read and then given back to
// wait: nothing it held is lost, and a block it gave back and took again
// is whole.
TEST(Family_pool, a_vector_from_the_pool_keeps_its_elements_through_every_large_size)
{
  L::Family_pool pool = L::make_family_pool();
  for (int round = 0; round < 2; ++round) {
    L::Block_vector<std::uint32_t> values{L::Block_allocator<std::uint32_t>(pool.blocks())};
    constexpr std::uint32_t count = 3u << 20; // up to 16 MiB of storage
    for (std::uint32_t i = 0; i < count; ++i)
      values.push_back(i * 2654435761u);
    std::uint32_t wrong = 0;
    for (std::uint32_t i = 0; i < count; ++i)
      wrong += values[i] != i * 2654435761u;
    EXPECT_EQ(wrong, 0u) << "round " << round;
  }
}

// The pool goes with the last of its handles and blocks, whichever that is.
// AddressSanitizer reports a pool deleted too soon as a use after free and
// one never deleted as a leak.
TEST(Family_pool, a_pool_lives_while_a_handle_or_a_block_does)
{
  for (const bool handle_last : {false, true}) {
    SCOPED_TRACE(handle_last ? "a handle goes last" : "a block goes last");
    L::Family_pool pool = L::make_family_pool();
    ASSERT_TRUE(pool);
    std::pmr::memory_resource* resource = pool.get();
    void* small = resource->allocate(48, 8);
    void* large = resource->allocate(4096, 8); // past the pooled sizes
    L::Family_pool copy = pool;
    L::Family_pool kept;
    kept = std::move(copy);
    EXPECT_EQ(kept.get(), resource);
    pool = nullptr;
    EXPECT_FALSE(pool);
    if (!handle_last)
      kept = L::Family_pool();
    // Freed and taken again while only the blocks may hold the pool.
    resource->deallocate(small, 48, 8);
    small = resource->allocate(48, 8);
    std::memset(small, 1, 48);
    resource->deallocate(large, 4096, 8);
    resource->deallocate(small, 48, 8);
    if (handle_last) {
      void* again = kept->allocate(16, 8);
      kept->deallocate(again, 16, 8);
    }
  }
}

TEST(Family_pool, rectangles_cut_from_a_pool_keep_it_and_go_with_their_storage)
{
  auto rect = [](double x) { return L::Rect(G::Point_2D(x, 0.0), G::Point_2D(x + 2.0, 0.0), 1.0); };
  auto xs = [](const L::Rects& rects) {
    std::vector<double> out;
    for (const L::Rect& r : rects)
      out.push_back(r.pts[0].x);
    return out;
  };
  L::Family_pool pool = L::make_family_pool();
  L::Family_block_pool* const blocks = pool.blocks();
  L::Footprint pooled{L::Rects(L::Block_allocator<L::Rect>(blocks)), {}};
  // Grown past a few sizes: each larger block comes from the pool, the
  // smaller ones go back to it.
  for (int i = 0; i < 5; ++i)
    pooled.rects.push_back(rect(i));
  L::Footprint heap;
  heap.rects.push_back(rect(10));
  EXPECT_EQ(heap.rects.get_allocator().pool(), nullptr);
  EXPECT_EQ(pooled.rects.get_allocator().pool(), blocks);

  // A copy keeps the pool; a move or a swap takes the storage with its
  // allocator, so nothing is given back to a pool it did not come from.
  L::Footprint copy = pooled;
  EXPECT_EQ(copy.rects.get_allocator().pool(), blocks);
  EXPECT_EQ(xs(copy.rects), (std::vector<double>{0, 1, 2, 3, 4}));
  heap = std::move(pooled);
  EXPECT_EQ(heap.rects.get_allocator().pool(), blocks);
  EXPECT_EQ(xs(heap.rects), (std::vector<double>{0, 1, 2, 3, 4}));
  L::Footprint other;
  other.rects.push_back(rect(20));
  std::swap(copy, other);
  EXPECT_EQ(copy.rects.get_allocator().pool(), nullptr);
  EXPECT_EQ(other.rects.get_allocator().pool(), blocks);
  EXPECT_EQ(xs(copy.rects), (std::vector<double>{20}));
  EXPECT_EQ(xs(other.rects), (std::vector<double>{0, 1, 2, 3, 4}));

  // Once the handle went only the blocks hold the pool: the rectangles
  // still grow, shrink and go back to it, and the last one frees it.
  pool = L::Family_pool();
  for (int i = 5; i < 40; ++i)
    heap.rects.push_back(rect(i));
  heap.rects.shrink_to_fit();
  EXPECT_EQ(heap.rects.size(), 40u);
  EXPECT_EQ(heap.rects.back().pts[0].x, 39.0);
  other = heap;
  heap = L::Footprint();
  EXPECT_EQ(heap.rects.get_allocator().pool(), nullptr);
  EXPECT_EQ(other.rects.size(), 40u);
  other = L::Footprint();
}

TEST(Family_pool, families_kept_after_their_engine_went_are_whole)
{
  std::shared_ptr<L::Feature_family> feature;
  std::shared_ptr<L::Label_family> family;
  {
    Recording_layer layer;
    L::Label_engine_2D_ engine{layer};
    engine.schedule_reload_extent(extent(0, 0, 1000, 1000));
    const int id = engine.schedule_add_label_class(make_class());
    for (std::int64_t i = 1; i <= 50; ++i)
      engine.schedule_add_feature(L::Feature_id(-1, i),
                                  G::Point_2D(19.0 * static_cast<double>(i), 500.0), 4, id, "AB");
    engine.update_labels();
    ASSERT_EQ(engine.m_feature_families.size(), 50u);
    // Features removed before the engine goes: their blocks go back to
    // the pool while others are still held.
    for (std::int64_t i = 1; i <= 50; i += 2)
      engine.schedule_remove_feature(L::Feature_id(-1, i));
    engine.update_labels();
    feature = engine.m_feature_families.back();
    family = feature->m_label_families.at(0);
    ASSERT_TRUE(family->get_labels().at(0).is_visible());
  }
  EXPECT_EQ(feature->m_id, L::Feature_id(-1, 50));
  EXPECT_EQ(&family->get_feature_family(), feature.get());
  EXPECT_EQ(family->get_text(), "AB");
  ASSERT_EQ(family->get_labels().size(), 1u);
  EXPECT_EQ(feature->get_point(0), G::Point_2D(950.0, 500.0));
  // The label's footprint came from the engine's pool; a copy of it
  // holds the pool as well, past the family.
  const L::Footprint& placed = family->get_labels()[0].m_footprint;
  EXPECT_NE(placed.rects.get_allocator().pool(), nullptr);
  ASSERT_EQ(placed.rects.size(), 1u);
  const L::Footprint footprint = placed;
  // Let go in either order, after the engine: the last one frees the pool.
  feature.reset();
  EXPECT_EQ(family->get_labels()[0].m_label_family, family.get());
  family.reset();
  // Read after every other holder of the pool went.
  const G::Envelope_2D box = footprint.rects[0].bnds();
  EXPECT_EQ(box.xmin, footprint.envelope.xmin);
  EXPECT_EQ(box.ymin, footprint.envelope.ymin);
  EXPECT_EQ(box.xmax, footprint.envelope.xmax);
  EXPECT_EQ(box.ymax, footprint.envelope.ymax);
}
