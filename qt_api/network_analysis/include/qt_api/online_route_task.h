// Route solving with a route layer of an online network-analysis service.
// Before a solve the task completes the parameters' impedance, accumulate
// and directions time attributes from the layer's network description;
// after it, every route's totals are given in minutes, miles and
// kilometres. Everything runs on the calling thread: solve() answers
// through the event loop, the waiting calls spin a local one (a slot may
// delete the task meanwhile: the call then returns null and emits nothing).
#pragma once

#include "qt_api/route_task.h"

namespace Gavlin {

class Online_route_task_impl;
class UserCredentials;

class OnlineRouteTask : public RouteTask {
  Q_OBJECT
public:
  explicit OnlineRouteTask(QObject* parent = nullptr);
  OnlineRouteTask(const QString& url, QObject* parent = nullptr);
  // Null credentials: the task makes and owns its own.
  OnlineRouteTask(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  ~OnlineRouteTask() override;

  QString url() const;
  UserCredentials* credentials() const;

private:
  OnlineRouteTask(Online_route_task_impl* impl, QObject* parent);
  Online_route_task_impl* online_impl_;
};

} // namespace Gavlin
