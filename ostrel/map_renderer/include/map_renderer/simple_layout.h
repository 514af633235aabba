// The layout of plain ASCII text: one glyph a byte, lines broken only at
// line feeds, nothing shaped.
#pragma once

#include "map_renderer/text_layout.h"

#include <array>
#include <cstddef>
#include <cstdint>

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

  // A short one-line text laid out at level 2 (glyph ids and positions)
  // in place: the one run layout() would give it, without the arrays a
  // run keeps on the heap. Builders of label text, which lay out a short
  // line for every label, take this instead.
  struct Plain_line {
    static constexpr std::size_t max_glyphs = 32;
    float x = 0, y = 0;          // the run's origin, as Glyph_run's
    float width = 0, height = 0; // the block's, as Glyph_runs'
    std::size_t glyph_count = 0;
    // Only the first glyph_count glyphs and 2 * glyph_count + 2 positions
    // hold figures; the rest is left unset, as a label's build lays out a
    // line in place every time.
    std::array<std::uint32_t, max_glyphs> glyphs;
    // x, y of every glyph and of the pen after the last, as Glyph_run's.
    std::array<float, 2 * max_glyphs + 2> positions;
  };
  // False, with `out` left as it was, for a text that layout() would not
  // give one such run (a line feed, or trimming) or that has more bytes
  // than Plain_line holds.
  static bool layout_plain_line(const Layout_engine_font& font, float halo, const std::string& text,
                                Trim_flags trim, Plain_line& out);
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
