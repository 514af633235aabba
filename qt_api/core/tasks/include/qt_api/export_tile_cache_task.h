// Exports part of a tiled map service's cache to the device: submits the
// service's export-tiles job, polls it and reports each status, and
// downloads the tile package or the cache folder it made. While a job runs
// its recovery folder on disk names it, so that an export started again
// with the same parameters after an interruption resumes the same job.
// The task and its calls belong to the thread that owns it; every signal
// arrives there.
#pragma once

#include <QString>
#include <QStringList>

#include "qt_api/export_tile_cache_parameters.h"
#include "qt_api/export_tile_cache_status.h"
#include "qt_api/object.h"

namespace Gavlin {

class Export_tile_cache_task_impl;
class UserCredentials;

class ExportTileCacheTask : public Object {
  Q_OBJECT
public:
  explicit ExportTileCacheTask(QObject* parent = nullptr);
  ExportTileCacheTask(const QString& url, QObject* parent = nullptr);
  ExportTileCacheTask(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  // Polling workers end at their next status request (reported Cancelled)
  // and package downloads are cancelled before the destructor waits.
  ~ExportTileCacheTask() override;

  QString url() const;
  UserCredentials* credentials() const;
  // Where recovery folders go; the first export sets it to the folder of
  // its output path when it is empty.
  void setRecoveryDir(const QString& recoveryDir);
  QString recoveryDir() const;

  void exportTileCache(const ExportTileCacheParameters& parameters, const QString& path);
  void estimateTileCacheSize(const ExportTileCacheParameters& parameters);

  Export_tile_cache_task_impl* getImpl() const { return impl_; }

signals:
  void tileCacheJobStatus(const Gavlin::ExportTileCacheStatus& status);
  void exportTileCacheComplete(const QString& path);
  void exportTileCacheError(const QStringList& errors);
  void estimateTileCacheSizeComplete(qint64 size);

private:
  void initConnections();
  Export_tile_cache_task_impl* impl_;
};

} // namespace Gavlin
