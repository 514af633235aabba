// Replaced public tasks are disconnected first, so their answers never
// arrive here; they are deleted only when this wrapper is their parent.
#include "qml_service_area_task.h"

#include "qml_service_area_task_parameters.h"
#include "qml_tn_results.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Tasks/qml_task_support.h>

// Runs a service-area solve for QML by handing it to a public task and keeping the status, result
// and error here. Both constructors, a new url and new credentials go through adopt, which ends a
// running solve's status and connects the new task's two answer signals to this wrapper. A solve
// marks the status as in progress, and one of the two handlers stores the answer before
// signalling, so a QML handler reads the new state. The last result and error outlast a change of
// task.
QmlServiceAreaTask::QmlServiceAreaTask(QObject* parent) : QmlObject(parent)
{
  adopt(new Gavlin::ServiceAreaTask(this));
}

QmlServiceAreaTask::QmlServiceAreaTask(Gavlin::ServiceAreaTask* task, QObject* parent) : QmlObject(parent)
{
  adopt(task);
}

void QmlServiceAreaTask::adopt(Gavlin::ServiceAreaTask* task)
{
  if (state_.abandon())
    emit solveStatusChanged();
  // Null is accepted: the wrapper then has no task and url reads as an empty string.
  link_.setTask(task);
  if (!task)
    return;
  connect(task, &Gavlin::ServiceAreaTask::serviceAreaTaskComplete, this,
          &QmlServiceAreaTask::onServiceAreaTaskComplete);
  connect(task, &Gavlin::ServiceAreaTask::serviceAreaTaskError, this, &QmlServiceAreaTask::onServiceAreaTaskError);
  setupNewRtPtr(task);
}

QmlServiceAreaTaskParameters* QmlServiceAreaTask::defaultParameters() const
{
  return getWrapper<Gavlin::ServiceAreaTaskParameters, QmlServiceAreaTaskParameters>(
      link_.task() ? link_.task()->defaultParameters() : nullptr, nullptr);
}

QString QmlServiceAreaTask::url() const { return link_.url(); }

void QmlServiceAreaTask::setUrl(const QString& url)
{
  adopt(link_.replacement(this, url));
  emit urlChanged();
}

QmlUserCredentials* QmlServiceAreaTask::credentials() const { return link_.credentials(); }

void QmlServiceAreaTask::setUserCredentials(QmlUserCredentials* credentials)
{
  if (!credentials)
    return;
  // The lambda runs at once and again when the credentials are destroyed, so adopt has to work
  // when called repeatedly.
  link_.assignCredentials(this, credentials->rtUserCredentials(),
                          [this](Gavlin::ServiceAreaTask* task) { adopt(task); });
  emit credentialsChanged();
}

QmlServiceAreaResult* QmlServiceAreaTask::solveResult() const
{
  // Each read makes another wrapper sharing the result, so two reads differ as objects.
  return state_.result ? engineOwned(new QmlServiceAreaResult(state_.result, nullptr)) : nullptr;
}

QmlServiceError* QmlServiceAreaTask::solveError() const { return QmlTaskSupport::errorObject(state_.error); }

void QmlServiceAreaTask::solve(QmlServiceAreaTaskParameters* parameters)
{
  qCDebug(QML_TN) << Q_FUNC_INFO << parameters;
  if (!state_.mayStart(Q_FUNC_INFO))
    return;
  // Set before the task is called, so an answer delivered during that call is not overwritten.
  state_.status = QmlEnums::SolveStatusInProgress;
  emit solveStatusChanged();
  if (Gavlin::ServiceAreaTask* task = link_.task())
    task->solve(parameters ? parameters->rtServiceAreaTaskParameters() : nullptr);
}

void QmlServiceAreaTask::onServiceAreaTaskComplete(Gavlin::ServiceAreaResult* serviceAreaResult)
{
  qCDebug(QML_TN) << Q_FUNC_INFO;
  // Takes ownership; the former result lives on while a result wrapper still shares it.
  state_.complete(serviceAreaResult);
  emit solveStatusChanged();
}

void QmlServiceAreaTask::onServiceAreaTaskError(Gavlin::ServiceError error)
{
  qCDebug(QML_TN) << Q_FUNC_INFO << error.message();
  state_.fail(error);
  emit solveStatusChanged();
}
