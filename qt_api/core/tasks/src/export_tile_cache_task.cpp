// The export and estimate workers. A job folder is removed only when it
// holds the marker this task writes into the folders it makes, its walk
// never follows a link, and a recovery folder goes only when this task
// made it and it is empty, so a package's own folder is never taken away.
#include "export_tile_cache_task_impl.h"

#include "qt_api/internal/gp_job_resource_impl.h"
#include "task_request.h"
#include "qt_api/directory_removal.h"
#include "qt_api/gp_values.h"
#include "qt_api/json_conversion.h"
#include "qt_api/network_manager.h"
#include "qt_api/request_records.h"
#include "qt_api/server_file.h"
#include "qt_api/server_folder.h"
#include "qt_api/service_error.h"
#include "qt_api/tile_info.h"
#include "qt_api/torvik_runtime.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace Gavlin {

const char* const Export_tile_cache_task_impl::job_folder_marker = ".gavlin_export_job";

namespace {

const QString status_file = QStringLiteral("ExportTileCacheStatus");
const QString parameters_file = QStringLiteral("RequestParameters");
const QString path_file = QStringLiteral("TileCachePath");
const QString error_message_type = QStringLiteral("wexoJobMessageTypeError");
constexpr double level_tolerance = 1e-9;
// Folders of other jobs under one hash, tried before the last one is taken.
constexpr int max_job_folder_candidates = 1000;

QString read_text(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromUtf8(file.readAll());
}

// Written beside the target and renamed over it, so a reader never sees
// half a file; not synced to disk, as the folder only speeds up a resume.
bool write_text(const QString& path, const QString& text)
{
  const QString part = path + QStringLiteral(".part");
  QFile file(part);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  const QByteArray bytes = text.toUtf8();
  const bool written = file.write(bytes) == bytes.size();
  file.close();
  if (!written || (QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(part, path)) {
    QFile::remove(part);
    return false;
  }
  return true;
}

bool within(double value, double low, double high)
{
  return value >= low - level_tolerance * std::fabs(low) && value <= high + level_tolerance * std::fabs(high);
}

QString service_error_message(const QString& text)
{
  ServiceError error;
  error.fromJson(text);
  return error.isEmpty() ? QString() : error.message();
}

} // namespace

Export_tile_cache_task_impl::Export_tile_cache_task_impl(const QString& service_url, UserCredentials* given,
                                                         QObject* parent)
    : Object_impl(parent), url(service_url), credentials(given ? given : new UserCredentials(this))
{
}

Export_tile_cache_task_impl::~Export_tile_cache_task_impl()
{
  {
    // Set under the lock, so that a tree download's next file either sees
    // it or is recorded in time to be cancelled here.
    QMutexLocker locker(&mutex_);
    stopping_ = true;
    cancelled_jobs_.append(submitted_jobs_);
    for (const auto& download : downloads_)
      download->cancel();
  }
  // The futures, the last member, wait for the workers before the rest goes.
}

QString Export_tile_cache_task_impl::operation_url_(bool estimate) const
{
  return url + (estimate ? QStringLiteral("/estimateExportTilesSize") : QStringLiteral("/exportTiles"));
}

QString Export_tile_cache_task_impl::fetch_(const QUrl& request_url)
{
  QString text = fetch_service_text(request_url, credentials);
  const QString message = service_error_message(text);
  if (!message.isNull())
    emit export_tile_cache_error({message});
  return text;
}

void Export_tile_cache_task_impl::start_export(const ExportTileCacheParameters& parameters, const QString& path)
{
  if (parameters.isEmpty()) {
    emit export_tile_cache_error({QStringLiteral("No parameters provided for exporting tile cache.")});
    return;
  }
  if (recovery_dir.isEmpty())
    recovery_dir = QFileInfo(path).absoluteDir().absolutePath();
  const QString job_folder = job_folder_for(parameters);
  futures_.add_future(
      QtConcurrent::run([this, parameters, path, job_folder]() { run_export_(parameters, path, job_folder); }));
}

void Export_tile_cache_task_impl::start_estimate(const ExportTileCacheParameters& parameters)
{
  futures_.add_future(QtConcurrent::run([this, parameters]() { run_estimate_(parameters); }));
}

QString Export_tile_cache_task_impl::job_folder_for(const ExportTileCacheParameters& parameters) const
{
  // A 32-bit hash can name another job's folder: its stored parameters
  // decide whether it is this job.
  const QString base =
      QFileInfo(recovery_dir + QDir::separator() + QString::number(parameters.hashValue())).absoluteFilePath();
  const QString text = parameters.toJson();
  QString candidate = base;
  for (int n = 2; QFileInfo::exists(candidate) && n <= max_job_folder_candidates; ++n) {
    if (read_text(QDir(candidate).filePath(parameters_file)) == text)
      break;
    candidate = base + QLatin1Char('_') + QString::number(n);
  }
  return candidate;
}

QString Export_tile_cache_task_impl::resolve_levels(const ExportTileCacheParameters& parameters)
{
  QList<LOD> lods;
  {
    QMutexLocker locker(&service_info_mutex_);
    if (service_info_.isEmpty()) {
      try {
        const QString text = fetch_service_text(QUrl(url), credentials);
        service_info_.fromJson(text, url);
      } catch (...) {
        service_info_ = MapServiceInfo();
      }
    }
    lods = service_info_.tileInfo().lods();
  }
  const QMap<QString, QVariant> fields = parameters.generateRequestParams();
  const QString by = fields.value(QStringLiteral("exportBy")).toString();
  QStringList levels;
  // Matched from the held bounds, not from their six-digit text: the
  // rounded text misses levels that lie on a bound.
  if (by == QLatin1String("scale")) {
    const double low = parameters.minScale();
    const double high = parameters.maxScale();
    for (const LOD& lod : lods)
      if (within(lod.scale(), low, high))
        levels.append(QString::number(lod.scale(), 'f', 6));
  } else if (by == QLatin1String("levelId")) {
    const double low = parameters.minLevelOfDetail();
    const double high = parameters.maxLevelOfDetail();
    for (const LOD& lod : lods)
      if (lod.level() >= low && lod.level() <= high)
        levels.append(QString::number(lod.level()));
  }
  return levels.join(QLatin1Char(';'));
}

ExportTileCacheStatus Export_tile_cache_task_impl::submit_(const ExportTileCacheParameters& parameters, bool estimate)
{
  QMap<QString, QVariant> fields = parameters.generateRequestParams();
  fields.insert(QStringLiteral("levels"), resolve_levels(parameters));
  QUrl request_url(operation_url_(estimate) + QStringLiteral("/submitJob"));
  add_url_query_items(request_url, request_items(fields));

  auto* manager = new Network_manager;
  QString text;
  if (manager->initialize())
    text = fetch_service_text(*manager, Connect_message(0, request_url, credentials, 0, QByteArray(),
                                                        QStringLiteral("application/x-www-form-urlencoded")));
  manager->deleteLater();
  const QString message = service_error_message(text);
  if (!message.isNull())
    emit export_tile_cache_error({message});

  QVariantMap reply;
  json_to_variant_map(reply, text);
  const QString job_id = reply.value(QStringLiteral("jobId")).toString();
  {
    QMutexLocker locker(&mutex_);
    submitted_jobs_.append(job_id);
  }
  ExportTileCacheStatus status(url, job_id);
  if (!estimate)
    emit tile_cache_job_status(status);
  return status;
}

GPJobResource Export_tile_cache_task_impl::fetch_status_(const QString& job_id, bool estimate)
{
  GPJobResource job;
  job.fromJson(fetch_(QUrl(operation_url_(estimate) + QStringLiteral("/jobs/") + url_path_segment(job_id))));
  if (job.jobId().isEmpty())
    job.getImpl().job_id = job_id;
  QMutexLocker locker(&mutex_);
  if (cancelled_jobs_.contains(job_id)) {
    cancelled_jobs_.removeAll(job_id);
    job.getImpl().job_status = JobStatus::Cancelled;
  } else if (stopping_) {
    // A job resumed from a recovery folder, or one whose submission was
    // answered after the destructor listed the jobs, is in no list the
    // destructor cancels; without this its worker polls without a pause
    // for as long as the service runs the job, and the destructor waits.
    job.getImpl().job_status = JobStatus::Cancelled;
  }
  return job;
}

GPJobResource Export_tile_cache_task_impl::poll_(const QString& job_id, bool estimate)
{
  // Noted after each answer, so that consecutive requests are the interval
  // apart however long a request takes.
  GPJobResource job = fetch_status_(job_id, estimate);
  qint64 noted = QDateTime::currentMSecsSinceEpoch();
  while (!is_terminal_job_status(job.jobStatus())) {
    // Waits in short steps, so that the task's destruction ends the wait.
    while (!stopping_ && QDateTime::currentMSecsSinceEpoch() - noted < poll_interval_ms)
      QThread::msleep(20);
    job = fetch_status_(job_id, estimate);
    emit tile_cache_job_status(ExportTileCacheStatus(job, url));
    noted = QDateTime::currentMSecsSinceEpoch();
  }
  return job;
}

std::shared_ptr<Server_folder> Export_tile_cache_task_impl::export_result_(const GPJobResource& job)
{
  if (job.jobStatus() != JobStatus::Succeeded) {
    QStringList errors;
    for (const GPMessage& message : job.messages())
      if (message.type() == error_message_type)
        errors.append(message.description());
    emit export_tile_cache_error(errors);
    return nullptr;
  }
  auto* manager = new Network_manager;
  manager->initialize();
  const QUrl result_url(operation_url_(false) + QStringLiteral("/jobs/") + url_path_segment(job.jobId()) +
                        QStringLiteral("/results/out_service_url"));
  QString text = fetch_service_text(*manager, Connect_message(0, result_url, credentials, 1, QByteArray(), QString()));
  QString message = service_error_message(text);
  if (!message.isNull())
    emit export_tile_cache_error({message});
  QString folder_url;
  {
    std::unique_ptr<GPParameter> result(GPParameter::createFromJson(text, nullptr));
    if (auto* value = qobject_cast<GPString*>(result.get()))
      folder_url = value->value();
  }
  std::shared_ptr<Server_folder> folder;
  if (folder_url.isEmpty()) {
    emit export_tile_cache_error({QStringLiteral("Invalid URL.")});
  } else {
    // The listing and the files below it get the task's credentials only
    // when they are on the task's host.
    const QUrl listing_url(folder_url);
    UserCredentials* folder_credentials = credentials_for_url(listing_url, QUrl(url), credentials);
    text =
        fetch_service_text(*manager, Connect_message(0, listing_url, folder_credentials, 1, QByteArray(), QString()));
    message = service_error_message(text);
    if (!message.isNull())
      emit export_tile_cache_error({message});
    const QString name =
        listing_url.path(QUrl::FullyDecoded).section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    folder = Server_folder::from_json(text, name, folder_credentials);
  }
  manager->deleteLater();
  return folder;
}

bool Export_tile_cache_task_impl::download_(const std::shared_ptr<Server_folder>& folder, const QString& path,
                                            const QString& job_id, QString& local_path)
{
  folder->load_listings(false);
  if (folder->has_files()) {
    const std::shared_ptr<Server_file> file = folder->files().first();
    {
      // Read under the lock the destructor sets it under: a destruction
      // while the result was fetched found no download to cancel, and the
      // package would be fetched whole while the destructor waits.
      QMutexLocker locker(&mutex_);
      if (stopping_)
        return false;
      // Cleared before the record, so that the destructor's cancel holds
      // even when it comes before the download starts.
      file->clear_cancel();
      if (!job_id.isEmpty())
        downloads_.insert(job_id, file);
    }
    const QFileInfo info = file->download_unless_cancelled(path, true);
    {
      QMutexLocker locker(&mutex_);
      downloads_.remove(job_id);
    }
    if (!info.exists())
      return false;
    local_path = info.absoluteFilePath();
    return true;
  }
  const std::shared_ptr<Server_file> configuration = folder->find_file(QStringLiteral("conf.cdi"));
  const std::shared_ptr<Server_folder> cache = configuration ? configuration->parent_folder() : nullptr;
  if (!cache || cache->name().isEmpty()) {
    local_path = QString();
    return true;
  }
  // The search read the listings on its way; loading goes on from them
  // rather than reading (and appending) them again.
  // A tree has many files: the running one is recorded for the destructor
  // to cancel like a package, and the destruction stops the tree before
  // its next file or folder, so the destructor does not wait for the tree.
  const auto gate = [this, &job_id](const std::shared_ptr<Server_file>& file) {
    QMutexLocker locker(&mutex_);
    if (stopping_) {
      downloads_.remove(job_id);
      return false;
    }
    if (file)
      downloads_.insert(job_id, file);
    return true;
  };
  const bool loaded = cache->load(true, true, path, gate);
  {
    QMutexLocker locker(&mutex_);
    downloads_.remove(job_id);
  }
  if (!loaded)
    return false;
  local_path = QDir(QFileInfo(path).absoluteFilePath()).filePath(cache->name());
  return true;
}

bool Export_tile_cache_task_impl::write_job_folder_(const QString& job_folder,
                                                    const ExportTileCacheParameters& parameters, const QString& path,
                                                    const ExportTileCacheStatus& status)
{
  const QString recovery = QFileInfo(job_folder).absolutePath();
  {
    QMutexLocker locker(&mutex_);
    if (!QFileInfo::exists(recovery))
      created_recovery_dirs_.insert(recovery);
  }
  if (!QDir().mkpath(job_folder))
    return false;
  const QDir dir(job_folder);
  return write_text(dir.filePath(QLatin1String(job_folder_marker)), QString()) &&
         write_text(dir.filePath(status_file), status.toJson()) &&
         write_text(dir.filePath(parameters_file), parameters.toJson()) && write_text(dir.filePath(path_file), path);
}

void Export_tile_cache_task_impl::remove_job_folder_(const QString& job_folder)
{
  if (job_folder.isEmpty())
    return;
  const QFileInfo info(job_folder);
  if (info.isSymLink() || !info.isDir() ||
      !QFileInfo::exists(QDir(job_folder).filePath(QLatin1String(job_folder_marker))))
    return;
  remove_dir_recursively(job_folder, true);
  const QString recovery = info.absolutePath();
  QMutexLocker locker(&mutex_);
  if (created_recovery_dirs_.contains(recovery) && QDir().rmdir(recovery))
    created_recovery_dirs_.remove(recovery);
}

void Export_tile_cache_task_impl::run_export_(const ExportTileCacheParameters& parameters, const QString& path,
                                              const QString& job_folder)
{
  ExportTileCacheStatus status;
  const QString stored = QDir(job_folder).filePath(status_file);
  if (QFileInfo::exists(stored)) {
    status.fromJson(read_text(stored));
  } else {
    status = submit_(parameters, false);
    if (!write_job_folder_(job_folder, parameters, path, status))
      emit export_tile_cache_error({QStringLiteral("Unable to write the job recovery folder.")});
  }
  const GPJobResource job = poll_(status.jobId(), false);
  const std::shared_ptr<Server_folder> folder = export_result_(job);
  if (folder && !folder->is_empty()) {
    QString local_path;
    if (download_(folder, path, status.jobId(), local_path))
      emit export_tile_cache_complete(local_path);
    else
      emit export_tile_cache_error({QStringLiteral("Unable to download the tile cache.")});
  }
  remove_job_folder_(job_folder);
}

void Export_tile_cache_task_impl::run_estimate_(const ExportTileCacheParameters& parameters)
{
  if (parameters.isEmpty()) {
    emit export_tile_cache_error({QStringLiteral("No parameters provided for estimating tile cache size.")});
    return;
  }
  const ExportTileCacheStatus status = submit_(parameters, true);
  if (status.jobId().isEmpty() && status.url().isEmpty()) {
    emit export_tile_cache_error({QStringLiteral("Unable to send request to estimate tile cache size.")});
    return;
  }
  const GPJobResource job = poll_(status.jobId(), true);
  if (job.jobStatus() != JobStatus::Succeeded) {
    emit export_tile_cache_error({QStringLiteral("Unable to estimate tile cache size")});
    return;
  }
  const QString text = fetch_(QUrl(operation_url_(true) + QStringLiteral("/jobs/") + url_path_segment(job.jobId()) +
                                   QStringLiteral("/results/out_service_url")));
  std::unique_ptr<GPParameter> result(GPParameter::createFromJson(text, nullptr));
  qint64 size = 0;
  if (auto* value = qobject_cast<GPString*>(result.get()))
    size = value->value().toLongLong();
  emit estimate_tile_cache_size_complete(size);
}

// ---- the public class

ExportTileCacheTask::ExportTileCacheTask(QObject* parent)
    : Object(parent), impl_(new Export_tile_cache_task_impl(QString(), nullptr, this))
{
  initConnections();
}

ExportTileCacheTask::ExportTileCacheTask(const QString& url, QObject* parent)
    : ExportTileCacheTask(url, nullptr, parent)
{
}

ExportTileCacheTask::ExportTileCacheTask(const QString& url, UserCredentials* credentials, QObject* parent)
    : Object(parent)
{
  TorvikRuntime::initialize();
  impl_ = new Export_tile_cache_task_impl(url, credentials, this);
  initConnections();
}

ExportTileCacheTask::~ExportTileCacheTask() { delete impl_; }

void ExportTileCacheTask::initConnections()
{
  qRegisterMetaType<ExportTileCacheStatus>("Gavlin::ExportTileCacheStatus");
  qRegisterMetaType<ServiceError>("Gavlin::ServiceError");
  disconnect(impl_, nullptr, this, nullptr);
  connect(impl_, &Export_tile_cache_task_impl::tile_cache_job_status, this, &ExportTileCacheTask::tileCacheJobStatus);
  connect(impl_, &Export_tile_cache_task_impl::export_tile_cache_complete, this,
          &ExportTileCacheTask::exportTileCacheComplete);
  connect(impl_, &Export_tile_cache_task_impl::export_tile_cache_error, this,
          &ExportTileCacheTask::exportTileCacheError);
  connect(impl_, &Export_tile_cache_task_impl::estimate_tile_cache_size_complete, this,
          &ExportTileCacheTask::estimateTileCacheSizeComplete);
}

QString ExportTileCacheTask::url() const { return impl_->url; }
UserCredentials* ExportTileCacheTask::credentials() const { return impl_->credentials; }
void ExportTileCacheTask::setRecoveryDir(const QString& recoveryDir) { impl_->recovery_dir = recoveryDir; }
QString ExportTileCacheTask::recoveryDir() const { return impl_->recovery_dir; }
void ExportTileCacheTask::exportTileCache(const ExportTileCacheParameters& parameters, const QString& path)
{
  impl_->start_export(parameters, path);
}
void ExportTileCacheTask::estimateTileCacheSize(const ExportTileCacheParameters& parameters)
{
  impl_->start_estimate(parameters);
}

} // namespace Gavlin
