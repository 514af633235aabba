// Symbol swatches for legends and pickers: the core draws the symbol over
// a sample shape of the geometry's type; its bitmap (bytes red, green,
// blue, alpha, premultiplied) is read with its own size and row length and
// copied into a QImage with red and blue exchanged. Rows are read through
// scanLine, which detaches nothing: the image is new.
#include "qt_api/symbols/symbol.h"

#include "bitmap_image.h"
#include "symbol_impl.h"

#include "geometry/geometry.h"
#include "map_renderer/symbol.h"
#include "platform/sk_bitmap.h"

#include <exception>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

// The bitmap's pixels are copied with red and blue exchanged in one pass.
QImage image_from_bitmap(const SkBitmap& bitmap)
{
#if Q_BYTE_ORDER != Q_LITTLE_ENDIAN
  // The word arithmetic below assumes bytes in little-endian words.
  return QImage(static_cast<const uchar*>(bitmap.getPixels()), bitmap.width(), bitmap.height(),
                static_cast<int>(bitmap.rowBytes()), QImage::Format_ARGB32_Premultiplied)
      .rgbSwapped();
#endif
  QImage out(bitmap.width(), bitmap.height(), QImage::Format_ARGB32_Premultiplied);
  if (out.isNull())
    return out;
  const auto* from = static_cast<const uchar*>(bitmap.getPixels());
  const int width = bitmap.width(), height = bitmap.height();
  const std::size_t from_stride = bitmap.rowBytes(), to_stride = std::size_t(out.bytesPerLine());
  uchar* to = out.bits();
  // The two buffers never overlap, which lets the compiler vectorise.
  for (int y = 0; y < height; ++y) {
    const quint32* __restrict row = reinterpret_cast<const quint32*>(from + std::size_t(y) * from_stride);
    quint32* __restrict target = reinterpret_cast<quint32*>(to + std::size_t(y) * to_stride);
    for (int x = 0; x < width; ++x) {
      const quint32 p = row[x];
      target[x] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    }
  }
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
      const auto bitmap = core->get_legend_swatch(core_geometry->get_geometry_type(), width, height,
                                                  color_to_core(background), 0.0f);
      if (bitmap && bitmap->getPixels() && bitmap->width() > 0 && bitmap->height() > 0)
        return image_from_bitmap(*bitmap);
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

}  // namespace Gavlin
