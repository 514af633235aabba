// What label layout needs to place a text grapheme by grapheme: the extent
// and advance of every grapheme and where each line ends, worked out from
// the glyph runs a text layout made, which are kept for drawing. Also the
// font figures of a text symbol that label symbols use, and the reader
// that fills a text symbol from a label class's symbol JSON.
#pragma once

#include "labeling/grapheme_metrics.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/text_layout.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Common {
class JSON_parser;
}
namespace Map_renderer {

// Immutable once made, so the label engine's threads share it.
class Grapheme_metrics final : public Labeling::Grapheme_metrics {
public:
  // One grapheme for each the runs' flags and counts start (the layout's
  // break iterator's), in glyph order, kept even where it takes no room (a
  // mark alone); a ligature's graphemes share its advance evenly. Advances
  // are the shaped pens' where the runs have positions (not for a vertical
  // font, whose own advances the runs do not carry). Without runs or
  // without a font the lists stay empty.
  Grapheme_metrics(Text_layout::Glyph_runs runs, const std::shared_ptr<Layout_engine_font>& font);
  const Text_layout::Glyph_runs& get_glyph_runs() const { return runs_; }

private:
  Text_layout::Glyph_runs runs_;
};

// The text laid out in the symbol's font and horizontal alignment; empty
// without a font.
std::shared_ptr<const Grapheme_metrics> calc_grapheme_metrics(const Text_symbol& symbol,
                                                              const std::string& text);
// The halo width in pixels.
double get_text_outline_width(const Text_symbol& symbol);
Cim_rasterizer::Color_RGBA get_text_color_RGBA(const Text_symbol& symbol);
// Of the symbol's font, pixels; the descender is negative below the baseline.
double get_line_spacing(const Text_symbol& symbol);
double get_descender(const Text_symbol& symbol);

// Fills the symbol from the label class symbol at the parser: a simple
// text symbol through its own reader (whose errors pass through), a
// layered one from its first text layer. A layered symbol without a text
// layer, or one that cannot be read, gives the default label text.
void init_text_symbol(const std::shared_ptr<Text_symbol>& symbol, Common::JSON_parser& parser);

} // namespace Map_renderer
} // namespace Wexo_ostrel
