// Polygons filled with a repeated picture and optionally outlined. The
// picture comes inline or by URL as for picture markers (Symbol_image);
// the tile angle, offsets and scales are kept and written back but do not
// change the drawing.
#pragma once

#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Picture_fill_symbol final : public Fill_symbol, public Symbol_image {
public:
  // White, no picture, no outline, tile size 0.
  Picture_fill_symbol();
  explicit Picture_fill_symbol(const std::shared_ptr<HAL::Image_ARGB_32>& image);
  static std::shared_ptr<Picture_fill_symbol> create()
  {
    return std::make_shared<Picture_fill_symbol>();
  }
  Picture_fill_symbol(const Picture_fill_symbol& other);
  Picture_fill_symbol& operator=(const Picture_fill_symbol& other);

  std::shared_ptr<HAL::Image_ARGB_32> image() const override;
  // Always stored; sized from it when forced or not yet sized.
  void set_image(const std::shared_ptr<HAL::Image_ARGB_32>& image, bool force) override;

  float width() const { return width_; }
  float height() const { return height_; }
  // Negative sizes are ignored.
  void set_width(float width);
  void set_height(float height);
  int opacity() const { return opacity_; }
  void set_opacity(int opacity);
  float angle() const { return angle_; }
  float xoffset() const { return xoffset_; }
  float yoffset() const { return yoffset_; }
  float xscale() const { return xscale_; }
  float yscale() const { return yscale_; }
  // Kept for the JSON only: no rebuild.
  void set_angle(double angle) { angle_ = float(angle); }
  void set_offset(float x, float y)
  {
    xoffset_ = x;
    yoffset_ = y;
  }
  void set_xoffset(float x) { xoffset_ = x; }
  void set_yoffset(float y) { yoffset_ = y; }
  void set_xscale(float x) { xscale_ = x; }
  void set_yscale(float y) { yscale_ = y; }
  Content_type content_type() const { return content_type_; }
  void set_content_type(Content_type type) { content_type_ = type; }

  void set_dirty() override;
  using Symbol::from_JSON;
  void from_JSON(Common::JSON_parser& parser) override;
  std::string to_JSON() const override;
  std::shared_ptr<Symbol> clone() const override;

protected:
  // Runs under the image lock, taken by the cache check.
  void build_internal_symbol(Internal_symbol_use_case use) override;
  std::unique_lock<std::recursive_mutex> lock_cache_() const override
  {
    return std::unique_lock<std::recursive_mutex>(image_lock_);
  }

private:
  void size_from_image_();

  std::shared_ptr<HAL::Image_ARGB_32> image_;
  int opacity_ = 255;
  Content_type content_type_ = png;
  float width_ = 0, height_ = 0;
  float angle_ = 0;
  float xoffset_ = 0, yoffset_ = 0;
  float xscale_ = 1, yscale_ = 1;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
