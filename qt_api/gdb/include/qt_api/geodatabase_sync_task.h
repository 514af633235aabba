// Takes the data of a sync-enabled feature service offline: asks the
// service to create a replica as a server job, polls the job and downloads
// the replica file to the path the application chose; later synchronises
// it, and registers or unregisters it with the service. While a job runs its
// recovery folder on disk names it, so that generating again with equal
// parameters after an interruption continues the same server job.
// The task and its calls belong to the thread that owns it; every signal
// arrives there.
#pragma once

#include <QString>

#include "qt_api/generate_geodatabase_parameters.h"
#include "qt_api/geodatabase_feature_table_edit_errors.h"
#include "qt_api/geodatabase_sync_status_info.h"
#include "qt_api/object.h"
#include "qt_api/service_error.h"
#include "qt_api/sync_geodatabase_parameters.h"

namespace Gavlin {

class Geodatabase;
class Geodatabase_sync_task_impl;
class UserCredentials;

class GeodatabaseSyncTask : public Object {
  Q_OBJECT
public:
  explicit GeodatabaseSyncTask(QObject* parent = nullptr);
  GeodatabaseSyncTask(const QString& url, QObject* parent = nullptr);
  // The credentials stay the caller's.
  GeodatabaseSyncTask(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  // Jobs being polled end at their next status request as Cancelled and
  // running downloads are cancelled before the destructor waits.
  ~GeodatabaseSyncTask() override;

  QString url() const;
  UserCredentials* credentials() const;
  // Where recovery folders go; the first job sets it to the folder of its
  // output when it is empty.
  void setRecoveryDir(const QString& recoveryDir);
  QString recoveryDir() const;

  // A job being polled turns Cancelled at its next poll; a running
  // download stops at once.
  void cancelJob(const GeodatabaseSyncStatusInfo& status);
  // A geodatabase already at the path is replaced only once the new
  // replica has been downloaded whole. With useCachedJob a job saved in
  // the recovery folder for equal parameters is continued instead of
  // asking for a new one.
  void generateGeodatabase(const GenerateGeodatabaseParameters& parameters, const QString& geodatabasePath,
                           bool useCachedJob);

  // Exports the local edits, uploads them, has the service synchronise
  // the replica and imports what it sends back; a sync started again with
  // the same replica after an interruption skips the steps already done.
  // The geodatabase may be destroyed meanwhile: the step under way is
  // finished on its file, and the sync then ends with syncGeodatabaseError
  // "The geodatabase was closed during the sync.", to be continued by a
  // sync over the file opened again. A server delta that cannot be
  // downloaded ends it likewise.
  void syncGeodatabase(const SyncGeodatabaseParameters& parameters, Geodatabase* geodatabase);
  // Both wait for the service's answer.
  void registerGeodatabase(Geodatabase* geodatabase);
  void unregisterGeodatabase(Geodatabase* geodatabase);

  Geodatabase_sync_task_impl* getImpl() const { return impl_; }

signals:
  void geodatabaseStatus(const Gavlin::GeodatabaseSyncStatusInfo& status);
  void generateGeodatabaseComplete(const QString& geodatabasePath);
  void syncGeodatabaseComplete(Gavlin::GeodatabaseFeatureTableEditErrors* editResults);
  void geodatabaseError(const Gavlin::ServiceError& error, const QString& errorString);
  void generateGeodatabaseError(const Gavlin::ServiceError& error);
  void syncGeodatabaseError(const Gavlin::ServiceError& error);

private:
  void initConnections();
  Geodatabase_sync_task_impl* impl_;
};

} // namespace Gavlin
