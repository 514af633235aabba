// Grapheme extents from glyph runs, the text symbol's font figures for
// label symbols, and the label class text symbol reader.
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

// Flag bits the layout gives every glyph at the finest metrics level.
constexpr std::uint8_t starts_grapheme = 1;
constexpr std::uint8_t white_space = 2;

struct Pending {
  Labeling::Grapheme_metric metric;
  bool open = false;
};

} // namespace

Grapheme_metrics::Grapheme_metrics(Text_layout::Glyph_runs runs, const std::shared_ptr<Layout_engine_font>& font)
    : runs_(std::move(runs))
{
  if (runs_.runs.empty() || !font)
    return;
  const bool vertical = font->vertical();
  std::size_t count = 0;
  auto flush = [&](Pending& pending) {
    // A grapheme that does not advance the pen takes no room on the line.
    if (pending.open && pending.metric.advance != 0) {
      graphemes.push_back(pending.metric);
      ++count;
    }
    pending.open = false;
  };
  std::size_t glyphs = 0;
  for (const auto& run : runs_.runs)
    glyphs += run.glyphs.size();
  graphemes.reserve(glyphs);
  // Per thread, so that labels measured one after another reuse it.
  thread_local std::vector<Layout_engine_font::Glyph_metrics> run_metrics;
  const int last_line = std::max_element(runs_.runs.begin(), runs_.runs.end(), [](const auto& a, const auto& b) {
                          return a.line < b.line;
                        })->line;
  for (int line = 0; line <= last_line; ++line) {
    for (const auto& run : runs_.runs) {
      if (run.line != line)
        continue;
      Pending pending;
      font->glyph_metrics(run.glyphs, run_metrics);
      for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
        const auto& m = run_metrics[i];
        const double top = vertical ? m.vertical_bearing_y : m.bearing_y;
        const double bottom = top - m.height;
        const double advance = vertical ? m.vertical_advance : m.advance;
        const std::uint8_t flags = i < run.flags.size() ? run.flags[i] : starts_grapheme;
        auto& g = pending.metric;
        if ((flags & starts_grapheme) || !pending.open) {
          flush(pending);
          g.bounds = Geometry::Envelope_2D(0, bottom, advance, top);
          g.advance = advance;
          g.is_whitespace = (flags & white_space) != 0;
          pending.open = true;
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

std::shared_ptr<const Grapheme_metrics> calc_grapheme_metrics(const Text_symbol& symbol, const std::string& text)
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
  auto runs = layout->layout(font, 0.0f, text,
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
      if (!layer || layer->get_symbol_layer_type() != Cim_rasterizer::Symbol_layer::symbol_layer_text)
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
