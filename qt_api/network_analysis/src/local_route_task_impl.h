// The on-device route task's record: the opened core route task, the
// network description and attribute resolver built from it, the directions
// resource last handed to the core, and the background solves.
//
// Threads: solve, defaultParameters and the signals belong to the task's
// thread; solveAndWait may run on any thread, and background solves run on
// Qt's global pool, several at once with concurrent solves on. The
// description and resolver are guarded by one mutex; each background solve
// has a cancel flag of its own, shared with the task while it is the
// running one, so a cancelled solve keeps its flag until it returns. A
// background solve touches no parameters off the task's thread: it solves
// on its own copy of their settings.
#pragma once

#include "route_directions_resources.h"
#include "route_attribute_resolution.h"
#include "route_task_impl.h"

#include "qt_api/future_synchronizer.h"

#include <QFuture>
#include <QPointer>

#include <memory>
#include <mutex>

namespace Wexo_ostrel {
namespace Trevan {
class Route_task;
struct Route_cancel;
struct Route_result;
struct Route_settings;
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
  // What a solve read of its parameters on the caller's thread: a copy of
  // their settings, which the worker alone solves on, and the names and
  // factors the resolver completed. The pointer is followed only on the
  // parameters' thread.
  struct Prepared {
    bool ready = false;
    ServiceError error;
    QPointer<RouteTaskParameters> parameters;
    std::shared_ptr<Wexo_ostrel::Trevan::Route_settings> settings;
    Route_rescale rescale;
  };
  // A cancelled solve neither fails nor gives a core result.
  struct Outcome {
    std::shared_ptr<Wexo_ostrel::Trevan::Route_result> core;
    bool failed = false;
    ServiceError error;
  };
  // On the parameters' thread: checks them, attaches default settings,
  // hands the core their directions resource, writes the resolved names
  // into them and copies their settings. False, with the error, when the
  // solve cannot start.
  bool prepare_(RouteTaskParameters* parameters, Prepared& prepared);
  Outcome solve_prepared_(const Prepared& prepared, const Wexo_ostrel::Trevan::Route_cancel& cancel);
  // On the parameters' thread: writes the solver's per-stop outputs into
  // them and converts the core result; null, with the error, for a failed
  // solve or when the parameters went.
  RoutingResult* finish_(const Prepared& prepared, const Outcome& outcome, ServiceError& error) const;
  void background_solve_(const std::shared_ptr<Prepared>& prepared,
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
