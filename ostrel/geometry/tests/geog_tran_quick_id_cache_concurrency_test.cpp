
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in geog_tran_quick_id_cache_test.cpp.

#include <gtest/gtest.h>

#include "geog_tran_quick_id_cache_fixture.h"

using namespace Wexo_ostrel::Geometry;

TEST(Geog_tran_quick_ID_cache_concurrency, ThreadsShareOneDecision)
{
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; t++)
    threads.emplace_back([t] {
      // Registering cached pairs changes nothing, so the special entries
      // stay for the tests that follow in this process.
      for (int i = 0; i < 50; i++) {
        Geog_tran_quick_ID_cache::Register(4267, 4326,
                                           Composite_geographic_transformation::create());
        expect_steps(Geog_tran_quick_ID_cache::Lookup(4326, t % 2 ? 4230 : 4267),
                     {{t % 2 ? 1133 : 1172, true}});
      }
    });
  for (auto& th : threads)
    th.join();
}
