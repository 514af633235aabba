// Fonts, the font factory's caches and the two text layouts, on the DejaVu
// faces the build installs. Shaping is checked by what only a shaper does:
// Arabic letters take their joining forms, kerning narrows "AV", a
// combining mark stays in its base letter's grapheme. Lines mixing Arabic
// and Latin words are laid out here, on a face with both; Arabic alone is
// checked on the committed Arabic face (arabic_text_test.cpp).
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in text_layout_test.cpp.

#include <gtest/gtest.h>

#include "text_layout_fixture.h"

namespace {

using namespace Wexo_ostrel::Map_renderer;
} // namespace

TEST(Text_layout_concurrency, one_font_laid_out_from_many_threads)
{
  auto font = sans(18);
  const std::string texts[] = {"Harbour road", "caf\xC3\xA9 \xD8\xA8\xD8\xA8 ok", "AVATAR\nline"};
  std::vector<float> widths[3];
  std::vector<std::thread> threads;
  std::mutex m;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 3; ++i) {
        const float w = Text_layout::create_compatible(texts[i])
                            ->layout(font, 1, texts[i], Info::center, Info::middle, 4, 0)
                            .width;
        std::lock_guard<std::mutex> lock(m);
        widths[i].push_back(w);
      }
    });
  for (auto& th : threads)
    th.join();
  for (auto& w : widths) {
    ASSERT_EQ(w.size(), 8u);
    for (float x : w)
      EXPECT_EQ(x, w[0]);
  }
}

TEST(Text_layout_concurrency, one_font_draws_text_images_from_many_threads)
{
  // The font's glyph images are made and shared while other threads draw:
  // every thread's bitmap of a text has the same pixels.
  auto font = sans(15);
  const std::string texts[] = {"Harbour road", "Mill lane", "AVATAR"};
  Info info;
  info.text_color = {0, 0, 0, 255};
  info.halo_size = 1;
  std::vector<std::vector<std::uint32_t>> pixels[3];
  std::vector<std::thread> threads;
  std::mutex m;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 3; ++i) {
        const auto runs =
            Simple_layout::create()->layout(font, 1, texts[i], Info::left, Info::baseline, 2, 0);
        const auto bitmap = runs.draw(info, 2, 2, 15);
        std::vector<std::uint32_t> copy;
        for (int y = 0; y < bitmap->height(); ++y)
          for (int x = 0; x < bitmap->width(); ++x)
            copy.push_back(*bitmap->getAddr32(x, y));
        std::lock_guard<std::mutex> lock(m);
        pixels[i].push_back(std::move(copy));
      }
    });
  for (auto& th : threads)
    th.join();
  for (const auto& p : pixels) {
    ASSERT_EQ(p.size(), 8u);
    ASSERT_FALSE(p[0].empty());
    for (const auto& q : p)
      EXPECT_EQ(q, p[0]);
  }
}
