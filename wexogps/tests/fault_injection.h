// Test support: makes the platform layer refuse one resource. While an
// Injected_fault lives, the n-th request of its kind fails (1 is the next
// one) and every other request succeeds; when it goes, nothing fails.
#pragma once

#include <atomic>

#include "wexogps/platform.h"

namespace wexogps_test {

class Injected_fault {
public:
  explicit Injected_fault(Wexogps::PlatformFault fault, int nth = 1)
  {
    kind() = fault;
    countdown() = nth;
    Wexogps::PlatformSetFaultHook(&hook);
  }
  ~Injected_fault() { Wexogps::PlatformSetFaultHook(nullptr); }
  Injected_fault(const Injected_fault&) = delete;
  Injected_fault& operator=(const Injected_fault&) = delete;

  // Whether the failing request has come.
  static bool happened() { return countdown().load() <= 0; }

private:
  static bool hook(Wexogps::PlatformFault fault)
  {
    return fault == kind().load() && countdown().fetch_sub(1) == 1;
  }
  static std::atomic<Wexogps::PlatformFault>& kind()
  {
    static std::atomic<Wexogps::PlatformFault> value{Wexogps::PlatformFault::CreateEvent};
    return value;
  }
  static std::atomic<int>& countdown()
  {
    static std::atomic<int> value{0};
    return value;
  }
};

} // namespace wexogps_test
