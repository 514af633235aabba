// Vertical flip by drawing through the matrix scale (1, -1), then
// translate (0, height).
#include "bitmap_mirror.h"

#include "platform/sk_canvas.h"

namespace Wexo_ostrel {
namespace HAL {

Mirror_result mirror_bitmap(const SkBitmap& source, SkBitmap& target)
{
  target.setConfig(SkBitmap::kARGB_8888_Config, source.width(), source.height());
  if (target.config() != SkBitmap::kARGB_8888_Config)
    return Mirror_result::no_bitmap;
  if (!target.allocPixels())
    return Mirror_result::no_memory;
  if (source.isNull() || source.empty()) {
    // Nothing will be drawn: the mirror of no pixels is transparent.
    target.eraseARGB(0, 0, 0, 0);
    return Mirror_result::done;
  }
  SkMatrix matrix;
  matrix.setScale(1, -1);
  matrix.postTranslate(0, float(source.height()));
  // The mirror covers every pixel: replacing them gives what source-over
  // onto transparent black gives, without clearing first.
  SkPaint replace;
  replace.setXfermodeMode(SkPaint::kSrc_Mode);
  SkCanvas(target).drawBitmapMatrix(source, matrix, &replace);
  return Mirror_result::done;
}

} // namespace HAL
} // namespace Wexo_ostrel
