// The chunks a family pool leaves when it goes, shared by every thread:
// the next pool, on another thread, cuts its blocks from them, whichever
// thread let the last pool go, and pools made and dropped on many threads
// at once never get one chunk both, nor threads one large block.
#include "family_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace L = Wexo_ostrel::Labeling;

namespace {

// Blocks of this size fill the pool's chunks exactly: 16 of them the first
// chunk, and twice as many each next one.
constexpr std::size_t block = 1024;
constexpr int blocks_in_four_chunks = 16 + 32 + 64 + 128;
constexpr std::size_t four_chunks = std::size_t{blocks_in_four_chunks} * block;

std::vector<unsigned char*> cut(const L::Family_pool& pool, int count, unsigned char mark)
{
  std::vector<unsigned char*> blocks;
  for (int i = 0; i < count; ++i) {
    auto* p = static_cast<unsigned char*>(pool.blocks()->take(block, 8));
    std::memset(p, mark, block);
    blocks.push_back(p);
  }
  return blocks;
}

// Every 64th byte and the last of each block bear the mark, and no block
// was handed out twice.
bool marked(const std::vector<unsigned char*>& blocks, unsigned char mark)
{
  for (const unsigned char* p : blocks) {
    for (std::size_t i = 0; i < block; i += 64)
      if (p[i] != mark)
        return false;
    if (p[block - 1] != mark)
      return false;
  }
  return std::set<unsigned char*>(blocks.begin(), blocks.end()).size() == blocks.size();
}

void give_back(const L::Family_pool& pool, const std::vector<unsigned char*>& blocks)
{
  for (unsigned char* p : blocks)
    pool.blocks()->give(p, block, 8);
}

} // namespace

TEST(Family_pool_concurrency, chunks_a_pool_left_on_one_thread_are_cut_by_a_pool_on_another)
{
  const struct {
    const char* what;
    bool block_last;
  } cases[] = {
      {"the handle goes last, on the pool's thread", false},
      {"a block goes last, on a third thread", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LE(L::kept_chunk_bytes() + four_chunks, L::kept_chunk_limit)
        << "room for the chunks of this case";
    // What waits while the first pool holds its chunks (it may have taken
    // some that an earlier pool left).
    std::size_t before = 0;
    std::set<unsigned char*> first;
    unsigned char* last_block = nullptr;
    L::Family_block_pool* held = nullptr;
    std::thread([&] {
      const L::Family_pool pool = L::make_family_pool();
      const std::vector<unsigned char*> blocks = cut(pool, blocks_in_four_chunks, 0x5A);
      EXPECT_TRUE(marked(blocks, 0x5A));
      first.insert(blocks.begin(), blocks.end());
      before = L::kept_chunk_bytes();
      if (!c.block_last) {
        give_back(pool, blocks);
        return;
      }
      // Every block but the last given back before the handle goes: the
      // last one holds the pool.
      give_back(pool, {blocks.begin(), blocks.end() - 1});
      last_block = blocks.back();
      held = pool.blocks();
    }).join();
    if (c.block_last) {
      EXPECT_EQ(L::kept_chunk_bytes(), before);
      std::thread([&] { held->give(last_block, block, 8); }).join();
    }
    EXPECT_EQ(L::kept_chunk_bytes(), before + four_chunks);
    std::set<unsigned char*> second;
    std::thread([&] {
      L::Family_pool pool = L::make_family_pool();
      const std::vector<unsigned char*> blocks = cut(pool, blocks_in_four_chunks, 0xA5);
      EXPECT_TRUE(marked(blocks, 0xA5));
      second.insert(blocks.begin(), blocks.end());
      EXPECT_EQ(L::kept_chunk_bytes(), before);
      give_back(pool, blocks);
    }).join();
    EXPECT_EQ(second, first);
    EXPECT_EQ(L::kept_chunk_bytes(), before + four_chunks);
  }
}

TEST(Family_pool_concurrency, pools_made_and_dropped_on_many_threads_at_once_never_share_a_chunk)
{
  // Each thread makes a pool, fills its blocks with a mark of its own,
  // lets the others run, checks the mark and drops the pool only once its
  // next pool has cut its blocks, again and again: a chunk handed to two
  // pools at once (a list change lost to a race, or a chunk taken but left
  // on its list) shows another pool's mark. Most chunks here were left by a
  // pool of another thread.
  constexpr int threads = 6, rounds = 25;
  struct Held {
    L::Family_pool pool;
    std::vector<unsigned char*> blocks;
    unsigned char mark = 0;
  };
  std::promise<void> start;
  const std::shared_future<void> started = start.get_future().share();
  std::vector<std::future<bool>> done;
  for (int t = 0; t < threads; ++t)
    done.push_back(std::async(std::launch::async, [t, started] {
      started.wait();
      bool whole = true;
      Held last;
      for (int round = 0; round < rounds; ++round) {
        Held next;
        next.mark = static_cast<unsigned char>((t * rounds + round) % 251 + 1);
        next.pool = L::make_family_pool();
        // Every chunk size once, and up to two chunks of the largest: a
        // pool takes two chunks of one size in a row, and chunks of every
        // size pass between threads.
        const int count = 2032 + (t + round) % 3 * 512;
        next.blocks = cut(next.pool, count, next.mark);
        std::this_thread::yield();
        whole = marked(next.blocks, next.mark) && whole;
        if (last.pool) {
          whole = marked(last.blocks, last.mark) && whole;
          give_back(last.pool, last.blocks);
        }
        last = std::move(next);
      }
      give_back(last.pool, last.blocks);
      return whole;
    }));
  start.set_value();
  for (int t = 0; t < threads; ++t)
    EXPECT_TRUE(done[static_cast<std::size_t>(t)].get()) << "thread " << t;
  EXPECT_LE(L::kept_chunk_bytes(), L::kept_chunk_limit);
}

TEST(Family_pool_concurrency, large_blocks_passed_between_threads_are_never_handed_out_twice)
{
  // Large blocks wait in the lists of their chunk size, which chunks share:
  // each thread takes blocks of several sizes (one of them a chunk size the
  // pools cut from too) with a mark of its own, lets the others run, checks
  // the mark and gives them back, while its pool cuts chunks. A block
  // handed to two threads at once shows the other thread's mark.
  constexpr int threads = 6, rounds = 40;
  const std::size_t sizes[] = {20 * 1024, 64 * 1024, 300 * 1024, (1u << 20) + 1};
  std::promise<void> start;
  const std::shared_future<void> started = start.get_future().share();
  std::vector<std::future<bool>> done;
  for (int t = 0; t < threads; ++t)
    done.push_back(std::async(std::launch::async, [t, started, &sizes] {
      started.wait();
      bool whole = true;
      L::Family_pool pool = L::make_family_pool();
      for (int round = 0; round < rounds; ++round) {
        const auto mark = static_cast<unsigned char>((t * rounds + round) % 251 + 1);
        std::vector<std::pair<unsigned char*, std::size_t>> held;
        for (std::size_t size : sizes) {
          auto* p = static_cast<unsigned char*>(pool.blocks()->take(size, 8));
          std::memset(p, mark, size);
          held.emplace_back(p, size);
        }
        const std::vector<unsigned char*> small = cut(pool, 64, mark);
        std::this_thread::yield();
        for (const auto& [p, size] : held) {
          for (std::size_t i = 0; i < size; i += 512)
            whole = whole && p[i] == mark;
          whole = whole && p[size - 1] == mark;
        }
        whole = marked(small, mark) && whole;
        for (const auto& [p, size] : held)
          pool.blocks()->give(p, size, 8);
        give_back(pool, small);
      }
      return whole;
    }));
  start.set_value();
  for (int t = 0; t < threads; ++t)
    EXPECT_TRUE(done[static_cast<std::size_t>(t)].get()) << "thread " << t;
  EXPECT_LE(L::kept_chunk_bytes(), L::kept_chunk_limit);
}
