// Record pool: reuse order, block layout, liveness of handles.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in strided_index_type_collection_test.cpp.
#include "index/strided_index_type_collection.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Wexo_ostrel::Geometry;

TEST(Strided_index_type_collection_concurrency, threads_keep_their_blocks_apart)
{
  // Each thread reuses only what it gave back; a thread_local pool made
  // before the thread first touched its block cache is destroyed after that
  // cache and must free its blocks itself.
  auto work = [](int seed, bool* ok) {
    thread_local Strided_index_type_collection held(5);
    for (int round = 0; round < 20; ++round) {
      Strided_index_type_collection pool(5);
      for (int i = 0; i < 30000; ++i) {
        int e = pool.new_element();
        pool.set_field(e, 4, seed + i);
      }
      for (int i = 0; i < 30000; i += 997)
        if (pool.get_field(i + 1, 4) != seed + i)
          *ok = false;
      held.set_field(held.new_element(), 0, round);
    }
  };
  bool ok[4] = {true, true, true, true};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back(work, t * 1000000, &ok[t]);
  for (std::thread& t : threads)
    t.join();
  for (bool b : ok)
    EXPECT_TRUE(b);
}
