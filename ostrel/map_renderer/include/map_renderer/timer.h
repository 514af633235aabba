// A stopwatch on the process's clock, so that label pacing and animation
// can be driven by a test's clock as the rest of the map's timing is.
#pragma once

#include <memory>

#include "map_renderer/clock.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Timer {
public:
  Timer() { restart(); }
  void restart() { start_ = Clock::current()->now_seconds(); }
  // Seconds since the start.
  double get_seconds() const { return Clock::current()->now_seconds() - start_; }
  double get_milliseconds() const { return get_seconds() * 1000.0; }

private:
  double start_ = 0.0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
