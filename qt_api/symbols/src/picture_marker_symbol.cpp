// The picture marker handle. Pictures cross to the core as premultiplied
// 32-bit images in the byte order red, green, blue, alpha; Qt keeps the
// same pixels as blue, green, red, alpha, so each crossing swaps red and
// blue. Rows are copied one at a time: a QImage may pad its rows or view
// memory it does not own, and the bitmap has its own row length.
#include "qt_api/symbols/picture_marker_symbol.h"

#include "qt_api/internal/symbol_impl.h"

#include "qt_api/file_utility.h"

#include "hal/image_argb_32.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "platform/sk_bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;
namespace hal = Wexo_ostrel::HAL;

namespace {

// Copies rows of width x 4 bytes between buffers of their own row lengths.
void copy_rows(const uchar* from, std::size_t from_stride, uchar* to, std::size_t to_stride, int width, int height)
{
  const std::size_t row = std::size_t(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(to + y * to_stride, from + y * from_stride, row);
}

std::shared_ptr<hal::Image_ARGB_32> core_image_from(const QImage& image)
{
  // 32 bits a pixel, premultiplied or without alpha, as the core keeps it.
  const bool usable = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32;
  const QImage picture = usable ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  auto bitmap = std::make_shared<SkBitmap>();
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, picture.width(), picture.height());
  if (picture.width() > 0 && picture.height() > 0) {
    bitmap->allocPixels();
    bitmap->eraseARGB(0, 0, 0, 0);
    if (bitmap->getPixels())
      copy_rows(picture.constBits(), std::size_t(picture.bytesPerLine()), static_cast<uchar*>(bitmap->getPixels()),
                bitmap->rowBytes(), picture.width(), picture.height());
  }
  auto core = hal::Image_ARGB_32::create(bitmap);
  hal::Image_ARGB_32::convert_to_BGRA(bitmap);
  return core;
}

QImage qt_image_from(const hal::Image_ARGB_32& core)
{
  const auto& bitmap = core.sk_bitmap();
  if (!bitmap || !bitmap->getPixels() || core.width() <= 0 || core.height() <= 0)
    return QImage();
  QImage out(core.width(), core.height(), QImage::Format_ARGB32_Premultiplied);
  if (out.isNull())
    return QImage();
  copy_rows(static_cast<const uchar*>(bitmap->getPixels()), bitmap->rowBytes(), out.bits(),
            std::size_t(out.bytesPerLine()), core.width(), core.height());
  // The core's red, green, blue, alpha into Qt's blue, green, red, alpha.
  return out.rgbSwapped();
}

} // namespace

PictureMarkerSymbol::PictureMarkerSymbol()
    : MarkerSymbol(new Picture_marker_symbol_impl(mr::Picture_marker_symbol::create()))
{
}

PictureMarkerSymbol::PictureMarkerSymbol(const QImage& image) : PictureMarkerSymbol() { setImage(image); }

PictureMarkerSymbol::PictureMarkerSymbol(const QImage& image, const float& width, const float& height)
    : PictureMarkerSymbol(image)
{
  setWidth(width);
  setHeight(height);
}

PictureMarkerSymbol::PictureMarkerSymbol(const QUrl& url) : PictureMarkerSymbol() { setUrl(url); }

PictureMarkerSymbol::PictureMarkerSymbol(const QUrl& url, const float& width, const float& height)
    : PictureMarkerSymbol(url)
{
  setWidth(width);
  setHeight(height);
}

PictureMarkerSymbol::PictureMarkerSymbol(Picture_marker_symbol_impl* impl) : MarkerSymbol(impl) {}
PictureMarkerSymbol::PictureMarkerSymbol(const Symbol& other) : MarkerSymbol(other) {}
PictureMarkerSymbol::PictureMarkerSymbol(const MarkerSymbol& other) : MarkerSymbol(other) {}

Picture_marker_symbol_impl* PictureMarkerSymbol::getInnerr() const
{
  return dynamic_cast<Picture_marker_symbol_impl*>(getImpl());
}
Picture_marker_symbol_impl* PictureMarkerSymbol::getInnerw()
{
  return dynamic_cast<Picture_marker_symbol_impl*>(detach_());
}

SymbolType PictureMarkerSymbol::symbolType() const { return Symbol::symbolType(); }
SymbolType PictureMarkerSymbol::type() const { return symbolType(); }
QString PictureMarkerSymbol::toJson() const { return Symbol::toJson(); }
void PictureMarkerSymbol::fromJson(const QString& json) { Symbol::fromJson(json); }

QImage PictureMarkerSymbol::image() const
{
  const Picture_marker_symbol_impl* impl = getInnerr();
  const auto p = impl ? impl->core_picture_marker() : nullptr;
  const auto picture = p ? p->image() : nullptr;
  return picture ? qt_image_from(*picture) : QImage();
}

void PictureMarkerSymbol::setImage(const QImage& image)
{
  Picture_marker_symbol_impl* impl = getInnerw();
  if (const auto p = impl ? impl->core_picture_marker() : nullptr)
    p->set_image(core_image_from(image), false);
}

QUrl PictureMarkerSymbol::url() const
{
  const Picture_marker_symbol_impl* impl = getInnerr();
  if (!impl)
    return QUrl();
  if (!impl->url.isEmpty())
    return impl->url;
  const auto p = impl->core_picture_marker();
  return p ? QUrl(QString::fromStdString(p->url()), QUrl::TolerantMode) : QUrl();
}

void PictureMarkerSymbol::setUrl(const QUrl& url)
{
  Picture_marker_symbol_impl* impl = getInnerw();
  if (!impl)
    return;
  if (is_http_url(url)) {
    if (const auto p = impl->core_picture_marker()) {
      p->set_url(url.toString().toStdString());
      // The web picture replaces the local one: url() must not answer the
      // earlier local URL, nor draw its picture.
      if (!impl->url.isEmpty()) {
        impl->url.clear();
        p->set_image(core_image_from(QImage()), true);
      }
    }
    return;
  }
  impl->url = url;
  setImage(QImage(FileUtility::resolvedPath(url, true)));
}

double PictureMarkerSymbol::opacity() const
{
  const Picture_marker_symbol_impl* impl = getInnerr();
  const auto p = impl ? impl->core_picture_marker() : nullptr;
  return p ? p->opacity() / 255.0 : 0.0;
}

void PictureMarkerSymbol::setOpacity(const double& opacity)
{
  Picture_marker_symbol_impl* impl = getInnerw();
  if (const auto p = impl ? impl->core_picture_marker() : nullptr) {
    // NaN fails both tests and counts as 1.
    const double clamped = opacity >= 0.0 ? (opacity <= 1.0 ? opacity : 1.0) : (opacity < 0.0 ? 0.0 : 1.0);
    p->set_opacity(static_cast<int>(clamped * 255.0));
  }
}

} // namespace Gavlin
