// Replaced public tasks are disconnected first, so their answers never
// arrive here; they are deleted only when this wrapper is their parent.
#include "qml_closest_facility_task.h"

#include "qml_closest_facility_task_parameters.h"
#include "qml_tn_results.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Tasks/qml_task_support.h>

// Runs closest-facility solves for QML on one Gavlin task at a time. Constructors and url or
// credentials changes lead to adopt, which drops a running solve, links the task and connects its
// two answers. solve marks the state as in progress and starts the task; the complete or error
// slot then records the outcome and signals.
QmlClosestFacilityTask::QmlClosestFacilityTask(QObject* parent) : QmlObject(parent)
{
  adopt(new Gavlin::ClosestFacilityTask(this));
}

QmlClosestFacilityTask::QmlClosestFacilityTask(Gavlin::ClosestFacilityTask* task, QObject* parent) : QmlObject(parent)
{
  adopt(task);
}

void QmlClosestFacilityTask::adopt(Gavlin::ClosestFacilityTask* task)
{
  // Comes before the task is swapped: the old task's answer will no longer arrive here, so a solve
  // left in progress would never end and would block the next one.
  if (state_.abandon())
    emit solveStatusChanged();
  // The link takes a null task too, so the test follows it and guards only the connections.
  link_.setTask(task);
  if (!task)
    return;
  connect(task, &Gavlin::ClosestFacilityTask::closestFacilityTaskComplete, this,
          &QmlClosestFacilityTask::onClosestFacilityTaskComplete);
  connect(task, &Gavlin::ClosestFacilityTask::closestFacilityTaskError, this,
          &QmlClosestFacilityTask::onClosestFacilityTaskError);
  setupNewRtPtr(task);
}

QmlClosestFacilityTaskParameters* QmlClosestFacilityTask::defaultParameters() const
{
  return getWrapper<Gavlin::ClosestFacilityTaskParameters, QmlClosestFacilityTaskParameters>(
      link_.task() ? link_.task()->defaultParameters() : nullptr, nullptr);
}

QString QmlClosestFacilityTask::url() const { return link_.url(); }

void QmlClosestFacilityTask::setUrl(const QString& url)
{
  adopt(link_.replacement(this, url));
  emit urlChanged();
}

QmlUserCredentials* QmlClosestFacilityTask::credentials() const { return link_.credentials(); }

void QmlClosestFacilityTask::setCredentials(QmlUserCredentials* credentials)
{
  if (!credentials)
    return;
  // The link calls back with the task to use, so the new one is connected in the same way as one
  // from setUrl.
  link_.assignCredentials(this, credentials->rtUserCredentials(),
                          [this](Gavlin::ClosestFacilityTask* task) { adopt(task); });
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
  // Set before the task starts, so an answer that came during the call would not be overwritten by
  // the in-progress status.
  state_.status = QmlEnums::SolveStatusInProgress;
  emit solveStatusChanged();
  if (Gavlin::ClosestFacilityTask* task = link_.task())
    task->solve(parameters ? parameters->rtClosestFacilityTaskParameters() : nullptr);
}

void QmlClosestFacilityTask::onClosestFacilityTaskComplete(Gavlin::ClosestFacilityResult* closestFacilityResult)
{
  // The state is updated first because solveResult, solveError and solveStatus share this one
  // signal and are read from its handlers.
  state_.complete(closestFacilityResult);
  emit solveStatusChanged();
}

void QmlClosestFacilityTask::onClosestFacilityTaskError(Gavlin::ServiceError error)
{
  state_.fail(error);
  emit solveStatusChanged();
}
