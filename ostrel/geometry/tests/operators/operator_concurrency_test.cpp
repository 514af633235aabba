// The operator framework and the local factory.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in operator_test.cpp.
#include "operators/operator_factory_local_impl.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Geometry;

TEST(Operator_factory_local_concurrency, first_use_from_many_threads)
{
  std::vector<Operator_factory_local*> seen(16);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t)
    threads.emplace_back([&, t] {
      while (!go.load()) {
      }
      seen[t] = Operator_factory_local::get_instance().get();
    });
  go = true;
  for (auto& th : threads)
    th.join();
  for (auto* f : seen)
    EXPECT_EQ(f, seen[0]);
}
