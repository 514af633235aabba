// Plain settings under the change rule, the renderer always set.
#include "qml_drawing_info.h"

#include <TorvikRuntimeLib/Symbology/qml_renderer.h>
#include <TorvikRuntimeLib/Symbology/qml_renderer_factory.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

QmlDrawingInfo::QmlDrawingInfo(QObject* parent) : QmlObject(parent), info_(new Gavlin::DrawingInfo(this)) {}

QmlDrawingInfo::QmlDrawingInfo(Gavlin::DrawingInfo* info, QObject* parent) : QmlObject(parent), info_(info) {}

QString QmlDrawingInfo::toJsonString() const { return info_ ? info_->toJson() : QString(); }

void QmlDrawingInfo::setJson(const QVariantMap& json) {
  if (info_)
    info_->fromJson(JsonUtility::toString(json));
  emit rendererChanged();
  emit scaleSymbolsChanged();
  emit showLabelsChanged();
  emit opacityChanged();
  emit labelingInfoChanged();
}

QmlRenderer* QmlDrawingInfo::renderer() const {
  return info_ ? QmlRendererFactory::create(info_->renderer(), nullptr) : nullptr;
}

void QmlDrawingInfo::setRenderer(QmlRenderer* renderer) {
  if (!renderer)
    setPropertyNullWarning(QStringLiteral("renderer"));
  if (info_)
    info_->setRenderer(renderer ? renderer->rtRenderer() : nullptr);
  emit rendererChanged();
}

void QmlDrawingInfo::setScaleSymbols(bool scale) {
  if (!info_ || scaleSymbols() == scale)
    return;
  info_->setScaleSymbols(scale);
  emit scaleSymbolsChanged();
}

void QmlDrawingInfo::setShowLabels(bool show) {
  if (!info_ || showLabels() == show)
    return;
  info_->setShowLabels(show);
  emit showLabelsChanged();
}

void QmlDrawingInfo::setOpacity(double opacity) {
  if (!info_ || static_cast<double>(info_->opacity()) == static_cast<double>(static_cast<float>(opacity)))
    return;
  info_->setOpacity(static_cast<float>(opacity));
  emit opacityChanged();
}
