// One layer's entry in a replica synchronisation request: the layer, the
// generations the server and this client have reached, and the direction.
#pragma once

#include <QString>

#include "qt_api/sync_direction.h"
#include "qt_api/value_record.h"

namespace Gavlin {

struct Layer_sync_info_impl {
  int layer_id = -1;
  // Set by the sync task from the replica's state; no public setter.
  qint64 server_generation = 0;
  int client_generation = 0;
  // The service's own default when a request leaves it open.
  SyncDirection sync_direction = SyncDirection::Bidirectional;
};

class LayerSyncInfo {
public:
  LayerSyncInfo();
  LayerSyncInfo(const LayerSyncInfo& other);
  LayerSyncInfo(LayerSyncInfo&& other) noexcept;
  LayerSyncInfo& operator=(const LayerSyncInfo& other);
  LayerSyncInfo& operator=(LayerSyncInfo&& other) noexcept;
  ~LayerSyncInfo();

  int layerId() const;
  void setLayerId(int id);
  SyncDirection syncDirection() const;
  void setSyncDirection(SyncDirection direction);

  // {"clientGen", "id", "serverGen", "syncDirection"}
  QString toJson() const;
  // An absent or empty "syncDirection" keeps the direction.
  void fromJson(const QString& json);
  // The direction is not consulted.
  bool isEmpty() const;
  // The direction stays.
  void clear();
  // Equal JSON texts.
  bool operator==(const LayerSyncInfo& other) const;
  bool operator!=(const LayerSyncInfo& other) const { return !(*this == other); }

  // For the sync task.
  Layer_sync_info_impl& getImpl() { return impl_.write(); }

private:
  Value_record<Layer_sync_info_impl> impl_;
};

} // namespace Gavlin
