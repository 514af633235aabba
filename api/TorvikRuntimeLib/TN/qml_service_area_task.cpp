// Replaced public tasks are disconnected first, so their answers never
// arrive here; they are deleted only when this wrapper is their parent.
#include "qml_service_area_task.h"

#include "qml_service_area_task_parameters.h"
#include "qml_tn_results.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Tasks/qml_task_support.h>

QmlServiceAreaTask::QmlServiceAreaTask(QObject* parent) : QmlObject(parent)
{
  adopt(new Gavlin::ServiceAreaTask(this));
}

QmlServiceAreaTask::QmlServiceAreaTask(Gavlin::ServiceAreaTask* task, QObject* parent) : QmlObject(parent)
{
  adopt(task);
}

QmlServiceAreaTask::~QmlServiceAreaTask() { QObject::disconnect(credentialsWatch_); }

void QmlServiceAreaTask::adopt(Gavlin::ServiceAreaTask* task)
{
  if (state_.abandon())
    emit solveStatusChanged();
  task_ = task;
  if (!task_)
    return;
  connect(task_, &Gavlin::ServiceAreaTask::serviceAreaTaskComplete, this,
          &QmlServiceAreaTask::onServiceAreaTaskComplete);
  connect(task_, &Gavlin::ServiceAreaTask::serviceAreaTaskError, this, &QmlServiceAreaTask::onServiceAreaTaskError);
  setupNewRtPtr(task_.data());
}

QmlServiceAreaTaskParameters* QmlServiceAreaTask::defaultParameters() const
{
  return getWrapper<Gavlin::ServiceAreaTaskParameters, QmlServiceAreaTaskParameters>(
      task_ ? task_->defaultParameters() : nullptr, nullptr);
}

QString QmlServiceAreaTask::url() const { return task_ ? task_->url() : QString(); }

void QmlServiceAreaTask::setUrl(const QString& url)
{
  adopt(QmlTaskSupport::replaceTask(this, task_.data(), url, credentials_.data()));
  emit urlChanged();
}

QmlUserCredentials* QmlServiceAreaTask::credentials() const
{
  return getWrapper<Gavlin::UserCredentials, QmlUserCredentials>(task_ ? task_->credentials() : nullptr, nullptr);
}

void QmlServiceAreaTask::setUserCredentials(QmlUserCredentials* credentials)
{
  if (!credentials)
    return;
  credentials_ = credentials->rtUserCredentials();
  adopt(QmlTaskSupport::replaceTask(this, task_.data(), url(), credentials_.data()));
  QmlTaskSupport::watchCredentials(credentialsWatch_, this, credentials->rtUserCredentials(),
                                   [this] { adopt(QmlTaskSupport::replaceTask(this, task_.data(), url(), nullptr)); });
  emit credentialsChanged();
}

QmlServiceAreaResult* QmlServiceAreaTask::solveResult() const
{
  return state_.result ? engineOwned(new QmlServiceAreaResult(state_.result, nullptr)) : nullptr;
}

QmlServiceError* QmlServiceAreaTask::solveError() const { return QmlTaskSupport::errorObject(state_.error); }

void QmlServiceAreaTask::solve(QmlServiceAreaTaskParameters* parameters)
{
  qCDebug(QML_TN) << Q_FUNC_INFO << parameters;
  if (!state_.mayStart(Q_FUNC_INFO))
    return;
  state_.status = QmlEnums::SolveStatusInProgress;
  emit solveStatusChanged();
  if (task_)
    task_->solve(parameters ? parameters->rtServiceAreaTaskParameters() : nullptr);
}

void QmlServiceAreaTask::onServiceAreaTaskComplete(Gavlin::ServiceAreaResult* serviceAreaResult)
{
  qCDebug(QML_TN) << Q_FUNC_INFO;
  state_.complete(serviceAreaResult);
  emit solveStatusChanged();
}

void QmlServiceAreaTask::onServiceAreaTaskError(Gavlin::ServiceError error)
{
  qCDebug(QML_TN) << Q_FUNC_INFO << error.message();
  state_.fail(error);
  emit solveStatusChanged();
}
