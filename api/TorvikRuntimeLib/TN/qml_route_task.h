// Route solves from QML: on the device over a network of a local
// geodatabase (LocalRouteTask) or on a route service (OnlineRouteTask).
// Each wrapper owns or borrows one public route task and shows its solve as
// a status, a result and an error, announced by solveStatusChanged. The
// local task opens a new public task on each change of database or
// network; the online one on each url or credentials assignment.
#pragma once

#include "qml_service_task_link.h"
#include "qml_solve_state.h"

#include <TorvikRuntimeLib/CommonTypes/qml_service_error.h>
#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/local_route_task.h>
#include <qt_api/online_route_task.h>
#include <qt_api/routing_result.h>

#include <QPointer>

class QmlLocalRouteTaskParameters;
class QmlNetworkDescription;
class QmlOnlineRouteTaskParameters;
class QmlRoutingResult;

class QmlRouteTask : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QmlNetworkDescription* networkDescription READ networkDescription CONSTANT)
  Q_PROPERTY(QmlRoutingResult* solveResult READ solveResult NOTIFY solveStatusChanged)
  Q_PROPERTY(QmlServiceError* solveError READ solveError NOTIFY solveStatusChanged)
  Q_PROPERTY(QmlEnums::SolveStatus solveStatus READ solveStatus NOTIFY solveStatusChanged)

public:
  explicit QmlRouteTask(QObject* parent = nullptr) : QmlObject(parent) {}
  ~QmlRouteTask() override;

  virtual const Gavlin::RouteTask* rtRouteTask() const = 0;
  virtual Gavlin::RouteTask* rtRouteTask() = 0;
  const QObject* rtObject() const override { return rtRouteTask(); }
  QObject* rtObject() override { return rtRouteTask(); }

  // New objects per read, owned by the QML engine; the result is null
  // before the first completion.
  QmlNetworkDescription* networkDescription() const;
  QmlRoutingResult* solveResult() const;
  QmlServiceError* solveError() const;
  QmlEnums::SolveStatus solveStatus() const { return state_.status; }

signals:
  void solveStatusChanged();

private slots:
  void onSolveTaskComplete(Gavlin::RoutingResult* result);
  void onSolveRouteError(Gavlin::ServiceError error);

protected:
  // Starts listening to a new public task; a solve the replaced one ran is
  // abandoned.
  void connectTask(Gavlin::RouteTask* task);
  void disconnectTask(Gavlin::RouteTask* task);
  void startSolve(Gavlin::RouteTaskParameters* parameters);

  QmlSolveState<Gavlin::RoutingResult> state_;
};

class QmlLocalRouteTask : public QmlRouteTask {
  Q_OBJECT
  Q_PROPERTY(QString network READ network WRITE setNetwork NOTIFY networkChanged)
  Q_PROPERTY(QString database READ database WRITE setDatabase NOTIFY databaseChanged)
  Q_PROPERTY(QmlLocalRouteTaskParameters* defaultParameters READ defaultParameters CONSTANT)

public:
  explicit QmlLocalRouteTask(QObject* parent = nullptr);
  QmlLocalRouteTask(Gavlin::LocalRouteTask* task, QObject* parent);
  // Null when the task is no local one.
  QmlLocalRouteTask(Gavlin::RouteTask* task, QObject* parent);

  const Gavlin::RouteTask* rtRouteTask() const override { return task_; }
  Gavlin::RouteTask* rtRouteTask() override { return task_; }
  Gavlin::LocalRouteTask* rtLocalRouteTask() const { return task_; }

  QString network() const;
  // A name the task has already changes nothing.
  void setNetwork(const QString& network);
  QString database() const;
  // Path variables and "~" are resolved first; a path that resolves to the
  // current database changes nothing.
  void setDatabase(const QString& database);
  // A new parameters object with the opened network's defaults per read, a
  // child of this wrapper; null while no network is open.
  QmlLocalRouteTaskParameters* defaultParameters();

  // Every call reaches the public task, which settles overlapping solves.
  Q_INVOKABLE void solve(QmlLocalRouteTaskParameters* routeTaskParameters);

signals:
  void databaseChanged();
  void networkChanged();

private:
  void reopen();
  void debugStatus() const;

  QPointer<Gavlin::LocalRouteTask> task_;
  QString network_;
  QString database_;
};

class QmlOnlineRouteTask : public QmlRouteTask {
  Q_OBJECT
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(QmlUserCredentials* credentials READ credentials WRITE setCredentials NOTIFY credentialsChanged)
  Q_PROPERTY(QmlOnlineRouteTaskParameters* defaultParameters READ defaultParameters CONSTANT)

public:
  explicit QmlOnlineRouteTask(QObject* parent = nullptr);
  QmlOnlineRouteTask(Gavlin::OnlineRouteTask* task, QObject* parent);
  // Null when the task is no online one.
  QmlOnlineRouteTask(Gavlin::RouteTask* task, QObject* parent);

  const Gavlin::RouteTask* rtRouteTask() const override { return link_.task(); }
  Gavlin::RouteTask* rtRouteTask() override { return link_.task(); }

  QString url() const;
  // Every assignment makes a new public task, the same url too.
  void setUrl(const QString& url);
  QmlUserCredentials* credentials() const;
  // Null is ignored.
  void setCredentials(QmlUserCredentials* credentials);
  // The service's defaults, a new object per read owned by the QML engine.
  QmlOnlineRouteTaskParameters* defaultParameters() const;

  // Refused while a solve runs.
  Q_INVOKABLE void solve(QmlOnlineRouteTaskParameters* routeTaskParameters);

signals:
  void urlChanged();
  void credentialsChanged();

private:
  void adopt(Gavlin::OnlineRouteTask* task);

  QmlServiceTaskLink<Gavlin::OnlineRouteTask> link_;
};
