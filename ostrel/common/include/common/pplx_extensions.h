// Schedulers for the engine's pplx tasks: a normal scheduler (also the task
// library's ambient scheduler), a low-priority and a high-priority one, which
// share one dispatch thread and at most four workers, and an inlining
// scheduler that runs a task at once on the calling thread. All are set up by
// a reference-counted initialize and torn down by the matching release.
#pragma once

// The scheduler interface header relies on the library's compatibility macros.
#include <cpprest/details/cpprest_compat.h>
#include <pplx/pplxinterface.h>

#include <memory>
#include <mutex>

namespace Wexo_ostrel {
namespace Common {

class Dispatcher_scheduler : public pplx::scheduler_interface {
public:
  class Dispatch_thread;

  // Queue priority 1 for the high-priority scheduler (2), 2 for the normal
  // one (0) and 3 for the low-priority one (1).
  Dispatcher_scheduler(std::shared_ptr<Dispatch_thread> dispatch_thread, int priority);

  // Queues one task for the workers; raises Null_ptr_exception when the
  // scheduler has been released.
  void schedule(pplx::TaskProc_t procedure, void* data) override;

  // Points the scheduler at another dispatch thread (null: released).
  void set_dispatch_thread(std::shared_ptr<Dispatch_thread> dispatch_thread, int queue_priority);
  int queue_priority() const;

  static int queue_priority_of(int priority);

private:
  mutable std::mutex mutex_;
  std::shared_ptr<Dispatch_thread> dispatch_thread_;
  int queue_priority_;
};

class Inlining_scheduler : public pplx::scheduler_interface {
public:
  // Runs the task on the calling thread before returning.
  void schedule(pplx::TaskProc_t procedure, void* data) override;
};

class pplx_extensions {
public:
  pplx_extensions() = delete;

  // Both return the count after the call. The first initialize builds the
  // threads and schedulers; the last release tears them down: at once, or,
  // when it is called from one of the workers' tasks, which cannot wait for
  // themselves, on a thread of its own once the task has ended.
  static int initialize();
  static int release();

  // The calling thread is running a task on one of the workers.
  static bool on_engine_task();

  // Each raises Null_ptr_exception when no schedulers are set up.
  static std::shared_ptr<pplx::scheduler_interface> normal_scheduler();
  static std::shared_ptr<pplx::scheduler_interface> low_priority_scheduler();
  static std::shared_ptr<pplx::scheduler_interface> high_priority_scheduler();
  static std::shared_ptr<pplx::scheduler_interface> inlining_scheduler();
  // The normal scheduler, or null when none is set up (no map holds the
  // schedulers): for work that then runs on the calling thread instead.
  static std::shared_ptr<pplx::scheduler_interface> normal_scheduler_if_set_up();

  // The number of workers the dispatch thread lends tasks to: the processor
  // count, at most four.
  static int worker_count_for(int processor_count);
  // Caps the workers of the schedulers set up from now on (0: no cap but
  // the processor count's), as a one-processor machine would have them;
  // schedulers already set up keep theirs.
  static void set_worker_limit(int limit);
  // The workers of the schedulers set up now; 0 when none are.
  static int worker_count();

private:
  struct Schedulers;
  static std::shared_ptr<pplx::scheduler_interface>
  get_(std::shared_ptr<pplx::scheduler_interface> Schedulers::*which);

  static std::mutex ms_mutex;
  static int ms_ref_count;
  static Schedulers* ms_schedulers;
  static bool ms_set_ambient_scheduler;
  static int ms_worker_limit;
  static int ms_worker_count;
};

// printf-style diagnostics that are formatted and then discarded.
class Debug {
public:
  static int write(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static int write_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

} // namespace Common
} // namespace Wexo_ostrel
