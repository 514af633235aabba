// The engine's task schedulers for a test that drives layers without a map.
// A map sets them up while it lives; once the last map of the process is
// gone, tasks made without a scheduler of their own are refused and never
// run. A test without a map therefore keeps them itself, so that it does
// not depend on whether a map lived earlier in the same process.
#pragma once

#include "common/pplx_extensions.h"

namespace map_renderer_test {

class Engine_schedulers {
public:
  Engine_schedulers() { Wexo_ostrel::Common::pplx_extensions::initialize(); }
  ~Engine_schedulers() { Wexo_ostrel::Common::pplx_extensions::release(); }
  Engine_schedulers(const Engine_schedulers&) = delete;
  Engine_schedulers& operator=(const Engine_schedulers&) = delete;
};

}  // namespace map_renderer_test
