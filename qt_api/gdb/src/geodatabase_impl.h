// The private side of a local geodatabase: the open feature cache, the
// tables made over its sources, and the file operations of a sync.
#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <memory>

#include "map_renderer/feature_cache.h"

#include "qt_api/object.h"

namespace Gavlin {

class Geodatabase;
class GeodatabaseFeatureTable;
class GeodatabaseFeatureTableEditErrors;
class GeodatabaseSyncStatusInfo;
class SyncGeodatabaseParameters;

// The open file as a sync works on it. A sync worker holds one of its own,
// so that the cache it writes stays alive until the worker is done with
// it, whenever the geodatabase that opened it is destroyed; `closed` tells
// the worker that this happened, and it stops before its next step.
class Replica_file {
public:
  using Feature_cache = Wexo_ostrel::Map_renderer::Feature_cache;

  Replica_file(std::shared_ptr<Feature_cache> cache, const QString& path);

  // False when not open or when the edits cannot be read.
  bool has_local_edits() const;
  // The defaults when not open. A failing read throws.
  SyncGeodatabaseParameters sync_parameters() const;
  // Tells the file that its last uploaded client delta was accepted. False
  // (with the reason in error) when the file could not record it, so that
  // a sync is not reported as done.
  bool acknowledge_upload(QString* error = nullptr);
  // Stores the replica id and the server generations of a finished job.
  // False (with the reason in error) when the file could not take them.
  bool apply_sync_status(const GeodatabaseSyncStatusInfo& status, QString* error = nullptr);
  // Applies a downloaded server delta: the rows it refused and the
  // service's failed results of the upload as edit errors, without parent,
  // or null when the delta could not be applied (the file is as it was).
  // Once applied, a failure to read the service's results is no failed
  // import: it leaves them out and says why in unread_results.
  GeodatabaseFeatureTableEditErrors* import_delta(const QString& delta_path, QString* unread_results = nullptr);

  const std::shared_ptr<Feature_cache> cache;
  const QString path;
  std::atomic<bool> closed{false};
};

class Geodatabase_impl : public Object_impl {
  Q_OBJECT
public:
  using Feature_cache = Wexo_ostrel::Map_renderer::Feature_cache;

  Geodatabase_impl(const QString& path, bool advanced_symbology, QObject* parent = nullptr);
  // Over a cache that is open already.
  Geodatabase_impl(std::shared_ptr<Feature_cache> cache, const QString& path, QObject* parent = nullptr);
  ~Geodatabase_impl() override;

  // The tables are made on first need; public_object is the geodatabase
  // they belong to.
  const QList<GeodatabaseFeatureTable*>& tables(Geodatabase* public_object);

  QString path;
  bool advanced_symbology = false;
  std::shared_ptr<Feature_cache> feature_cache;
  QList<GeodatabaseFeatureTable*> table_list;
  // Over the same cache; marked closed when this geodatabase goes.
  std::shared_ptr<Replica_file> file;
};

} // namespace Gavlin
