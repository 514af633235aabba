// Vertex descriptions: the semantics table, interning and merging.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in vertex_description_test.cpp.

#include <gtest/gtest.h>

#include "vertex_description_fixture.h"

using namespace Wexo_ostrel::Geometry;

TEST(Vertex_description_designer_concurrency, concurrent_first_requests_share_one_description)
{
  const int mask = (1 << 21) + 0b1011;
  std::vector<const VD*> got(8);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      while (!go.load()) {
      }
      got[t] = Designer::get_vertex_description(mask);
    });
  go = true;
  for (auto& th : threads)
    th.join();
  for (const VD* d : got) {
    EXPECT_EQ(d, got[0]);
    Designer::release_vertex_description(d);
  }
}

// Lookups racing with final releases must never hand out a description that
// is being destroyed; under the address sanitizer a fault here is a
// use-after-free report. Every description handed out must carry its mask.
TEST(Vertex_description_designer_concurrency, lookups_race_with_final_releases)
{
  const int masks = 40; // more than the keep-alive queue, so descriptions die
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 4000; ++i) {
        int mask = (1 << 22) + (((i * 7 + t) % masks) << 8) + 0b111;
        const VD* d = Designer::get_vertex_description(mask);
        if (d->get_semantics_mask() != mask || d->get_attribute_count() != 3)
          bad.fetch_add(1);
        Designer::release_vertex_description(d);
      }
    });
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(bad.load(), 0);
}
