// Geodetic parts, geographic and projected coordinate systems.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in coordsys_test.cpp.

#include <gtest/gtest.h>

#include "coordsys_fixture.h"

namespace {

TEST(PeProjcs_concurrency, ConstantsLoadOnceUnderConcurrentFirstUse) {
  pe_test::Owner own;
  for (int round = 0; round < 5; ++round) {
    pe_projcs_t *p = own(custom_projcs());
    g_const_calls = 0;
    g_const_result = 8;
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int i = 0; i < 8; ++i) threads.emplace_back([&] { ok += pe_projcs_load_constants(p); });
    for (auto &t : threads) t.join();
    EXPECT_EQ(ok.load(), 8);
    EXPECT_EQ(g_const_calls.load(), 1);
  }
}

}  // namespace
