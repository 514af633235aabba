// The time source of the map's pacing: the pulse thread's period, animation
// timers, faders and duration checks all read it, so tests can replace the
// process's clock with one they advance by hand and see exact durations.
#pragma once

#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {

class Clock {
public:
  virtual ~Clock() = default;
  // Seconds since an arbitrary fixed point; never goes backwards.
  virtual double now_seconds() const = 0;
  virtual void sleep_for_milliseconds(unsigned milliseconds) = 0;

  // The process's clock: the steady clock unless a test installed another.
  static std::shared_ptr<Clock> current();
  // Null restores the steady clock.
  static void set_current(std::shared_ptr<Clock> clock);
  static std::shared_ptr<Clock> steady();
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
