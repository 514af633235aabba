// The request state of a portal operation. The state moves only on the
// request's own signals and on startRequest; it is never reset to Ready.
#include "qml_portal_task.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <QFileInfo>

// Tracks one portal request for QML and passes its properties on to the operation object. Getters
// and setters go through the virtual rtPortalTask(), so a subclass's operation answers them; only
// the state, the last progress report and the list cache live here. A request starts with
// startRequest(), and the slots connected by connectTask() later record completion, error or
// progress and announce it.
QmlPortalTask::QmlPortalTask(QObject* parent) : QmlObject(parent), task_(new Gavlin::PortalTask(this))
{
  connectTask(task_);
}

QmlPortalTask::~QmlPortalTask() { disconnect(task_, nullptr, this, nullptr); }

// Non-virtual and given its task, so constructors can use it; there a virtual rtPortalTask() would
// not yet reach a further subclass.
void QmlPortalTask::connectTask(Gavlin::PortalTask* task)
{
  connect(task, &Gavlin::PortalTask::requestComplete, this, &QmlPortalTask::onRequestComplete);
  connect(task, &Gavlin::PortalTask::requestError, this, &QmlPortalTask::onRequestError);
  connect(task, &Gavlin::PortalTask::requestProgress, this, &QmlPortalTask::onRequestProgress);
}

// Calling this while already connected makes each slot run twice per signal, so pair it with
// disconnectSignals().
void QmlPortalTask::connectSignals() { connectTask(rtPortalTask()); }

void QmlPortalTask::disconnectSignals() { disconnect(rtPortalTask(), nullptr, this, nullptr); }

void QmlPortalTask::emitAllChanged()
{
  // Emptied before the signals, whose handlers run at once and may read a list again.
  listCache_.clear();
  emit jsonChanged();
  emit responseContentTypeChanged();
  emit responseTextChanged();
}

QString QmlPortalTask::toJsonString() const { return rtPortalTask()->toJson(); }

void QmlPortalTask::setJson(const QVariantMap& json)
{
  rtPortalTask()->fromJson(JsonUtility::toString(json));
  emitAllChanged();
}

// Every read gives a new wrapper, so two reads are not the same object in QML.
QmlPortal* QmlPortalTask::portal() const
{
  Gavlin::Portal* portal = rtPortalTask()->portal();
  return portal ? engineOwned(new QmlPortal(portal, nullptr)) : nullptr;
}

void QmlPortalTask::setPortal(QmlPortal* portal)
{
  // Null is ignored and the bound portal stays; it can be replaced here but not removed.
  if (!portal || !portal->rtPortal())
    return;
  rtPortalTask()->setPortal(portal->rtPortal());
}

QString QmlPortalTask::requestPath() const { return rtPortalTask()->requestPath(); }

void QmlPortalTask::setRequestPath(const QString& path)
{
  if (rtPortalTask()->requestPath() == path)
    return;
  rtPortalTask()->setRequestPath(path);
  emit requestPathChanged();
}

QUrl QmlPortalTask::responseFilename() const { return QUrl(rtPortalTask()->responseFilename(), QUrl::TolerantMode); }

// A download never goes to a folder (it would be replaced by a file) or to
// a path that resolves to nothing (an unset variable, an empty URL).
void QmlPortalTask::setResponseFilename(const QUrl& url)
{
  const QString resolved = FileUtility::resolvedPath(url, true);
  const QString path = resolved.isEmpty() ? resolved : QFileInfo(resolved).absoluteFilePath();
  // isDir() catches only a folder that exists; the trailing slash catches one that does not yet,
  // such as "/tmp/new/".
  if (resolved.isEmpty() || !FileUtility::pathVariableResolves(url.isLocalFile() ? url.toLocalFile() : url.path()) ||
      QFileInfo(path).isDir() || path.endsWith(QLatin1Char('/'))) {
    qCWarning(QML_PORTAL) << Q_FUNC_INFO << "The response file names a folder or nothing:" << url.toString();
    return;
  }
  rtPortalTask()->setResponseFilename(path);
  emit responseFilenameChanged();
}

QString QmlPortalTask::responseContentType() const { return rtPortalTask()->responseContentType(); }

void QmlPortalTask::setResponseContentType(const QString& type)
{
  if (rtPortalTask()->responseContentType() == type)
    return;
  rtPortalTask()->setResponseContentType(type);
  emit responseContentTypeChanged();
}

QString QmlPortalTask::responseText() const { return rtPortalTask()->responseText(); }

void QmlPortalTask::setResponseText(const QString& text)
{
  if (rtPortalTask()->responseText() == text)
    return;
  rtPortalTask()->setResponseText(text);
  emit responseTextChanged();
}

QmlServiceError* QmlPortalTask::requestError() const
{
  return engineOwned(new QmlServiceError(rtPortalTask()->serviceError(), nullptr));
}

// Before the first report this wraps a default-constructed progress value.
QmlPortalProgressInfo* QmlPortalTask::requestProgress() const
{
  return engineOwned(new QmlPortalProgressInfo(progress_, nullptr));
}

// Leaves progress_ alone, so the previous request's last report stays readable until a new one
// arrives.
void QmlPortalTask::startRequest()
{
  status_ = QmlEnums::PortalRequestStatusInProgress;
  emit requestStatusChanged();
}

void QmlPortalTask::onRequestComplete()
{
  qCDebug(QML_PORTAL) << Q_FUNC_INFO;
  // Stored before the signal, so handlers already read Completed.
  status_ = QmlEnums::PortalRequestStatusCompleted;
  emit requestStatusChanged();
  emitAllChanged();
}

// The argument is unused because requestError() reads the error from the operation;
// requestStatusChanged is also that property's signal.
void QmlPortalTask::onRequestError(const Gavlin::ServiceError&)
{
  qCDebug(QML_PORTAL) << Q_FUNC_INFO;
  status_ = QmlEnums::PortalRequestStatusErrored;
  emit requestStatusChanged();
  emitAllChanged();
}

void QmlPortalTask::onRequestProgress(const Gavlin::PortalProgressInfo& info)
{
  qCDebug(QML_PORTAL) << Q_FUNC_INFO << info.estimatedFinishTime() << info.progressPercentage();
  // Copied, since the report is only borrowed for the length of this call.
  progress_ = info;
  emit requestProgressChanged();
}
