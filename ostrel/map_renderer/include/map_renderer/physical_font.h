// The drawing side of a font: glyph runs drawn into a new bitmap, onto a
// canvas, or recorded into a display list, each in a halo pass and a text
// pass as the draw flags ask.
#pragma once

#include "cim_rasterizer/flat_symbol.h"
#include "platform/sk_bitmap.h"
#include "platform/sk_types.h"

#include <cstdint>
#include <memory>

class SkCanvas;

namespace Wexo_ostrel {
namespace Map_renderer {

class Display_list;

class Physical_font {
public:
  // Bit set: 1 background first (bitmaps only), 4 halo pass, 8 text pass,
  // 0x100 the glyphs as one run from the first glyph's position.
  using Draw_flags = int;
  enum : Draw_flags { background = 1, halo = 4, text = 8, single_run = 0x100 };

  // One glyph in a bitmap of its own, its baseline `ascent` below the
  // padded top.
  virtual std::shared_ptr<SkBitmap> draw_glyph(const Cim_rasterizer::Flat::Text_info& info,
                                               Draw_flags flags, SkSize padding,
                                               std::uint32_t glyph) = 0;
  // A new bitmap of the size (truncated) with the glyphs drawn from the
  // origin; an empty bitmap when its pixels cannot be had.
  virtual std::shared_ptr<SkBitmap> draw_glyphs(const Cim_rasterizer::Flat::Text_info& info,
                                                Draw_flags flags, SkSize size, SkPoint origin,
                                                const std::uint32_t* glyphs, const float* positions,
                                                const float* values, int count);
  // Positions are x, y pairs relative to the origin, one per glyph;
  // `values` (one float a glyph) makes every glyph drawn alone.
  virtual void draw_glyphs_to(SkCanvas& canvas, const Cim_rasterizer::Flat::Text_info& info,
                              Draw_flags flags, SkPoint origin, const std::uint32_t* glyphs,
                              const float* positions, const float* values, int count) = 0;
  virtual void draw_glyphs_to(Display_list& list, const Cim_rasterizer::Flat::Text_info& info,
                              Draw_flags flags, SkPoint origin, const std::uint32_t* glyphs,
                              const float* positions, const float* values, int count, int key) = 0;

protected:
  ~Physical_font() = default;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
