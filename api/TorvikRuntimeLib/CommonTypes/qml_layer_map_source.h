// A sub-layer drawn from another layer of the same map service, at an
// optional geodatabase version. Owned or referred to as the data source
// kind is.
#pragma once

#include "qml_layer_source.h"

#include <QPointer>

class QmlLayerMapSource : public QmlLayerSource {
  Q_OBJECT
  Q_PROPERTY(int layerId READ layerId WRITE setLayerId NOTIFY layerIdChanged)
  Q_PROPERTY(QString versionName READ versionName WRITE setVersionName NOTIFY versionNameChanged)

public:
  explicit QmlLayerMapSource(QObject* parent = nullptr);
  QmlLayerMapSource(Gavlin::LayerMapSource* source, QObject* parent);
  // Holds nothing when the source is of another kind.
  QmlLayerMapSource(Gavlin::LayerSource* source, QObject* parent);

  const Gavlin::LayerSource* rtLayerSource() const override { return source_.data(); }
  Gavlin::LayerSource* rtLayerSource() override { return source_.data(); }

  int layerId() const { return source_ ? source_->layerId() : -1; }
  void setLayerId(int id);
  QString versionName() const { return source_ ? source_->versionName() : QString(); }
  void setVersionName(const QString& name);

signals:
  void layerIdChanged();
  void versionNameChanged();

private:
  QPointer<Gavlin::LayerMapSource> source_;
};
