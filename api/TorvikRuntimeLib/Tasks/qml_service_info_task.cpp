// The service information task wrapper: two fetches that never touch each
// other's state, and a task replaced on every url assignment.
#include "qml_service_info_task.h"

#include "qml_task_support.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

#include <qt_api/redacted_text.h>
#include <qt_api/user_credentials.h>

// Forwards QML calls to one ServiceInfoTask and turns its four signals back into stored answers. A
// fetch goes out through the task; the matching slot stores the description or error, then the
// status, then emits, and the getters hand out copies. The task sits in a QPointer, so it may
// vanish, after which fetches do nothing and url() is empty. A replacement task has to pass
// through connectSignals() again, or its answers reach no slot.
QmlServiceInfoTask::QmlServiceInfoTask(QObject* parent)
    : QmlServiceInfoTask(new Gavlin::ServiceInfoTask(nullptr), parent)
{
  // The delegated constructor leaves a passed task's parent alone; a task made here becomes our
  // child, which is what lets replaceTask() and the destructor delete it.
  task_->setParent(this);
}

QmlServiceInfoTask::QmlServiceInfoTask(Gavlin::ServiceInfoTask* task, QObject* parent) : QmlObject(parent), task_(task)
{
  connectSignals();
  setupNewRtPtr(task_.data());
}

QmlServiceInfoTask::~QmlServiceInfoTask()
{
  // The watch is cut first so that its lambda can't run during teardown; the tasks then go while
  // credentials parented to this object still exist.
  QObject::disconnect(credentialsWatch_);
  disconnectSignals();
  QmlTaskSupport::deleteTasksBeforeCredentials<Gavlin::ServiceInfoTask>(this);
}

void QmlServiceInfoTask::connectSignals()
{
  if (!task_)
    return;
  connect(task_, &Gavlin::ServiceInfoTask::featureServiceInfoComplete, this,
          &QmlServiceInfoTask::onFeatureServiceInfoComplete);
  connect(task_, &Gavlin::ServiceInfoTask::mapServiceInfoComplete, this, &QmlServiceInfoTask::onMapServiceInfoComplete);
  connect(task_, &Gavlin::ServiceInfoTask::featureServiceInfoError, this,
          &QmlServiceInfoTask::onFeatureServiceInfoError);
  connect(task_, &Gavlin::ServiceInfoTask::mapServiceInfoError, this, &QmlServiceInfoTask::onMapServiceInfoError);
}

void QmlServiceInfoTask::disconnectSignals()
{
  if (task_)
    disconnect(task_, nullptr, this, nullptr);
}

QString QmlServiceInfoTask::url() const { return task_ ? task_->url() : QString(); }

void QmlServiceInfoTask::setUrl(const QString& url)
{
  url_ = url;
  // Credentials are taken over before the swap, since those parented to the old task would be
  // deleted with it. An equal url replaces the task too, and unanswered fetches of the old one no
  // longer report here.
  Gavlin::UserCredentials* credentials = QmlTaskSupport::keepCredentials(this, task_.data());
  task_ = QmlTaskSupport::replaceTask(this, task_.data(), url_, credentials);
  connectSignals();
  setupNewRtPtr(task_.data());
  emit urlChanged();
}

QmlUserCredentials* QmlServiceInfoTask::credentials() const
{
  return getWrapper<Gavlin::UserCredentials, QmlUserCredentials>(task_ ? task_->credentials() : nullptr, nullptr);
}

void QmlServiceInfoTask::setCredentials(QmlUserCredentials* credentials)
{
  if (!credentials)
    setPropertyNullWarning(QStringLiteral("credentials"));
  if (task_)
    task_->setCredentials(credentials ? credentials->rtUserCredentials() : nullptr);
  // The lambda reads task_ when the credentials die, not now, so it also clears them from a task
  // that a later setUrl() made with them.
  QmlTaskSupport::watchCredentials(credentialsWatch_, this, credentials ? credentials->rtUserCredentials() : nullptr,
                                   [this] {
                                     if (task_)
                                       task_->setCredentials(nullptr);
                                   });
  emit credentialsChanged();
}

QmlFeatureServiceInfo* QmlServiceInfoTask::featureServiceInfo() const
{
  return engineOwned(new QmlFeatureServiceInfo(featureInfo_, nullptr));
}

QmlServiceError* QmlServiceInfoTask::featureServiceInfoError() const
{
  return QmlTaskSupport::errorObject(featureError_);
}

QmlMapServiceInfo* QmlServiceInfoTask::mapServiceInfo() const
{
  return engineOwned(new QmlMapServiceInfo(mapInfo_, nullptr));
}

QmlServiceError* QmlServiceInfoTask::mapServiceInfoError() const { return QmlTaskSupport::errorObject(mapError_); }

void QmlServiceInfoTask::fetchFeatureServiceInfo()
{
  qCDebug(QML_TASK).noquote() << Q_FUNC_INFO << Gavlin::redacted_url(QUrl(url()));
  // Starting leaves the status alone: it keeps the previous outcome until an answer arrives.
  if (task_)
    task_->featureServiceInfo();
}

void QmlServiceInfoTask::fetchMapServiceInfo()
{
  qCDebug(QML_TASK).noquote() << Q_FUNC_INFO << Gavlin::redacted_url(QUrl(url()));
  if (task_)
    task_->mapServiceInfo();
}

void QmlServiceInfoTask::onFeatureServiceInfoComplete(Gavlin::FeatureServiceInfo serviceInfo)
{
  qCDebug(QML_TASK) << Q_FUNC_INFO;
  // Stored before the signal, because description, error and status share it and QML may read them
  // during the emit. An earlier error stays stored, so the status tells which one is current.
  featureInfo_ = serviceInfo;
  featureStatus_ = QmlEnums::FeatureServiceInfoStatusCompleted;
  emit featureServiceInfoStatusChanged();
}

void QmlServiceInfoTask::onMapServiceInfoComplete(Gavlin::MapServiceInfo serviceInfo)
{
  qCDebug(QML_TASK) << Q_FUNC_INFO;
  mapInfo_ = serviceInfo;
  mapStatus_ = QmlEnums::MapServiceInfoStatusCompleted;
  emit mapServiceInfoStatusChanged();
}

void QmlServiceInfoTask::onFeatureServiceInfoError(Gavlin::ServiceError error)
{
  qCDebug(QML_TASK) << Q_FUNC_INFO << error.message();
  // The last good description is kept beside the error.
  featureError_ = error;
  featureStatus_ = QmlEnums::FeatureServiceInfoStatusErrored;
  emit featureServiceInfoStatusChanged();
}

void QmlServiceInfoTask::onMapServiceInfoError(Gavlin::ServiceError error)
{
  qCDebug(QML_TASK) << Q_FUNC_INFO << error.message();
  mapError_ = error;
  mapStatus_ = QmlEnums::MapServiceInfoStatusErrored;
  emit mapServiceInfoStatusChanged();
}
