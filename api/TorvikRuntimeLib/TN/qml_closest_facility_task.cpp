// Replaced public tasks are disconnected first, so their answers never
// arrive here; they are deleted only when this wrapper is their parent.
#include "qml_closest_facility_task.h"

#include "qml_closest_facility_task_parameters.h"
#include "qml_tn_results.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Tasks/qml_task_support.h>

QmlClosestFacilityTask::QmlClosestFacilityTask(QObject* parent) : QmlObject(parent)
{
  adopt(new Gavlin::ClosestFacilityTask(this));
}

QmlClosestFacilityTask::QmlClosestFacilityTask(Gavlin::ClosestFacilityTask* task, QObject* parent) : QmlObject(parent)
{
  adopt(task);
}

QmlClosestFacilityTask::~QmlClosestFacilityTask() { QObject::disconnect(credentialsWatch_); }

void QmlClosestFacilityTask::adopt(Gavlin::ClosestFacilityTask* task)
{
  if (state_.abandon())
    emit solveStatusChanged();
  task_ = task;
  if (!task_)
    return;
  connect(task_, &Gavlin::ClosestFacilityTask::closestFacilityTaskComplete, this,
          &QmlClosestFacilityTask::onClosestFacilityTaskComplete);
  connect(task_, &Gavlin::ClosestFacilityTask::closestFacilityTaskError, this,
          &QmlClosestFacilityTask::onClosestFacilityTaskError);
  setupNewRtPtr(task_.data());
}

QmlClosestFacilityTaskParameters* QmlClosestFacilityTask::defaultParameters() const
{
  return getWrapper<Gavlin::ClosestFacilityTaskParameters, QmlClosestFacilityTaskParameters>(
      task_ ? task_->defaultParameters() : nullptr, nullptr);
}

QString QmlClosestFacilityTask::url() const { return task_ ? task_->url() : QString(); }

void QmlClosestFacilityTask::setUrl(const QString& url)
{
  adopt(QmlTaskSupport::replaceTask(this, task_.data(), url, credentials_.data()));
  emit urlChanged();
}

QmlUserCredentials* QmlClosestFacilityTask::credentials() const
{
  return getWrapper<Gavlin::UserCredentials, QmlUserCredentials>(task_ ? task_->credentials() : nullptr, nullptr);
}

void QmlClosestFacilityTask::setCredentials(QmlUserCredentials* credentials)
{
  if (!credentials)
    return;
  credentials_ = credentials->rtUserCredentials();
  adopt(QmlTaskSupport::replaceTask(this, task_.data(), url(), credentials_.data()));
  QmlTaskSupport::watchCredentials(credentialsWatch_, this, credentials->rtUserCredentials(),
                                   [this] { adopt(QmlTaskSupport::replaceTask(this, task_.data(), url(), nullptr)); });
  emit credentialsChanged();
}

QmlClosestFacilityResult* QmlClosestFacilityTask::solveResult() const
{
  return state_.result ? engineOwned(new QmlClosestFacilityResult(state_.result, nullptr)) : nullptr;
}

QmlServiceError* QmlClosestFacilityTask::solveError() const { return QmlTaskSupport::errorObject(state_.error); }

void QmlClosestFacilityTask::solve(QmlClosestFacilityTaskParameters* parameters)
{
  if (!state_.mayStart(Q_FUNC_INFO))
    return;
  state_.status = QmlEnums::SolveStatusInProgress;
  emit solveStatusChanged();
  if (task_)
    task_->solve(parameters ? parameters->rtClosestFacilityTaskParameters() : nullptr);
}

void QmlClosestFacilityTask::onClosestFacilityTaskComplete(Gavlin::ClosestFacilityResult* closestFacilityResult)
{
  state_.complete(closestFacilityResult);
  emit solveStatusChanged();
}

void QmlClosestFacilityTask::onClosestFacilityTaskError(Gavlin::ServiceError error)
{
  state_.fail(error);
  emit solveStatusChanged();
}
