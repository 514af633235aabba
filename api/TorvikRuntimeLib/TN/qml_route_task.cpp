// Replaced public tasks are disconnected first, so their answers never
// arrive here; they are deleted only when this wrapper is their parent.
#include "qml_route_task.h"

#include "qml_local_route_task_parameters.h"
#include "qml_network_description.h"
#include "qml_route_task_parameters.h"
#include "qml_tn_results.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Tasks/qml_task_support.h>
#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>

// Runs route solves for QML on a public task and keeps their outcome. startSolve marks state_ as
// in progress and passes the parameters on; the public task's signals come back to
// onSolveTaskComplete or onSolveRouteError, which record the answer and announce it. The public
// task is replaced when its source changes: the local task does so in reopen, the online one
// through link_ and adopt. Each new task must pass through connectTask, or its answers would not
// arrive.
QmlRouteTask::~QmlRouteTask() = default;

QmlNetworkDescription* QmlRouteTask::networkDescription() const
{
  const Gavlin::RouteTask* task = rtRouteTask();
  // Without a public task QML gets an empty description and not null.
  return engineOwned(
      new QmlNetworkDescription(task ? task->networkDescription() : Gavlin::NetworkDescription(), nullptr));
}

QmlRoutingResult* QmlRouteTask::solveResult() const
{
  return state_.result ? engineOwned(new QmlRoutingResult(state_.result, nullptr)) : nullptr;
}

QmlServiceError* QmlRouteTask::solveError() const { return QmlTaskSupport::errorObject(state_.error); }

void QmlRouteTask::onSolveTaskComplete(Gavlin::RoutingResult* result)
{
  qCDebug(QML_TN) << Q_FUNC_INFO;
  // Recorded before the signal, so a handler that reads solveResult gets this answer and not the
  // previous one.
  state_.complete(result);
  emit solveStatusChanged();
}

void QmlRouteTask::onSolveRouteError(Gavlin::ServiceError error)
{
  qCDebug(QML_TN) << Q_FUNC_INFO << error.message();
  state_.fail(error);
  emit solveStatusChanged();
}

void QmlRouteTask::connectTask(Gavlin::RouteTask* task)
{
  // A solve begun on the replaced task can no longer answer, so it is given up here and QML is
  // told. This precedes the null check because it is needed even when no new task follows.
  if (state_.abandon())
    emit solveStatusChanged();
  if (!task)
    return;
  connect(task, &Gavlin::RouteTask::solveTaskComplete, this, &QmlRouteTask::onSolveTaskComplete);
  connect(task, &Gavlin::RouteTask::solveRouteError, this, &QmlRouteTask::onSolveRouteError);
  setupNewRtPtr(task);
}

void QmlRouteTask::disconnectTask(Gavlin::RouteTask* task)
{
  if (!task)
    return;
  // Null for signal and slot drops every connection from the task to this wrapper; other receivers
  // keep theirs.
  disconnect(task, nullptr, this, nullptr);
  // A task with another parent was handed in and is left to its owner. deleteLater waits for the
  // event loop, so a call made from one of the task's own signals does not destroy the sender in
  // mid-delivery.
  if (task->parent() == this)
    task->deleteLater();
}

void QmlRouteTask::startSolve(Gavlin::RouteTaskParameters* parameters)
{
  // Set before solve is called: if the task answered at once, a later assignment would overwrite
  // the finished status.
  state_.status = QmlEnums::SolveStatusInProgress;
  emit solveStatusChanged();
  if (Gavlin::RouteTask* task = rtRouteTask())
    task->solve(parameters);
}

QmlLocalRouteTask::QmlLocalRouteTask(QObject* parent) : QmlRouteTask(parent), task_(new Gavlin::LocalRouteTask(this))
{
  connectTask(task_);
}

// network_ and database_ start from the given task's values. A later setNetwork therefore reopens
// with the same database instead of losing it.
QmlLocalRouteTask::QmlLocalRouteTask(Gavlin::LocalRouteTask* task, QObject* parent)
    : QmlRouteTask(parent), task_(task), network_(task ? task->network() : QString()),
      database_(task ? task->database() : QString())
{
  if (task_)
    connectTask(task_);
}

QmlLocalRouteTask::QmlLocalRouteTask(Gavlin::RouteTask* task, QObject* parent)
    : QmlLocalRouteTask(qobject_cast<Gavlin::LocalRouteTask*>(task), parent)
{
}

QString QmlLocalRouteTask::network() const { return task_ ? task_->network() : QString(); }

void QmlLocalRouteTask::setNetwork(const QString& network)
{
  if (task_ && task_->network() == network)
    return;
  network_ = network;
  reopen();
  emit networkChanged();
}

QString QmlLocalRouteTask::database() const { return task_ ? task_->database() : QString(); }

void QmlLocalRouteTask::setDatabase(const QString& database)
{
  // Resolved before comparing, so two spellings of the same path do not reopen the database.
  database_ = FileUtility::resolvedPath(database);
  if (task_ && task_->database() == database_)
    return;
  qCDebug(QML_TN) << Q_FUNC_INFO << database << database_;
  reopen();
  // Announced after reopen, because QmlLocalRouteTaskParameters answers this signal by reading the
  // task's defaults and must find the new public task.
  emit databaseChanged();
}

// A setter changes one value, but the new task needs both, so they are kept in members. Starting
// from an empty task, setting database A opens A with no network yet; setting network N then
// replaces that task by one for A and N.
void QmlLocalRouteTask::reopen()
{
  disconnectTask(task_);
  task_ = new Gavlin::LocalRouteTask(database_, network_, false, this);
  connectTask(task_);
  debugStatus();
}

void QmlLocalRouteTask::debugStatus() const
{
  // Returns early so that the getters and isValid are not called for a message nobody sees.
  if (!QML_TN().isDebugEnabled())
    return;
  qCDebug(QML_TN).noquote() << Q_FUNC_INFO << "database=" << database() << "==" << database_ << "network=" << network()
                            << "==" << network_ << "isValid=" << (task_ && task_->isValid() ? "true" : "false");
}

QmlLocalRouteTaskParameters* QmlLocalRouteTask::defaultParameters()
{
  if (!task_ || !task_->isValid())
    return nullptr;
  return getWrapper<Gavlin::LocalRouteTaskParameters, QmlLocalRouteTaskParameters>(
      qobject_cast<Gavlin::LocalRouteTaskParameters*>(task_->defaultParameters()), this);
}

void QmlLocalRouteTask::solve(QmlLocalRouteTaskParameters* routeTaskParameters)
{
  qCDebug(QML_TN) << Q_FUNC_INFO << routeTaskParameters;
  // Parameters still waiting for their network have no public object: the
  // public task then answers with its error for missing parameters.
  startSolve(routeTaskParameters ? routeTaskParameters->rtRouteTaskParameters() : nullptr);
}

QmlOnlineRouteTask::QmlOnlineRouteTask(QObject* parent) : QmlRouteTask(parent)
{
  adopt(new Gavlin::OnlineRouteTask(this));
}

QmlOnlineRouteTask::QmlOnlineRouteTask(Gavlin::OnlineRouteTask* task, QObject* parent) : QmlRouteTask(parent)
{
  // Connected here too: a task QML never gives a url would otherwise leave
  // its solves in progress for ever.
  adopt(task);
}

QmlOnlineRouteTask::QmlOnlineRouteTask(Gavlin::RouteTask* task, QObject* parent)
    : QmlOnlineRouteTask(qobject_cast<Gavlin::OnlineRouteTask*>(task), parent)
{
}

// link_ takes the task first: connectTask may emit solveStatusChanged, and a handler reading
// through link_ should already meet the new task.
void QmlOnlineRouteTask::adopt(Gavlin::OnlineRouteTask* task)
{
  link_.setTask(task);
  connectTask(task);
}

QString QmlOnlineRouteTask::url() const { return link_.url(); }

void QmlOnlineRouteTask::setUrl(const QString& url)
{
  adopt(link_.replacement(this, url));
  emit urlChanged();
}

QmlUserCredentials* QmlOnlineRouteTask::credentials() const { return link_.credentials(); }

void QmlOnlineRouteTask::setCredentials(QmlUserCredentials* credentials)
{
  // Null is ignored: the current credentials stay and nothing is announced.
  if (!credentials)
    return;
  // The callback routes a task handed back by link_ through adopt, so it is connected like one
  // made for a new url.
  link_.assignCredentials(this, credentials->rtUserCredentials(),
                          [this](Gavlin::OnlineRouteTask* task) { adopt(task); });
  emit credentialsChanged();
}

QmlOnlineRouteTaskParameters* QmlOnlineRouteTask::defaultParameters() const
{
  Gavlin::OnlineRouteTask* task = link_.task();
  // A missing task or defaults of another kind both end as null here.
  auto* defaults = task ? qobject_cast<Gavlin::OnlineRouteTaskParameters*>(task->defaultParameters()) : nullptr;
  return getWrapper<Gavlin::OnlineRouteTaskParameters, QmlOnlineRouteTaskParameters>(defaults, nullptr);
}

void QmlOnlineRouteTask::solve(QmlOnlineRouteTaskParameters* routeTaskParameters)
{
  // When state_ refuses the start, the call ends without touching the status or emitting a signal.
  if (!state_.mayStart(Q_FUNC_INFO))
    return;
  startSolve(routeTaskParameters ? routeTaskParameters->rtRouteTaskParameters() : nullptr);
}
