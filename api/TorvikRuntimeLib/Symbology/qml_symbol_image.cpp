// Values are copied in and out under the lock; drawing works on copies, so
// the provider's thread never sees a half-made change.
#include "qml_symbol_image.h"

#include "qml_symbol.h"
#include "qml_symbol_factory.h"

#include <TorvikRuntimeLib/Geometry/qml_geometry.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry_factory.h>

#include <QMutexLocker>

#include <algorithm>

// Draws a symbol on a geometry over a background colour and serves the result to QML through an
// image URL. Setters store a value under mutex_ and then signal both the property and the image. A
// request by name ends in draw, which takes one consistent set of values under the same mutex and
// renders after releasing it.
QmlSymbolImage::QmlSymbolImage(QObject* parent) : QmlObject(parent), QmlImageSource(this) {}

QmlSymbolImage::QmlSymbolImage(const Gavlin::Symbol& symbol, const Gavlin::Geometry& geometry,
                               const QColor& backgroundColor, QObject* parent)
    : QmlObject(parent), QmlImageSource(this), symbol_(symbol), geometry_(geometry), background_(backgroundColor)
{
}

// Must happen here: members such as symbol_ are destroyed before the base destructors run, so
// unregistering later would leave a source registered with its values gone.
QmlSymbolImage::~QmlSymbolImage() { unregisterImageSource(); }

QUrl QmlSymbolImage::url() { return requestImageUrl(QStringLiteral("image")); }

QmlSymbol* QmlSymbolImage::symbol() const
{
  QMutexLocker lock(&mutex_);
  const Gavlin::Symbol copy = symbol_;
  // Released early so that the factory doesn't run under the mutex.
  lock.unlock();
  return QmlSymbolFactory::create(copy, nullptr);
}

void QmlSymbolImage::setSymbol(QmlSymbol* symbol)
{
  if (!symbol)
    return;
  {
    QMutexLocker lock(&mutex_);
    symbol_ = symbol->rtSymbol();
  }
  // Sent after the lock's scope has ended. A directly connected slot may read symbol() at once,
  // which takes mutex_ again and would deadlock on a plain QMutex.
  emit symbolChanged();
  emit imageChanged();
}

QmlGeometry* QmlSymbolImage::geometry() const
{
  QMutexLocker lock(&mutex_);
  const Gavlin::Geometry copy = geometry_;
  lock.unlock();
  return QmlGeometryFactory::create(copy, nullptr);
}

void QmlSymbolImage::setGeometry(QmlGeometry* geometry)
{
  if (!geometry)
    return;
  {
    QMutexLocker lock(&mutex_);
    geometry_ = geometry->rtGeometry();
  }
  emit geometryChanged();
  emit imageChanged();
}

QColor QmlSymbolImage::backgroundColor() const
{
  QMutexLocker lock(&mutex_);
  return background_;
}

void QmlSymbolImage::setBackgroundColor(const QColor& color)
{
  {
    QMutexLocker lock(&mutex_);
    // Comparing and storing share one lock, so no other write can slip in between them.
    if (background_ == color)
      return;
    background_ = color;
  }
  emit backgroundColorChanged();
  emit imageChanged();
}

QSize QmlSymbolImage::defaultSize() const
{
  QMutexLocker lock(&mutex_);
  return defaultSize_;
}

void QmlSymbolImage::setDefaultSize(const QSize& size)
{
  {
    QMutexLocker lock(&mutex_);
    if (defaultSize_ == size)
      return;
    defaultSize_ = size;
  }
  emit defaultSizeChanged();
  emit imageChanged();
}

QImage QmlSymbolImage::draw(const QSize& requestedSize) const
{
  QMutexLocker lock(&mutex_);
  const Gavlin::Symbol symbol = symbol_;
  const Gavlin::Geometry geometry = geometry_;
  const QColor background = background_;
  const QSize fallback = defaultSize_;
  lock.unlock();
  // Each side is chosen separately: a request of 64 x 0 with a default size of 32 x 32 draws 64 x
  // 32, and an invalid QSize (-1 x -1) draws the default. The upper limit applies to the default
  // side as well.
  const auto side = [](int requested, int fallback_side) {
    return std::min(requested >= 1 ? requested : fallback_side, QmlImageProvider::max_requested_side);
  };
  return symbol.createSymbolImage(geometry, side(requestedSize.width(), fallback.width()),
                                  side(requestedSize.height(), fallback.height()), background);
}

QImage QmlSymbolImage::requestImage(const QString& name, QSize* size, const QSize& requestedSize)
{
  // Must match the name url() asks for, or the symbol would not be drawn.
  if (name != QLatin1String("image"))
    return defaultImage(name, size, requestedSize);
  const QImage image = draw(requestedSize);
  if (size)
    *size = image.size();
  return image;
}
