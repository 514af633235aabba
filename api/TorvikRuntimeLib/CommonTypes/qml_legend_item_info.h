// One swatch of a map service's legend: its label, the values it stands for
// and its picture, which QML image elements fetch through the image
// provider under the name "legendItem". Holds a copy of the item.
#pragma once

#include <TorvikRuntimeLib/Core/qml_image_provider.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/layer_legend_info.h>

#include <QMutex>
#include <QStringList>
#include <QUrl>

class QmlLegendItemInfo : public QmlObject, public QmlImageSource {
  Q_OBJECT
  Q_PROPERTY(QString contentType READ contentType CONSTANT)
  Q_PROPERTY(QString label READ label CONSTANT)
  Q_PROPERTY(QStringList values READ values CONSTANT)
  Q_PROPERTY(QUrl image READ image CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlLegendItemInfo(const Gavlin::LegendItemInfo& item = Gavlin::LegendItemInfo(), QObject* parent = nullptr);
  ~QmlLegendItemInfo() override;

  QString contentType() const;
  QString label() const;
  QStringList values() const;
  // The provider URL of the item's picture.
  QUrl image();
  QString toJsonString() const override;
  // Rebuilds the held item; no signal.
  void setJson(const QVariantMap& json) override;

  // "legendItem" gives the item's picture; any other name the default image.
  QImage requestImage(const QString& name, QSize* size, const QSize& requestedSize) override;

private:
  // The provider reads the item on its own thread.
  mutable QMutex mutex_;
  Gavlin::LegendItemInfo item_;
};
