#include "common/mutex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Wexo_ostrel::Common::Mutex;

// Increments under the lock from several threads lose nothing, and a held
// lock refuses a second taker until it is released.
TEST(Mutex_concurrency, excludes_other_threads)
{
  Mutex mutex;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        std::lock_guard<Mutex> guard(mutex);
        ++counter;
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(8 * 20000, counter);

  mutex.lock();
  bool taken = true;
  std::thread([&] { taken = mutex.try_lock(); }).join();
  EXPECT_FALSE(taken);
  mutex.unlock();
  std::thread([&] {
    taken = mutex.try_lock();
    if (taken)
      mutex.unlock();
  }).join();
  EXPECT_TRUE(taken);
}
