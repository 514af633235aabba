// Fonts, the font factory's caches and the two text layouts, on the DejaVu
// faces the build installs. Shaping is checked by what only a shaper does:
// Arabic letters take their joining forms, kerning narrows "AV", a
// combining mark stays in its base letter's grapheme.
#include "map_renderer/complex_layout.h"
#include "map_renderer/simple_layout.h"

#include "platform/sk_bitmap.h"
#include "platform/sk_canvas.h"
#include "platform/sk_typeface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

using namespace Wexo_ostrel::Map_renderer;
using Info = Wexo_ostrel::Cim_rasterizer::Flat::Text_info;
using Font = Layout_engine_font;

std::shared_ptr<Font> sans(float size = 20)
{
  return Layout_font_factory::create("DejaVu Sans", size, Font::anti_aliased);
}

// A font with the metrics a test gives, for the arithmetic of the base.
class Fixed_font final : public Font {
public:
  Fixed_font(float ascent, float descender, float spacing) : Font(Descriptor{"fixed", 10, 0, 0})
  {
    ascent_ = ascent;
    descender_ = descender;
    line_spacing_ = spacing;
  }
  int glyph_calls = 0;

private:
  std::uint32_t codepoint_to_glyph_(std::uint32_t c) override
  {
    ++glyph_calls;
    return c == 'x' ? 7 : 0;
  }
  Glyph_metrics get_glyph_metrics_(std::uint32_t) override { return {}; }
  std::vector<std::uint8_t> get_font_table_(std::uint32_t) override { return {}; }
};

float advance_of(const Font& font, const std::string& ascii)
{
  float w = 0;
  for (unsigned char c : ascii) {
    Font::Advance a;
    font.getGlyphAdvance(font.mapCharToGlyph(c), a);
    w += a.x;
  }
  return w;
}

} // namespace

TEST(Layout_font_factory, one_font_per_descriptor)
{
  // 2 x size truncates to 20 for both: the same font.
  EXPECT_EQ(Layout_font_factory::create("sans", 10.2f, 16), Layout_font_factory::create("sans", 10.4f, 16));
  EXPECT_NE(Layout_font_factory::create("sans", 10.0f, 16), Layout_font_factory::create("sans", 10.0f, 17));
  // Equal descriptors in different half-pixel steps hash apart: two fonts.
  const std::uint64_t h104 = Font::descriptor_hash("sans", 10.4f, 16);
  const std::uint64_t h106 = Font::descriptor_hash("sans", 10.6f, 16);
  EXPECT_EQ(h104 >> 32, (20u << 18 | 16u << 27));
  EXPECT_EQ(h106 >> 32, (21u << 18 | 16u << 27));
  EXPECT_EQ(std::uint32_t(h104), std::uint32_t(std::hash<std::string>{}("sans")));
  EXPECT_EQ((Font::Descriptor{"sans", 10.4f, 16, h104}), (Font::Descriptor{"sans", 10.6f, 16, h106}));
  EXPECT_NE(Layout_font_factory::create("sans", 10.4f, 16), Layout_font_factory::create("sans", 10.6f, 16));
  // A size that is not a number keeps its hash defined.
  EXPECT_EQ(Font::descriptor_hash("sans", NAN, 0) >> 32, 0u);
}

TEST(Layout_font_factory, tables_are_read_once_per_face_for_all_sizes)
{
  int loads = 0;
  auto loader = [&](std::uint32_t tag) {
    ++loads;
    return Font::Font_table{tag, tag == 1 ? std::vector<std::uint8_t>{1, 2, 3} : std::vector<std::uint8_t>{}};
  };
  Font::Descriptor small{"table test face", 10, 0, 0}, large{"table test face", 30, 0, 0};
  const auto* a = Layout_font_factory::get_table(small, 1, loader);
  const auto* b = Layout_font_factory::get_table(large, 1, loader);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(*a, (std::vector<std::uint8_t>{1, 2, 3}));
  // A table the face lacks is null, and is not asked for again.
  EXPECT_EQ(Layout_font_factory::get_table(small, 2, loader), nullptr);
  EXPECT_EQ(Layout_font_factory::get_table(large, 2, loader), nullptr);
  EXPECT_EQ(loads, 2);
  // Another style is another face.
  Font::Descriptor bold{"table test face", 10, Font::bold, 0};
  Layout_font_factory::get_table(bold, 1, loader);
  EXPECT_EQ(loads, 3);
}

TEST(Layout_engine_font, metrics_arithmetic_and_character_cache)
{
  Fixed_font f(9.6f, -2.4f, 13.5f);
  EXPECT_EQ(f.getAscent(), 9);
  EXPECT_EQ(f.getDescent(), 2);
  EXPECT_EQ(f.getLeading(), 1);
  EXPECT_EQ(f.mapCharToGlyph('x'), 7u);
  EXPECT_EQ(f.mapCharToGlyph('y'), 0u);
  EXPECT_EQ(f.mapCharToGlyph('y'), 0u); // a missing glyph is cached too
  EXPECT_EQ(f.glyph_calls, 2);
  EXPECT_EQ(Font::style_from_font_info({"any", 10, 0x3f}), 0x1fu);
}

TEST(Skia_font, faces_metrics_and_single_glyph_bitmaps)
{
  auto font = sans(20);
  ASSERT_TRUE(font);
  auto typeface = SkTypeface::CreateFromName("DejaVu Sans", SkTypeface::kNormal);
  ASSERT_TRUE(typeface);
  EXPECT_EQ(font->getUnitsPerEM(), typeface->getUnitsPerEm());
  const float s = 20.0f / float(typeface->getUnitsPerEm());
  EXPECT_NEAR(font->ascent(), typeface->unit_metrics().ascender * s, 1e-4);
  EXPECT_NEAR(font->descender(), typeface->unit_metrics().descender * s, 1e-4);
  EXPECT_LT(font->descender(), 0);
  EXPECT_GE(font->line_spacing(), font->ascent() - font->descender());

  const std::uint32_t a = font->mapCharToGlyph('A');
  ASSERT_NE(a, 0u);
  EXPECT_EQ(font->mapCharToGlyph(0x10FFFD), 0u);
  const Font::Glyph_metrics m = font->glyph_metrics(a);
  EXPECT_NEAR(m.advance, typeface->glyph(std::uint16_t(a))->advance * s, 1e-4);
  EXPECT_GT(m.height, 0);
  EXPECT_NEAR(m.bearing_y, -typeface->glyph(std::uint16_t(a))->bounds.fTop * s, 1e-4);

  // A family the platform lacks falls back to the default face, regular
  // whatever the bold and italic flags asked.
  auto missing = Layout_font_factory::create("No Such Family Anywhere", 20, Font::bold | Font::italic);
  auto regular = Layout_font_factory::create(SkTypeface::RefDefault()->familyName(), 20, 0);
  EXPECT_EQ(missing->glyph_metrics(missing->mapCharToGlyph('m')).advance,
            regular->glyph_metrics(regular->mapCharToGlyph('m')).advance);

  // One glyph with padding (2, 2) and no halo: advance + 4 by ascent +
  // descent + 4, truncated.
  auto* physical = dynamic_cast<Physical_font*>(font.get());
  ASSERT_NE(physical, nullptr);
  Info info;
  info.halo_size = 3;
  info.halo_color.a = 0;
  auto bitmap = physical->draw_glyph(info, 15, SkSize{2, 2}, a);
  ASSERT_TRUE(bitmap && !bitmap->isNull());
  EXPECT_EQ(bitmap->width(), int(m.advance + 4));
  EXPECT_EQ(bitmap->height(), int(font->ascent() - font->descender() + 4));
  int inked = 0;
  for (int y = 0; y < bitmap->height(); ++y)
    for (int x = 0; x < bitmap->width(); ++x)
      inked += (*bitmap->getAddr32(x, y) >> 24) != 0;
  EXPECT_GT(inked, 20);
}

TEST(Simple_layout, lines_trimming_and_block_sizes)
{
  auto font = sans(20);
  const auto simple = Simple_layout::create();
  const float asc = font->ascent(), desc = -font->descender(), ls = font->line_spacing();
  const float h = halo_pixels_of(2); // 2 pt of halo

  // a, two line feeds, b: two lines when laid out; measured, three without
  // trim flags and two with any.
  auto runs = simple->layout(font, 2, "a\n\nb", Info::left, Info::baseline, 2, 0);
  ASSERT_EQ(runs.runs.size(), 2u);
  EXPECT_FLOAT_EQ(runs.runs[0].y, asc + h);
  EXPECT_FLOAT_EQ(runs.runs[1].y, asc + h + ls);
  EXPECT_FLOAT_EQ(runs.runs[1].x, h);
  EXPECT_NEAR(runs.height, 2 * h + ls + asc + desc, 1e-4);
  EXPECT_NEAR(runs.width, std::max(advance_of(*font, "a"), advance_of(*font, "b")) + 2 * h, 1e-4);
  EXPECT_NEAR(simple->measure(font, 0, "a\n\nb", Info::left, Info::baseline, 0).get_height(),
              asc + desc + 2 * ls, 1e-4);
  EXPECT_NEAR(simple->measure(font, 0, "a\n\nb", Info::left, Info::baseline, 4).get_height(),
              asc + desc + ls, 1e-4);

  // Trim 13 (1, 4, 8) on "\n  x  \n": x and an empty line.
  runs = simple->layout(font, 0, "\n  x  \n", Info::left, Info::baseline, 2, 13);
  ASSERT_EQ(runs.runs.size(), 2u);
  EXPECT_EQ(runs.runs[0].glyphs, (std::vector<std::uint32_t>{font->mapCharToGlyph('x')}));
  EXPECT_TRUE(runs.runs[1].glyphs.empty());

  // A line of bytes without glyphs: a run without glyphs, 2h wide.
  runs = simple->layout(font, 2, "\x01\x02", Info::left, Info::baseline, 4, 0);
  ASSERT_EQ(runs.runs.size(), 1u);
  EXPECT_TRUE(runs.runs[0].glyphs.empty());
  EXPECT_FLOAT_EQ(runs.width, 2 * h);

  // Empty text: no runs with trim 1 (height with zero lines), one run
  // without glyphs without trim flags.
  runs = simple->layout(font, 2, "", Info::left, Info::baseline, 2, 1);
  EXPECT_TRUE(runs.runs.empty());
  EXPECT_FLOAT_EQ(runs.width, 0);
  EXPECT_NEAR(runs.height, 2 * h + asc + desc - ls, 1e-4);
  runs = simple->layout(font, 2, "", Info::left, Info::baseline, 2, 0);
  ASSERT_EQ(runs.runs.size(), 1u);
  EXPECT_TRUE(runs.runs[0].glyphs.empty());

  // Level 0 measures: no runs, the measured box.
  runs = simple->layout(font, 0, "abc", Info::left, Info::baseline, 0, 0);
  EXPECT_TRUE(runs.runs.empty());
  EXPECT_NEAR(runs.width, advance_of(*font, "abc"), 1e-4);
}

TEST(Simple_layout, glyph_positions_flags_and_alignment)
{
  auto font = sans(20);
  const auto simple = Simple_layout::create();
  auto runs = simple->layout(font, 0, "a b", Info::left, Info::baseline, 4, 0);
  ASSERT_EQ(runs.runs.size(), 1u);
  const auto& run = runs.runs[0];
  ASSERT_EQ(run.glyph_count(), 3);
  ASSERT_EQ(run.positions.size(), 8u);
  EXPECT_FLOAT_EQ(run.positions[0], 0);
  EXPECT_NEAR(run.positions[2], advance_of(*font, "a"), 1e-4);
  EXPECT_NEAR(run.positions[6], advance_of(*font, "a b"), 1e-4); // the pen after the last
  EXPECT_EQ(run.flags, (std::vector<std::uint8_t>{1, 3, 1}));
  EXPECT_EQ(run.values, (std::vector<float>{0, 0, 0}));

  // Centred lines of widths 100 and 60: the second moves by 20; right by 40.
  std::vector<Text_layout::Glyph_run> two(2);
  two[1].line = 1;
  adjust_run_anchors_for_alignment_(two, Info::center, {100, 60}, 100);
  EXPECT_FLOAT_EQ(two[0].x, 0);
  EXPECT_FLOAT_EQ(two[1].x, 20);
  adjust_run_anchors_for_alignment_(two, Info::right, {100, 60}, 100);
  EXPECT_FLOAT_EQ(two[1].x, 60);
  // One line right-aligned stays where it is.
  std::vector<Text_layout::Glyph_run> one(1);
  adjust_run_anchors_for_alignment_(one, Info::right, {60}, 100);
  EXPECT_FLOAT_EQ(one[0].x, 0);

  // Boxes move by their size for centre/right and middle/top.
  const struct {
    Info::Horizontal_alignment h;
    Info::Vertical_alignment v;
    double x, y;
  } boxes[] = {{Info::left, Info::bottom, 0, 0},     {Info::center, Info::middle, -20, -6},
               {Info::right, Info::top, -40, -12},   {Info::justify, Info::baseline, 0, 0}};
  for (const auto& c : boxes) {
    Wexo_ostrel::Geometry::Envelope_2D box(0, 0, 40, 12);
    adjust_extent_box_for_alignment_(box, c.h, c.v);
    EXPECT_EQ(box.xmin, c.x);
    EXPECT_EQ(box.ymin, c.y);
  }

  EXPECT_EQ(Text_layout::create_compatible("plain"), Simple_layout::create());
  EXPECT_EQ(Text_layout::create_compatible("caf\xC3\xA9"), Complex_layout::create());
}

TEST(Complex_layout, shapes_scripts_and_orders_directions)
{
  auto font = sans(24);
  const auto complex = Complex_layout::create();
  const float h = halo_pixels_of(1);

  // Empty text: one empty line.
  auto runs = complex->layout(font, 1, "", Info::left, Info::baseline, 2, 0);
  EXPECT_TRUE(runs.runs.empty());
  EXPECT_FLOAT_EQ(runs.width, 2 * h);
  EXPECT_NEAR(runs.height, 2 * h + font->ascent() - font->descender(), 1e-4);

  // Two lines.
  runs = complex->layout(font, 0, "caf\xC3\xA9\nna\xC3\xAFve", Info::left, Info::baseline, 2, 0);
  ASSERT_EQ(runs.runs.size(), 2u);
  EXPECT_EQ(runs.runs[0].line, 0);
  EXPECT_EQ(runs.runs[1].line, 1);
  EXPECT_FLOAT_EQ(runs.runs[1].y - runs.runs[0].y, font->line_spacing());

  // Kerning from the face's tables: shaped "AV" is narrower than its
  // advances.
  runs = complex->layout(font, 0, "AV\xC3\xA9", Info::left, Info::baseline, 2, 0);
  ASSERT_EQ(runs.runs.size(), 1u);
  EXPECT_LT(runs.runs[0].positions[2], advance_of(*font, "A") - 0.1f);

  // Arabic, a space, Latin: the space joins the Arabic run, which is right
  // to left, at the left, in its joined forms; Latin follows to its right.
  const std::string arabic = "\xD8\xA8\xD8\xA8\xD8\xA8"; // three beh
  runs = complex->layout(font, 0, arabic + " ab", Info::left, Info::baseline, 4, 0);
  ASSERT_EQ(runs.runs.size(), 2u);
  const auto& rtl = runs.runs[0];
  const auto& ltr = runs.runs[1];
  EXPECT_TRUE(rtl.right_to_left);
  EXPECT_FALSE(ltr.right_to_left);
  EXPECT_EQ(rtl.glyph_count(), 4); // three letters and the space
  EXPECT_FLOAT_EQ(rtl.x, 0);
  EXPECT_NEAR(ltr.x, rtl.positions[2 * 4], 1e-4);
  const std::uint32_t isolated = font->mapCharToGlyph(0x0628);
  int joined = 0;
  for (std::uint32_t g : rtl.glyphs)
    joined += g != isolated && g != font->mapCharToGlyph(' ');
  EXPECT_EQ(joined, 3);
  // Visual order: the space (logically last) comes first.
  EXPECT_EQ(rtl.glyphs[0], font->mapCharToGlyph(' '));
  EXPECT_EQ(rtl.flags[0], 3);

  // A combining mark shares its base letter's grapheme.
  runs = complex->layout(font, 0, "x\xCC\x81y", Info::left, Info::baseline, 4, 0);
  ASSERT_EQ(runs.runs.size(), 1u);
  ASSERT_EQ(runs.runs[0].glyph_count(), 3);
  EXPECT_EQ(runs.runs[0].flags, (std::vector<std::uint8_t>{1, 0, 1}));

  // Trailing white space counts unless trim bit 8 is set.
  const float spaced = complex->layout(font, 0, "\xC3\xA9  ", Info::left, Info::baseline, 0, 0).width;
  const float trimmed = complex->layout(font, 0, "\xC3\xA9  ", Info::left, Info::baseline, 0, 8).width;
  EXPECT_NEAR(spaced - trimmed, 2 * advance_of(*font, " "), 1e-3);

  // The default measure aligns the block about the anchor.
  const auto box = complex->measure(font, 0, "\xC3\xA9t\xC3\xA9", Info::right, Info::top, 0);
  EXPECT_NEAR(box.xmax, 0, 1e-9);
  EXPECT_NEAR(box.ymax, 0, 1e-9);
  EXPECT_GT(box.get_width(), 0);
}

TEST(Glyph_runs, drawn_into_a_bitmap_with_padding)
{
  auto font = sans(16);
  auto runs = Simple_layout::create()->layout(font, 0, "Map", Info::left, Info::baseline, 2, 0);
  Info info;
  info.text_color = {0, 0, 0, 255};
  auto bitmap = runs.draw(info, 3, 2, 15);
  ASSERT_TRUE(bitmap && !bitmap->isNull());
  EXPECT_EQ(bitmap->width(), int(runs.width + 6));
  EXPECT_EQ(bitmap->height(), int(runs.height + 4));
  int inked = 0, left = bitmap->width();
  for (int y = 0; y < bitmap->height(); ++y)
    for (int x = 0; x < bitmap->width(); ++x)
      if ((*bitmap->getAddr32(x, y) >> 24) != 0) {
        ++inked;
        left = std::min(left, x);
      }
  EXPECT_GT(inked, 30);
  EXPECT_GE(left, 3); // the padding stays clear
  // A transparent text colour and no halo draw nothing; an empty block
  // gives an empty bitmap.
  info.text_color.a = 0;
  auto blank = runs.draw(info, 3, 2, 15);
  int any = 0;
  for (int y = 0; y < blank->height(); ++y)
    for (int x = 0; x < blank->width(); ++x)
      any += (*blank->getAddr32(x, y) >> 24) != 0;
  EXPECT_EQ(any, 0);
  EXPECT_TRUE(Text_layout::Glyph_runs{}.draw(info, 0, 0, 15)->isNull());
}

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
