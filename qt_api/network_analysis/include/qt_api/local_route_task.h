// Route solving on the device, over a transportation network stored in a
// local geodatabase. The network is opened once, in the constructor; a task
// that could not open it stays invalid and reports every solve as "Local
// route task is not initialized".
//
// solveAndWait solves on the calling thread; solve runs on Qt's global pool
// and answers through exactly one of solveTaskComplete and solveRouteError,
// on the task's thread. With concurrent solves off, a new solve cancels the
// one still running, which then signals nothing. Destroying the task waits
// for its background solves.
//
// solve() reads the parameters before it returns and writes the resolved
// impedance, accumulate and directions time attributes into them; the
// worker solves on a copy of their settings, and the solver's per-stop
// outputs go into their settings on the task's thread, where the result is
// made, just before the answer. Parameters destroyed meanwhile end the
// solve in an error; parameters shared by overlapping solves keep the
// outputs of the last answer.
#pragma once

#include "qt_api/route_task.h"

namespace Gavlin {

class Local_route_task_impl;

class LocalRouteTask : public RouteTask {
  Q_OBJECT
public:
  // A task without a network.
  explicit LocalRouteTask(QObject* parent = nullptr);
  // Concurrent solves on.
  LocalRouteTask(const QString& database, const QString& network, QObject* parent = nullptr);
  LocalRouteTask(const QString& database, const QString& network, bool concurrentSolves, QObject* parent = nullptr);
  ~LocalRouteTask() override;

  QString network() const;
  QString database() const;
  bool concurrentSolves() const;
  bool isValid() const;

private:
  LocalRouteTask(Local_route_task_impl* impl, QObject* parent);
  Local_route_task_impl* local_impl_;
};

} // namespace Gavlin
