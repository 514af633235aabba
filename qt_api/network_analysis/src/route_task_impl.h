// The implementation side of a route task. This plain one answers with
// nothing; the online and on-device tasks override every operation and
// report through the two signals.
#pragma once

#include "qt_api/request_records.h"
#include "qt_api/network_description.h"
#include "qt_api/object.h"
#include "qt_api/service_error.h"

namespace Gavlin {

class RouteTaskParameters;
class RoutingResult;

class Route_task_impl : public Object_impl {
  Q_OBJECT
public:
  explicit Route_task_impl(QObject* parent = nullptr) : Object_impl(parent) {}
  ~Route_task_impl() override = default;

  virtual RouteTaskParameters* defaultParameters() { return nullptr; }
  virtual NetworkDescription networkDescription() { return NetworkDescription(); }
  virtual RoutingResult* solveAndWait(RouteTaskParameters*) { return nullptr; }
  virtual void solve(RouteTaskParameters*) {}

signals:
  void solve_task_complete(Gavlin::RoutingResult* result);
  void routing_error(const Gavlin::ServiceError& error);

public slots:
  virtual void on_finished_solve_task(Gavlin::Connect_message) {}
};

} // namespace Gavlin
