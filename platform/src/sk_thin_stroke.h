// Thin anti-aliased strokes drawn straight into the target's pixels, without
// Cairo's stroker: a line a few pixels wide with round caps and joins is
// exactly the set of points within half its width of the polyline, so each
// pixel's coverage follows from its distance to the nearest segment. Map
// layers draw thousands of such lines, most of them a few pixels long, and
// building, tessellating and scan-converting a stroke outline for each costs
// far more than visiting the few pixels it touches.
#pragma once

#include "platform/sk_bitmap.h"
#include "platform/sk_matrix.h"
#include "platform/sk_paint.h"
#include "platform/sk_path.h"

#include <cstddef>
#include <cstdint>

namespace sk_thin_stroke {

// Widest stroke, in device pixels, drawn here; wider ones cover enough pixels
// that Cairo's scan conversion pays for its set-up.
constexpr float max_device_width = 4.0f;

// Largest device bounds, in pixels, that a stroke drawn here may span.
constexpr std::size_t max_mask_pixels = std::size_t(1) << 20;

// Whether `paint` under `matrix` is a stroke this rasteriser draws as Cairo
// would: a solid, anti-aliased, source-over stroke with round caps and
// joins, at most max_device_width wide on the device, under a matrix that
// keeps circles round (rotation, uniform scale, translation).
bool accepts(const SkPaint& paint, const SkMatrix& matrix);

// Rounded a * b / 255, pixman's way: how the kit's own rasterisers blend,
// so that what they write matches what Cairo would.
inline std::uint32_t mul_un8(std::uint32_t a, std::uint32_t b)
{
  const std::uint32_t t = a * b + 0x80;
  return (t + (t >> 8)) >> 8;
}

// Device pixels written: columns x0 to x1 and rows y0 to y1, ends excluded.
struct Dirty {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// Strokes the path's lines into the 32-bit premultiplied target, source
// over, for a paint and matrix that `accepts` took. Returns false, touching
// nothing, when the path holds curves or a point that is not finite, or
// spans more than max_mask_pixels on the target.
bool draw(const SkBitmap& target, const SkMatrix& matrix, const SkPath& path, const SkPaint& paint,
          Dirty& dirty);

} // namespace sk_thin_stroke
