// The layout of plain ASCII text: one glyph a byte, lines broken only at
// line feeds, nothing shaped.
#pragma once

#include "map_renderer/text_layout.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// One glyph a byte, for plain ASCII text; one instance for the process.
class Simple_layout final : public Text_layout {
public:
  static std::shared_ptr<Simple_layout> create();
  static bool can_layout(const std::string& text);

  Glyph_runs layout(const std::shared_ptr<Layout_engine_font>& font, float halo,
                    const std::string& text, Horizontal_alignment horizontal,
                    Vertical_alignment vertical, Layout_metrics metrics, Trim_flags trim,
                    bool right_to_left = false) const override;
  Geometry::Envelope_2D measure(const std::shared_ptr<Layout_engine_font>& font, float halo,
                                const std::string& text, Horizontal_alignment horizontal,
                                Vertical_alignment vertical, Trim_flags trim) const override;
  // What measure() gives a one-line text, untrimmed, whose glyphs move the
  // pen `advance` pixels: for a caller that has just laid the line out
  // and has the advance at hand.
  static Geometry::Envelope_2D one_line_box(const Layout_engine_font& font, float halo,
                                            float advance, Horizontal_alignment horizontal,
                                            Vertical_alignment vertical);
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
