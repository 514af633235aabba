// The 2D-kit stand-in's canvas: draws into the pixels of a bitmap (shared
// with it, not copied). Bitmaps are composited as the paint says
// (source-over by default), through a 3 x 3 matrix without perspective; a
// drawn bitmap covers the pixels whose centres fall inside its transformed
// bounds, and samples at its own edge are clamped so that scaled bitmaps
// keep solid borders.
#pragma once

#include "platform/sk_bitmap.h"
#include "platform/sk_matrix.h"
#include "platform/sk_paint.h"

class SkCanvas {
public:
  explicit SkCanvas(const SkBitmap& bitmap) : target_(bitmap) {}

  // Every pixel replaced by the colour, premultiplied.
  void clear(SkColor color);
  void drawBitmap(const SkBitmap& bitmap, float left, float top, const SkPaint* paint = nullptr);
  // Nothing for a matrix with perspective or without inverse.
  void drawBitmapMatrix(const SkBitmap& bitmap, const SkMatrix& matrix,
                        const SkPaint* paint = nullptr);

private:
  SkBitmap target_;
};
