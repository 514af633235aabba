// Test support: milliseconds since a moment of the steady clock, for the
// tests that bound how long a wait or a pace takes.
#pragma once

#include <chrono>

namespace wexogps_test {

using Clock = std::chrono::steady_clock;

inline long ms_since(Clock::time_point start)
{
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

} // namespace wexogps_test
