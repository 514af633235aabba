// Generating a geodatabase: the replica request, the job's polls, and the
// download that replaces the target only once the whole replica is there.
// A recovery folder is trusted (reused or removed) only when it holds this
// task's marker naming the same service, and its walk never follows a link.
#include "geodatabase_sync_task_impl.h"
#include "sync_task_support.h"

#include "qt_api/geodatabase_sync_task.h"
#include "qt_api/directory_removal.h"
#include "qt_api/json_conversion.h"
#include "qt_api/network_manager.h"
#include "qt_api/request_records.h"
#include "qt_api/server_file.h"
#include "qt_api/service_text.h"
#include "qt_api/torvik_runtime.h"
#include "qt_api/url_query_item.h"
#include "qt_api/user_credentials.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

namespace Gavlin {

const char* const Geodatabase_sync_task_impl::recovery_folder_marker = ".gavlin_replica_job";

using namespace sync_task;

namespace {

const QString generate_folder = QStringLiteral("GenerateGeodatabaseRequest");
const QString status_file = QStringLiteral("GeodatabaseSyncStatusInfo");
const QString parameters_file = QStringLiteral("RequestParameters");
const QString path_file = QStringLiteral("GeodatbasePath");
const QString generate_kind = QStringLiteral("generate");
// Folders of other jobs under one name, tried before giving up on resuming.
constexpr int max_recovery_candidates = 1000;

// The saved request as it decides the replica: "clientTime" is the moment
// of the request, not part of what was asked.
QVariantMap request_key(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  map.remove(QStringLiteral("clientTime"));
  return map;
}

// A name of our own beside the target: a file of the server's choosing
// never lands in the user's folder, and nothing there is overwritten.
QString temporary_download_path(const QString& target)
{
  const QFileInfo info(target);
  return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QLatin1Char('.') +
                                     QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".download"));
}

// The job ended other than completed: an error the service gave with its
// status is why.
bool ends_with_error(GeodatabaseStatus status) { return is_final(status) && status != GeodatabaseStatus::Completed; }

// The same word of the service, as it repeats one at each poll.
bool same_error(const ServiceError& one, const ServiceError& other)
{
  return one.code() == other.code() && one.message() == other.message() && one.details() == other.details();
}

void remove_download(const QString& temporary)
{
  QFile::remove(temporary);
  QFile::remove(temporary + QStringLiteral(".part"));
}

} // namespace

Geodatabase_sync_task_impl::Geodatabase_sync_task_impl(const QString& service_url, UserCredentials* given,
                                                       QObject* parent)
    : Object_impl(parent), url(service_url), credentials(given ? given : new UserCredentials(this))
{
}

Geodatabase_sync_task_impl::~Geodatabase_sync_task_impl()
{
  {
    QMutexLocker locker(&mutex_);
    stopping_ = true;
    cancelled_jobs_.append(active_jobs_);
    for (const auto& download : downloads_)
      download->cancel();
    // Each on its worker's thread, inside the exchange's event loop. A
    // manager that goes first takes the call with it.
    for (Network_manager* manager : exchanges_)
      QMetaObject::invokeMethod(
          manager, [manager] { manager->abort_exchanges(); }, Qt::QueuedConnection);
  }
  // The futures, the last member, wait for the workers before the rest goes.
}

void Geodatabase_sync_task_impl::report_generate_failure_(const QString& message)
{
  emit geodatabase_error(ServiceError(), message);
  emit generate_geodatabase_error(ServiceError(-1, message, QString()));
}

void Geodatabase_sync_task_impl::start_generate(const GenerateGeodatabaseParameters& parameters, const QString& path,
                                                bool use_cached_job)
{
  if (path.isEmpty()) {
    report_generate_failure_(QStringLiteral("A non-empty filename must be specified."));
    return;
  }
  // A geodatabase already at the path stays until the new one is complete.
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) {
    report_generate_failure_(QStringLiteral("Unable to create geodatabase folder: %1").arg(folder));
    return;
  }
  if (recovery_dir.isEmpty())
    recovery_dir = folder;
  const QString recovery_folder = generate_recovery_folder(parameters);
  futures_.add_future(QtConcurrent::run([this, parameters, path, recovery_folder, use_cached_job]() {
    if (!stopping_)
      run_generate_(parameters, path, recovery_folder, use_cached_job);
  }));
}

bool Geodatabase_sync_task_impl::is_recovery_folder_(const QString& folder) const
{
  const QFileInfo info(folder);
  if (info.isSymLink() || !info.isDir())
    return false;
  const QString marker = QDir(folder).filePath(QLatin1String(recovery_folder_marker));
  QString owner;
  return !QFileInfo(marker).isSymLink() && read_text(marker, owner) && owner == url;
}

QString Geodatabase_sync_task_impl::free_or_same_folder_(const QString& base, const QString& stored_file,
                                                         const std::function<bool(const QString&)>& same) const
{
  // The name is a 32-bit hash: the stored request decides whether a
  // folder is this job's.
  QString candidate = base;
  for (int n = 2; n <= max_recovery_candidates; ++n) {
    const QFileInfo info(candidate);
    if (!info.exists() && !info.isSymLink())
      break;
    QString stored;
    if (is_recovery_folder_(candidate) && read_text(QDir(candidate).filePath(stored_file), stored) && same(stored))
      break;
    candidate = base + QLatin1Char('_') + QString::number(n);
  }
  return candidate;
}

QString Geodatabase_sync_task_impl::generate_recovery_folder(const GenerateGeodatabaseParameters& parameters) const
{
  const uint name = parameters.hashValue() + qHash(url, 0);
  const QString base =
      QFileInfo(recovery_dir + QDir::separator() + generate_folder + QDir::separator() + QString::number(name))
          .absoluteFilePath();
  const QVariantMap key = request_key(parameters.toJson());
  return free_or_same_folder_(base, parameters_file,
                              [&key](const QString& stored) { return request_key(stored) == key; });
}

bool Geodatabase_sync_task_impl::write_generate_folder_(const QString& folder,
                                                        const GenerateGeodatabaseParameters& parameters,
                                                        const QString& path, const GeodatabaseSyncStatusInfo& status)
{
  const QFileInfo info(folder);
  if (info.exists() || info.isSymLink()) {
    if (!is_recovery_folder_(folder) || !remove_dir_recursively(folder, true))
      return false;
  }
  if (!QDir().mkpath(folder))
    return false;
  const QDir dir(folder);
  return write_text(dir.filePath(QLatin1String(recovery_folder_marker)), url) &&
         write_text(dir.filePath(status_file), status.toJson()) &&
         write_text(dir.filePath(parameters_file), parameters.toJson()) &&
         write_text(dir.filePath(path_file), QFileInfo(path).absolutePath());
}

void Geodatabase_sync_task_impl::remove_recovery_folder(const QString& folder)
{
  if (folder.isEmpty() || !is_recovery_folder_(folder))
    return;
  remove_dir_recursively(folder, true);
  // Fails, as it should, while other jobs' folders are in it.
  QDir().rmdir(QFileInfo(folder).absolutePath());
}

void Geodatabase_sync_task_impl::forget_job_(const QString& job_id)
{
  QMutexLocker locker(&mutex_);
  active_jobs_.removeAll(job_id);
}

bool Geodatabase_sync_task_impl::take_cancel_mark_(const QString& job_id)
{
  QMutexLocker locker(&mutex_);
  return !job_id.isEmpty() && cancelled_jobs_.removeAll(job_id) > 0;
}

void Geodatabase_sync_task_impl::cancel_job(const GeodatabaseSyncStatusInfo& status)
{
  const QString job_id = status.jobId();
  if (job_id.isEmpty())
    return;
  QMutexLocker locker(&mutex_);
  if (!cancelled_jobs_.contains(job_id))
    cancelled_jobs_.append(job_id);
  const auto download = downloads_.constFind(job_id);
  if (download != downloads_.constEnd())
    (*download)->cancel();
}

QString Geodatabase_sync_task_impl::exchange_(Network_manager& manager, const Connect_message& message)
{
  if (!manager.initialize())
    return QString();
  {
    QMutexLocker locker(&mutex_);
    if (stopping_)
      return ServiceError(-1, QStringLiteral("The sync task was destroyed."), QString()).toJson();
    exchanges_.append(&manager);
  }
  QString text = fetch_service_text(manager, message);
  QMutexLocker locker(&mutex_);
  exchanges_.removeOne(&manager);
  return text;
}

QString Geodatabase_sync_task_impl::fetch_form_(const QUrl& request_url)
{
  auto* manager = new Network_manager;
  QString text = exchange_(*manager, Connect_message(0, request_url, credentials, 0, QByteArray(), form_content));
  manager->deleteLater();
  return text;
}

GeodatabaseSyncStatusInfo Geodatabase_sync_task_impl::create_replica(const GenerateGeodatabaseParameters& parameters,
                                                                     bool register_existing)
{
  QUrl request_url(url + QStringLiteral("/createReplica"));
  add_request_fields(request_url, parameters.generateRequestParams());
  const QString text = fetch_form_(request_url);

  const ServiceError error = error_of(text);
  if (!error.isEmpty()) {
    emit geodatabase_error(error, QString());
    emit generate_geodatabase_error(error);
  }
  QVariantMap reply;
  json_to_variant_map(reply, text);
  GeodatabaseSyncStatusInfo status;
  if (register_existing) {
    status.setResponseType(
        GeodatabaseSyncStatusInfo::responseTypeFromString(reply.value(QStringLiteral("responseType")).toString()));
    status.setUpdateUrl(reply.value(QStringLiteral("URL")).toString());
    return status;
  }
  const QString status_url = reply.value(QStringLiteral("statusUrl")).toString();
  status.setUpdateUrl(status_url);
  const int jobs = status_url.indexOf(QLatin1String("jobs/"));
  if (jobs >= 0) {
    status.setJobId(status_url.mid(jobs + 5));
    QMutexLocker locker(&mutex_);
    active_jobs_.append(status.jobId());
  }
  // Without a status URL there is no job to follow; say so rather than
  // leave the caller waiting.
  if (error.isEmpty() && status_url.isEmpty())
    report_generate_failure_(QStringLiteral("The service did not start a replica job."));
  return status;
}

bool Geodatabase_sync_task_impl::poll_job_status(const QString& status_url, const QString& job_id, const QString& kind,
                                                 Network_manager& manager, GeodatabaseSyncStatusInfo& status,
                                                 ServiceError& error, ServiceError& news)
{
  const QUrl request_url(status_url);
  const QString text =
      exchange_(manager, Connect_message(0, request_url, credentials_for_url(request_url, QUrl(url), credentials), 1,
                                         QByteArray(), QString()));
  GeodatabaseSyncStatusInfo polled;
  const bool read = read_job_status(text, polled, error);
  // The job's own answer that it failed, with the service's reason. Beside
  // a status that goes on or completed, the error is news of the job, not
  // its end: a service names a slow step so at every poll while it lasts,
  // and it is told when its words change, not at each poll.
  const bool ended = read && !error.isEmpty() && ends_with_error(polled.status());
  if (read && !error.isEmpty() && (ended || !same_error(error, news)))
    emit geodatabase_error(error, error.message());
  if (ended && kind == generate_kind)
    emit generate_geodatabase_error(error);
  else if (ended)
    emit sync_geodatabase_error(error);
  if (read && !ended)
    news = error;
  if (!read && error.isEmpty())
    error = ServiceError(-1, QStringLiteral("The service's answer to the job's status request holds no status."),
                         text.left(200));
  if (polled.jobId().isEmpty())
    polled.setJobId(job_id);
  if (take_cancel_mark_(polled.jobId())) {
    polled.getImpl().status = GeodatabaseStatus::Cancelled;
    status = polled;
    return true;
  }
  if (read)
    status = polled;
  return read;
}

GeodatabaseSyncStatusInfo Geodatabase_sync_task_impl::wait_for_job(int interval_ms, const QString& status_url,
                                                                   const QString& job_id, const QString& kind,
                                                                   ServiceError& unread,
                                                                   const std::atomic<bool>* abandoned, Told_end* told,
                                                                   bool* lost)
{
  unread = ServiceError();
  if (lost)
    *lost = false;
  GeodatabaseSyncStatusInfo status;
  status.setUpdateUrl(status_url);
  status.setJobId(job_id);
  // Nothing to poll: the job cannot be followed, and a wait would not end.
  if (status_url.isEmpty()) {
    status.getImpl().status = GeodatabaseStatus::Failed;
    return status;
  }
  qint64 noted = QDateTime::currentMSecsSinceEpoch();
  Network_manager manager;
  // Failed polls in a row, how many of them said the job is unknown, and
  // the reason of the last one.
  int failed = 0;
  int unknown = 0;
  ServiceError failure;
  // The error last read beside a status the job went on with.
  ServiceError news;
  // A poll the task's destruction ended is no answer of the service: the
  // job stays resumable from its saved folder. True when a status was read.
  auto poll = [&] {
    bool read = poll_job_status(status_url, job_id, kind, manager, status, failure, news);
    // A job that ended with an error was told it as the job's error.
    if (read && !failure.isEmpty() && ends_with_error(status.status()) && told)
      told->error = true;
    if (stopping_) {
      status.getImpl().status = GeodatabaseStatus::Cancelled;
      read = true;
    }
    failed = read ? 0 : failed + 1;
    unknown = read ? 0 : unknown + (is_job_unknown(failure) ? 1 : 0);
    return read;
  };
  bool read = poll();
  // Each status read until the job ends, and the end itself when no
  // status came before it; a cancel, first or last, the caller reports,
  // so that it is heard once.
  bool reported = false;
  auto report = [&] {
    if (is_final(status.status()) && (reported || status.status() == GeodatabaseStatus::Cancelled))
      return;
    emit geodatabase_status(status);
    reported = true;
    if (told && is_final(status.status()))
      told->status = true;
  };
  if (read)
    report();
  auto given_up = [abandoned] { return abandoned && abandoned->load(); };
  // A failed poll leaves the status as read before, Pending at first.
  while (failed < failed_polls_allowed && !is_final(status.status()) && !given_up()) {
    // Waits in short steps, so that the task's destruction ends the wait.
    for (qint64 left = interval_ms - (QDateTime::currentMSecsSinceEpoch() - noted);
         left > 0 && !stopping_ && !given_up(); left = interval_ms - (QDateTime::currentMSecsSinceEpoch() - noted))
      QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 20)));
    if (given_up())
      break;
    if (stopping_) {
      // Also a job continued from a saved status, which the task never
      // listed as its own: the saved folder lets it resume.
      status.getImpl().status = GeodatabaseStatus::Cancelled;
      return status;
    }
    read = poll();
    if (read)
      report();
    noted = QDateTime::currentMSecsSinceEpoch();
  }
  if (failed >= failed_polls_allowed) {
    unread = failure;
    // Asked as often as a passing failure is given: a job the service
    // answers for a while as unknown is not dropped on one answer.
    if (lost && unknown == failed)
      *lost = true;
  }
  return status;
}

QFileInfo Geodatabase_sync_task_impl::download_file_(const QString& job_id, const QString& result_url,
                                                     const QString& path, bool& cancelled, int* http_status)
{
  auto file = std::make_shared<Server_file>(result_url);
  file->set_credentials(credentials_for_url(QUrl(result_url), QUrl(url), credentials));
  {
    QMutexLocker locker(&mutex_);
    // A cancel of the job, or the destruction, that came before the
    // download was listed found nothing to stop: the file takes it here,
    // so that nothing is fetched, where the whole replica was fetched and
    // then told cancelled while a destructor waited.
    if (stopping_ || (!job_id.isEmpty() && cancelled_jobs_.contains(job_id)))
      file->cancel();
    downloads_.insert(job_id, file);
  }
  struct Unlisted {
    Geodatabase_sync_task_impl* task;
    const std::shared_ptr<Server_file>& file;
    ~Unlisted()
    {
      QMutexLocker locker(&task->mutex_);
      for (auto it = task->downloads_.begin(); it != task->downloads_.end();)
        it = it.value() == file ? task->downloads_.erase(it) : std::next(it);
    }
  } unlisted{this, file};
  // The file is new, so it holds only the cancels above and those made
  // since: one that came between listing the download and its start stops
  // it before a byte is fetched, where download() would forget it and
  // fetch the whole replica while a destructor waits. The mark tells such
  // a cancel too.
  const QFileInfo downloaded = file->download_unless_cancelled(path, true);
  cancelled = take_cancel_mark_(job_id) || file->is_cancelled();
  if (http_status)
    *http_status = file->http_status();
  return downloaded;
}

QString Geodatabase_sync_task_impl::download_replica(const QString& path, const GeodatabaseSyncStatusInfo& status)
{
  const QString temporary = temporary_download_path(path);
  QString result;
  try {
    bool cancelled = false;
    const QFileInfo downloaded = download_file_(status.jobId(), status.resultsUrl(), temporary, cancelled);
    if (cancelled) {
      GeodatabaseSyncStatusInfo copy = status;
      copy.getImpl().status = GeodatabaseStatus::Cancelled;
      emit geodatabase_status(copy);
    } else if (!downloaded.exists()) {
      report_generate_failure_(QStringLiteral("Unable to download the geodatabase."));
    } else if (!replace_file(temporary, path)) {
      report_generate_failure_(QStringLiteral("Unable to delete geodatabase file: %1").arg(path));
    } else {
      result = path;
    }
  } catch (const std::exception& e) {
    report_generate_failure_(QString::fromUtf8(e.what()));
  } catch (...) {
    report_generate_failure_(QStringLiteral("Unable to download the geodatabase."));
  }
  if (result.isEmpty())
    remove_download(temporary);
  return result;
}

void Geodatabase_sync_task_impl::run_generate_(const GenerateGeodatabaseParameters& parameters, const QString& path,
                                               const QString& folder, bool use_cached_job)
{
  GeodatabaseSyncStatusInfo status;
  QString saved;
  // A request the service refused or that started no job: create_replica
  // told why, and there is no job whose end to tell.
  bool no_job = false;
  if (use_cached_job && is_recovery_folder_(folder) && read_text(QDir(folder).filePath(status_file), saved)) {
    status.fromJson(saved);
  } else {
    status = create_replica(parameters, false);
    no_job = status.updateUrl().isEmpty();
    if (!write_generate_folder_(folder, parameters, path, status))
      qWarning() << "Unable to write the recovery folder" << folder << "; the job cannot be resumed";
  }
  const GeodatabaseStatus first = status.status();
  ServiceError unread;
  Told_end told;
  bool lost = false;
  if (first != GeodatabaseStatus::Completed && first != GeodatabaseStatus::CompletedWithErrors &&
      first != GeodatabaseStatus::Cancelled)
    status = wait_for_job(poll_interval_ms, status.updateUrl(), status.jobId(), generate_kind, unread, nullptr, &told,
                          &lost);
  forget_job_(status.jobId());
  if (!unread.isEmpty()) {
    // The job's end is unknown: its folder stays, so that a start with
    // the cached job asks for it again instead of making another replica;
    // unless the service said it knows no such job, which no start would
    // then get past.
    if (lost)
      remove_recovery_folder(folder);
    emit geodatabase_error(unread, unread.message());
    emit generate_geodatabase_error(unread);
    return;
  }
  if (status.status() == GeodatabaseStatus::Cancelled) {
    emit geodatabase_status(status);
    return;
  }
  if (status.status() == GeodatabaseStatus::Completed) {
    emit generate_geodatabase_complete(download_replica(path, status));
  } else if (!no_job) {
    // The service ended the job without a replica: its listeners hear the
    // final status and an error, where they would wait for ever; each
    // once, and the service's own reason when it gave one, which a
    // generic text told after it would hide.
    if (!told.status)
      emit geodatabase_status(status);
    if (!told.error) {
      const ServiceError failed(-1,
                                QStringLiteral("Generate failed. The job ended %1.")
                                    .arg(GeodatabaseSyncStatusInfo::statusToString(status.status())),
                                QString());
      emit geodatabase_error(failed, failed.message());
      emit generate_geodatabase_error(failed);
    }
  }
  remove_recovery_folder(folder);
}

// ---- the public class

GeodatabaseSyncTask::GeodatabaseSyncTask(QObject* parent)
    : Object(parent), impl_(new Geodatabase_sync_task_impl(QString(), nullptr, this))
{
  initConnections();
}

GeodatabaseSyncTask::GeodatabaseSyncTask(const QString& url, QObject* parent)
    : GeodatabaseSyncTask(url, nullptr, parent)
{
}

GeodatabaseSyncTask::GeodatabaseSyncTask(const QString& url, UserCredentials* credentials, QObject* parent)
    : Object(parent)
{
  TorvikRuntime::initialize();
  impl_ = new Geodatabase_sync_task_impl(url, credentials, this);
  initConnections();
}

GeodatabaseSyncTask::~GeodatabaseSyncTask() { delete impl_; }

void GeodatabaseSyncTask::initConnections()
{
  qRegisterMetaType<GeodatabaseSyncStatusInfo>("Gavlin::GeodatabaseSyncStatusInfo");
  qRegisterMetaType<ServiceError>("Gavlin::ServiceError");
  qRegisterMetaType<GeodatabaseFeatureTableEditErrors*>("Gavlin::GeodatabaseFeatureTableEditErrors*");
  disconnect(impl_, nullptr, this, nullptr);
  connect(impl_, &Geodatabase_sync_task_impl::geodatabase_status, this, &GeodatabaseSyncTask::geodatabaseStatus);
  connect(impl_, &Geodatabase_sync_task_impl::generate_geodatabase_complete, this,
          &GeodatabaseSyncTask::generateGeodatabaseComplete);
  connect(impl_, &Geodatabase_sync_task_impl::sync_geodatabase_complete, this,
          &GeodatabaseSyncTask::syncGeodatabaseComplete);
  connect(impl_, &Geodatabase_sync_task_impl::geodatabase_error, this, &GeodatabaseSyncTask::geodatabaseError);
  connect(impl_, &Geodatabase_sync_task_impl::generate_geodatabase_error, this,
          &GeodatabaseSyncTask::generateGeodatabaseError);
  connect(impl_, &Geodatabase_sync_task_impl::sync_geodatabase_error, this, &GeodatabaseSyncTask::syncGeodatabaseError);
}

QString GeodatabaseSyncTask::url() const { return impl_->url; }
UserCredentials* GeodatabaseSyncTask::credentials() const { return impl_->credentials; }
void GeodatabaseSyncTask::setRecoveryDir(const QString& recoveryDir) { impl_->recovery_dir = recoveryDir; }
QString GeodatabaseSyncTask::recoveryDir() const { return impl_->recovery_dir; }
void GeodatabaseSyncTask::cancelJob(const GeodatabaseSyncStatusInfo& status) { impl_->cancel_job(status); }
void GeodatabaseSyncTask::generateGeodatabase(const GenerateGeodatabaseParameters& parameters,
                                              const QString& geodatabasePath, bool useCachedJob)
{
  impl_->start_generate(parameters, geodatabasePath, useCachedJob);
}
void GeodatabaseSyncTask::syncGeodatabase(const SyncGeodatabaseParameters& parameters, Geodatabase* geodatabase)
{
  impl_->start_sync(parameters, geodatabase);
}
void GeodatabaseSyncTask::registerGeodatabase(Geodatabase* geodatabase) { impl_->register_geodatabase(geodatabase); }
void GeodatabaseSyncTask::unregisterGeodatabase(Geodatabase* geodatabase)
{
  impl_->unregister_geodatabase(geodatabase);
}

} // namespace Gavlin
