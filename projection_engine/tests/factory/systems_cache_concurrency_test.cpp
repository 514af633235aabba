// Geographic and projected systems made again by code come from the
// factory's systems cache as copies of the first: they must be that system
// in every byte the caller can see, owe nothing to it or to each other, give
// the reports its making gave, and follow every change of the stack. The
// second suite's name ends in "_concurrency" so that the thread-sanitizer
// run picks it up.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in systems_cache_test.cpp.

#include "systems_cache_fixture.h"

namespace {

class Systems_cache_concurrency : public CleanStack {};

// Threads making the same systems at once, first ones and copies mixed,
// each get the system a single thread makes.
TEST_F(Systems_cache_concurrency, threads_making_the_same_codes_get_the_same_systems) {
  std::vector<std::string> expected;
  for (const Case &c : kCases) {
    void *obj = make(c.type, c.code);
    expected.push_back(describe(obj));
    pe_object_del(obj);
  }
  pe_factory_uninit();  // the threads start from an empty cache

  constexpr int kThreads = 8, kRounds = 30;
  std::atomic<int> waiting{kThreads}, wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
      for (int r = 0; r < kRounds; ++r) {
        const size_t k = static_cast<size_t>(t + r) % (sizeof kCases / sizeof kCases[0]);
        void *obj = make(kCases[k].type, kCases[k].code);
        if (describe(obj) != expected[k]) ++wrong;
        pe_object_del(obj);
      }
    });
  for (auto &th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
