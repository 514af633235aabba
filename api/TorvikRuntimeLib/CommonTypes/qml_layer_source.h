// Where a redefined sub-layer takes its features from, as QML sees it: a
// data set of the service's workspaces or another of its layers. The kinds
// below say which API source they hold; this base only reads its type and
// JSON.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/layer_source.h>

class QmlLayerSource : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::LayerSourceType layerSourceType READ layerSourceType CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlLayerSource(QObject* parent = nullptr) : QmlObject(parent) {}

  virtual const Gavlin::LayerSource* rtLayerSource() const = 0;
  virtual Gavlin::LayerSource* rtLayerSource() = 0;
  const QObject* rtObject() const override { return rtLayerSource(); }
  QObject* rtObject() override { return rtLayerSource(); }

  // Without a source: no type and empty JSON.
  QmlEnums::LayerSourceType layerSourceType() const
  {
    const Gavlin::LayerSource* source = rtLayerSource();
    return static_cast<QmlEnums::LayerSourceType>(source ? source->layerSourceType() : Gavlin::LayerSourceTypeNone);
  }
  QString toJsonString() const override
  {
    const Gavlin::LayerSource* source = rtLayerSource();
    return source ? source->toJson() : QString();
  }
  // Rebuilds the source; the kinds' notify signals are not emitted.
  void setJson(const QVariantMap& json) override;
};
