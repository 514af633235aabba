// Turns symbols into the small images the texture mosaics pack: marker
// symbols, the repeating strips of dashed lines and laid-out text. It is a
// drawing back end of the symbol model (the base walks a marker's layers and
// calls back fill, stroke, image and clip in device pixels) drawing with the
// 2D kit into one target bitmap at a time. Each image comes with the three
// points a texture glyph is made from: its top-left and bottom-right corners
// and the anchor where the symbol's origin landed.
//
// Threads: a rasterizer is a short-lived object of one thread.
#pragma once

#include "cim_rasterizer/symbol_draw_helper.h"
#include "cim_rasterizer/text_layer.h"
#include "geometry/point_2d.h"
#include "map_renderer/symbol.h"
#include "map_renderer/text_layout.h"

#include "platform/sk_bitmap.h"
#include "platform/sk_paint.h"
#include "platform/sk_path.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace HAL {
class Image_ARGB_32;
}
namespace Cim_rasterizer {
class Marker;
}
namespace Map_renderer {

class Layout_engine_font;

class Glyph_rasterizer final : public Cim_rasterizer::Symbol_draw_helper {
public:
  // No image is made larger than this on a side, or with more pixels in
  // all: markers sized from their envelope and a scale could ask for any.
  static constexpr int max_image_side = 8192;
  static constexpr std::int64_t max_image_pixels = 16 * 1024 * 1024;

  Glyph_rasterizer();
  ~Glyph_rasterizer() override;

  // The marker scaled to fit width x height (its aspect kept), on a
  // transparent bitmap larger by the padding, the envelope's lower-left
  // corner half a padding in from the left and bottom. Empty on failure.
  std::shared_ptr<HAL::Image_ARGB_32>
  create_symbol_image(const std::shared_ptr<Cim_rasterizer::Marker>& marker, float width,
                      float height, Geometry::Point_2D& anchor, Geometry::Point_2D& top_left,
                      Geometry::Point_2D& bottom_right, int padding_x, int padding_y);
  // The strip a line sequence repeats along a line of the width in pixels:
  // white pattern dashes over a faint base line, centred vertically with
  // room for the selection halo. Empty on failure.
  std::shared_ptr<HAL::Image_ARGB_32>
  create_line_image(float width, Simple_line_symbol::Style style, Geometry::Point_2D& anchor,
                    Geometry::Point_2D& top_left, Geometry::Point_2D& bottom_right);
  // The text laid out and drawn (background, halo, text) with the padding on
  // every side; the block's size out, and the anchor placed as the
  // alignments say. Empty for a font size of 0 or less and on failure.
  std::shared_ptr<HAL::Image_ARGB_32> create_text_image(
      float& width, float& height, const std::shared_ptr<Layout_engine_font>& font,
      const std::shared_ptr<Text_layout>& layout, const Cim_rasterizer::Text_info& info,
      const std::string& text, Text_layout::Trim_flags trim, Geometry::Point_2D& anchor,
      Geometry::Point_2D& top_left, Geometry::Point_2D& bottom_right, int padding_x, int padding_y);

  void draw_solid_fill(const Geometry::Multi_path& path, Cim_rasterizer::Color_RGBA color) override;
  void draw_stroke(const Geometry::Multi_path& path, double width, Cim_rasterizer::Cap_type cap,
                   Cim_rasterizer::Join_type join, Cim_rasterizer::Color_RGBA color) override;
  // One level: a new clip replaces the last.
  void push_clip_path(const Geometry::Multi_path& path) override;
  void pop_clip_path() override;
  void draw_image(const std::shared_ptr<Cim_rasterizer::Flat::Image>& image,
                  const Placement& placement) override;
  // Text inside markers is not drawn here; both throw
  // Not_implemented_exception.
  Geometry::Envelope_2D get_text_box(const std::string& text,
                                     const Cim_rasterizer::Flat::Font_info& font,
                                     const Cim_rasterizer::Flat::Text_info& info) override;
  void draw_text(const std::string& text, const Cim_rasterizer::Flat::Font_info& font,
                 const Cim_rasterizer::Flat::Text_info& info, const Placement& placement) override;
  Geometry::Envelope_2D get_text_box(const std::string& text, const Cim_rasterizer::Font_info& font,
                                     const Cim_rasterizer::Text_info& info) override;
  void draw_text(const std::string& text, const Cim_rasterizer::Font_info& font,
                 const Cim_rasterizer::Text_info& info, const Placement& placement) override;

  using Cim_rasterizer::Symbol_draw_helper::draw_marker;

private:
  // A cleared 32-bit bitmap of the size as the target; false (logged with
  // the caller's name) when it cannot be had.
  bool new_target_(int width, int height, const char* caller);
  // The paint's shape on the target, under the clip.
  void paint_path_(const SkPaint& paint);

  std::shared_ptr<SkBitmap> target_;
  SkPath path_;
  SkPath clip_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
