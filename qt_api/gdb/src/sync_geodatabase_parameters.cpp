// The fields of a replica synchronisation request and their JSON form.
#include "qt_api/sync_geodatabase_parameters.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

// Holds what a replica synchronisation asks for and gives it out in two forms: toJson writes a
// JSON text that fromJson reads back, and generateRequestParams gives the named fields of a sync
// request. All of them share one state, read through impl_.read() and changed through
// impl_.write(). Both forms take their layers from layer_entries and their direction from the same
// converter, so the JSON and the request use the same words.
SyncGeodatabaseParameters::SyncGeodatabaseParameters() = default;
SyncGeodatabaseParameters::SyncGeodatabaseParameters(const SyncGeodatabaseParameters& other) = default;
SyncGeodatabaseParameters::SyncGeodatabaseParameters(SyncGeodatabaseParameters&& other) noexcept = default;
SyncGeodatabaseParameters& SyncGeodatabaseParameters::operator=(const SyncGeodatabaseParameters& other) = default;
SyncGeodatabaseParameters& SyncGeodatabaseParameters::operator=(SyncGeodatabaseParameters&& other) noexcept = default;
SyncGeodatabaseParameters::~SyncGeodatabaseParameters() = default;

SyncDirection SyncGeodatabaseParameters::syncDirection() const { return impl_.read().sync_direction; }
void SyncGeodatabaseParameters::setSyncDirection(SyncDirection direction) { impl_.write().sync_direction = direction; }
QList<LayerSyncInfo> SyncGeodatabaseParameters::layerSyncInfos() const { return impl_.read().layer_sync_infos; }
void SyncGeodatabaseParameters::setLayerSyncInfos(const QList<LayerSyncInfo>& infos)
{
  impl_.write().layer_sync_infos = infos;
}

// Emptiness is a matter of the layer list alone, and clear() empties just that list: replica id,
// generation, direction and model keep their values and do not count.
bool SyncGeodatabaseParameters::isEmpty() const { return impl_.read().layer_sync_infos.isEmpty(); }
void SyncGeodatabaseParameters::clear() { impl_.write().layer_sync_infos.clear(); }

namespace {

QVariantList layer_entries(const QList<LayerSyncInfo>& infos)
{
  QVariantList list;
  for (const LayerSyncInfo& info : infos) {
    QVariantMap entry;
    // The layer's own JSON is turned into a map, so that it nests as an object in the outer JSON
    // and not as a quoted text.
    json_to_variant_map(entry, info.toJson());
    list.append(entry);
  }
  return list;
}

} // namespace

QString SyncGeodatabaseParameters::toJson() const
{
  const Sync_geodatabase_parameters_impl& d = impl_.read();
  QVariantMap map;
  map.insert(QStringLiteral("replicaID"), d.replica_id);
  map.insert(QStringLiteral("replicaServerGen"), d.replica_server_generation);
  map.insert(QStringLiteral("syncDirection"), syncDirectionToString(d.sync_direction));
  map.insert(QStringLiteral("syncModel"), syncModelToString(d.sync_model));
  if (!d.layer_sync_infos.isEmpty())
    map.insert(QStringLiteral("syncLayers"), layer_entries(d.layer_sync_infos));
  return variant_map_to_json(map);
}

void SyncGeodatabaseParameters::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  Sync_geodatabase_parameters_impl& d = impl_.write();
  // A key the JSON lacks reads as an invalid QVariant: the id becomes empty, and the model,
  // converted from an empty text, becomes Geodatabase.
  d.replica_id = map.value(QStringLiteral("replicaID")).toString();
  d.replica_server_generation = variant_to_qint64(map.value(QStringLiteral("replicaServerGen")));
  d.sync_direction = syncDirectionFromString(map.value(QStringLiteral("syncDirection")).toString());
  d.sync_model = syncModelFromString(map.value(QStringLiteral("syncModel")).toString());
  // Absent and empty differ: without the key the present layers stay, while an empty array
  // replaces them with an empty list.
  const auto layers = map.constFind(QStringLiteral("syncLayers"));
  if (layers == map.constEnd())
    return;
  QList<LayerSyncInfo> infos;
  for (const QVariant& entry : layers->toList()) {
    LayerSyncInfo info;
    info.fromJson(variant_to_json(entry));
    // Entries that read as empty are dropped, so three entries of which one is empty give two
    // layers.
    if (!info.isEmpty())
      infos.append(info);
  }
  d.layer_sync_infos = infos;
}

// Unlike toJson, this leaves out syncModel, and the generation goes as decimal text.
QMap<QString, QVariant> SyncGeodatabaseParameters::generateRequestParams() const
{
  const Sync_geodatabase_parameters_impl& d = impl_.read();
  QMap<QString, QVariant> fields;
  fields.insert(QStringLiteral("async"), QStringLiteral("true"));
  fields.insert(QStringLiteral("dataFormat"), QStringLiteral("sqlite"));
  fields.insert(QStringLiteral("editsUploadFormat"), QStringLiteral("sqlite"));
  fields.insert(QStringLiteral("replicaID"), d.replica_id);
  // Per-layer replicas carry their generations in the layer entries.
  if (d.sync_model == SyncModel::Geodatabase)
    fields.insert(QStringLiteral("replicaServerGen"), QString::number(d.replica_server_generation));
  fields.insert(QStringLiteral("syncDirection"), syncDirectionToString(d.sync_direction));
  if (!d.layer_sync_infos.isEmpty())
    fields.insert(QStringLiteral("syncLayers"), layer_entries(d.layer_sync_infos));
  return fields;
}

QString SyncGeodatabaseParameters::syncModelToString(SyncModel model)
{
  switch (model) {
  case SyncModel::Geodatabase:
    return QStringLiteral("perReplica");
  case SyncModel::Layer:
    return QStringLiteral("perLayer");
  }
  // Reached just by a value that neither case names.
  return QString();
}

SyncModel SyncGeodatabaseParameters::syncModelFromString(const QString& text)
{
  // The match is exact and case-sensitive: "perLayer" gives Layer, while "perlayer" or an empty
  // text gives Geodatabase.
  return text == QLatin1String("perLayer") ? SyncModel::Layer : SyncModel::Geodatabase;
}

QString SyncGeodatabaseParameters::syncDirectionToString(SyncDirection direction)
{
  return sync_direction_to_string(direction);
}

SyncDirection SyncGeodatabaseParameters::syncDirectionFromString(const QString& text)
{
  return sync_direction_from_string(text);
}

} // namespace Gavlin
