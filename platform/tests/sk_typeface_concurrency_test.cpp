// Typefaces and text of the 2D-kit stand-in, checked against what the font
// file itself says (its hhea table) and against Cairo's own text engine on
// the same face: advances, ink extents and rasterised coverage.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in sk_typeface_test.cpp.

#include <gtest/gtest.h>

#include "sk_typeface_fixture.h"

TEST(Sk_typeface_concurrency, glyphs_are_read_from_many_threads)
{
  auto face = sans();
  ASSERT_TRUE(face);
  std::vector<std::thread> threads;
  std::vector<float> sums(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (std::uint32_t c = 0x20; c < 0x250; ++c)
        if (const SkTypeface::Glyph* g = face->glyph(face->charToGlyph(c)))
          sums[std::size_t(t)] += g->advance;
    });
  for (auto& th : threads)
    th.join();
  for (float s : sums)
    EXPECT_EQ(s, sums[0]);
}
