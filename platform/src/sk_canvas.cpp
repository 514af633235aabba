// Canvas drawing through pixman: every bitmap draw is one source-over
// composite whose source is sampled through the inverse of the drawing
// matrix, pixman's destination-to-source convention.
#include "platform/sk_canvas.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>

void SkCanvas::clear(SkColor color)
{
  target_.eraseColor(color);
}

void SkCanvas::drawBitmap(const SkBitmap& bitmap, float left, float top, const SkPaint* paint)
{
  SkMatrix matrix;
  matrix.setTranslate(left, top);
  drawBitmapMatrix(bitmap, matrix, paint);
}

namespace {

// The destination pixels, clipped to the target, whose centres lie inside
// the bounds of the transformed source. False when there are none.
bool covered_pixels(const SkMatrix& matrix, int source_width, int source_height, int target_width,
                    int target_height, int& x0, int& y0, int& x1, int& y1)
{
  const float xs[2] = {0, float(source_width)}, ys[2] = {0, float(source_height)};
  float min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  for (float x : xs)
    for (float y : ys) {
      SkPoint p;
      matrix.mapXY(x, y, &p);
      min_x = std::min(min_x, p.fX), max_x = std::max(max_x, p.fX);
      min_y = std::min(min_y, p.fY), max_y = std::max(max_y, p.fY);
    }
  if (!(std::isfinite(min_x) && std::isfinite(min_y) && std::isfinite(max_x) &&
        std::isfinite(max_y)))
    return false;
  auto first = [](double edge, int limit) {
    return int(std::clamp(std::ceil(edge - 0.5), 0.0, double(limit)));
  };
  x0 = first(min_x, target_width), x1 = first(max_x, target_width);
  y0 = first(min_y, target_height), y1 = first(max_y, target_height);
  return x0 < x1 && y0 < y1;
}

} // namespace

void SkCanvas::drawBitmapMatrix(const SkBitmap& bitmap, const SkMatrix& matrix,
                                const SkPaint* paint)
{
  pixman_image_t* target = target_.pixman_image_();
  if (!target || bitmap.isNull() || bitmap.empty() ||
      bitmap.config() != SkBitmap::kARGB_8888_Config || matrix.hasPerspective())
    return;
  SkMatrix inverse;
  if (!matrix.invert(&inverse))
    return;
  int x0, y0, x1, y1;
  if (!covered_pixels(matrix, bitmap.width(), bitmap.height(), target_.width(), target_.height(),
                      x0, y0, x1, y1))
    return;

  // A source image of its own for each draw: the bitmap may be drawn by
  // other canvases at the same time, and the transform lives on the image.
  pixman_image_t* source = pixman_image_create_bits(
      PIXMAN_a8b8g8r8, bitmap.width(), bitmap.height(),
      static_cast<std::uint32_t*>(bitmap.getPixels()), int(bitmap.rowBytes()));
  if (!source)
    return;
  const pixman_op_t op =
      paint && paint->getXfermodeMode() == SkPaint::kSrc_Mode ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
  const float sy = matrix.get(SkMatrix::kMScaleY);
  const bool whole_rows = matrix.get(SkMatrix::kMScaleX) == 1 && (sy == 1 || sy == -1) &&
                          matrix.get(SkMatrix::kMSkewX) == 0 && matrix.get(SkMatrix::kMSkewY) == 0;
  const float tx = matrix.getTranslateX(), ty = matrix.getTranslateY();
  if (whole_rows && tx == std::floor(tx) && ty == std::floor(ty)) {
    // Whole-pixel offsets, upright or mirrored, sample exactly: rows are
    // composited untransformed, pixman's plainest path.
    if (sy == 1) {
      pixman_image_composite32(op, source, nullptr, target, x0 - int(tx), y0 - int(ty), 0, 0, x0,
                               y0, x1 - x0, y1 - y0);
    } else {
      // Destination row y shows source row ty - 1 - y.
      for (int y = y0; y < y1; ++y)
        pixman_image_composite32(op, source, nullptr, target, x0 - int(tx), int(ty) - 1 - y, 0, 0,
                                 x0, y, x1 - x0, 1);
    }
    pixman_image_unref(source);
    return;
  }

  pixman_f_transform f;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      f.m[row][col] = inverse.get(row * 3 + col);
  pixman_transform_t transform;
  if (!pixman_transform_from_pixman_f_transform(&transform, &f)) {
    pixman_image_unref(source);
    return;
  }
  pixman_image_set_transform(source, &transform);
  const bool filter = paint && paint->isFilterBitmap();
  pixman_image_set_filter(source, filter ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr,
                          0);
  // Axis-aligned draws clamp at the source's edge (solid borders when
  // filtering); rotated ones fade to transparent outside it.
  const bool stays_rect = matrix.get(SkMatrix::kMSkewX) == 0 && matrix.get(SkMatrix::kMSkewY) == 0;
  pixman_image_set_repeat(source, stays_rect ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NONE);
  // Source coordinates equal to the destination's make pixman sample at
  // inverse x (destination pixel centre).
  pixman_image_composite32(op, source, nullptr, target, x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
  pixman_image_unref(source);
}
