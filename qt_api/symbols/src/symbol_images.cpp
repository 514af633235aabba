// Symbol swatches for legends and pickers: the core draws the symbol over
// a sample shape of the geometry's type straight into the pixels of a new
// QImage (bytes red, green, blue, alpha, premultiplied), and red and blue
// are exchanged in place. Bitmaps the core drew itself (dictionary
// symbols) are read with their own size and row length and copied first.
#include "qt_api/symbols/symbol.h"

#include "bitmap_image.h"
#include "qt_api/internal/symbol_impl.h"

#include "geometry/geometry.h"
#include "map_renderer/graphics_pipeline/legend_swatch.h"
#include "platform/sk_bitmap.h"

#include <cstring>
#include <exception>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

namespace {

quint32 red_and_blue_swapped(quint32 p) { return (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu); }

void swap_rows(uchar* bits, std::size_t stride, int width, int height)
{
  for (int y = 0; y < height; ++y) {
    quint32* row = reinterpret_cast<quint32*>(bits + std::size_t(y) * stride);
    for (int x = 0; x < width; ++x)
      row[x] = red_and_blue_swapped(row[x]);
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Eight pixels a step by one byte shuffle: the mask-and-shift form above
// takes five operations for four pixels, and the swap of a small swatch
// would cost about as much as drawing it.
__attribute__((target("avx2"))) void swap_rows_avx2(uchar* bits, std::size_t stride, int width, int height)
{
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                         10, 9, 8, 11, 14, 13, 12, 15);
  for (int y = 0; y < height; ++y) {
    uchar* row = bits + std::size_t(y) * stride;
    int x = 0;
    for (; x + 8 <= width; x += 8) {
      auto* at = reinterpret_cast<__m256i*>(row + std::size_t(x) * 4);
      _mm256_storeu_si256(at, _mm256_shuffle_epi8(_mm256_loadu_si256(at), order));
    }
    quint32* rest = reinterpret_cast<quint32*>(row);
    for (; x < width; ++x)
      rest[x] = red_and_blue_swapped(rest[x]);
  }
}
#endif

// Bytes red, green, blue, alpha become blue, green, red, alpha (QImage's
// 32-bit formats on little-endian machines), in place.
void swap_red_and_blue(QImage& image)
{
#if Q_BYTE_ORDER != Q_LITTLE_ENDIAN
  image = std::move(image).rgbSwapped();
#else
  const std::size_t stride = std::size_t(image.bytesPerLine());
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    swap_rows_avx2(image.bits(), stride, image.width(), image.height());
    return;
  }
#endif
  swap_rows(image.bits(), stride, image.width(), image.height());
#endif
}

} // namespace

QImage image_from_bitmap(const SkBitmap& bitmap)
{
  QImage out(bitmap.width(), bitmap.height(), QImage::Format_ARGB32_Premultiplied);
  if (out.isNull())
    return out;
  const auto* from = static_cast<const uchar*>(bitmap.getPixels());
  const std::size_t from_stride = bitmap.rowBytes(), to_stride = std::size_t(out.bytesPerLine());
  const std::size_t row = std::size_t(bitmap.width()) * 4;
  uchar* to = out.bits();
  for (int y = 0; y < bitmap.height(); ++y)
    std::memcpy(to + std::size_t(y) * to_stride, from + std::size_t(y) * from_stride, row);
  swap_red_and_blue(out);
  return out;
}

QImage Symbol::createSymbolImage(const Geometry& geometry, int width, int height, const QColor& background) const
{
  if (!impl_ || width <= 0 || height <= 0 || width > max_image_side || height > max_image_side)
    return QImage();
  const auto core = std::dynamic_pointer_cast<mr::Symbol_2D>(impl_->core());
  const auto core_geometry = geometry.core();
  if (!geometry.isEmpty() && core && core_geometry) {
    try {
      // The core draws straight into the image's pixels; only the byte
      // order is put right afterwards.
      QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
      if (!image.isNull()) {
        SkBitmap target;
        target.setConfig(SkBitmap::kARGB_8888_Config, width, height, std::size_t(image.bytesPerLine()));
        target.setPixels(image.bits());
        if (target.getPixels()) {
          mr::draw_legend_swatch(*core, target, core_geometry->get_geometry_type(), color_to_core(background), 0.0f);
          swap_red_and_blue(image);
          return image;
        }
      }
    } catch (const std::exception&) {
      // A geometry type without a sample shape, or a size the core refuses.
    }
  }
  // Transparent wherever the core drew nothing.
  QImage image(width, height, QImage::Format_ARGB32);
  if (!image.isNull())
    image.fill(Qt::transparent);
  return image;
}

} // namespace Gavlin
