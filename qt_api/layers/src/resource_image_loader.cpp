// The resource image loader shared by the map's logo and magnifier and the
// position display.
#include "qt_api/internal/resource_image_loader.h"

#include <QGuiApplication>
#include <QScreen>

// Loads an image from the compiled-in Qt resources in the size that suits the primary screen.
// load_resource_image works out the dots per inch, and resource_size_word turns them into the word
// in the file name. The registration function stands outside the namespace because Q_INIT_RESOURCE
// must be used at global scope.
static void init_map_images() { Q_INIT_RESOURCE(map_images); }

namespace Gavlin {

QString resource_size_word(int dots_per_inch, bool large_screen_thresholds)
{
  const int t1 = large_screen_thresholds ? 465 : 155;
  const int t2 = large_screen_thresholds ? 990 : 330;
  // The limits belong to the larger size: 155 is already "medium". At 200 the normal limits give
  // "medium", the large-screen ones "small".
  if (dots_per_inch < t1)
    return QStringLiteral("small");
  if (dots_per_inch < t2)
    return QStringLiteral("medium");
  return QStringLiteral("large");
}

QImage load_resource_image(const QString& name, const QString& type, const QString& folder,
                           bool large_screen_thresholds)
{
  // A static initializer runs once, even with several threads calling.
  static const bool registered = (init_map_images(), true);
  (void)registered;
  int dpi = 96;
  qreal ratio = 1.0;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    ratio = screen->devicePixelRatio();
    dpi = static_cast<int>(static_cast<float>(screen->physicalDotsPerInch()) * static_cast<float>(ratio));
  }
  const QString word = resource_size_word(dpi, large_screen_thresholds);
  const QString base = QStringLiteral(":/images/res/") + (folder.isEmpty() ? QString() : folder + "/") + name;
  QImage image(base + "-" + word + "." + type);
  // Only "large" has a fallback; another missing size returns a null image.
  if (image.isNull() && word == QLatin1String("large"))
    image = QImage(base + QStringLiteral("-medium.") + type);
  if (image.isNull())
    return image;
  if (image.hasAlphaChannel() && image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  return image;
}

} // namespace Gavlin
