// Layer entries of replica synchronisation requests.
#include "qt_api/layer_sync_info.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

LayerSyncInfo::LayerSyncInfo() = default;
LayerSyncInfo::LayerSyncInfo(const LayerSyncInfo& other) = default;
LayerSyncInfo::LayerSyncInfo(LayerSyncInfo&& other) noexcept = default;
LayerSyncInfo& LayerSyncInfo::operator=(const LayerSyncInfo& other) = default;
LayerSyncInfo& LayerSyncInfo::operator=(LayerSyncInfo&& other) noexcept = default;
LayerSyncInfo::~LayerSyncInfo() = default;

int LayerSyncInfo::layerId() const { return impl_.read().layer_id; }
void LayerSyncInfo::setLayerId(int id) { impl_.write().layer_id = id; }
SyncDirection LayerSyncInfo::syncDirection() const { return impl_.read().sync_direction; }
void LayerSyncInfo::setSyncDirection(SyncDirection direction) { impl_.write().sync_direction = direction; }

QString LayerSyncInfo::toJson() const
{
  const Layer_sync_info_impl& d = impl_.read();
  QVariantMap map;
  map.insert(QStringLiteral("id"), d.layer_id);
  map.insert(QStringLiteral("serverGen"), d.server_generation);
  map.insert(QStringLiteral("clientGen"), d.client_generation);
  map.insert(QStringLiteral("syncDirection"), sync_direction_to_string(d.sync_direction));
  return variant_map_to_json(map);
}

void LayerSyncInfo::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  Layer_sync_info_impl& d = impl_.write();
  d.layer_id = variant_to_int(map.value(QStringLiteral("id")));
  d.client_generation = variant_to_int(map.value(QStringLiteral("clientGen")));
  d.server_generation = variant_to_qint64(map.value(QStringLiteral("serverGen")));
  const QString direction = map.value(QStringLiteral("syncDirection")).toString();
  if (!direction.isEmpty())
    d.sync_direction = sync_direction_from_string(direction);
}

bool LayerSyncInfo::isEmpty() const
{
  const Layer_sync_info_impl& d = impl_.read();
  return d.layer_id == -1 && d.server_generation == 0 && d.client_generation == 0;
}

void LayerSyncInfo::clear()
{
  Layer_sync_info_impl& d = impl_.write();
  d.layer_id = -1;
  d.server_generation = 0;
  d.client_generation = 0;
}

bool LayerSyncInfo::operator==(const LayerSyncInfo& other) const { return toJson() == other.toJson(); }

} // namespace Gavlin
