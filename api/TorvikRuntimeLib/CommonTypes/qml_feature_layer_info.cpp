// A JSON write needs the layer's URL, as the service information's does.
#include "qml_feature_layer_info.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

QmlFeatureLayerInfo::QmlFeatureLayerInfo(QObject* parent)
    : QmlObject(parent), info_(new Gavlin::FeatureLayerInfo(this)) {}

QmlFeatureLayerInfo::QmlFeatureLayerInfo(Gavlin::FeatureLayerInfo* info, QObject* parent)
    : QmlObject(parent), info_(info) {}

void QmlFeatureLayerInfo::setJson(const QVariantMap& json) {
  if (!info_)
    return;
  if (info_->url().isEmpty()) {
    raiseError(QmlEnums::CategoryProperty, S_FROM_JSON_PROPERTY_REQUIRED.arg(QStringLiteral("url")));
    return;
  }
  info_->fromJson(JsonUtility::toString(json), info_->url());
  emit layerInfoChanged();
}
