// The tile cache export wrapper. The status of an operation is set before
// the API call, because the API reports empty parameters while the call
// still runs and that report must win.
#include "qml_export_tile_cache_task.h"

#include "qml_export_tile_cache_parameters.h"
#include "qml_export_tile_cache_status.h"
#include "qml_task_support.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>

#include <qt_api/redacted_text.h>

QmlExportTileCacheTask::QmlExportTileCacheTask(QObject* parent)
    : QmlObject(parent), credentialsHolder_(new QmlUserCredentials(nullptr))
{
  adopt(new Gavlin::ExportTileCacheTask(this));
}

QmlExportTileCacheTask::~QmlExportTileCacheTask()
{
  if (task_)
    disconnect(task_, nullptr, this, nullptr);
}

void QmlExportTileCacheTask::adopt(Gavlin::ExportTileCacheTask* task)
{
  task_ = task;
  connect(task_, &Gavlin::ExportTileCacheTask::tileCacheJobStatus, this, &QmlExportTileCacheTask::onTileCacheJobStatus);
  connect(task_, &Gavlin::ExportTileCacheTask::exportTileCacheError, this,
          &QmlExportTileCacheTask::onExportTileCacheError);
  connect(task_, &Gavlin::ExportTileCacheTask::exportTileCacheComplete, this,
          &QmlExportTileCacheTask::onExportTileCacheComplete);
  connect(task_, &Gavlin::ExportTileCacheTask::estimateTileCacheSizeComplete, this,
          &QmlExportTileCacheTask::onEstimateTileCacheSizeComplete);
  setupNewRtPtr(task_.data());
}

void QmlExportTileCacheTask::rebuild(const QString& url, Gavlin::UserCredentials* credentials)
{
  // Detached first, so that the old task's deletion cannot take them along.
  if (credentials)
    credentials->setParent(nullptr);
  adopt(QmlTaskSupport::replaceTask(this, task_.data(), url, credentials));
  if (credentials)
    credentials->setParent(task_);
  // The replaced task's answers never arrive: running operations are over,
  // and the next start must not be refused for them.
  if (exportStatus_ == QmlEnums::ExportStatusInProgress) {
    exportStatus_ = QmlEnums::ExportStatusReady;
    emit exportStatusChanged();
  }
  if (estimateStatus_ == QmlEnums::EstimateStatusInProgress) {
    estimateStatus_ = QmlEnums::EstimateStatusReady;
    emit estimateStatusChanged();
  }
}

QString QmlExportTileCacheTask::url() const { return task_ ? task_->url() : QString(); }

void QmlExportTileCacheTask::setUrl(const QString& url)
{
  url_ = url;
  rebuild(url_, task_ ? task_->credentials() : nullptr);
  emit urlChanged();
}

QmlUserCredentials* QmlExportTileCacheTask::credentials() const
{
  return getWrapper<Gavlin::UserCredentials, QmlUserCredentials>(task_ ? task_->credentials() : nullptr, nullptr);
}

void QmlExportTileCacheTask::setCredentials(QmlUserCredentials* credentials)
{
  if (!credentials || !credentials->rtUserCredentials())
    return;
  url_ = url();
  credentialsHolder_->setUserCredentials(credentials);
  rebuild(url_, credentials->rtUserCredentials());
  emit credentialsChanged();
}

QString QmlExportTileCacheTask::recoveryDir() const { return task_ ? task_->recoveryDir() : QString(); }

void QmlExportTileCacheTask::setRecoveryDir(const QString& recoveryDir)
{
  if (!task_ || recoveryDir == task_->recoveryDir())
    return;
  task_->setRecoveryDir(recoveryDir);
  emit recoveryDirChanged();
}

QmlExportTileCacheStatus* QmlExportTileCacheTask::tileCacheJobStatus() const
{
  return engineOwned(new QmlExportTileCacheStatus(jobStatus_, nullptr));
}

void QmlExportTileCacheTask::estimateTileCacheSize(const QVariant& parameters)
{
  if (estimateStatus_ == QmlEnums::EstimateStatusInProgress) {
    QmlTaskSupport::logRefused(Q_FUNC_INFO, "estimate tile cache size");
    return;
  }
  const Gavlin::ExportTileCacheParameters rtParameters =
      QmlExportTileCacheParameters::rtExportTileCacheParameters(parameters);
  if (QML_TASK().isDebugEnabled())
    qCDebug(QML_TASK).noquote() << Q_FUNC_INFO << Gavlin::redacted_body(rtParameters.toJson().toUtf8());
  estimateStatus_ = QmlEnums::EstimateStatusInProgress;
  emit estimateStatusChanged();
  if (task_)
    task_->estimateTileCacheSize(rtParameters);
}

void QmlExportTileCacheTask::exportTileCache(const QVariant& parameters, const QString& path)
{
  if (exportStatus_ == QmlEnums::ExportStatusInProgress) {
    QmlTaskSupport::logRefused(Q_FUNC_INFO, "export tile cache");
    return;
  }
  const QString resolved = FileUtility::resolvedPath(path, true);
  const Gavlin::ExportTileCacheParameters rtParameters =
      QmlExportTileCacheParameters::rtExportTileCacheParameters(parameters);
  if (QML_TASK().isDebugEnabled())
    qCDebug(QML_TASK).noquote() << Q_FUNC_INFO << Gavlin::redacted_body(rtParameters.toJson().toUtf8()) << resolved;
  exportStatus_ = QmlEnums::ExportStatusInProgress;
  emit exportStatusChanged();
  if (task_)
    task_->exportTileCache(rtParameters, resolved);
}

void QmlExportTileCacheTask::onTileCacheJobStatus(Gavlin::ExportTileCacheStatus status)
{
  jobStatus_ = status;
  emit tileCacheJobStatusChanged();
}

bool QmlExportTileCacheTask::isEstimateFailure(const QStringList& errorStrings) const
{
  const bool estimating = estimateStatus_ == QmlEnums::EstimateStatusInProgress;
  const bool exporting = exportStatus_ == QmlEnums::ExportStatusInProgress;
  if (estimating != exporting)
    return estimating;
  return estimating && errorStrings.join(QLatin1Char(' ')).contains(QLatin1String("estimat"), Qt::CaseInsensitive);
}

void QmlExportTileCacheTask::onExportTileCacheError(QStringList errorStrings)
{
  qCDebug(QML_TASK) << Q_FUNC_INFO << errorStrings;
  tileCacheErrors_ = errorStrings;
  if (isEstimateFailure(errorStrings)) {
    estimateStatus_ = QmlEnums::EstimateStatusErrored;
    emit estimateStatusChanged();
    return;
  }
  exportStatus_ = QmlEnums::ExportStatusErrored;
  emit exportStatusChanged();
}

void QmlExportTileCacheTask::onExportTileCacheComplete(QString tileCachePath)
{
  qCDebug(QML_TASK) << Q_FUNC_INFO << tileCachePath;
  tileCachePath_ = tileCachePath;
  exportStatus_ = QmlEnums::ExportStatusCompleted;
  emit exportStatusChanged();
}

void QmlExportTileCacheTask::onEstimateTileCacheSizeComplete(qlonglong size)
{
  qCDebug(QML_TASK) << Q_FUNC_INFO << size;
  estimatedSize_ = size;
  estimateStatus_ = QmlEnums::EstimateStatusCompleted;
  emit estimateStatusChanged();
}
