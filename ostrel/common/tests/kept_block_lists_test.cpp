// Waiting block lists: which sizes a block takes, the last block kept is
// the first taken, the bound on what waits (a refused block stays its
// owner's), letting everything go, and threads taking and keeping at once.
#include "common/kept_block_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <thread>
#include <vector>

namespace {

using Wexo_ostrel::Common::Kept_block_lists;

constexpr std::size_t KiB = 1024, MiB = 1024 * 1024;

// Each test pairs this with free_block, handing over the size it asked for here. operator new
// throws when memory runs out, so the tests use the result without a null check.
void* new_block(std::size_t size)
{
  return ::operator new(size);
}
// Has the two-parameter shape that release calls, so it can be passed there directly. The size
// must equal the one given to new_block, because sized deallocation requires the size of the
// allocation.
void free_block(void* block, std::size_t size)
{
#if defined(__cpp_sized_deallocation)
  ::operator delete(block, size);
#else
  // The unsized form of operator delete has no use for the size, and the cast keeps the parameter
  // from being reported as unused.
  static_cast<void>(size);
  ::operator delete(block);
#endif
}

// Frees whatever a test left waiting.
struct Lists_freed {
  Kept_block_lists& lists;
  // Declare it after the lists it refers to: locals are destroyed in reverse order, so the release
  // then runs while the lists still exist. It also runs when a failed ASSERT leaves the test
  // early.
  ~Lists_freed() { lists.release(free_block); }
};

TEST(Kept_block_lists, a_block_takes_the_power_of_two_at_or_above_its_bytes_between_the_sizes)
{
  // Each size doubles the one before, so 11 sizes from 16 KiB end at 16 KiB << 10 = 16 MiB, and 3
  // sizes from 4 KiB end at 16 KiB.
  const Kept_block_lists engine{16 * KiB, 11, 32 * MiB};
  const Kept_block_lists small{4 * KiB, 3, 64 * KiB};
  struct Case {
    const Kept_block_lists& lists;
    std::size_t bytes;
    std::size_t size;
  };
  // A result of 0 means that no list takes the block. The cases sit on both sides of each bound,
  // and SIZE_MAX has no power of two above it that a size_t could hold.
  const Case cases[] = {
      {engine, 0, 0},
      {engine, 16 * KiB - 1, 0},
      {engine, 16 * KiB, 16 * KiB},
      {engine, 16 * KiB + 1, 32 * KiB},
      {engine, 3 * MiB, 4 * MiB},
      {engine, 16 * MiB, 16 * MiB},
      {engine, 16 * MiB + 1, 0},
      {engine, SIZE_MAX, 0},
      {small, 4 * KiB - 1, 0},
      {small, 4 * KiB, 4 * KiB},
      {small, 9 * KiB, 16 * KiB},
      {small, 16 * KiB, 16 * KiB},
      {small, 16 * KiB + 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.lists.block_size(c.bytes), c.size)
        << c.bytes << " bytes, lists from " << c.lists.smallest();
  EXPECT_EQ(engine.largest(), 16 * MiB);
  EXPECT_EQ(small.largest(), 16 * KiB);
}

TEST(Kept_block_lists, lists_that_could_not_hold_their_sizes_are_refused)
{
  // A constant-initialised instance with these would not compile.
  EXPECT_THROW(Kept_block_lists(3 * KiB, 4, MiB), std::invalid_argument) << "not a power of two";
  EXPECT_THROW(Kept_block_lists(16 * KiB, 0, MiB), std::invalid_argument);
  EXPECT_THROW(Kept_block_lists(16, Kept_block_lists::most_sizes + 1, SIZE_MAX),
               std::invalid_argument);
  // Eight sizes from 16 KiB end at 16 KiB << 7 = 2 MiB, one byte more than this limit. A limit of
  // exactly 2 MiB is accepted below.
  EXPECT_THROW(Kept_block_lists(16 * KiB, 8, 2 * MiB - 1), std::invalid_argument)
      << "the largest block could never wait";
  EXPECT_NO_THROW(Kept_block_lists(16 * KiB, 8, 2 * MiB));
}

TEST(Kept_block_lists, the_last_block_kept_of_a_size_is_the_first_taken_and_others_wait)
{
  Kept_block_lists lists{16 * KiB, 4, MiB};
  const Lists_freed freed{lists};
  EXPECT_EQ(lists.take(16 * KiB), nullptr) << "nothing waits yet";
  void* const a = new_block(16 * KiB);
  void* const b = new_block(16 * KiB);
  void* const c = new_block(64 * KiB);
  ASSERT_TRUE(lists.keep(a, 16 * KiB));
  ASSERT_TRUE(lists.keep(b, 16 * KiB));
  ASSERT_TRUE(lists.keep(c, 64 * KiB));
  // 16 + 16 + 64 = 96 KiB: the count is in bytes, not blocks, and each take lowers it by the size
  // of the block handed out.
  EXPECT_EQ(lists.bytes(), 96 * KiB);
  // A larger block waits at this point, the one of 64 KiB, yet it isn't handed out for a smaller
  // request.
  EXPECT_EQ(lists.take(32 * KiB), nullptr) << "no block of that size waits";
  EXPECT_EQ(lists.take(128 * KiB), nullptr);
  EXPECT_EQ(lists.take(16 * KiB), b);
  EXPECT_EQ(lists.bytes(), 80 * KiB);
  EXPECT_EQ(lists.take(16 * KiB), a);
  EXPECT_EQ(lists.take(16 * KiB), nullptr);
  EXPECT_EQ(lists.take(64 * KiB), c);
  EXPECT_EQ(lists.bytes(), 0u);
  // Taken blocks are the caller's again: all their bytes are usable.
  std::memset(a, 1, 16 * KiB);
  std::memset(c, 2, 64 * KiB);
  free_block(a, 16 * KiB);
  free_block(b, 16 * KiB);
  free_block(c, 64 * KiB);
}

TEST(Kept_block_lists, what_waits_stays_within_the_limit_and_a_refused_block_is_untouched)
{
  Kept_block_lists lists{16 * KiB, 3, 160 * KiB};
  const Lists_freed freed{lists};
  // 64 + 64 + 16 + 16 = 160 KiB fills the limit exactly.
  const std::size_t sizes[] = {64 * KiB, 64 * KiB, 16 * KiB, 16 * KiB};
  for (std::size_t size : sizes)
    ASSERT_TRUE(lists.keep(new_block(size), size)) << size;
  EXPECT_EQ(lists.bytes(), 160 * KiB);

  void* const refused = new_block(16 * KiB);
  // The fill covers the whole block, so a link or any other value written into it by the refused
  // keep would show up in the check below.
  std::memset(refused, 0x5a, 16 * KiB);
  EXPECT_FALSE(lists.keep(refused, 16 * KiB));
  EXPECT_EQ(lists.bytes(), 160 * KiB);
  const auto* bytes = static_cast<const unsigned char*>(refused);
  EXPECT_TRUE(std::all_of(bytes, bytes + 16 * KiB, [](unsigned char b) { return b == 0x5a; }))
      << "a refused block is not linked in";
  // A block taken makes room for one more of its size, no larger.
  void* const taken = lists.take(16 * KiB);
  ASSERT_NE(taken, nullptr);
  EXPECT_NE(taken, refused);
  // After the take, 144 KiB wait. A block of 64 KiB would make 208 and is refused, while one of 16
  // KiB brings the total back to exactly 160.
  void* const large = new_block(64 * KiB);
  EXPECT_FALSE(lists.keep(large, 64 * KiB));
  EXPECT_TRUE(lists.keep(refused, 16 * KiB));
  EXPECT_EQ(lists.bytes(), 160 * KiB);
  // The test frees only the two blocks it still owns. The one named refused was kept in the end,
  // so it is freed through the lists.
  free_block(taken, 16 * KiB);
  free_block(large, 64 * KiB);
}

TEST(Kept_block_lists, release_hands_every_waiting_block_to_the_free_function_with_its_size)
{
  // Static, so that the lambda given to release can reach it without a capture. It outlives the
  // test body, hence the clear before use when the test is repeated in one process.
  static std::map<void*, std::size_t> s_freed;
  s_freed.clear();
  Kept_block_lists lists{16 * KiB, 5, 4 * MiB};
  std::map<void*, std::size_t> kept;
  for (std::size_t size : {16 * KiB, 256 * KiB, 16 * KiB, 64 * KiB, 256 * KiB}) {
    void* const block = new_block(size);
    kept[block] = size;
    ASSERT_TRUE(lists.keep(block, size));
  }
  lists.release([](void* block, std::size_t size) {
    s_freed[block] = size;
    free_block(block, size);
  });
  // Comparing whole maps checks both the addresses and the size reported for each, including the
  // two sizes that have two blocks waiting.
  EXPECT_EQ(s_freed, kept);
  EXPECT_EQ(lists.bytes(), 0u);
  for (std::size_t size : {16 * KiB, 32 * KiB, 64 * KiB, 128 * KiB, 256 * KiB})
    EXPECT_EQ(lists.take(size), nullptr) << size;
  lists.release([](void*, std::size_t) { ADD_FAILURE() << "nothing waits"; });
}

TEST(Kept_block_lists, threads_taking_and_keeping_at_once_never_share_a_block)
{
  // A bound that refuses now and then, so the limit's check races too.
  Kept_block_lists lists{16 * KiB, 3, 512 * KiB};
  const Lists_freed freed{lists};
  constexpr int threads = 6, rounds = 400;
  // One counter per thread: each worker writes only its own element, and the main thread reads
  // them after the joins, so no lock is needed.
  std::vector<int> spoilt(threads, 0);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&lists, &spoilt, t] {
      struct Held {
        std::uint32_t* words;
        std::size_t count;
        std::uint32_t mark;
      };
      std::vector<Held> held;
      for (int round = 0; round < rounds; ++round) {
        // Cycles through 16, 32 and 64 KiB, shifted by the thread number: in round 0 thread 0 asks
        // for 16 KiB and thread 1 for 32.
        const std::size_t size = (16 * KiB) << ((round + t) % 3);
        void* block = lists.take(size);
        if (block == nullptr)
          block = new_block(size);
        auto* words = static_cast<std::uint32_t*>(block);
        const std::size_t count = size / sizeof(std::uint32_t);
        // Unique over the whole run, because round stays below rounds: thread 2 in round 5 writes
        // 2 * 400 + 5 = 805. A block shared by two owners would therefore show a foreign mark.
        const std::uint32_t mark = static_cast<std::uint32_t>(t * rounds + round);
        std::fill(words, words + count, mark);
        held.push_back({words, count, mark});
        // Holding four blocks before checking gives other threads time to write into one wrongly
        // shared. Six threads with four blocks each hold at least 6 * 128 = 768 KiB, more than the
        // limit of 512. The last round empties whatever is held.
        if (held.size() == 4 || round == rounds - 1) {
          for (const Held& h : held) {
            if (!std::all_of(h.words, h.words + h.count,
                             [&h](std::uint32_t x) { return x == h.mark; }))
              ++spoilt[t];
            const std::size_t bytes = h.count * sizeof(std::uint32_t);
            // The block must not be touched after a successful keep, since another thread may own
            // it by then. After a refusal it is still this thread's to free.
            if (!lists.keep(h.words, bytes))
              free_block(h.words, bytes);
          }
          held.clear();
        }
      }
    });
  for (std::thread& w : workers)
    w.join();
  for (int t = 0; t < threads; ++t)
    EXPECT_EQ(spoilt[t], 0) << "thread " << t << " found its blocks written by another";
  const std::size_t waiting = lists.bytes();
  EXPECT_LE(waiting, lists.limit());
  EXPECT_GT(waiting, 0u);
  // What the count says waits is what the lists hold.
  std::size_t held = 0;
  // Draining each size until take returns null adds up the real blocks, which must match the count
  // read before. It also leaves nothing for the destructor of freed to release.
  for (std::size_t size : {16 * KiB, 32 * KiB, 64 * KiB})
    while (void* block = lists.take(size)) {
      held += size;
      free_block(block, size);
    }
  EXPECT_EQ(held, waiting);
  EXPECT_EQ(lists.bytes(), 0u);
}

} // namespace
