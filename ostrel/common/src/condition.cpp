// Wake events for the engine's threads, over a mutex and a condition
// variable; the auto-reset form clears the state under the same lock that
// the waiter wakes on, so that exactly one waiter consumes one signal.
#include "common/condition.h"

namespace Wexo_ostrel {
namespace Common {

Condition::Condition(bool auto_reset) : auto_reset_(auto_reset) {}

void Condition::wait()
{
  std::unique_lock<std::mutex> lock(mutex_);
  condition_.wait(lock, [this] { return signalled_; });
  if (auto_reset_)
    signalled_ = false;
}

void Condition::signal()
{
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = true;
  // A manual-reset event stays set, so every waiter may go on; waking only one
  // would leave the others asleep on a signalled event.
  if (auto_reset_)
    condition_.notify_one();
  else
    condition_.notify_all();
}

void Condition::reset()
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (!auto_reset_)
    signalled_ = false;
}

bool Condition::is_signalled() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return signalled_;
}

} // namespace Common
} // namespace Wexo_ostrel
