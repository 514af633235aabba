// The concrete font: a 2D-kit typeface at the descriptor's size, answering
// the shaper's questions and drawing glyph runs with the kit. Only the font
// factory makes these.
#pragma once

#include "map_renderer/layout_engine_font.h"
#include "map_renderer/physical_font.h"

#include "platform/sk_paint.h"

#include <mutex>
#include <unordered_map>

namespace Wexo_ostrel {
namespace Map_renderer {

class Skia_font final : public Layout_engine_font, public Physical_font {
public:
  static std::shared_ptr<Skia_font> create(const Descriptor& descriptor);

  Physical_font* physical_font() override { return this; }

  std::shared_ptr<SkBitmap> draw_glyph(const Cim_rasterizer::Flat::Text_info& info,
                                       Draw_flags flags, SkSize padding,
                                       std::uint32_t glyph) override;
  void draw_glyphs_to(SkCanvas& canvas, const Cim_rasterizer::Flat::Text_info& info,
                      Draw_flags flags, SkPoint origin, const std::uint32_t* glyphs,
                      const float* positions, const float* values, int count) override;
  void draw_glyphs_to(Display_list& list, const Cim_rasterizer::Flat::Text_info& info,
                      Draw_flags flags, SkPoint origin, const std::uint32_t* glyphs,
                      const float* positions, const float* values, int count, int key) override;

  // A copy of the font's paint: typeface, size, anti-aliasing, decorations.
  SkPaint paint() const { return paint_; }

  // The glyphs at origin + their positions (x, y pairs) onto a canvas that
  // is neither clipped nor transformed, each composited from an image of
  // the glyph drawn once per colour, halo and quarter-pixel offset. Made
  // for text images, which draw the same few glyphs by the thousand. False,
  // with nothing drawn, for underlined or struck-through text.
  bool draw_glyph_images_to(SkCanvas& canvas, const Cim_rasterizer::Flat::Text_info& info,
                            Draw_flags flags, SkPoint origin, const std::uint32_t* glyphs,
                            const float* positions, int count);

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

  struct Image_key {
    std::uint32_t glyph, color, halo_bits;
    std::uint8_t pass, x_quarter, y_quarter;
    bool operator==(const Image_key& o) const
    {
      return glyph == o.glyph && color == o.color && halo_bits == o.halo_bits && pass == o.pass &&
             x_quarter == o.x_quarter && y_quarter == o.y_quarter;
    }
  };
  struct Image_key_hash {
    std::size_t operator()(const Image_key& k) const;
  };
  struct Glyph_image {
    std::shared_ptr<SkBitmap> bitmap; // null: the glyph draws nothing
    int left = 0, top = 0;            // of the bitmap, from the pen on the baseline
  };
  static constexpr std::size_t max_glyph_images = 4096;
  Glyph_image glyph_image_(const SkPaint& pass_paint, const Image_key& key, float reach);

  // Set once at construction; every query and drawing works on a copy.
  SkPaint paint_;
  // The glyph images; shared by every thread drawing with the font.
  std::mutex images_mutex_;
  std::unordered_map<Image_key, Glyph_image, Image_key_hash> images_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
