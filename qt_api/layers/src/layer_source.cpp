// The "source" member of a dynamic-layer definition read and written.
#include "qt_api/layer_source.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

LayerSource* LayerSource::clone(QObject* parent) const { return new LayerSource(parent); }

LayerSource* LayerMapSource::clone(QObject* parent) const
{
  auto* copy = new LayerMapSource(layer_id_, parent);
  copy->version_name_ = version_name_;
  return copy;
}

QVariantMap LayerMapSource::toVariantMap() const
{
  QVariantMap map;
  map.insert(QStringLiteral("type"), QStringLiteral("mapLayer"));
  map.insert(QStringLiteral("mapLayerId"), layer_id_);
  if (!version_name_.isEmpty())
    map.insert(QStringLiteral("gdbVersion"), version_name_);
  return map;
}

QString LayerMapSource::toJson() const { return variant_map_to_json(toVariantMap()); }

void LayerMapSource::fromVariantMap(const QVariantMap& map)
{
  bool ok = false;
  const int id = map.value(QStringLiteral("mapLayerId")).toInt(&ok);
  layer_id_ = ok ? id : 0;
  version_name_ = map.value(QStringLiteral("gdbVersion")).toString();
}

void LayerMapSource::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  fromVariantMap(map);
}

LayerSource* layer_source_from_map(const QVariantMap& map, QObject* parent, bool ignore_case)
{
  const Qt::CaseSensitivity cs = ignore_case ? Qt::CaseInsensitive : Qt::CaseSensitive;
  const QString type = map.value(QStringLiteral("type")).toString();
  if (type.compare(QLatin1String("mapLayer"), cs) == 0) {
    auto* source = new LayerMapSource(parent);
    source->fromVariantMap(map);
    return source;
  }
  return nullptr;
}

}  // namespace Gavlin
