// What a thread's pool keeps, seen from the heap: blocks given back stay on
// the thread's lists up to each class's bound, and go back to the heap when
// the thread ends. Under the address checker the blocks go straight to the
// heap; under the thread checker they are pooled, but its allocator does not
// answer the heap's statistics: neither can show what is kept.
#include "common/block_pool.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <future>
#include <thread>
#include <vector>

namespace {

using namespace Wexo_ostrel::Common;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool heap_shows_kept_blocks = false;
#else
constexpr bool heap_shows_kept_blocks = true;
#endif

// The heap's bytes in use, over every arena.
long long heap_in_use()
{
  return static_cast<long long>(mallinfo2().uordblks);
}

struct Kept {
  // Bytes in use beyond those before, while the thread that gave the
  // blocks back still lives, and once it has ended.
  long long while_alive = 0;
  long long after_end = 0;
};

// count blocks of size taken and given back on a thread of their own.
Kept kept_by_a_thread(std::size_t size, int count)
{
  const long long before = heap_in_use();
  std::promise<void> given;
  std::promise<void> measured;
  std::thread thread([&] {
    std::vector<void*> blocks;
    blocks.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      blocks.push_back(Block_pool::take(size));
    for (void* block : blocks)
      Block_pool::give(block, size);
    // The vector's own room goes before the thread is measured.
    std::vector<void*>().swap(blocks);
    given.set_value();
    measured.get_future().wait();
  });
  given.get_future().wait();
  Kept kept;
  kept.while_alive = heap_in_use() - before;
  measured.set_value();
  thread.join();
  kept.after_end = heap_in_use() - before;
  return kept;
}

TEST(Block_pool, a_thread_keeps_its_blocks_to_the_class_bound_and_lets_them_go_when_it_ends)
{
  if (!heap_shows_kept_blocks)
    GTEST_SKIP() << "the heap's statistics do not show pooled blocks under a sanitizer";
  struct Case {
    std::size_t size;
    int count;
    // Blocks of the class's full size the thread keeps.
    long long kept;
    long long class_size;
  };
  // Classes up to 512 bytes keep 16384 blocks; larger ones as many as fill
  // the same bytes, so 8322 of 1008.
  const Case cases[] = {
      {100, 3000, 3000, 112},
      {500, 20000, 16384, 512},
      {1000, 3000, 3000, 1008},
      {1000, 20000, 8322, 1008},
  };
  for (const Case& c : cases) {
    const Kept kept = kept_by_a_thread(c.size, c.count);
    // Each heap chunk carries a header of its own beyond the block.
    const long long least = c.kept * c.class_size;
    const long long most = c.kept * (c.class_size + 16) + (256 << 10);
    EXPECT_GE(kept.while_alive, least) << c.size << " x " << c.count;
    EXPECT_LE(kept.while_alive, most) << c.size << " x " << c.count;
    EXPECT_LT(kept.after_end, least / 10) << c.size << " x " << c.count;
  }
}

} // namespace
