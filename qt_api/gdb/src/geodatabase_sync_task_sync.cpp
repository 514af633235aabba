// Synchronising, registering and unregistering a replica. Each step of a
// sync is written to its recovery record before the next one starts, so
// that a sync started again after an interruption does not upload, submit
// or import twice; a step that failed late (acknowledging, writing the
// generations, downloading the server delta) keeps the record so that the
// next start retries it. So does a submitted job whose status could not
// be read: only the service's answer that the job failed, or that it knows
// no such job while no upload of it waits for acknowledgement, ends it,
// since a job that finishes after all has taken the uploaded edits. An
// import that
// committed is recorded as done whatever fails after it, so that no start
// applies the same delta again. The worker holds the geodatabase's open
// file, not the geodatabase: destroyed meanwhile, the geodatabase leaves
// the file open until the step under way is done, and the sync ends there
// with an error, resumable like any other interruption. The worker lets
// go of the file and tidies its recovery folder before the signal that
// ends a sync, so that its receiver may close, move or sync the file
// again at once.
#include "geodatabase_impl.h"
#include "geodatabase_sync_task_impl.h"
#include "sync_recovery_record.h"
#include "sync_task_support.h"

#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table_edit_errors.h"
#include "qt_api/json_conversion.h"
#include "qt_api/network_manager.h"
#include "qt_api/request_records.h"
#include "qt_api/service_error.h"
#include "qt_api/service_text.h"
#include "qt_api/url_query_item.h"

#include "geodatabase/database.h"
#include "geodatabase/table_definition.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>

namespace Gavlin {

using namespace sync_task;

namespace {

const QString sync_folder = QStringLiteral("SyncGeodatabaseRequest");
const QString parameters_file = QStringLiteral("SyncParameters");
const QString geodatabase_file = QStringLiteral("GeodatabaseFile");
const QString record_file = QStringLiteral("SyncProcessRecoveryInfo");
const QString sync_kind = QStringLiteral("sync");
const QString closed_message = QStringLiteral("The geodatabase was closed during the sync.");
// Kept in the record for a server delta the service says it does not have.
const QString not_served = QStringLiteral("not found");

// Beside the geodatabase, named by the moment.
QString exchange_file(const QString& geodatabase_path, const QString& prefix, const QString& suffix)
{
  return QFileInfo(geodatabase_path).canonicalPath() + QLatin1Char('/') + prefix +
         QString::number(QDateTime::currentMSecsSinceEpoch()) + suffix;
}

// The file's bytes told apart from others', empty when it cannot be read.
QString file_digest(const QString& path)
{
  QFile file(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
    return QString();
  return QString::fromLatin1(hash.result().toHex());
}

// The direction the file itself was made for. False, with the reason,
// when the file could not be read.
bool file_direction(const Replica_file& file, SyncDirection& direction, QString& error)
{
  try {
    direction = file.sync_parameters().syncDirection();
    return true;
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  } catch (...) {
    error = QStringLiteral("The replica information could not be read.");
  }
  return false;
}

} // namespace

void Geodatabase_sync_task_impl::report_sync_failure_(const QString& message)
{
  emit geodatabase_error(ServiceError(), QString());
  emit sync_geodatabase_error(ServiceError(-1, message, QString()));
}

bool Geodatabase_sync_task_impl::end_if_closed_(std::shared_ptr<Replica_file>& file)
{
  if (!file->closed)
    return false;
  file.reset();
  emit sync_geodatabase_error(ServiceError(-1, closed_message, QString()));
  return true;
}

void Geodatabase_sync_task_impl::on_upload_status(const Upload_response& response)
{
  GeodatabaseSyncStatusInfo status;
  Geodatabase_sync_status_info_impl& d = status.getImpl();
  d.status = GeodatabaseStatus::UploadingDelta;
  d.response_type = GeodatabaseResponseType::Data;
  d.delta_size = response.total_bytes();
  d.delta_upload_progress = response.uploaded_bytes();
  emit geodatabase_status(status);
}

QString Geodatabase_sync_task_impl::sync_recovery_folder(const SyncGeodatabaseParameters& parameters) const
{
  const QString name =
      folder_name_part(parameters.getImpl().replica_id) + QLatin1Char('-') + QString::number(qHash(url, 0));
  const QString base =
      QFileInfo(recovery_dir + QDir::separator() + sync_folder + QDir::separator() + name).absoluteFilePath();
  const QString text = parameters.toJson();
  return free_or_same_folder_(base, parameters_file, [&text](const QString& stored) { return stored == text; });
}

void Geodatabase_sync_task_impl::start_sync(const SyncGeodatabaseParameters& parameters, Geodatabase* geodatabase)
{
  if (!geodatabase) {
    emit sync_geodatabase_error(ServiceError(-1, QStringLiteral("The specified Geodatabase is null."), QString()));
    return;
  }
  if (recovery_dir.isEmpty())
    recovery_dir = QFileInfo(geodatabase->path()).canonicalPath();
  const QString folder = sync_recovery_folder(parameters);
  std::shared_ptr<Replica_file> file = geodatabase->getImpl()->file;
  futures_.add_future(QtConcurrent::run([this, parameters, file, folder]() mutable {
    if (!stopping_)
      run_sync_(parameters, file, folder);
  }));
}

void Geodatabase_sync_task_impl::run_sync_(const SyncGeodatabaseParameters& parameters,
                                           std::shared_ptr<Replica_file>& file, const QString& folder)
{
  const QDir dir(folder);
  if (!QFileInfo::exists(dir.filePath(record_file))) {
    const QFileInfo info(folder);
    const bool usable = (!info.exists() && !info.isSymLink() && QDir().mkpath(folder)) || is_recovery_folder_(folder);
    if (!usable || !write_text(dir.filePath(QLatin1String(recovery_folder_marker)), url) ||
        !write_text(dir.filePath(parameters_file), parameters.toJson()) ||
        !write_text(dir.filePath(geodatabase_file), file->path))
      qWarning() << "Unable to write the recovery folder" << folder << "; the sync cannot be resumed";
  }
  Sync_recovery_record record(dir.filePath(record_file));
  if (end_if_closed_(file))
    return;
  QString upload_id;
  if (parameters.syncDirection() != SyncDirection::Download)
    upload_id = submit_client_delta_(*file, record);
  else
    record.mark_uploaded(QString());
  if (end_if_closed_(file))
    return;
  GeodatabaseSyncStatusInfo status = send_sync_request_(parameters, upload_id, record);
  ServiceError unread;
  bool lost = false;
  if (status.status() != GeodatabaseStatus::Completed && status.status() != GeodatabaseStatus::CompletedWithErrors &&
      status.status() != GeodatabaseStatus::Cancelled)
    status = wait_for_job(poll_interval_ms, status.updateUrl(), status.jobId(), sync_kind, unread, &file->closed,
                          nullptr, &lost);
  if (status.status() == GeodatabaseStatus::Cancelled) {
    forget_job_(status.jobId());
    file.reset();
    emit geodatabase_status(status);
    return;
  }
  if (file->closed) {
    forget_job_(status.jobId());
    end_if_closed_(file);
    return;
  }
  if (!unread.isEmpty()) {
    // The service took the upload and may still finish the job: the
    // record keeps it submitted, so that the next start asks for its
    // status instead of uploading the same edits again. A job the service
    // says it does not know never finishes: resuming it would fail so at
    // every start. Its record goes, and the next start syncs afresh, once
    // no upload of it waits for acknowledgement: a job the service forgets
    // after it completed (or while no start polled it) answers alike, and
    // its edits, taken already, would go up a second time.
    forget_job_(status.jobId());
    file.reset();
    if (lost && (record.acknowledged || record.upload_id.isEmpty()))
      remove_recovery_folder(folder);
    emit geodatabase_error(unread, unread.message());
    emit sync_geodatabase_error(unread);
    return;
  }
  finish_sync_(status, parameters, file, record, folder);
}

QString Geodatabase_sync_task_impl::submit_client_delta_(Replica_file& file, Sync_recovery_record& record)
{
  QString path = record.client_delta_path;
  if (!record.created) {
    path = exchange_file(file.path, QStringLiteral("client_delta_"), QStringLiteral(".geodatabase"));
    if (file.has_local_edits()) {
      try {
        const auto& cache = file.cache;
        const auto connection = cache->lock_connection();
        cache->get_database()->create_delta_database(QFile::encodeName(path).toStdString(),
                                                     Wexo_ostrel::Geodatabase::Create_option::fail_existing, false);
      } catch (const std::exception& e) {
        qWarning() << "Unable to export the local edits:" << e.what();
        return QString();
      } catch (...) {
        return QString();
      }
    }
    record.mark_created(path);
  }
  if (record.uploaded)
    return record.upload_id;

  QFile delta(path);
  if (!delta.open(QIODevice::ReadOnly))
    return QString();
  auto* manager = new Network_manager;
  connect(manager, &Network_manager::upload_status, this, &Geodatabase_sync_task_impl::on_upload_status);
  const QString text = exchange_(*manager, Connect_message(0, QUrl(url), credentials, &delta, QStringLiteral("file"),
                                                           QStringLiteral("application/octet-stream"), true));
  manager->deleteLater();
  // Ended by the task's destruction: the delta stays, not yet uploaded, for
  // a resumed sync.
  if (stopping_)
    return QString();
  const ServiceError error = error_of(text);
  if (!error.isEmpty()) {
    emit geodatabase_error(error, QString());
    emit sync_geodatabase_error(error);
  }
  Upload_response response;
  response.from_json(text);
  QString upload_id = response.is_success() ? response.item_id() : QString();
  emit submit_upload_for_sync_job_complete(upload_id);
  delta.close();
  QFile::remove(path);
  record.mark_uploaded(upload_id);
  return upload_id;
}

GeodatabaseSyncStatusInfo Geodatabase_sync_task_impl::send_sync_request_(const SyncGeodatabaseParameters& parameters,
                                                                         const QString& upload_id,
                                                                         Sync_recovery_record& record)
{
  // The job id is the last segment of the status URL's path, empty after a
  // trailing slash.
  auto job_of = [](const QString& status_url) { return QUrl(status_url).path().split(QLatin1Char('/')).last(); };
  GeodatabaseSyncStatusInfo status;
  if (record.submitted) {
    // Listed again, so that cancelling and destroying the task reach it.
    status.setUpdateUrl(record.status_url);
    status.setJobId(job_of(record.status_url));
    QMutexLocker locker(&mutex_);
    active_jobs_.append(status.jobId());
    return status;
  }
  QUrl request_url(url + QStringLiteral("/synchronizeReplica"));
  add_request_fields(request_url, parameters.generateRequestParams());
  if (!upload_id.isEmpty())
    add_url_query_item(request_url, QStringLiteral("editsUploadId"), upload_id);
  const QString text = fetch_form_(request_url);
  if (stopping_) {
    // Ended by the task's destruction: not submitted, so a resumed sync
    // sends the request again.
    status.getImpl().status = GeodatabaseStatus::Cancelled;
    return status;
  }
  const ServiceError error = error_of(text);
  if (!error.isEmpty()) {
    emit sync_geodatabase_error(error);
    emit geodatabase_error(error, QString());
  }
  QVariantMap reply;
  json_to_variant_map(reply, text);
  const QString status_url = reply.value(QStringLiteral("statusUrl")).toString();
  status.setUpdateUrl(status_url);
  status.setJobId(job_of(status_url));
  {
    QMutexLocker locker(&mutex_);
    active_jobs_.append(status.jobId());
  }
  emit geodatabase_status(status);
  record.mark_submitted(status_url);
  return status;
}

QString Geodatabase_sync_task_impl::download_server_delta_(const GeodatabaseSyncStatusInfo& status, const QString& path,
                                                           bool& gone)
{
  bool cancelled = false;
  int http_status = 0;
  const QFileInfo downloaded = download_file_(status.jobId(), status.resultsUrl(), path, cancelled, &http_status);
  gone = http_status == 404 || http_status == 410;
  if (downloaded.exists() && !cancelled)
    return downloaded.absoluteFilePath();
  // A broken transfer keeps its part for a resume, which a later sync
  // never makes: its file has another name.
  QFile::remove(path);
  QFile::remove(path + QStringLiteral(".part"));
  if (!cancelled)
    throw Exception(QStringLiteral("Unable to download the server changes."));
  GeodatabaseSyncStatusInfo copy = status;
  copy.getImpl().status = GeodatabaseStatus::Cancelled;
  emit geodatabase_status(copy);
  return QString();
}

void Geodatabase_sync_task_impl::finish_sync_(const GeodatabaseSyncStatusInfo& status,
                                              const SyncGeodatabaseParameters& parameters,
                                              std::shared_ptr<Replica_file>& held, Sync_recovery_record& record,
                                              const QString& folder)
{
  forget_job_(status.jobId());
  if (status.status() != GeodatabaseStatus::Completed) {
    held.reset();
    remove_recovery_folder(folder);
    report_sync_failure_(QStringLiteral("Sync failed. Unable to import changes to server."));
    return;
  }
  Replica_file& file = *held;
  // Failures after the service took the sync: reported once the import
  // is done, and retried by the next start, as the record keeps them open.
  QStringList late_failures;
  if (!record.acknowledged) {
    SyncDirection direction = SyncDirection::Bidirectional;
    QString unreadable;
    if (!file_direction(file, direction, unreadable)) {
      late_failures.append(unreadable);
    } else if (direction == SyncDirection::Download) {
      emit geodatabase_error(ServiceError(), QStringLiteral("Unable to sync geodatabase"));
      emit sync_geodatabase_error(
          ServiceError(-1, QStringLiteral("Sync failed. Unable to acknowledge upload."), QString()));
    } else if (record.upload_id.isEmpty()) {
      // Nothing reached the service: edits exported into a delta that was
      // never uploaded stay local edits for the next sync.
      record.mark_acknowledged();
    } else {
      QString error;
      if (file.acknowledge_upload(&error))
        record.mark_acknowledged();
      else
        late_failures.append(error);
    }
  }
  // Failures told that leave nothing for the next start to do.
  QStringList told_failures;
  auto report_late_failures = [&] {
    for (const QString& failure : late_failures + told_failures)
      emit sync_geodatabase_error(ServiceError(-1, failure, QString()));
  };
  // A server delta that did not make it into the file, the same at two
  // starts in a row (a delta the file cannot take, whole and alike, or one
  // the service says it does not have), fails so at every start: the
  // record goes then, unless an upload of this sync waits for its
  // acknowledgement. The file's generations stay, so that the next sync
  // asks the service for the changes afresh.
  auto note_unimported = [&](const QString& what) {
    const bool nothing_waits = record.acknowledged || record.upload_id.isEmpty();
    if (!what.isEmpty() && what == record.unimported_delta && nothing_waits)
      remove_recovery_folder(folder);
    else
      record.mark_unimported(what);
  };
  GeodatabaseFeatureTableEditErrors* edit_errors = nullptr;
  if (status.responseType() == GeodatabaseResponseType::Edits && parameters.syncDirection() != SyncDirection::Upload &&
      !record.imported) {
    QString delta;
    // Ends the sync without completion; the next start downloads again.
    QString stopped;
    bool gone = false;
    try {
      delta = download_server_delta_(
          status, exchange_file(file.path, QStringLiteral("server_delta_"), QStringLiteral(".geodatabase")), gone);
    } catch (const std::exception& e) {
      stopped = QString::fromUtf8(e.what());
    } catch (...) {
      stopped = QStringLiteral("Unable to download the server changes.");
    }
    if (!delta.isEmpty() && file.closed) {
      QFile::remove(delta);
      stopped = closed_message;
    }
    if (!stopped.isEmpty()) {
      late_failures.append(stopped);
      held.reset();
      if (gone)
        note_unimported(not_served);
      report_late_failures();
      return;
    }
    if (!delta.isEmpty()) {
      QString unread_results;
      edit_errors = file.import_delta(delta, &unread_results);
      const QString digest = edit_errors ? QString() : file_digest(delta);
      QFile::remove(delta);
      if (!edit_errors) {
        // A delta the file cannot take, as one the service cut short or
        // that is no geodatabase, leaves the server's changes out: the
        // sync is not done, and the record keeps the import open for the
        // next start to download the job's result again.
        late_failures.append(QStringLiteral("Unable to import the server changes."));
        held.reset();
        note_unimported(digest);
        report_late_failures();
        return;
      }
      record.mark_imported();
      // Told, but nothing to retry: the delta is gone, and importing it
      // again is what the record prevents.
      if (!unread_results.isEmpty())
        told_failures.append(unread_results);
    }
  }
  if (status.responseType() == GeodatabaseResponseType::NoEdits ||
      parameters.syncDirection() == SyncDirection::Upload) {
    QString error;
    if (!file.apply_sync_status(status, &error))
      late_failures.append(error);
  }
  held.reset();
  if (late_failures.isEmpty())
    remove_recovery_folder(folder);
  report_late_failures();
  if (edit_errors)
    edit_errors->moveToThread(thread());
  emit sync_geodatabase_complete(edit_errors);
}

void Geodatabase_sync_task_impl::register_geodatabase(Geodatabase* geodatabase)
{
  if (!geodatabase || !geodatabase->isSyncEnabled()) {
    emit geodatabase_error(ServiceError(), QStringLiteral("Sync is not enabled on this Geodatabase."));
    return;
  }
  GenerateGeodatabaseParameters parameters;
  try {
    parameters = geodatabase->registerParameters();
  } catch (const std::exception& e) {
    emit geodatabase_error(ServiceError(), QString::fromUtf8(e.what()));
    return;
  }
  parameters.getImpl().set_data_format(QStringLiteral("json"));
  GeodatabaseSyncStatusInfo status = create_replica(parameters, true);
  if (status.responseType() == GeodatabaseResponseType::Info) {
    status.getImpl().status = GeodatabaseStatus::Completed;
    const QString path = exchange_file(geodatabase->path(), QStringLiteral("register_"), QStringLiteral(".json"));
    bool cancelled = false;
    try {
      const QFileInfo downloaded = download_file_(status.jobId(), status.updateUrl(), path, cancelled);
      QString text;
      if (downloaded.exists() && read_text(downloaded.absoluteFilePath(), text)) {
        GeodatabaseSyncStatusInfo registered;
        registered.fromJson(text);
        geodatabase->getImpl()->file->apply_sync_status(registered);
      }
    } catch (const std::exception& e) {
      emit geodatabase_error(ServiceError(), QString::fromUtf8(e.what()));
    }
    QFile::remove(path);
  } else {
    status.getImpl().status = GeodatabaseStatus::Failed;
  }
  emit geodatabase_status(status);
}

void Geodatabase_sync_task_impl::unregister_geodatabase(Geodatabase* geodatabase)
{
  if (!geodatabase) {
    emit geodatabase_error(ServiceError(), QStringLiteral("The specified Geodatabase is null."));
    return;
  }
  QString replica_id;
  try {
    replica_id = geodatabase->syncGeodatabaseParameters().getImpl().replica_id;
  } catch (const std::exception& e) {
    emit geodatabase_error(ServiceError(), QString::fromUtf8(e.what()));
    return;
  }
  QUrl request_url(url + QStringLiteral("/unRegisterReplica"));
  add_url_query_item(request_url, QStringLiteral("replicaID"), replica_id);
  const QString text = fetch_form_(request_url);
  const ServiceError error = error_of(text);
  if (!error.isEmpty())
    emit geodatabase_error(error, QString());
  GeodatabaseSyncStatusInfo status;
  status.fromJson(text);
  emit geodatabase_status(status);
}

} // namespace Gavlin
