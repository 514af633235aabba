// A feature service layer's id, name and URL.
#include "qt_api/feature_layer_info.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

void FeatureLayerInfo::fromJson(const QString& json, const QString& url)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  id_ = map.value(QStringLiteral("id")).toInt();
  name_ = map.value(QStringLiteral("name")).toString();
  url_ = url;
}

FeatureLayerInfo* FeatureLayerInfo::clone(QObject* parent) const
{
  auto* copy = new FeatureLayerInfo(parent);
  copy->id_ = id_;
  copy->name_ = name_;
  copy->url_ = url_;
  return copy;
}

}  // namespace Gavlin
