// Legend swatches: the sample geometry each geometry type gets, kept inside
// the bitmap by the symbol's reach, the background, and the size limits;
// and each symbol drawn in its style (dashes, hatches, pictures, null
// styles), at the swatch's resolution.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in legend_swatch_test.cpp.

#include <gtest/gtest.h>

#include "legend_swatch_fixture.h"

namespace {

// Threads drawing swatches side by side over shared symbols.
TEST(Legend_swatch_concurrency, ThreadsDrawingSwatchesAtOnceEachGetTheirOwnShapes)
{
  const Swatch_requests r;
  bool same[3] = {};
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 3; ++t)
    threads.emplace_back([&, t] { same[t] = r.all_as_alone(t + 1, 4); });
  for (auto& thread : threads)
    thread.join();
  for (bool s : same)
    EXPECT_TRUE(s);
}

} // namespace
