// The engine's task schedulers held for a test's life. A map sets them up
// while it lives, and the last release of the process tears them down; from
// then on tasks made without a scheduler of their own are refused ("Null
// pointer") and never run. A test that starts tasks without a map keeps them
// itself, so that it does not depend on which test ran before it in the same
// process.
#pragma once

#include "common/pplx_extensions.h"

namespace gavlin_test {

class Task_schedulers {
public:
  Task_schedulers() { Wexo_ostrel::Common::pplx_extensions::initialize(); }
  ~Task_schedulers() { Wexo_ostrel::Common::pplx_extensions::release(); }
  Task_schedulers(const Task_schedulers&) = delete;
  Task_schedulers& operator=(const Task_schedulers&) = delete;
};

} // namespace gavlin_test
