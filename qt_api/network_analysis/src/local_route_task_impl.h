// The on-device route task's record: the opened core route task, the
// network description and attribute resolver built from it, the directions
// resource last handed to the core, and the background solves.
//
// Threads: solve, defaultParameters and the signals belong to the task's
// thread; solveAndWait may run on any thread, and background solves run on
// Qt's global pool, several at once with concurrent solves on. The
// description and resolver are guarded by one mutex; each background solve
// has a cancel flag of its own, shared with the task while it is the
// running one, so a cancelled solve keeps its flag until it returns.
#pragma once

#include "route_directions_resources.h"
#include "route_attribute_resolution.h"
#include "route_task_impl.h"

#include "qt_api/future_synchronizer.h"

#include <QFuture>

#include <memory>
#include <mutex>

namespace Wexo_ostrel {
namespace Trevan {
class Route_task;
struct Route_cancel;
} // namespace Trevan
} // namespace Wexo_ostrel

namespace Gavlin {

class Local_route_task_parameters_impl;

class Local_route_task_impl : public Route_task_impl {
  Q_OBJECT
public:
  // Opens the network when both names are given; any failure leaves the
  // task invalid, silently.
  Local_route_task_impl(const QString& database, const QString& network, bool concurrent_solves);
  ~Local_route_task_impl() override;

  RouteTaskParameters* defaultParameters() override;
  NetworkDescription networkDescription() override;
  // Null, after one routing_error, for a failed solve.
  RoutingResult* solveAndWait(RouteTaskParameters* parameters) override;
  void solve(RouteTaskParameters* parameters) override;

  bool is_valid() const { return route_task_ != nullptr; }
  // Returns when every background solve has.
  void wait_for_workers() { workers_.wait_for_all(); }

  const QString database_path;
  const QString network_name;
  const bool concurrent_solves;
  Loaded_directions directions;

private:
  struct Outcome {
    RoutingResult* result = nullptr;
    bool failed = false;
    ServiceError error;
  };
  // The whole solve without a signal; a cancelled solve neither fails nor
  // gives a result.
  Outcome run_solve_(RouteTaskParameters* parameters, const Wexo_ostrel::Trevan::Route_cancel& cancel);
  void background_solve_(RouteTaskParameters* parameters,
                         const std::shared_ptr<Wexo_ostrel::Trevan::Route_cancel>& cancel);
  void attach_default_settings_(Local_route_task_parameters_impl& parameters) const;

  std::shared_ptr<Wexo_ostrel::Trevan::Route_task> route_task_;
  std::mutex mutex_;
  NetworkDescription description_; // guarded
  Attribute_resolver resolver_;    // guarded
  // The last background solve with concurrent solves off (task's thread).
  QFuture<void> running_;
  std::shared_ptr<Wexo_ostrel::Trevan::Route_cancel> running_cancel_;
  // Last: destroyed first, so workers end before what they use.
  Future_synchronizer workers_;
};

} // namespace Gavlin
