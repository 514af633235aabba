// A mutual-exclusion lock for code that locks and unlocks by hand across
// calls (the rendering device and the map core). It meets the standard's
// Lockable requirements, so std::lock_guard and std::unique_lock take it too.
// A lock that the platform cannot take throws std::system_error.
#pragma once

#include <mutex>

namespace Wexo_ostrel {
namespace Common {

class Mutex {
public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() { mutex_.lock(); }
  bool try_lock() { return mutex_.try_lock(); }
  void unlock() { mutex_.unlock(); }

private:
  std::mutex mutex_;
};

} // namespace Common
} // namespace Wexo_ostrel
