// Text layout of label texts as services and field values deliver them:
// the committed input of mixed Latin and Hebrew that once leaked (laid out,
// measured, its grapheme metrics taken and laid out along a line, as a
// label is), and long texts of alternating directions and scripts, whose
// runs are matched in one walk and whose grapheme limit is checked before
// anything is shaped.
#include "map_renderer/complex_layout.h"
#include "map_renderer/graphics_pipeline/grapheme_metrics.h"
#include "map_renderer/label_layout.h"
#include "map_renderer/layout_engine_font.h"
#include "map_renderer/text_layout.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using Info = Cim_rasterizer::Flat::Text_info;

std::string repeated(const std::string& unit, std::size_t times)
{
  std::string text;
  text.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i)
    text += unit;
  return text;
}

std::size_t glyphs_of(const Text_layout::Glyph_runs& runs)
{
  std::size_t glyphs = 0;
  for (const auto& run : runs.runs)
    glyphs += run.glyphs.size();
  return glyphs;
}

} // namespace

// The input's four option bytes: centred, bottom aligned, left to right,
// DejaVu Serif bold italic at 16 points with a halo of 2.125 points, layout
// metrics 0, its text repeated 512 times, five positions along a line.
TEST(Hostile_text_layout, mixed_latin_and_hebrew_input_lays_out_without_leaking)
{
  std::ifstream in(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/text/latin_hebrew_runs_7kb.bin",
                   std::ios::binary);
  const std::string input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(18u, input.size());
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(input[i]); };
  const auto h = static_cast<Text_layout::Horizontal_alignment>(byte(0) & 3);
  const auto v = static_cast<Text_layout::Vertical_alignment>((byte(0) >> 2) & 3);
  const bool rtl = (byte(0) >> 4) & 1;
  const int metrics = byte(1) & 7;
  const int trim = (byte(1) >> 3) & 3;
  const float halo = byte(2) / 16.0f;
  const float size = 4.0f + (byte(2) >> 4) * 6.0f;
  const std::string unit = input.substr(4);
  const std::string text = repeated(unit, std::size_t(1) << (3 * (byte(1) >> 5)));
  ASSERT_EQ(7168u, text.size());

  const auto font = Layout_font_factory::create(
      "DejaVu Serif", size, Layout_engine_font::bold | Layout_engine_font::italic);
  ASSERT_TRUE(font);
  const auto layout = Text_layout::create_compatible(text);
  const auto runs = layout->layout(font, halo, text, h, v, metrics, trim, rtl);
  EXPECT_TRUE(std::isfinite(runs.width) && runs.width > 0);
  const auto measured = layout->measure(font, halo, text, h, v, trim);
  EXPECT_FALSE(measured.is_empty());

  Grapheme_metrics graphemes(runs, font);
  Label_layout::Positions along;
  for (int i = 0; i < byte(3); ++i)
    along.push_back({Geometry::Point_2D(8.0 * i, 0.5 * i),
                     Geometry::Point_2D(std::cos(0.1 * i), std::sin(0.1 * i))});
  const auto on_line = Label_layout::create(graphemes, along);
  const auto placed = on_line->layout(font, halo, text, h, v, metrics, trim, rtl);
  EXPECT_TRUE(std::isfinite(placed.width));
  on_line->measure(font, halo, text, h, v, trim);
}

// 256 KiB of alternating Latin and Hebrew words hold some 55,000 directional
// and as many script runs: matched run by run against every other they took
// minutes. Laid out, each Hebrew word is a run of its own between Latin
// runs that join across the units, and every glyph of the unit is there
// once per unit; at the grapheme level 1 MiB is over the limit and keeps
// only its size.
TEST(Hostile_text_layout, long_texts_of_alternating_directions_lay_out_in_one_walk)
{
  const auto font =
      Layout_font_factory::create("DejaVu Sans", 12, Layout_engine_font::anti_aliased);
  const auto layout = Complex_layout::create();
  const std::string unit = "abc \xD7\x90\xD7\x91\xD7\x92 def ";
  const auto one = layout->layout(font, 0, unit, Info::left, Info::baseline, 2, 0);
  ASSERT_GE(one.runs.size(), 2u);

  const std::size_t units = (256u << 10) / unit.size();
  const std::string text = repeated(unit, units);
  const auto many = layout->layout(font, 0, text, Info::left, Info::baseline, 2, 0);
  EXPECT_EQ(units * (one.runs.size() - 1) + 1, many.runs.size());
  EXPECT_EQ(units * glyphs_of(one), glyphs_of(many));
  EXPECT_NEAR(units * one.width, many.width, 1e-3 * units * one.width);

  const std::string mebibyte = repeated(unit, (1u << 20) / unit.size());
  const auto refused = layout->layout(font, 0, mebibyte, Info::left, Info::baseline, 4, 0);
  EXPECT_TRUE(refused.runs.empty());
  EXPECT_GT(refused.width, 0);
  EXPECT_GT(refused.height, 0);
  // Lines count together: two lines of 40,000 graphemes each are over it.
  const std::string two_lines = std::string(40000, 'x') + "\xD7\x90\n" + std::string(40000, 'y');
  EXPECT_TRUE(layout->layout(font, 0, two_lines, Info::left, Info::baseline, 4, 0).runs.empty());
  EXPECT_FALSE(layout->layout(font, 0, two_lines.substr(0, 40002), Info::left, Info::baseline, 4, 0)
                   .runs.empty());
}
