// Replaced tasks are disconnected before they go, so a job the old task
// still runs never reports here; the statuses stay as they were (a running
// job is still QML's to cancel). The credentials a task uses are kept as
// this wrapper's children and watched, because QML may free the object it
// handed over while a task still refers to it.
#include "qml_geodatabase_sync_task.h"

#include "qml_generate_geodatabase_parameters.h"
#include "qml_geodatabase.h"
#include "qml_geodatabase_feature_table_edit_errors.h"
#include "qml_geodatabase_sync_status_info.h"
#include "qml_sync_geodatabase_parameters.h"

#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Tasks/qml_task_support.h>
#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>

#include <qt_api/geodatabase.h>

#include <QFileInfo>

using Task = Gavlin::GeodatabaseSyncTask;
using Self = QmlGeodatabaseSyncTask;

// Runs replica jobs through a Gavlin task and turns its signals into properties for QML. An
// operation sets its status to in progress and calls the task; the answer arrives in one of the
// on... slots, which stores the result and then emits the status signal. Each new task, whether
// from the constructor, a new URL or changed credentials, goes through adopt_(), so task_ and the
// connections stay in step.
QmlGeodatabaseSyncTask::QmlGeodatabaseSyncTask(QObject* parent)
    : QmlObject(parent), credentials_(std::make_unique<QmlUserCredentials>(nullptr))
{
  adopt_(new Task(this));
}

QmlGeodatabaseSyncTask::~QmlGeodatabaseSyncTask()
{
  // The watch goes first, because its callback would adopt a new task into an object being
  // destroyed.
  QObject::disconnect(credentialsWatch_);
  // Stops the current task from calling slots here while it is deleted below.
  disconnectSignals_();
  // Tasks first, replaced ones still waiting for deletion too: a task's
  // destruction waits for its workers, which may still send with the
  // credentials kept here as children, and Qt would delete those first.
  const auto tasks = findChildren<Gavlin::GeodatabaseSyncTask*>(QString(), Qt::FindDirectChildrenOnly);
  // The list is a separate copy, so deletes that remove children from this object do not disturb
  // the loop.
  for (Gavlin::GeodatabaseSyncTask* task : tasks)
    delete task;
}

void QmlGeodatabaseSyncTask::adopt_(Task* task)
{
  // Set before connectSignals_(), which connects whatever task_ points to. From here on the
  // previous task can no longer be reached through task_.
  task_ = task;
  setupNewRtPtr(task_.data());
  connectSignals_();
}

void QmlGeodatabaseSyncTask::connectSignals_()
{
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << task_.data();
  if (!task_)
    return;
  connect(task_, &Task::generateGeodatabaseComplete, this, &Self::onGenerateGeodatabaseComplete);
  connect(task_, &Task::geodatabaseStatus, this, &Self::onGeodatabaseStatus);
  connect(task_, &Task::syncGeodatabaseComplete, this, &Self::onSyncGeodatabaseComplete);
  connect(task_, &Task::generateGeodatabaseError, this, &Self::onGenerateGeodatabaseError);
  connect(task_, &Task::syncGeodatabaseError, this, &Self::onSyncGeodatabaseError);
}

void QmlGeodatabaseSyncTask::disconnectSignals_()
{
  // Drops every connection from the task to this object, not just the five made above.
  if (task_)
    disconnect(task_, nullptr, this, nullptr);
}

// Settings.

void QmlGeodatabaseSyncTask::setUrl(const QString& url)
{
  if (url == url_)
    return;
  // Taken from the current task before it is replaced, then passed on, so a URL change keeps the
  // credentials.
  Gavlin::UserCredentials* credentials = QmlTaskSupport::keepCredentials(this, task_.data());
  url_ = url;
  adopt_(QmlTaskSupport::replaceTask(this, task_.data(), url_, credentials));
  emit urlChanged();
}

void QmlGeodatabaseSyncTask::setCredentials(QmlUserCredentials* credentials)
{
  // Null, or a wrapper with no runtime credentials, is ignored, so this setter cannot clear
  // credentials.
  if (!credentials || !credentials->rtUserCredentials())
    return;
  // QML reads back this object's own wrapper, not the one it passed in.
  credentials_->setUserCredentials(credentials);
  // There is no equality check as in setUrl(): setting the same credentials again still replaces
  // the task.
  adopt_(QmlTaskSupport::replaceTask(this, task_.data(), url_, credentials->rtUserCredentials()));
  // When the watch fires, the task is replaced by one without credentials. The callback reads
  // task_ and url_ at that moment, so it acts on the current task and URL even if setUrl() ran in
  // between.
  QmlTaskSupport::watchCredentials(credentialsWatch_, this, credentials->rtUserCredentials(),
                                   [this] { adopt_(QmlTaskSupport::replaceTask(this, task_.data(), url_, nullptr)); });
  emit credentialsChanged();
}

QString QmlGeodatabaseSyncTask::recoveryDir() const { return task_ ? task_->recoveryDir() : QString(); }

void QmlGeodatabaseSyncTask::setRecoveryDir(const QString& recoveryDir)
{
  setChanged(this, task_.data(), recoveryDir, &Task::recoveryDir, &Task::setRecoveryDir, &Self::recoveryDirChanged);
}

// Results.

QmlGeodatabaseFeatureTableEditErrors* QmlGeodatabaseSyncTask::syncErrors() const
{
  // The wrapper shares ownership of the errors, so it stays usable after a later sync replaces
  // syncErrors_.
  return syncErrors_ ? engineOwned(new QmlGeodatabaseFeatureTableEditErrors(syncErrors_, nullptr)) : nullptr;
}

QmlGeodatabaseSyncStatusInfo* QmlGeodatabaseSyncTask::geodatabaseSyncStatusInfo() const
{
  // Never null: before the first report it wraps a default one.
  return engineOwned(new QmlGeodatabaseSyncStatusInfo(statusInfo_, nullptr));
}

QmlServiceError* QmlGeodatabaseSyncTask::generateGeodatabaseError() const
{
  return QmlTaskSupport::errorObject(generateError_);
}

QmlServiceError* QmlGeodatabaseSyncTask::syncGeodatabaseError() const
{
  return QmlTaskSupport::errorObject(syncError_);
}

// Operations.

void QmlGeodatabaseSyncTask::generateGeodatabase(const QVariant& parameters, const QString& filename, bool useCachedJob)
{
  // Only a running generate blocks; after completion or an error the next may start at once. A
  // running sync does not matter here.
  if (generateStatus_ == QmlEnums::GenerateStatusInProgress) {
    qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << "There is a geodatabase generate currently in progress."
                             << "Please try again after the current operation completes.";
    return;
  }
  // Made absolute now, so a later change of working directory does not move the target file.
  const QString path = QFileInfo(FileUtility::resolvedPath(filename)).absoluteFilePath();
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << parameters << path
                           << (useCachedJob ? "useCachedJob=true" : "useCachedJob=false");
  const Gavlin::GenerateGeodatabaseParameters request =
      QmlGenerateGeodatabaseParameters::rtGenerateGeodatabaseParameters(parameters);
  qCDebug(QML_GEODATABASE) << request.toJson();
  // Set before the task is called: if it answered during the call, setting this afterwards would
  // overwrite Completed with InProgress and refuse later generates.
  generateStatus_ = QmlEnums::GenerateStatusInProgress;
  emit generateStatusChanged();
  if (task_)
    task_->generateGeodatabase(request, path, useCachedJob);
}

void QmlGeodatabaseSyncTask::syncGeodatabase(const QVariant& parameters, QmlGeodatabase* geodatabase)
{
  if (syncStatus_ == QmlEnums::SyncStatusInProgress) {
    qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << "There is a geodatabase sync currently in progress."
                             << "Please try again after the current operation completes.";
    return;
  }
  // Checked before the status changes, so a refused call leaves syncStatus_ alone and emits
  // nothing.
  if (!geodatabase || !geodatabase->rtGeodatabase()) {
    qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << "No geodatabase to sync";
    return;
  }
  const Gavlin::SyncGeodatabaseParameters request =
      QmlSyncGeodatabaseParameters::rtSyncGeodatabaseParameters(parameters);
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << (task_ ? task_->url() : QString()) << geodatabase->serviceUrl();
  qCDebug(QML_GEODATABASE) << parameters << request.toJson();
  syncStatus_ = QmlEnums::SyncStatusInProgress;
  emit syncStatusChanged();
  if (task_)
    task_->syncGeodatabase(request, geodatabase->rtGeodatabase());
}

void QmlGeodatabaseSyncTask::registerGeodatabase(QmlGeodatabase* geodatabase)
{
  // Touches no status, and connectSignals_() connects no answer for it.
  if (task_ && geodatabase && geodatabase->rtGeodatabase())
    task_->registerGeodatabase(geodatabase->rtGeodatabase());
}

void QmlGeodatabaseSyncTask::unregisterGeodatabase(QmlGeodatabase* geodatabase)
{
  if (task_ && geodatabase && geodatabase->rtGeodatabase())
    task_->unregisterGeodatabase(geodatabase->rtGeodatabase());
}

void QmlGeodatabaseSyncTask::cancelJob(QmlGeodatabaseSyncStatusInfo* status)
{
  if (task_ && status)
    task_->cancelJob(status->rtStatusInfo());
  // Both statuses are reset before either signal, so a handler of the first already sees both as
  // Ready.
  generateStatus_ = QmlEnums::GenerateStatusReady;
  syncStatus_ = QmlEnums::SyncStatusReady;
  emit generateStatusChanged();
  emit syncStatusChanged();
}

// Completions.

void QmlGeodatabaseSyncTask::onGeodatabaseStatus(const Gavlin::GeodatabaseSyncStatusInfo& status)
{
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << status.toJson();
  // Progress changes neither status; generate and sync jobs share this one report, and the latest
  // wins.
  statusInfo_ = status;
  emit geodatabaseSyncStatusInfoChanged();
}

void QmlGeodatabaseSyncTask::onGenerateGeodatabaseComplete(const QString& path)
{
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << path;
  // Stored before the signal, which is also the notification for geodatabasePath.
  geodatabasePath_ = path;
  generateStatus_ = QmlEnums::GenerateStatusCompleted;
  emit generateStatusChanged();
}

void QmlGeodatabaseSyncTask::onGenerateGeodatabaseError(const Gavlin::ServiceError& error)
{
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << "code=" << error.code() << error.message() << error.details();
  // A later success does not clear this, so read it together with generateStatus.
  generateError_ = error;
  generateStatus_ = QmlEnums::GenerateStatusErrored;
  emit generateStatusChanged();
}

void QmlGeodatabaseSyncTask::onSyncGeodatabaseError(const Gavlin::ServiceError& error)
{
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << "code=" << error.code() << error.message() << error.details();
  syncError_ = error;
  syncStatus_ = QmlEnums::SyncStatusErrored;
  emit syncStatusChanged();
}

void QmlGeodatabaseSyncTask::onSyncGeodatabaseComplete(Gavlin::GeodatabaseFeatureTableEditErrors* errors)
{
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO;
  // Takes ownership of the raw pointer. Null keeps the errors of an earlier sync.
  if (errors)
    syncErrors_.reset(errors);
  syncStatus_ = QmlEnums::SyncStatusCompleted;
  emit syncStatusChanged();
}
