// One sub-layer's entry in a map service's legend, as a layer hands it to
// QML: its id, name, type, scale range and swatches. Holds a copy of the
// entry. It serves no picture of its own; its swatches are served through
// the provider it was given.
#pragma once

#include <TorvikRuntimeLib/Core/qml_image_provider.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/layer_legend_info.h>

#include <QList>
#include <QQmlListProperty>

class QmlLegendItemInfo;

class QmlLayerLegendInfo : public QmlObject, public QmlImageSource {
  Q_OBJECT
  // The read-outs change only with a JSON write, which signals legendItemsChanged.
  Q_PROPERTY(int layerId READ layerId NOTIFY legendItemsChanged)
  Q_PROPERTY(QString layerName READ layerName NOTIFY legendItemsChanged)
  Q_PROPERTY(QString layerType READ layerType NOTIFY legendItemsChanged)
  Q_PROPERTY(double minScale READ minScale NOTIFY legendItemsChanged)
  Q_PROPERTY(double maxScale READ maxScale NOTIFY legendItemsChanged)
  Q_PROPERTY(QQmlListProperty<QmlLegendItemInfo> legendItems READ legendItems NOTIFY legendItemsChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlLayerLegendInfo(const Gavlin::LayerLegendInfo& legend = Gavlin::LayerLegendInfo(),
                              QObject* parent = nullptr);
  ~QmlLayerLegendInfo() override;

  int layerId() const { return legend_.layerId(); }
  QString layerName() const { return legend_.layerName(); }
  QString layerType() const { return legend_.layerType(); }
  double minScale() const { return legend_.minScale(); }
  double maxScale() const { return legend_.maxScale(); }
  // Item i is a new wrapper of a copy of the i-th swatch (a default one
  // outside the list), owned by the QML engine, served by this entry's
  // provider.
  QQmlListProperty<QmlLegendItemInfo> legendItems();
  QString toJsonString() const override { return legend_.toJson(); }
  // Rebuilds the entry, empties the swatch cache and signals legendItemsChanged.
  void setJson(const QVariantMap& json) override;

  QImage requestImage(const QString& name, QSize* size, const QSize& requestedSize) override
  {
    return defaultImage(name, size, requestedSize);
  }

signals:
  void legendItemsChanged();

private:
  const QList<Gavlin::LegendItemInfo>& cachedItems();
  static int itemCount_(QQmlListProperty<QmlLegendItemInfo>* list);
  static QmlLegendItemInfo* itemAt_(QQmlListProperty<QmlLegendItemInfo>* list, int index);

  Gavlin::LayerLegendInfo legend_;
  QList<Gavlin::LegendItemInfo> cache_;
};
