// The one public interface of route solving, online or on the device: it
// forwards to its implementation and re-emits the implementation's two
// signals. solve() answers through exactly one of them; results have no
// parent and belong to the receiver.
#pragma once

#include "qt_api/network_description.h"
#include "qt_api/object.h"
#include "qt_api/service_error.h"

namespace Gavlin {

class RouteTaskParameters;
class RoutingResult;
class Route_task_impl;

class RouteTask : public Object {
  Q_OBJECT
public:
  // A task that answers nothing: null parameters and results, an empty
  // description, and no signal.
  explicit RouteTask(QObject* parent = nullptr);
  // Adopts impl as a Qt child.
  RouteTask(Route_task_impl* impl, QObject* parent);
  ~RouteTask() override;

  virtual RouteTaskParameters* defaultParameters() const;
  virtual NetworkDescription networkDescription() const;
  virtual RoutingResult* solveAndWait(RouteTaskParameters* parameters);
  virtual void solve(RouteTaskParameters* parameters);
  // Registers the signal types for queued connections and connects the
  // implementation's signals once, however often it runs.
  virtual void connectSignals();

signals:
  void solveTaskComplete(Gavlin::RoutingResult* result);
  void solveRouteError(const Gavlin::ServiceError& error);

private:
  Route_task_impl* impl_;
};

} // namespace Gavlin
