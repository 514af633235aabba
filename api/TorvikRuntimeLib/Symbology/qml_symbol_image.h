// A symbol drawn on a geometry, served to QML image elements through the
// image provider under the name "image". Every change of what is drawn
// emits imageChanged, which tells QML to fetch url again.
#pragma once

#include <TorvikRuntimeLib/Core/qml_image_provider.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/geometry/geometry.h>
#include <qt_api/symbols/symbol.h>

#include <QColor>
#include <QMutex>
#include <QSize>
#include <QUrl>

class QmlGeometry;
class QmlSymbol;

class QmlSymbolImage : public QmlObject, public QmlImageSource {
  Q_OBJECT
  Q_PROPERTY(QUrl url READ url NOTIFY imageChanged)
  Q_PROPERTY(QmlSymbol* symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
  Q_PROPERTY(QmlGeometry* geometry READ geometry WRITE setGeometry NOTIFY geometryChanged)
  Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
  Q_PROPERTY(QSize defaultSize READ defaultSize WRITE setDefaultSize NOTIFY defaultSizeChanged)

public:
  explicit QmlSymbolImage(QObject* parent = nullptr);
  QmlSymbolImage(const Gavlin::Symbol& symbol, const Gavlin::Geometry& geometry, const QColor& backgroundColor,
                 QObject* parent);
  ~QmlSymbolImage() override;

  QUrl url();
  // New wrappers owned by the QML engine, over copies.
  QmlSymbol* symbol() const;
  void setSymbol(QmlSymbol* symbol);
  QmlGeometry* geometry() const;
  void setGeometry(QmlGeometry* geometry);
  QColor backgroundColor() const;
  void setBackgroundColor(const QColor& color);
  QSize defaultSize() const;
  void setDefaultSize(const QSize& size);

  // The image at the requested size, each side below 1 taken from the
  // default size and above the provider's limit capped to it.
  QImage draw(const QSize& requestedSize) const;
  QImage requestImage(const QString& name, QSize* size, const QSize& requestedSize) override;

signals:
  void imageChanged();
  void symbolChanged();
  void geometryChanged();
  void backgroundColorChanged();
  void defaultSizeChanged();

private:
  // The provider draws on its own thread from these values.
  mutable QMutex mutex_;
  Gavlin::Symbol symbol_;
  Gavlin::Geometry geometry_;
  QColor background_{0, 0, 0, 0};
  QSize defaultSize_{72, 72};
};
