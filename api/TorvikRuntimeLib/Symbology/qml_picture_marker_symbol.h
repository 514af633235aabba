// QML's picture marker: a picture given by URL, with an opacity. The
// picture itself is served to QML image elements through the image
// provider under the name "picture".
#pragma once

#include "qml_symbol.h"

#include <TorvikRuntimeLib/Core/qml_image_provider.h>

#include <qt_api/symbols/picture_marker_symbol.h>

#include <QMutex>
#include <QUrl>

class QmlPictureMarkerSymbol : public QmlMarkerSymbol, public QmlImageSource {
  Q_OBJECT
  Q_PROPERTY(double opacity READ opacity WRITE setOpacity NOTIFY opacityChanged)
  Q_PROPERTY(QUrl image READ image WRITE setImage NOTIFY imageChanged)

public:
  explicit QmlPictureMarkerSymbol(QObject* parent = nullptr);
  QmlPictureMarkerSymbol(const Gavlin::PictureMarkerSymbol& symbol, QObject* parent);
  ~QmlPictureMarkerSymbol() override;

  const Gavlin::MarkerSymbol& rtMarkerSymbol() const override { return symbol_; }
  Gavlin::MarkerSymbol& rtMarkerSymbol() override { return symbol_; }
  void emitAllChanged() override;

  double opacity() const { return symbol_.opacity(); }
  void setOpacity(double value);
  // The stored URL, else this object's provider URL of its picture.
  QUrl image();
  // An empty URL is stored but leaves the picture as it is.
  void setImage(const QUrl& url);

  QImage requestImage(const QString& name, QSize* size, const QSize& requestedSize) override;

signals:
  void widthChanged();
  void heightChanged();
  void opacityChanged();
  void imageChanged();

private:
  // The provider's thread reads the picture while QML may replace it.
  mutable QMutex mutex_;
  Gavlin::PictureMarkerSymbol symbol_;
  QUrl url_;
};
