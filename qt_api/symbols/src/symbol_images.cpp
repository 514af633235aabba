// Symbol swatches for legends and pickers: the core draws the symbol over
// a sample shape of the geometry's type; its bitmap (bytes red, green,
// blue, alpha, premultiplied) is read with its own size and row length and
// copied into a QImage with red and blue exchanged.
#include "qt_api/symbols/symbol.h"

#include "symbol_impl.h"

#include "geometry/geometry.h"
#include "map_renderer/symbol.h"
#include "platform/sk_bitmap.h"

#include <exception>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

namespace {

// Larger swatches are refused before anything is allocated.
constexpr int max_image_side = 8192;

}  // namespace

QImage Symbol::createSymbolImage(const Geometry& geometry, int width, int height, const QColor& background) const
{
  if (!impl_ || width <= 0 || height <= 0 || width > max_image_side || height > max_image_side)
    return QImage();
  QImage image(width, height, QImage::Format_ARGB32);
  if (image.isNull())
    return image;
  // Transparent wherever the core draws nothing.
  image.fill(Qt::transparent);
  const auto core = std::dynamic_pointer_cast<mr::Symbol_2D>(impl_->core());
  const auto core_geometry = geometry.core();
  if (geometry.isEmpty() || !core || !core_geometry)
    return image;
  try {
    const auto bitmap = core->get_legend_swatch(core_geometry->get_geometry_type(), width, height,
                                                color_to_core(background), 0.0f);
    if (!bitmap || !bitmap->getPixels() || bitmap->width() <= 0 || bitmap->height() <= 0)
      return image;
    const QImage view(static_cast<const uchar*>(bitmap->getPixels()), bitmap->width(), bitmap->height(),
                      static_cast<int>(bitmap->rowBytes()), QImage::Format_ARGB32_Premultiplied);
    // rgbSwapped makes a new image, so nothing refers to the bitmap after.
    return view.rgbSwapped();
  } catch (const std::exception&) {
    // A geometry type without a sample shape, or a size the core refuses.
    return image;
  }
}

}  // namespace Gavlin
