// The wrap-around filters of the halo: dilation (per-channel maximum) and
// box blur over a window of 2r + 1 pixels, the image treated as repeating
// in both directions. Sources must be 8888 bitmaps with pixels; the
// target is reconfigured to the source's size and given new pixels. The
// blur keeps running sums, so its cost does not grow with the radius.
#pragma once

#include "platform/sk_bitmap.h"

namespace Wexo_ostrel {
namespace HAL {

class Image_ARGB_32_helper {
public:
  // False for a negative radius, or (dilation only) exactly one radius 0.
  static bool dilate_wrap_repeat(const SkBitmap& source, SkBitmap& target, int x_radius,
                                 int y_radius);
  static bool blur_wrap_repeat(const SkBitmap& source, SkBitmap& target, int x_radius,
                               int y_radius);

  static bool dilate_x_wrap_repeat(const SkBitmap& source, SkBitmap& target, int radius);
  static bool dilate_y_wrap_repeat(const SkBitmap& source, SkBitmap& target, int radius);
  static bool blur_x_wrap_repeat(const SkBitmap& source, SkBitmap& target, int radius);
  static bool blur_y_wrap_repeat(const SkBitmap& source, SkBitmap& target, int radius);
};

} // namespace HAL
} // namespace Wexo_ostrel
