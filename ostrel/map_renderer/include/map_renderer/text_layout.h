// Text layout: a string, a font and alignments become glyph runs, lines of
// glyph ids with their positions, ready to be drawn by the font onto a
// canvas, into a display list or into a bitmap. Plain ASCII takes the simple
// layout (one glyph a byte); everything else the complex layout, which
// shapes runs of one script and orders mixed directions.
#pragma once

#include "map_renderer/layout_engine_font.h"
#include "map_renderer/physical_font.h"

#include "cim_rasterizer/flat_symbol.h"
#include "geometry/envelope_2d.h"

#include <memory>
#include <string>
#include <vector>

class SkCanvas;

namespace Wexo_ostrel {
namespace Map_renderer {

class Display_list;

class Text_layout {
public:
  using Horizontal_alignment = Cim_rasterizer::Flat::Text_info::Horizontal_alignment;
  using Vertical_alignment = Cim_rasterizer::Flat::Text_info::Vertical_alignment;
  // How much per-glyph data runs carry: 0 none (measure only), 1 glyph
  // ids, 2 also positions, 3 also one value a glyph, 4 also character flags.
  using Layout_metrics = int;
  // 1 drops empty lines at the start, 2 at the end; 4 trims white space at
  // the start of every line, 8 at its end.
  using Trim_flags = int;

  struct Position {
    float x = 0, y = 0;
  };

  struct Glyph_run {
    std::shared_ptr<Physical_font> font; // empty: the run draws nothing
    Layout_metrics metrics = 0;
    int line = 0;
    float x = 0, y = 0; // origin in the block, y down, on the baseline
    bool right_to_left = false;
    std::vector<std::uint32_t> glyphs;
    // x, y of every glyph relative to the origin, and the pen after the last.
    std::vector<float> positions;
    std::vector<float> values;
    // Bit 1: the glyph starts a character or grapheme; bit 2: it is white space.
    std::vector<std::uint8_t> flags;
    // x, y of every glyph's shaped offset from its pen position (y down),
    // already part of `positions`: what sets a mark on its base. Only runs
    // shaped at level 4 carry them, and only when a glyph is offset; empty
    // means every offset is 0.
    std::vector<float> offsets;
    // Graphemes each glyph starts, where one glyph stands for several that
    // the break iterator counts apart (a lam-alef or a conjunct ligature).
    // Only runs shaped at level 4 carry them, and only when such a glyph
    // occurs; empty means bit 1 of the flags says it (one or none).
    std::vector<std::uint16_t> grapheme_counts;

    int glyph_count() const { return int(glyphs.size()); }
    // How many graphemes glyph `g` starts, by the counts or else the flags;
    // a run without flags starts one at every glyph.
    std::size_t graphemes_started(std::size_t g) const;
    void draw_to(SkCanvas& canvas, const Cim_rasterizer::Flat::Text_info& info, Position at,
                 Physical_font::Draw_flags flags) const;
    void draw_to(Display_list& list, const Cim_rasterizer::Flat::Text_info& info, Position at,
                 Physical_font::Draw_flags flags, int key) const;
    // Sizes the arrays this run's level carries for `count` glyphs.
    void resize_(std::size_t count);
    // Room in those arrays for `count` glyphs.
    void reserve_(std::size_t count);
  };

  struct Glyph_runs {
    std::vector<Glyph_run> runs;
    float width = 0, height = 0; // the whole block, pixels

    // A new bitmap of the block plus the padding on every side with every
    // run drawn; an empty bitmap when its pixels cannot be had.
    std::shared_ptr<SkBitmap> draw(const Cim_rasterizer::Flat::Text_info& info, float padding_x,
                                   float padding_y, Physical_font::Draw_flags flags) const;
  };

  virtual ~Text_layout() = default;

  // The simple layout for plain ASCII, the complex one for anything else.
  static std::shared_ptr<Text_layout> create_compatible(const std::string& text);

  // Grapheme counts are 16-bit where labels use them: a text with more
  // graphemes gets no runs at level 4 (its width and height still).
  static constexpr std::size_t max_graphemes = 65535;

  // The halo is in points; it pads the block on every side. The paragraph
  // runs right to left when asked (the text symbol's flag): mixed-direction
  // lines are ordered from the right.
  virtual Glyph_runs layout(const std::shared_ptr<Layout_engine_font>& font, float halo,
                            const std::string& text, Horizontal_alignment horizontal,
                            Vertical_alignment vertical, Layout_metrics metrics, Trim_flags trim,
                            bool right_to_left = false) const = 0;
  // The block's box in pixels, moved for the alignments relative to the
  // anchor.
  virtual Geometry::Envelope_2D measure(const std::shared_ptr<Layout_engine_font>& font, float halo,
                                        const std::string& text, Horizontal_alignment horizontal,
                                        Vertical_alignment vertical, Trim_flags trim) const;
};

void trim_lines(std::vector<std::string>& lines, Text_layout::Trim_flags flags);
// Drops the runs of a level-4 layout with more graphemes than
// `Text_layout::max_graphemes`.
void refuse_oversized_(Text_layout::Glyph_runs& runs);
void adjust_extent_box_for_alignment_(Geometry::Envelope_2D& box,
                                      Text_layout::Horizontal_alignment horizontal,
                                      Text_layout::Vertical_alignment vertical);
void adjust_run_anchors_for_alignment_(std::vector<Text_layout::Glyph_run>& runs,
                                       Text_layout::Horizontal_alignment horizontal,
                                       const std::vector<float>& line_widths, float max_width);
// The halo in points as pixels.
float halo_pixels_of(float halo_points);

} // namespace Map_renderer
} // namespace Wexo_ostrel
