// The layout font and the font factory: descriptors that are equal hash
// equal, the caches hand out one font per descriptor and one table list per
// face and stay bounded without dropping what is still held, and the
// DejaVu face and the committed Arabic one read back as their files say
// (tests/data/text).
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in layout_engine_font_test.cpp.

#include <gtest/gtest.h>

#include "layout_engine_font_fixture.h"

namespace {

using namespace Wexo_ostrel::Map_renderer;
} // namespace

TEST(Layout_font_factory_concurrency, fonts_and_tables_from_eight_threads)
{
  // Fonts of four sizes (held by every thread), their tables, shaping
  // through them, and a stream of fonts and faces nobody holds, so that
  // both caches drop entries while others read them.
  constexpr int threads_n = 8, rounds = 40;
  const std::uint32_t tags[] = {tag("head"), tag("GSUB"), tag("cmap"), tag("zzzz")};
  struct Seen {
    std::vector<std::shared_ptr<Font>> fonts;
    std::vector<const std::vector<std::uint8_t>*> tables;
    std::vector<float> widths;
  };
  std::vector<Seen> seen(threads_n);
  // HarfBuzz builds its list of languages on first use, published with
  // atomics ThreadSanitizer cannot see inside the uninstrumented library;
  // one layout here builds it before the threads start.
  Complex_layout::create()->layout(
      Layout_font_factory::create("DejaVu Sans", 12.0f, Font::anti_aliased), 0,
      "\xD8\xA8\xD9\x8A\xD8\xAA ab", Info::left, Info::baseline, 4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < threads_n; ++t)
    threads.emplace_back([&, t] {
      Seen& mine = seen[std::size_t(t)];
      for (int r = 0; r < rounds; ++r) {
        auto font =
            Layout_font_factory::create("DejaVu Sans", 12.0f + float(r % 4), Font::anti_aliased);
        if (r < 4) {
          mine.fonts.push_back(font);
          for (std::uint32_t g : tags)
            mine.tables.push_back(font->getFontTable(g));
        }
        mine.widths.push_back(
            Complex_layout::create()
                ->layout(font, 0, "\xD8\xA8\xD9\x8A\xD8\xAA ab", Info::left, Info::baseline, 4, 0)
                .width);
        Layout_font_factory::create("DejaVu Sans", 600.0f + float(t * rounds + r), 0)
            ->mapCharToGlyph('a');
        Layout_font_factory::get_table(
            Font::Descriptor{"threaded face " + std::to_string(t * rounds + r), 10, 0, 0}, 1,
            [](std::uint32_t g) {
              return Font::Font_table{g, {1}};
            });
      }
    });
  for (auto& th : threads)
    th.join();
  for (const Seen& s : seen) {
    EXPECT_EQ(s.fonts, seen[0].fonts);
    EXPECT_EQ(s.tables, seen[0].tables);
    for (std::size_t i = 0; i < s.widths.size(); ++i)
      EXPECT_EQ(s.widths[i], seen[0].widths[i]);
  }
  EXPECT_EQ(seen[0].tables[3], nullptr);
  EXPECT_NE(seen[0].tables[0], nullptr);
}

TEST(Layout_engine_font_concurrency, glyph_ids_and_metrics_from_eight_threads)
{
  // A fresh font asked by eight threads at once for the glyphs of the same
  // characters (pages of the caches made while others read them), each
  // thread starting elsewhere: every thread sees what one thread alone sees.
  constexpr int threads_n = 8;
  const auto font = Layout_font_factory::create("DejaVu Sans", 27.5f, Font::anti_aliased);
  std::vector<std::uint32_t> code_points;
  for (std::uint32_t c = 0x20; c < 0x600; c += 3)
    code_points.push_back(c);
  code_points.push_back(0x1F600); // beyond the basic plane: the map, not the pages
  struct Seen {
    std::vector<std::uint32_t> glyphs;
    std::vector<float> advances, heights;
  };
  std::vector<Seen> seen(threads_n);
  std::vector<std::thread> threads;
  for (int t = 0; t < threads_n; ++t)
    threads.emplace_back([&, t] {
      Seen& mine = seen[std::size_t(t)];
      const std::size_t n = code_points.size();
      mine.glyphs.resize(n);
      for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (k + std::size_t(t) * n / threads_n) % n;
        mine.glyphs[i] = font->mapCharToGlyph(code_points[i]);
      }
      std::vector<Font::Glyph_metrics> metrics;
      font->glyph_metrics(mine.glyphs, metrics);
      for (const auto& m : metrics) {
        mine.advances.push_back(m.advance);
        mine.heights.push_back(m.height);
      }
    });
  for (auto& th : threads)
    th.join();
  const auto alone = Layout_font_factory::create("DejaVu Sans", 27.5f, Font::anti_aliased);
  EXPECT_EQ(alone, font);
  for (const Seen& s : seen) {
    EXPECT_EQ(s.glyphs, seen[0].glyphs);
    EXPECT_EQ(s.advances, seen[0].advances);
    EXPECT_EQ(s.heights, seen[0].heights);
  }
  // The answers are the face's: 'A' has its glyph and advance, a character
  // the face lacks has glyph 0.
  EXPECT_EQ(seen[0].glyphs[(0x41 - 0x20) / 3], font->mapCharToGlyph(0x41));
  EXPECT_NE(font->mapCharToGlyph(0x41), 0u);
  EXPECT_EQ(font->mapCharToGlyph(0x10FFFD), 0u);
  Font::Advance a;
  font->getGlyphAdvance(font->mapCharToGlyph(0x41), a);
  EXPECT_GT(a.x, 0);
}
