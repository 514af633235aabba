// Whole-pixel rectangle fills. The colour is premultiplied as Cairo does
// it from the doubles the canvas hands over (16 bits a channel, then the
// top 8), and blended source over with pixman's rounded a * b / 255; the
// canvas tests hold both against Cairo for every colour and alpha.
#include "sk_rect_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace sk_rect_fill {

using sk_thin_stroke::mul_un8;

namespace {

// A channel of the colour times its alpha, as 8 bits.
inline std::uint8_t premultiplied(unsigned channel, unsigned alpha)
{
  const double v = (channel / 255.0) * (alpha / 255.0);
  return std::uint8_t(unsigned(v * 65535.0 + 0.5) >> 8);
}

// The device coordinate of a corner when it is a whole number that fits an
// int; false otherwise.
bool whole(double v, long& out)
{
  if (!(std::fabs(v) < 1e9) || v != std::floor(v))
    return false;
  out = long(v);
  return true;
}

} // namespace

bool device_rectangle(const SkMatrix& matrix, const SkPath& path, double (&x)[2], double (&y)[2])
{
  if (matrix.hasPerspective() || matrix.get(SkMatrix::kMSkewX) != 0 ||
      matrix.get(SkMatrix::kMSkewY) != 0)
    return false;
  SkRect r;
  if (!path.isRect(&r))
    return false;
  // As Cairo maps the user-space corners: in doubles.
  const double sx = matrix.get(SkMatrix::kMScaleX), sy = matrix.get(SkMatrix::kMScaleY);
  const double tx = matrix.get(SkMatrix::kMTransX), ty = matrix.get(SkMatrix::kMTransY);
  x[0] = sx * double(r.fLeft) + tx;
  x[1] = sx * double(r.fRight) + tx;
  y[0] = sy * double(r.fTop) + ty;
  y[1] = sy * double(r.fBottom) + ty;
  return true;
}

bool draw(const SkBitmap& target, const SkMatrix& matrix, const SkPath& path, const SkPaint& paint,
          sk_thin_stroke::Dirty& dirty)
{
  dirty = sk_thin_stroke::Dirty{};
  if (paint.getStyle() != SkPaint::kFill_Style || paint.getShader() ||
      target.config() != SkBitmap::kARGB_8888_Config || !target.getPixels())
    return false;
  double x[2], y[2];
  if (!device_rectangle(matrix, path, x, y))
    return false;
  long xa, xb, ya, yb;
  if (!whole(x[0], xa) || !whole(x[1], xb) || !whole(y[0], ya) || !whole(y[1], yb))
    return false;
  const int x0 = int(std::clamp(std::min(xa, xb), 0L, long(target.width())));
  const int x1 = int(std::clamp(std::max(xa, xb), 0L, long(target.width())));
  const int y0 = int(std::clamp(std::min(ya, yb), 0L, long(target.height())));
  const int y1 = int(std::clamp(std::max(ya, yb), 0L, long(target.height())));
  if (x0 >= x1 || y0 >= y1)
    return true;

  const SkColor c = paint.getColor();
  const unsigned a = SkColorGetA(c);
  const bool source = paint.getXfermodeMode() == SkPaint::kSrc_Mode;
  if (a == 0 && !source)
    return true;
  const std::uint8_t pr = premultiplied(SkColorGetR(c), a), pg = premultiplied(SkColorGetG(c), a),
                     pb = premultiplied(SkColorGetB(c), a);
  auto* pixels = static_cast<std::uint8_t*>(target.getPixels());
  const std::size_t row_bytes = target.rowBytes();
  if (source || a == 255) {
    // Rows are written as bytes from the row stride: the pixels the caller
    // handed over need not be aligned to a 32-bit word. The first row's
    // span doubles itself (a handful of copies whatever its width), the
    // other rows copy it whole.
    const std::uint8_t bytes[4] = {pr, pg, pb, std::uint8_t(a)};
    const std::size_t span = std::size_t(x1 - x0) * 4;
    std::uint8_t* first = pixels + std::size_t(y0) * row_bytes + std::size_t(x0) * 4;
    std::memcpy(first, bytes, 4);
    for (std::size_t done = 4; done < span;) {
      const std::size_t n = std::min(done, span - done);
      std::memcpy(first + done, first, n);
      done += n;
    }
    for (int y = y0 + 1; y < y1; ++y)
      std::memcpy(pixels + std::size_t(y) * row_bytes + std::size_t(x0) * 4, first, span);
  } else {
    const std::uint32_t inv = 255 - a;
    for (int y = y0; y < y1; ++y) {
      std::uint8_t* d = pixels + std::size_t(y) * row_bytes + std::size_t(x0) * 4;
      for (int x = x0; x < x1; ++x, d += 4) {
        d[0] = std::uint8_t(pr + mul_un8(d[0], inv));
        d[1] = std::uint8_t(pg + mul_un8(d[1], inv));
        d[2] = std::uint8_t(pb + mul_un8(d[2], inv));
        d[3] = std::uint8_t(a + mul_un8(d[3], inv));
      }
    }
  }
  dirty = {x0, y0, x1, y1};
  return true;
}

} // namespace sk_rect_fill
