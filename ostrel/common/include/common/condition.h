// An event object that threads wait on: auto-reset (a successful wait clears
// the signalled state) or manual-reset (the state stays set until reset).
#pragma once

#include <condition_variable>
#include <mutex>

namespace Wexo_ostrel {
namespace Common {

class Condition {
public:
  explicit Condition(bool auto_reset);
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  // Sleeps until the event is signalled; an auto-reset event is then cleared.
  void wait();
  // Sets the event. An auto-reset event wakes one waiter, whose wait clears it
  // again; a manual-reset event stays set and so wakes every waiter.
  void signal();
  // Clears a manual-reset event; an auto-reset event is left as it is.
  void reset();
  bool is_signalled() const;
  bool is_auto_reset() const { return auto_reset_; }

private:
  const bool auto_reset_;
  bool signalled_ = false;
  mutable std::mutex mutex_;
  std::condition_variable condition_;
};

} // namespace Common
} // namespace Wexo_ostrel
