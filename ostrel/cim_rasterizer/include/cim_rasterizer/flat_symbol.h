// What the symbol drawing hands its back ends for texts and images: the
// font and text settings a back end lays a text out with, and a raster
// image of a symbol, marker or picture. The layered model's text layers
// keep richer settings (text_layer.h) and convert to these at the back end.
#pragma once

#include "cim_rasterizer/color_rgba.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace HAL {
class Image_ARGB_32;
}
namespace Cim_rasterizer {

namespace Flat {

// The drawing back end's copy of a text layer's font and text settings:
// same members, same numbering and the same start values, so that a text
// drawn from default settings looks the same on every path.
struct Font_info {
  std::string family_name;
  float size = 15.0f; // points
  int style = 16;     // bold 1, italic 2, underline 4, strike-through 8, antialiased 16
};

struct Text_info {
  enum Horizontal_alignment : int { left = 0, center = 1, right = 2, justify = 3 };
  enum Vertical_alignment : int { bottom = 0, middle = 1, top = 2, baseline = 3 };
  Horizontal_alignment horizontal_alignment = center;
  Vertical_alignment vertical_alignment = middle;
  float halo_size = 0.0f; // points
  Color_RGBA text_color{0, 0, 0, 255};
  Color_RGBA halo_color{255, 255, 255, 255};
  int flags = 0;
  bool right_to_left = false;
  float extra_leading = 0.0f;
};

// A raster image of a symbol or marker: `width` and `height` are its size in
// pixels at the scale it was made at, or, for a picture, the size in points
// it is drawn at (`in_points`), whatever its pixels; the anchor is where the
// bitmap's centre lies relative to the symbol's origin, y up.
struct Image {
  std::string name;
  std::shared_ptr<HAL::Image_ARGB_32> image;
  double width = 0;
  double height = 0;
  bool in_points = false;
  float anchor_x = 0;
  float anchor_y = 0;
};

} // namespace Flat
} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
