// The find task wrapper, built like the query task's: replaced tasks are
// disconnected first, so their answers never arrive here.
#include "qml_find_task.h"

#include "qml_find_parameters.h"
#include "qml_find_result.h"
#include "qml_task_support.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

#include <qt_api/redacted_text.h>

QmlFindTask::QmlFindTask(QObject* parent) : QmlObject(parent), credentialsHolder_(new QmlUserCredentials(nullptr))
{
  adopt(new Gavlin::FindTask(this));
}

QmlFindTask::~QmlFindTask()
{
  QObject::disconnect(credentialsWatch_);
  if (task_)
    disconnect(task_, nullptr, this, nullptr);
  QmlTaskSupport::deleteTasksBeforeCredentials<Gavlin::FindTask>(this);
}

void QmlFindTask::adopt(Gavlin::FindTask* task)
{
  // A replaced task's answers never arrive: a running find is over, and
  // the next start must not be refused for it.
  if (task_ && status_ == QmlEnums::FindTaskStatusInProgress) {
    status_ = QmlEnums::FindTaskStatusReady;
    emit findTaskStatusChanged();
  }
  task_ = task;
  connect(task_, &Gavlin::FindTask::findTaskComplete, this, &QmlFindTask::onFindTaskComplete);
  connect(task_, &Gavlin::FindTask::findTaskError, this, &QmlFindTask::onFindTaskError);
  setupNewRtPtr(task_.data());
}

QString QmlFindTask::url() const { return task_ ? task_->url() : QString(); }

void QmlFindTask::setUrl(const QString& url)
{
  if (url == url_)
    return;
  Gavlin::UserCredentials* credentials = QmlTaskSupport::keepCredentials(this, task_.data());
  url_ = url;
  adopt(QmlTaskSupport::replaceTask(this, task_.data(), url_, credentials));
  emit urlChanged();
}

QmlUserCredentials* QmlFindTask::credentials() const
{
  return getWrapper<Gavlin::UserCredentials, QmlUserCredentials>(task_ ? task_->credentials() : nullptr, nullptr);
}

void QmlFindTask::setCredentials(QmlUserCredentials* credentials)
{
  if (!credentials)
    return;
  url_ = url();
  credentialsHolder_->setUserCredentials(credentials);
  adopt(QmlTaskSupport::replaceTask(this, task_.data(), url_, credentials->rtUserCredentials()));
  QmlTaskSupport::watchCredentials(credentialsWatch_, this, credentials->rtUserCredentials(), [this] {
    url_ = url();
    adopt(QmlTaskSupport::replaceTask(this, task_.data(), url_, nullptr));
  });
  emit credentialsChanged();
}

QVariantList QmlFindTask::findResults() const
{
  QVariantList list;
  for (const auto& result : results_)
    list.append(QVariant::fromValue(engineOwned(new QmlFindResult(result, nullptr))));
  return list;
}

QmlServiceError* QmlFindTask::findError() const { return QmlTaskSupport::errorObject(error_); }

void QmlFindTask::execute(const QVariant& parameters)
{
  if (status_ == QmlEnums::FindTaskStatusInProgress) {
    QmlTaskSupport::logRefused(Q_FUNC_INFO, "find");
    return;
  }
  const Gavlin::FindParameters rtParameters = QmlFindParameters::rtFindParameters(parameters);
  if (QML_TASK().isDebugEnabled())
    qCDebug(QML_TASK).noquote() << Q_FUNC_INFO
                                << Gavlin::redacted_body(
                                       JsonUtility::toString(rtParameters.generateRequestParams()).toUtf8());
  if (task_)
    task_->execute(rtParameters);
  status_ = QmlEnums::FindTaskStatusInProgress;
  emit findTaskStatusChanged();
}

void QmlFindTask::onFindTaskComplete(QList<Gavlin::FindResult*> findResult)
{
  qCDebug(QML_TASK) << Q_FUNC_INFO << findResult.size();
  results_.clear();
  for (Gavlin::FindResult* result : findResult)
    if (result)
      results_.append(std::shared_ptr<Gavlin::FindResult>(result));
  status_ = QmlEnums::FindTaskStatusCompleted;
  emit findTaskStatusChanged();
}

void QmlFindTask::onFindTaskError(Gavlin::ServiceError error)
{
  qCDebug(QML_TASK) << Q_FUNC_INFO << error.message();
  status_ = QmlEnums::FindTaskStatusErrored;
  error_ = error;
  emit findTaskStatusChanged();
}
