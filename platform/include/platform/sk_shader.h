// The 2D-kit stand-in's shaders: a bitmap repeated or clamped across what
// a paint fills, placed through a local matrix (bitmap to drawing space).
#pragma once

#include "platform/sk_bitmap.h"
#include "platform/sk_matrix.h"

#include <memory>

class SkShader {
public:
  enum TileMode { kClamp_TileMode, kRepeat_TileMode, kMirror_TileMode };

  // Null when the bitmap has no 8888 pixels.
  static std::shared_ptr<SkShader> CreateBitmapShader(const SkBitmap& bitmap, TileMode x,
                                                      TileMode y);

  const SkBitmap& bitmap() const { return bitmap_; }
  TileMode tile_x() const { return tile_x_; }
  TileMode tile_y() const { return tile_y_; }
  void setLocalMatrix(const SkMatrix& matrix) { local_ = matrix; }
  const SkMatrix& getLocalMatrix() const { return local_; }

private:
  SkShader(const SkBitmap& bitmap, TileMode x, TileMode y) : bitmap_(bitmap), tile_x_(x), tile_y_(y)
  {
  }

  SkBitmap bitmap_;
  TileMode tile_x_;
  TileMode tile_y_;
  SkMatrix local_;
};
