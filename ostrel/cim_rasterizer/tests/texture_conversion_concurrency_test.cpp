// Tiled forms of layers: tile frames, periods, identifiers, the effects
// left on the result and the marker positions inside a tile. Positions and
// periods worked out by hand from the templates (sums and fmod), and a
// table of cases against the reference numpy computes
// (tests/tools/make_texture_tiles.py, which states the rules). Then the
// form each layer keeps of itself: which kinds have one, that it is worked
// out once, what copies keep, and that a failed conversion is tried again.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in texture_conversion_test.cpp.

#include <gtest/gtest.h>

#include "texture_conversion_fixture.h"

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Cim_rasterizer;

using Geometry::Envelope_2D;

TEST(Optimized_layer_concurrency, threads_drawing_one_layer_share_one_form)
{
  const auto layer = stroke(2, {dashes({6, 3}), offset(1)});
  constexpr int threads = 8;
  std::vector<std::shared_ptr<Symbol_layer>> seen(threads);
  std::atomic<int> ready{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      ++ready;
      while (ready.load() < threads) {
      }
      seen[t] = layer->get_optimized_layer(unsigned(t));
    });
  for (auto& thread : pool)
    thread.join();
  ASSERT_TRUE(seen[0]);
  for (const auto& s : seen)
    EXPECT_EQ(s, seen[0]);
}
