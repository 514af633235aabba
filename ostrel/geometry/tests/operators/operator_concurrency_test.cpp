// The operator framework and the local factory.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in operator_test.cpp.
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/operator.h"
#include "geometry/operators/operator_boundary.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "operators/operator_boundary_local.h"
#include "operators/operator_factory_local_impl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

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
