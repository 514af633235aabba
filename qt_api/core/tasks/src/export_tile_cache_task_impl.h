// The export task's workers. The mutex guards the job lists, the running
// package or tree downloads and the recovery folders this task made; it is
// never held across a request.
#pragma once

#include "qt_api/export_tile_cache_task.h"
#include "qt_api/future_synchronizer.h"
#include "qt_api/map_service_info.h"
#include "qt_api/user_credentials.h"

#include <QMap>
#include <QMutex>
#include <QSet>

#include <atomic>
#include <memory>

namespace Gavlin {

class Server_file;
class Server_folder;

class Export_tile_cache_task_impl : public Object_impl {
  Q_OBJECT
public:
  Export_tile_cache_task_impl(const QString& service_url, UserCredentials* given, QObject* parent);
  ~Export_tile_cache_task_impl() override;

  void start_export(const ExportTileCacheParameters& parameters, const QString& path);
  void start_estimate(const ExportTileCacheParameters& parameters);

  // The job folder of these parameters: the first of "<hash>", "<hash>_2", …
  // that is free or holds a job of exactly these parameters.
  QString job_folder_for(const ExportTileCacheParameters& parameters) const;
  // The service's levels inside the parameters' range, as "levels" is sent.
  QString resolve_levels(const ExportTileCacheParameters& parameters);

  QString url;
  UserCredentials* credentials;
  QString recovery_dir;
  // Consecutive status requests of one job are at least this far apart.
  int poll_interval_ms = 5000;

  static const char* const job_folder_marker;

signals:
  void tile_cache_job_status(const Gavlin::ExportTileCacheStatus& status);
  void export_tile_cache_complete(const QString& path);
  void export_tile_cache_error(const QStringList& error_list);
  void estimate_tile_cache_size_complete(qint64 size);

private:
  void run_export_(const ExportTileCacheParameters& parameters, const QString& path, const QString& job_folder);
  void run_estimate_(const ExportTileCacheParameters& parameters);
  QString fetch_(const QUrl& request_url);
  ExportTileCacheStatus submit_(const ExportTileCacheParameters& parameters, bool estimate);
  GPJobResource fetch_status_(const QString& job_id, bool estimate);
  GPJobResource poll_(const QString& job_id, bool estimate);
  std::shared_ptr<Server_folder> export_result_(const GPJobResource& job);
  bool download_(const std::shared_ptr<Server_folder>& folder, const QString& path, const QString& job_id,
                 QString& local_path);
  bool write_job_folder_(const QString& job_folder, const ExportTileCacheParameters& parameters, const QString& path,
                         const ExportTileCacheStatus& status);
  void remove_job_folder_(const QString& job_folder);
  QString operation_url_(bool estimate) const;

  std::atomic<bool> stopping_{false};
  mutable QMutex service_info_mutex_;
  MapServiceInfo service_info_;
  QMutex mutex_;
  QStringList submitted_jobs_;
  QStringList cancelled_jobs_;
  QMap<QString, std::shared_ptr<Server_file>> downloads_;
  QSet<QString> created_recovery_dirs_;
  // Last: destroyed first, so workers end before what they read.
  Future_synchronizer futures_;
};

} // namespace Gavlin
