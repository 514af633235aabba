// A debounce: runs an action once after a delay and drops every further
// request while one is pending. Layers merge bursts of visibility, opacity
// and scale changes into one label refresh this way.
//
// The action runs on a thread of the timer's own. That thread shares a
// small state with the timer rather than pointing at it, so it never
// touches a destroyed timer: cancel() (also run by the destructor) stops a
// pending action from ever running and waits for one that already runs,
// unless it is called from the action itself. An owner whose action calls
// back into it cancels the timer before its own members go.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {

class Timer_event {
public:
  using Duration = std::chrono::duration<std::int64_t, std::milli>;

  Timer_event();
  ~Timer_event();
  Timer_event(const Timer_event&) = delete;
  Timer_event& operator=(const Timer_event&) = delete;

  // Any thread. When nothing is pending, marks the timer pending and starts
  // a thread that waits the delay, clears the mark and runs the action; a
  // set() during the action therefore starts a new full delay. When an
  // action is pending already, does nothing. An empty action throws
  // Invalid_argument_exception and starts nothing.
  void set(Duration delay, std::function<void()> action);

  bool is_pending() const;

  // A pending action never runs; a running one is waited for (except from
  // its own thread). Later set() calls are dropped.
  void cancel();

private:
  struct State;
  std::shared_ptr<State> state_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
