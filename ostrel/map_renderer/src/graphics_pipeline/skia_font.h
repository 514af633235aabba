// The concrete font: a 2D-kit typeface at the descriptor's size, answering
// the shaper's questions and drawing glyph runs with the kit. Only the font
// factory makes these.
#pragma once

#include "map_renderer/layout_engine_font.h"
#include "map_renderer/physical_font.h"

#include "platform/sk_paint.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Skia_font final : public Layout_engine_font, public Physical_font {
public:
  static std::shared_ptr<Skia_font> create(const Descriptor& descriptor);

  std::shared_ptr<SkBitmap> draw_glyph(const Cim_rasterizer::Flat::Text_info& info, Draw_flags flags,
                                       SkSize padding, std::uint32_t glyph) override;
  void draw_glyphs_to(SkCanvas& canvas, const Cim_rasterizer::Flat::Text_info& info, Draw_flags flags,
                      SkPoint origin, const std::uint32_t* glyphs, const float* positions,
                      const float* values, int count) override;
  void draw_glyphs_to(Display_list& list, const Cim_rasterizer::Flat::Text_info& info, Draw_flags flags,
                      SkPoint origin, const std::uint32_t* glyphs, const float* positions,
                      const float* values, int count, int key) override;

  // A copy of the font's paint: typeface, size, anti-aliasing, decorations.
  SkPaint paint() const { return paint_; }

private:
  struct Key {};

public:
  Skia_font(const Descriptor& descriptor, Key);

private:
  std::uint32_t codepoint_to_glyph_(std::uint32_t code_point) override;
  Glyph_metrics get_glyph_metrics_(std::uint32_t glyph) override;
  std::vector<std::uint8_t> get_font_table_(std::uint32_t tag) override;

  // Runs the halo and text passes; `draw` gets the paint of each pass.
  template <typename Draw>
  void passes_(const Cim_rasterizer::Flat::Text_info& info, Draw_flags flags, Draw draw) const;

  // Set once at construction; every query and drawing works on a copy.
  SkPaint paint_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
