// The engine's task schedulers held for a test's life. A map sets them up
// while it lives, and the last release of the process tears them down; from
// then on tasks made without a scheduler of their own are refused ("Null
// pointer") and never run. A test that starts tasks without a map keeps them
// itself, so that it does not depend on which test ran before it in the same
// process. A test of a one-processor machine holds them with one worker.
#pragma once

#include <pplx/pplx.h>

#include "common/pplx_extensions.h"

namespace gavlin_test {

class Task_schedulers {
public:
  Task_schedulers() { Wexo_ostrel::Common::pplx_extensions::initialize(); }
  ~Task_schedulers() { Wexo_ostrel::Common::pplx_extensions::release(); }
  Task_schedulers(const Task_schedulers&) = delete;
  Task_schedulers& operator=(const Task_schedulers&) = delete;
};

// The schedulers set up with a single worker, as on a one-processor machine,
// for a test's life: held before anything else sets them up (a map), so that
// every task of the test queues behind the one running. The cap goes with
// them.
class One_worker_schedulers {
public:
  One_worker_schedulers()
  {
    Wexo_ostrel::Common::pplx_extensions::set_worker_limit(1);
    Wexo_ostrel::Common::pplx_extensions::initialize();
  }
  ~One_worker_schedulers()
  {
    Wexo_ostrel::Common::pplx_extensions::release();
    Wexo_ostrel::Common::pplx_extensions::set_worker_limit(0);
  }
  One_worker_schedulers(const One_worker_schedulers&) = delete;
  One_worker_schedulers& operator=(const One_worker_schedulers&) = delete;
  // False when the schedulers were set up before, with their own workers,
  // or when the task library's own scheduler runs the tasks made without
  // one: it takes its ambient scheduler once, and keeps its own when a test
  // made a task before any set-up.
  bool single() const
  {
    using Wexo_ostrel::Common::pplx_extensions;
    return pplx_extensions::worker_count() == 1 &&
           pplx::get_ambient_scheduler() == pplx_extensions::normal_scheduler_if_set_up();
  }
};

} // namespace gavlin_test
