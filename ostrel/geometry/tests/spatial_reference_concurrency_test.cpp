
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in spatial_reference_test.cpp.

#include "spatial_reference/spatial_reference_impl.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Geometry;

TEST(Spatial_reference_concurrency, ManyThreadsAgreeOnOneValue)
{
  const std::string text = Spatial_reference::create(32633)->get_text();
  constexpr int thread_count = 8;
  std::vector<std::shared_ptr<Spatial_reference>> by_code(thread_count), by_text(thread_count);
  std::vector<std::thread> threads;
  for (int i = 0; i < thread_count; i++)
    threads.emplace_back([&, i] {
      by_code[i] = Spatial_reference::create(32634);
      by_text[i] = Spatial_reference::create(text);
      by_code[i]->get_GCS();
    });
  for (auto& t : threads)
    t.join();
  for (int i = 1; i < thread_count; i++) {
    EXPECT_TRUE(by_code[0]->equals(*by_code[i]));
    EXPECT_TRUE(by_text[0]->equals(*by_text[i]));
  }
}
