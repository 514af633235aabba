// The route task interface: forwarding and the signal relay.
#include "route_task_impl.h"

#include "qt_api/route_task.h"
#include "qt_api/route_task_parameters.h"
#include "qt_api/routing_result.h"

namespace Gavlin {

// Forwards each operation to a Route_task_impl and relays its two signals, so the implementation
// passed in decides how a task behaves. That object becomes a Qt child of the task and is deleted
// with it. It must not be null, as the constructor uses it unchecked.
RouteTask::RouteTask(QObject* parent) : RouteTask(new Route_task_impl(), parent) {}

RouteTask::RouteTask(Route_task_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  impl_->setParent(this);
  connectSignals();
}

RouteTask::~RouteTask() = default;

RouteTaskParameters* RouteTask::defaultParameters() const { return impl_->defaultParameters(); }
NetworkDescription RouteTask::networkDescription() const { return impl_->networkDescription(); }
RoutingResult* RouteTask::solveAndWait(RouteTaskParameters* parameters) { return impl_->solveAndWait(parameters); }
void RouteTask::solve(RouteTaskParameters* parameters) { impl_->solve(parameters); }

void RouteTask::connectSignals()
{
  // Queued connections look argument types up by name, so both are registered before a signal can
  // cross threads.
  qRegisterMetaType<RoutingResult*>("Gavlin::RoutingResult*");
  qRegisterMetaType<ServiceError>("Gavlin::ServiceError");
  if (!impl_)
    return;
  // Disconnecting first keeps a repeated call from relaying each signal twice.
  disconnect(impl_, &Route_task_impl::solve_task_complete, this, &RouteTask::solveTaskComplete);
  disconnect(impl_, &Route_task_impl::routing_error, this, &RouteTask::solveRouteError);
  connect(impl_, &Route_task_impl::solve_task_complete, this, &RouteTask::solveTaskComplete);
  connect(impl_, &Route_task_impl::routing_error, this, &RouteTask::solveRouteError);
}

} // namespace Gavlin
