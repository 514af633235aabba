
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in projection_transformation_test.cpp.

#include "spatial_reference/projection_transformation_impl.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Geometry;

TEST(Projection_transformation_concurrency, ManyThreadsAskForTheSamePair)
{
  auto a = Spatial_reference::create(4267);
  auto b = Spatial_reference::create(3857);
  std::vector<std::shared_ptr<Projection_transformation>> results(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < results.size(); i++)
    threads.emplace_back([&, i] { results[i] = Projection_transformation::create(a, b); });
  for (auto& t : threads)
    t.join();
  for (auto& r : results)
    EXPECT_TRUE(r->equals(*results[0]));
}
