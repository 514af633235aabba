// Grapheme extents from glyph runs, the text symbol's font figures for
// label symbols, and the label class text symbol reader. The graphemes are
// the ones the layout's break iterator found (a ligature stands for all of
// its letters, a mark alone for itself even though it takes no room) and
// their advances are the shaped pens', which the label layer draws.
#include "map_renderer/graphics_pipeline/grapheme_metrics.h"

#include "map_renderer/complex_layout.h"
#include "map_renderer/graphics_pipeline/cim_symbol.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/simple_layout.h"

#include "cim_rasterizer/symbol.h"
#include "common/exception.h"
#include "common/json_parser.h"
#include "common/string_utils.h"

#include <algorithm>
#include <string_view>

namespace Wexo_ostrel {
namespace Map_renderer {

using Common::JSON_iterator;

namespace {

constexpr std::uint8_t white_space = 2;

// The glyphs of one run from a glyph that starts graphemes up to the next
// such glyph: the graphemes the first one starts, with the pen box and ink
// heights they cover together.
struct Pending {
  Labeling::Grapheme_metric metric;
  std::size_t graphemes = 0;
};

// Pen position of glyph `g` of a run with positions: its position less
// the shaped offset that sets it off its pen (a mark on its letter).
double pen_of(const Text_layout::Glyph_run& run, std::size_t g)
{
  const double offset =
      g < run.glyphs.size() && run.offsets.size() >= 2 * (g + 1) ? run.offsets[2 * g] : 0.0;
  return run.positions[2 * g] - offset;
}

} // namespace

Grapheme_metrics::Grapheme_metrics(Text_layout::Glyph_runs runs,
                                   const std::shared_ptr<Layout_engine_font>& font)
    : runs_(std::move(runs))
{
  if (runs_.runs.empty() || !font)
    return;
  const bool vertical = font->vertical();
  std::size_t count = 0;
  // A ligature of several graphemes shares its room out evenly: the shaper
  // says nothing of where inside the glyph each one lies.
  auto flush = [&](Pending& pending) {
    for (std::size_t k = 0; k < pending.graphemes; ++k) {
      Labeling::Grapheme_metric part = pending.metric;
      if (pending.graphemes > 1) {
        part.advance = pending.metric.advance / double(pending.graphemes);
        part.bounds.xmin = 0;
        part.bounds.xmax = part.advance;
        part.is_whitespace = k == 0 && pending.metric.is_whitespace;
      }
      graphemes.push_back(part);
      ++count;
    }
    pending.graphemes = 0;
  };
  std::size_t glyphs = 0;
  for (const auto& run : runs_.runs)
    glyphs += run.glyphs.size();
  graphemes.reserve(glyphs);
  // Per thread, so that labels measured one after another reuse it.
  thread_local std::vector<Layout_engine_font::Glyph_metrics> run_metrics;
  const int last_line =
      std::max_element(runs_.runs.begin(), runs_.runs.end(), [](const auto& a, const auto& b) {
        return a.line < b.line;
      })->line;
  for (int line = 0; line <= last_line; ++line) {
    for (const auto& run : runs_.runs) {
      if (run.line != line)
        continue;
      const std::size_t n = run.glyphs.size();
      // The shaped pens, where the run has them: kerning, contextual forms
      // and mark positioning move glyphs off their own advances.
      const bool shaped = !vertical && run.positions.size() >= 2 * (n + 1);
      Pending pending;
      font->glyph_metrics(run.glyphs, run_metrics);
      for (std::size_t i = 0; i < n; ++i) {
        const auto& m = run_metrics[i];
        const double lift = shaped ? -double(run.positions[2 * i + 1]) : 0.0;
        const double top = (vertical ? m.vertical_bearing_y : m.bearing_y) + lift;
        const double bottom = top - m.height;
        const double pen = shaped ? pen_of(run, i) : 0.0;
        const double advance =
            shaped ? pen_of(run, i + 1) - pen : (vertical ? m.vertical_advance : m.advance);
        const std::size_t starts = run.graphemes_started(i);
        auto& g = pending.metric;
        if (starts > 0 || pending.graphemes == 0) {
          flush(pending);
          g.bounds = Geometry::Envelope_2D(0, bottom, advance, top);
          g.advance = advance;
          g.is_whitespace = i < run.flags.size() && (run.flags[i] & white_space) != 0;
          pending.graphemes = std::max<std::size_t>(starts, 1);
        } else {
          g.bounds.xmin = std::min(g.bounds.xmin, g.advance);
          g.bounds.xmax = std::max(g.bounds.xmax, g.advance + advance);
          g.bounds.ymin = std::min(g.bounds.ymin, bottom);
          g.bounds.ymax = std::max(g.bounds.ymax, top);
          g.advance += advance;
        }
      }
      flush(pending);
    }
    row_ends.push_back(static_cast<std::uint16_t>(count));
  }
}

std::shared_ptr<const Grapheme_metrics> calc_grapheme_metrics(const Text_symbol& symbol,
                                                              const std::string& text)
{
  const auto font = symbol.layout_font();
  if (!font)
    return nullptr;
  std::shared_ptr<Text_layout> layout;
  if (Common::String_utils::UTF8_is_ASCII(text.data(), text.size()))
    layout = Simple_layout::create();
  else
    layout = Complex_layout::create();
  if (!layout)
    return nullptr;
  auto runs = layout->layout(
      font, 0.0f, text,
      static_cast<Text_layout::Horizontal_alignment>(symbol.text_info().horizontal_alignment),
      Cim_rasterizer::Flat::Text_info::middle, 4, 0, symbol.text_info().right_to_left);
  return std::make_shared<const Grapheme_metrics>(std::move(runs), font);
}

double get_text_outline_width(const Text_symbol& symbol)
{
  return double(symbol.text_info().outline_width) * pixels_per_inch() / points_conversion_factor();
}

Cim_rasterizer::Color_RGBA get_text_color_RGBA(const Text_symbol& symbol)
{
  return symbol.text_info().color;
}

double get_line_spacing(const Text_symbol& symbol)
{
  const auto font = symbol.layout_font();
  return font ? font->line_spacing() : 0.0;
}

double get_descender(const Text_symbol& symbol)
{
  const auto font = symbol.layout_font();
  return font ? font->descender() : 0.0;
}

namespace {

bool names_layered_symbol(Common::JSON_parser& parser)
{
  if (parser.current_token() == JSON_iterator::no_token)
    parser.next_token();
  if (parser.current_token() != JSON_iterator::start_object)
    return false;
  parser.push_position();
  bool layered = false;
  while (parser.next_token() == JSON_iterator::field_name) {
    const bool is_type = parser.current_string() == std::string_view("type");
    const auto token = parser.next_token();
    if (is_type) {
      if (token == JSON_iterator::value_string) {
        const auto& name = parser.current_string();
        layered = name.find("CIM") != std::string::npos || name.find("cim") != std::string::npos;
      }
      break;
    }
    if (token == JSON_iterator::start_object || token == JSON_iterator::start_array)
      parser.skip_children();
  }
  parser.pop_position();
  return layered;
}

void set_default_label_text(Text_symbol& symbol)
{
  Text_symbol::Font_info font;
  font.family_name = "sans";
  font.size = 8.0f;
  font.style = Text_symbol::Font_info::default_style;
  Text_symbol::Text_info info;
  info.horizontal_alignment = Text_symbol::Text_info::center;
  info.vertical_alignment = Text_symbol::Text_info::middle;
  info.outline_width = 1.0f;
  info.color = {0, 0, 0, 136};
  info.outline_color = {255, 255, 255, 255};
  info.right_to_left = false;
  symbol.set_font_info(font);
  symbol.set_text_info(info);
  symbol.set_text_color(info.color);
  symbol.set_background_color({0, 0, 0, 0});
}

bool take_text_layer(Text_symbol& symbol, Common::JSON_parser& parser)
{
  const auto read = std::dynamic_pointer_cast<CIM_symbol>(Symbol_2D::create(parser));
  if (!read)
    return false;
  for (const auto& part : read->parts()) {
    for (unsigned i = 0; part.symbol && i < part.symbol->get_layer_count(); ++i) {
      const auto layer = part.symbol->get_layer(i);
      if (!layer ||
          layer->get_symbol_layer_type() != Cim_rasterizer::Symbol_layer::symbol_layer_text)
        continue;
      const auto& text = static_cast<const Cim_rasterizer::Text_layer&>(*layer);
      symbol.set_font_info(text.m_font);
      symbol.set_text_info(text.m_text_info);
      return true;
    }
  }
  return false;
}

} // namespace

void init_text_symbol(const std::shared_ptr<Text_symbol>& symbol, Common::JSON_parser& parser)
{
  if (!symbol)
    return;
  if (!names_layered_symbol(parser)) {
    symbol->from_JSON(parser);
    return;
  }
  // A layered symbol never makes the label class fail: whatever the layered
  // reader or the standard library throws, the label gets the default text.
  bool taken = false;
  try {
    taken = take_text_layer(*symbol, parser);
  } catch (const std::exception&) {
    taken = false;
  }
  if (!taken)
    set_default_label_text(*symbol);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
