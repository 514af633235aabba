// The sync task's workers and the REST exchange they share: replica
// requests, status polls and downloads. The mutex guards the job lists,
// the running exchanges and downloads; it is never held across a request.
// A worker that starts after the task began going ends at once: a wait for
// a worker the pool has not started yet runs it on the waiting thread, and
// its exchange's event loop would deliver that thread's posted events
// (the task's own deferred deletion among them) inside the destructor.
#pragma once

#include "qt_api/future_synchronizer.h"
#include "qt_api/generate_geodatabase_parameters.h"
#include "qt_api/geodatabase_sync_status_info.h"
#include "qt_api/object.h"
#include "qt_api/service_error.h"
#include "qt_api/sync_geodatabase_parameters.h"
#include "qt_api/upload_response.h"

#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace Gavlin {

class Geodatabase;
class GeodatabaseFeatureTableEditErrors;
class Connect_message;
class Network_manager;
class Replica_file;
class Sync_recovery_record;
class Server_file;
class UserCredentials;

class Geodatabase_sync_task_impl : public Object_impl {
  Q_OBJECT
public:
  Geodatabase_sync_task_impl(const QString& service_url, UserCredentials* given, QObject* parent);
  ~Geodatabase_sync_task_impl() override;

  void start_generate(const GenerateGeodatabaseParameters& parameters, const QString& path, bool use_cached_job);
  void cancel_job(const GeodatabaseSyncStatusInfo& status);

  // The recovery folder of a generate job: the first of "<n>", "<n>_2", …
  // under recovery_dir that is free or holds this task's job of equal
  // parameters.
  QString generate_recovery_folder(const GenerateGeodatabaseParameters& parameters) const;

  // One status request. False, with the reason in error, when its answer
  // was no status (see sync_task::read_job_status); status is then left
  // as it was. A job marked cancelled reads Cancelled either way. news is
  // the error last read beside a status the job goes on with (empty when
  // the last status came without one): the same again is not told again.
  bool poll_job_status(const QString& status_url, const QString& job_id, const QString& kind, Network_manager& manager,
                       GeodatabaseSyncStatusInfo& status, ServiceError& error, ServiceError& news);
  // What a wait for a job has already told its listeners of the job's
  // end, so that the caller does not tell it again.
  struct Told_end {
    bool status = false; // the final status
    bool error = false;  // the service's error
  };
  // Polls every interval_ms until the job reaches a final state, or
  // returns the last status read once abandoned is set. A poll that
  // brought no status is tried again at the same pace; after
  // failed_polls_allowed of them in a row the wait gives up, with the last
  // one's reason in unread (left empty otherwise) and the last status read:
  // the job may still run, so the caller keeps what resumes it. Unless
  // each of those polls was the service's answer that it knows no such
  // job (sync_task::is_job_unknown): then lost is set, and nothing is left
  // to resume.
  GeodatabaseSyncStatusInfo wait_for_job(int interval_ms, const QString& status_url, const QString& job_id,
                                         const QString& kind, ServiceError& unread,
                                         const std::atomic<bool>* abandoned = nullptr, Told_end* told = nullptr,
                                         bool* lost = nullptr);
  GeodatabaseSyncStatusInfo create_replica(const GenerateGeodatabaseParameters& parameters, bool register_existing);
  // The target path once the replica is in place there, else empty.
  QString download_replica(const QString& path, const GeodatabaseSyncStatusInfo& status);
  // Only folders this task made (they hold its marker) are removed, with
  // their parent when that is then empty; links are never followed.
  void remove_recovery_folder(const QString& folder);

  const QString url;
  UserCredentials* const credentials;
  QString recovery_dir;
  // Consecutive status requests of one job are at least this far apart.
  int poll_interval_ms = 5000;
  // A wait for a job gives up after this many status requests in a row
  // that brought no status.
  static constexpr int failed_polls_allowed = 10;

  static const char* const recovery_folder_marker;

  void start_sync(const SyncGeodatabaseParameters& parameters, Geodatabase* geodatabase);
  // Both block the caller's thread until the service answered.
  void register_geodatabase(Geodatabase* geodatabase);
  void unregister_geodatabase(Geodatabase* geodatabase);
  // recovery_dir/SyncGeodatabaseRequest/<replica id>-<hash of the URL>, or
  // a suffixed folder when that one holds another request.
  QString sync_recovery_folder(const SyncGeodatabaseParameters& parameters) const;

  // Returns once every worker started so far has ended; what they signalled
  // then waits in the caller's event queue. Lets a test rule out a late
  // signal without sleeping.
  void wait_for_workers() { futures_.wait_for_all(); }

signals:
  void geodatabase_status(const Gavlin::GeodatabaseSyncStatusInfo& status);
  void generate_geodatabase_complete(const QString& geodatabase);
  void submit_upload_for_sync_job_complete(const QString& uploadID);
  void sync_geodatabase_complete(Gavlin::GeodatabaseFeatureTableEditErrors* edit_results);
  void geodatabase_error(const Gavlin::ServiceError& error, const QString& error_string);
  void generate_geodatabase_error(const Gavlin::ServiceError& error);
  void sync_geodatabase_error(const Gavlin::ServiceError& error);

public slots:
  void on_upload_status(const Gavlin::Upload_response& response);

private:
  void run_generate_(const GenerateGeodatabaseParameters& parameters, const QString& path, const QString& folder,
                     bool use_cached_job);
  bool write_generate_folder_(const QString& folder, const GenerateGeodatabaseParameters& parameters,
                              const QString& path, const GeodatabaseSyncStatusInfo& status);
  bool is_recovery_folder_(const QString& folder) const;
  // The first of base, base_2, … that is free or is this task's folder
  // whose stored_file text same() accepts.
  QString free_or_same_folder_(const QString& base, const QString& stored_file,
                               const std::function<bool(const QString&)>& same) const;
  void report_generate_failure_(const QString& message);
  bool take_cancel_mark_(const QString& job_id);
  // The worker's hold on the file ends before the signal that ends the
  // sync.
  void run_sync_(const SyncGeodatabaseParameters& parameters, std::shared_ptr<Replica_file>& file,
                 const QString& folder);
  // True, with the hold ended and the error reported, when the
  // geodatabase of the file was destroyed.
  bool end_if_closed_(std::shared_ptr<Replica_file>& file);
  QString submit_client_delta_(Replica_file& file, Sync_recovery_record& record);
  GeodatabaseSyncStatusInfo send_sync_request_(const SyncGeodatabaseParameters& parameters, const QString& upload_id,
                                               Sync_recovery_record& record);
  // Given the job's end as the service answered it. The recovery folder
  // is removed unless a step failed that a resumed sync should try again.
  void finish_sync_(const GeodatabaseSyncStatusInfo& status, const SyncGeodatabaseParameters& parameters,
                    std::shared_ptr<Replica_file>& held, Sync_recovery_record& record, const QString& folder);
  // The downloaded file, or empty when cancelled; throws when the file did
  // not arrive, with gone set when the service answered that it has no
  // such file (HTTP 404 or 410).
  QString download_server_delta_(const GeodatabaseSyncStatusInfo& status, const QString& path, bool& gone);
  void report_sync_failure_(const QString& message);
  // A result file of the job to the path, listed for cancelJob meanwhile;
  // the HTTP status of its last answer in http_status when given.
  QFileInfo download_file_(const QString& job_id, const QString& result_url, const QString& path, bool& cancelled,
                           int* http_status = nullptr);
  void forget_job_(const QString& job_id);
  // The service's answer to a form request of the task, sent with the
  // task's credentials on a manager of its own; empty when no manager
  // could start.
  QString fetch_form_(const QUrl& request_url);
  // Every request of the task goes through here, on the calling thread's
  // manager: it is listed while it runs, so that the task's destruction
  // ends it with an error, and refused once the task is going.
  QString exchange_(Network_manager& manager, const Connect_message& message);

  // Set under the mutex, so that no exchange is listed after the
  // destructor ended the listed ones.
  std::atomic<bool> stopping_{false};
  QMutex mutex_;
  QList<Network_manager*> exchanges_;
  QStringList active_jobs_;
  QStringList cancelled_jobs_;
  QMap<QString, std::shared_ptr<Server_file>> downloads_;
  // Last: destroyed first, so workers end before what they read.
  Future_synchronizer futures_;
};

} // namespace Gavlin
