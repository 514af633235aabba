// Grapheme extents and line ends from laid-out text, the text symbol's font
// figures for label symbols, and filling a text symbol from a label
// class's symbol JSON, simple or layered.
#include "map_renderer/graphics_pipeline/grapheme_metrics.h"

#include "map_renderer/complex_layout.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/vector_pipeline.h"

#include "common/exception.h"
#include "common/json_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace common = Wexo_ostrel::Common;

std::shared_ptr<mr::Text_symbol> dejavu(float size = 12)
{
  auto symbol = mr::Text_symbol::create();
  symbol->set_font_name("DejaVu Sans");
  symbol->set_text_size(size);
  return symbol;
}

// Counts, white space and line ends as Python regex's \X gives them
// (tests/data/symbols/graphemes.csv, made by graphemes.py).
TEST(Grapheme_metrics, graphemes_white_space_and_line_ends)
{
  struct Case {
    const char* text;
    std::vector<std::uint16_t> line_ends;
    std::vector<bool> white;
  } cases[] = {
      {"a b", {3}, {false, true, false}},
      {"x\ny", {1, 2}, {false, false}},
      {"\xc3\xa9t\xc3\xa9", {3}, {false, false, false}}, // precomposed, through the complex layout
  };
  const auto symbol = dejavu();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto metrics = mr::calc_grapheme_metrics(*symbol, c.text);
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->row_ends, c.line_ends);
    ASSERT_EQ(metrics->graphemes.size(), c.white.size());
    for (std::size_t i = 0; i < c.white.size(); ++i) {
      EXPECT_EQ(metrics->graphemes[i].is_whitespace, c.white[i]) << i;
      EXPECT_GT(metrics->graphemes[i].advance, 0) << i;
    }
    EXPECT_FALSE(metrics->get_glyph_runs().runs.empty());
  }
  // Ink of a letter lies above the baseline and within its advance.
  const auto a = mr::calc_grapheme_metrics(*symbol, "a b")->graphemes[0];
  EXPECT_EQ(a.bounds.xmin, 0);
  EXPECT_GT(a.bounds.ymax, 0);
  EXPECT_LT(a.bounds.ymin, a.bounds.ymax);
  EXPECT_DOUBLE_EQ(a.bounds.xmax, a.advance);
}

TEST(Grapheme_metrics, a_line_without_runs_repeats_the_count_before)
{
  // The complex layout keeps the empty line between two line feeds.
  const auto symbol = dejavu();
  const auto runs = mr::Complex_layout::create()->layout(
      symbol->layout_font(), 0, "ab\n\ncd", mr::Text_layout::Horizontal_alignment::left,
      mr::Text_layout::Vertical_alignment::middle, 4, 0);
  const mr::Grapheme_metrics metrics(runs, symbol->layout_font());
  EXPECT_EQ(metrics.row_ends, (std::vector<std::uint16_t>{2, 2, 4}));
  EXPECT_EQ(metrics.graphemes.size(), 4u);

  // Runs of the first and third line only, as any layout may give them.
  mr::Text_layout::Glyph_runs sparse = runs;
  sparse.runs.erase(std::remove_if(sparse.runs.begin(), sparse.runs.end(),
                                   [](const auto& run) { return run.glyphs.empty(); }),
                    sparse.runs.end());
  EXPECT_EQ(mr::Grapheme_metrics(sparse, symbol->layout_font()).row_ends,
            (std::vector<std::uint16_t>{2, 2, 4}));
}

TEST(Grapheme_metrics, combining_accent_joins_its_base)
{
  const auto symbol = dejavu();
  const auto alone = mr::calc_grapheme_metrics(*symbol, "eq");
  const auto joined =
      mr::calc_grapheme_metrics(*symbol, "eq\xcc\x81"); // q has no precomposed accented form
  ASSERT_TRUE(alone && joined);
  ASSERT_EQ(joined->graphemes.size(), 2u);
  EXPECT_EQ(joined->row_ends, std::vector<std::uint16_t>{2});

  // The second grapheme covers both glyphs; its advance is their sum.
  const auto& runs = joined->get_glyph_runs().runs;
  std::size_t glyphs = 0;
  for (const auto& run : runs)
    glyphs += run.glyphs.size();
  EXPECT_EQ(glyphs, 3u);
  const auto font = symbol->layout_font();
  double sum = 0;
  for (const auto& run : runs)
    for (std::size_t i = 1; i < run.glyphs.size(); ++i)
      sum += font->glyph_metrics(run.glyphs[i]).advance;
  EXPECT_DOUBLE_EQ(joined->graphemes[1].advance, sum);
  // The accent raises the grapheme's top above the bare letter's.
  EXPECT_GT(joined->graphemes[1].bounds.ymax, alone->graphemes[1].bounds.ymax);
}

TEST(Grapheme_metrics, runs_without_font_or_glyphs_give_no_graphemes)
{
  mr::Text_layout::Glyph_runs runs;
  runs.runs.emplace_back();
  EXPECT_TRUE(mr::Grapheme_metrics(runs, nullptr).graphemes.empty());
  const mr::Grapheme_metrics none({}, dejavu()->layout_font());
  EXPECT_TRUE(none.graphemes.empty());
  EXPECT_TRUE(none.row_ends.empty());

  // Line ends are 16-bit counts: a longer text is refused, not wrapped.
  const auto oversized =
      mr::calc_grapheme_metrics(*dejavu(), std::string(mr::Text_layout::max_graphemes + 1, 'a'));
  ASSERT_TRUE(oversized);
  EXPECT_TRUE(oversized->graphemes.empty());
  EXPECT_TRUE(oversized->row_ends.empty());
}

TEST(Text_symbol_figures, outline_width_colour_and_font_lines)
{
  auto symbol = dejavu(12);
  symbol->set_text_outline_width(1);
  symbol->set_text_color({1, 2, 3, 4});
  const float ppi = mr::pixels_per_inch();
  const float factor = mr::points_conversion_factor();
  mr::set_pixels_per_inch(96);
  mr::set_points_conversion_factor(72);
  EXPECT_NEAR(mr::get_text_outline_width(*symbol), 1.333, 5e-4);
  mr::set_pixels_per_inch(ppi);
  mr::set_points_conversion_factor(factor);

  EXPECT_EQ(mr::get_text_color_RGBA(*symbol).b, 3);
  EXPECT_EQ(mr::get_line_spacing(*symbol), symbol->layout_font()->line_spacing());
  EXPECT_LT(mr::get_descender(*symbol), 0);
  EXPECT_GT(mr::get_line_spacing(*symbol), -mr::get_descender(*symbol));
}

void init(const std::shared_ptr<mr::Text_symbol>& symbol, const std::string& text)
{
  common::JSON_parser parser(text);
  mr::init_text_symbol(symbol, parser);
}

void expect_default_label_text(const mr::Text_symbol& symbol)
{
  EXPECT_EQ(symbol.font_info().family_name, "sans");
  EXPECT_EQ(symbol.font_info().size, 8.0f);
  EXPECT_EQ(symbol.font_info().style, 16);
  EXPECT_EQ(symbol.text_info().color.a, 136);
  EXPECT_EQ(symbol.text_info().color.r, 0);
  EXPECT_EQ(symbol.text_info().outline_width, 1.0f);
  EXPECT_EQ(symbol.text_info().outline_color.g, 255);
  EXPECT_EQ(symbol.background_color().a, 0);
  EXPECT_FALSE(symbol.text_info().right_to_left);
}

TEST(Init_text_symbol, simple_symbol_goes_through_its_own_reader)
{
  auto symbol = dejavu();
  init(symbol, R"({"color":[9,8,7,255],"type":"wexoTS","font":{"family":"Serif","size":9}})");
  EXPECT_EQ(symbol->text_info().color.r, 9);
  EXPECT_EQ(symbol->font_info().family_name, "Serif");
  // Its errors are the caller's.
  common::JSON_parser bad(R"({"type":"wexoTS","verticalAlignment":"center"})");
  EXPECT_THROW(mr::init_text_symbol(symbol, bad), common::Invalid_argument_exception);
}

TEST(Init_text_symbol, layered_symbol_gives_its_text_layer_font_and_colours)
{
  auto symbol = dejavu();
  init(symbol,
       R"({"type":"CIMTextSymbol","fontFamilyName":"DejaVu Serif","height":11,)"
       R"("symbol":{"type":"CIMPolygonSymbol","symbolLayers":[)"
       R"({"type":"CIMFill","pattern":{"type":"CIMSolidPattern","color":[20,40,60,255]}}]}})");
  EXPECT_EQ(symbol->font_info().family_name, "DejaVu Serif");
  EXPECT_EQ(symbol->font_info().size, 11.0f);
  EXPECT_EQ(symbol->text_info().color.r, 20);
  EXPECT_EQ(symbol->text_info().color.b, 60);
}

TEST(Init_text_symbol, layered_symbol_that_gives_no_text_layer_gives_the_default)
{
  const char* cases[] = {
      // no text layer
      R"({"type":"CIMPointSymbol","symbolLayers":[{"type":"CIMFill",)"
      R"("pattern":{"type":"CIMSolidPattern","color":[1,2,3,255]}}]})",
      // the layered reader throws a standard library exception
      R"({"type":"CIMPointSymbol","symbolLayers":[{"type":"CIMPlacedPointSymbols",)"
      R"("pointSymbols":[{"type":"nothing"}]}]})",
      // not a layered kind that can be read at all
      R"({"type":"cimNothing"})",
  };
  for (const auto* text : cases) {
    SCOPED_TRACE(text);
    auto symbol = dejavu();
    EXPECT_NO_THROW(init(symbol, text));
    expect_default_label_text(*symbol);
  }
}

} // namespace
