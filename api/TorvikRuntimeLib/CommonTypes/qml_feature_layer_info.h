// The description of one layer of a feature service. It refers to the
// description its service information holds, and answers neutrally once
// that is gone.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/feature_layer_info.h>

#include <QPointer>

class QmlFeatureLayerInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(int featureLayerId READ featureLayerId NOTIFY layerInfoChanged)
  Q_PROPERTY(QString name READ name NOTIFY layerInfoChanged)
  Q_PROPERTY(QString url READ url NOTIFY layerInfoChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlFeatureLayerInfo(QObject* parent = nullptr);
  QmlFeatureLayerInfo(Gavlin::FeatureLayerInfo* info, QObject* parent);

  Gavlin::FeatureLayerInfo* rtFeatureLayerInfo() const { return info_.data(); }
  const QObject* rtObject() const override { return info_.data(); }
  QObject* rtObject() override { return info_.data(); }
  // Reads the layer's JSON at its own URL.
  void setJson(const QVariantMap& json) override;

  int featureLayerId() const { return info_ ? info_->featureLayerId() : -1; }
  QString name() const { return info_ ? info_->name() : QString(); }
  QString url() const { return info_ ? info_->url() : QString(); }

signals:
  void urlChanged();
  void layerInfoChanged();

private:
  QPointer<Gavlin::FeatureLayerInfo> info_;
};
