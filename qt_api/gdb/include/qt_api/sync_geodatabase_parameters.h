// What a replica synchronisation asks the feature service for: the
// replica, the generation it has reached, the direction, and per-layer
// entries; with the text conversions of the sync model and direction.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include "qt_api/layer_sync_info.h"
#include "qt_api/sync_direction.h"
#include "qt_api/value_record.h"

namespace Gavlin {

enum class SyncModel { Geodatabase = 0, Layer = 1 };

struct Sync_geodatabase_parameters_impl {
  QString replica_id;
  qint64 replica_server_generation = -1;
  SyncModel sync_model = SyncModel::Layer;
  // Both ways unless the caller narrows it, as the service itself assumes.
  SyncDirection sync_direction = SyncDirection::Bidirectional;
  QList<LayerSyncInfo> layer_sync_infos;
};

class SyncGeodatabaseParameters {
public:
  SyncGeodatabaseParameters();
  SyncGeodatabaseParameters(const SyncGeodatabaseParameters& other);
  SyncGeodatabaseParameters(SyncGeodatabaseParameters&& other) noexcept;
  SyncGeodatabaseParameters& operator=(const SyncGeodatabaseParameters& other);
  SyncGeodatabaseParameters& operator=(SyncGeodatabaseParameters&& other) noexcept;
  ~SyncGeodatabaseParameters();

  SyncDirection syncDirection() const;
  void setSyncDirection(SyncDirection direction);
  QList<LayerSyncInfo> layerSyncInfos() const;
  void setLayerSyncInfos(const QList<LayerSyncInfo>& infos);

  // True without layer entries; clear empties them only.
  bool isEmpty() const;
  void clear();

  QString toJson() const;
  void fromJson(const QString& json);
  // The "/synchronizeReplica" fields, without the upload id.
  QMap<QString, QVariant> generateRequestParams() const;

  // "perReplica", "perLayer"; empty for other values. Unknown text is
  // Geodatabase.
  static QString syncModelToString(SyncModel model);
  static SyncModel syncModelFromString(const QString& text);
  static QString syncDirectionToString(SyncDirection direction);
  static SyncDirection syncDirectionFromString(const QString& text);

  // For the geodatabase and the sync task.
  Sync_geodatabase_parameters_impl& getImpl() { return impl_.write(); }
  const Sync_geodatabase_parameters_impl& getImpl() const { return impl_.read(); }

private:
  Value_record<Sync_geodatabase_parameters_impl> impl_;
};

} // namespace Gavlin
