// The URL QML wrote is kept beside the symbol: a web picture is fetched by
// the drawing layer, so the symbol has no picture to serve until then.
#include "qml_picture_marker_symbol.h"

#include <QMutexLocker>

QmlPictureMarkerSymbol::QmlPictureMarkerSymbol(QObject* parent) : QmlMarkerSymbol(parent), QmlImageSource(this) {}

QmlPictureMarkerSymbol::QmlPictureMarkerSymbol(const Gavlin::PictureMarkerSymbol& symbol, QObject* parent)
    : QmlMarkerSymbol(parent), QmlImageSource(this), symbol_(symbol)
{
}

QmlPictureMarkerSymbol::~QmlPictureMarkerSymbol() { unregisterImageSource(); }

void QmlPictureMarkerSymbol::emitAllChanged()
{
  QmlMarkerSymbol::emitAllChanged();
  emit widthChanged();
  emit heightChanged();
  emit opacityChanged();
  emit imageChanged();
}

void QmlPictureMarkerSymbol::setOpacity(double value)
{
  if (opacity() == value)
    return;
  {
    QMutexLocker lock(&mutex_);
    symbol_.setOpacity(value);
  }
  emit opacityChanged();
}

QUrl QmlPictureMarkerSymbol::image()
{
  if (!url_.isEmpty())
    return url_;
  return requestImageUrl(QStringLiteral("picture"));
}

void QmlPictureMarkerSymbol::setImage(const QUrl& url)
{
  url_ = url;
  if (!url.isEmpty()) {
    QMutexLocker lock(&mutex_);
    symbol_.setUrl(url);
  }
  emit imageChanged();
}

QImage QmlPictureMarkerSymbol::requestImage(const QString& name, QSize* size, const QSize& requestedSize)
{
  if (name != QLatin1String("picture"))
    return defaultImage(name, size, requestedSize);
  QImage picture;
  {
    QMutexLocker lock(&mutex_);
    picture = symbol_.image();
  }
  if (size)
    *size = picture.size();
  return picture;
}
