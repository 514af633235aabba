// The timer's thread waits on a condition variable instead of sleeping, so
// that cancelling wakes it at once and the owner's destruction never waits
// out a delay.
#include "map_renderer/timer_event.h"

#include "common/exception.h"
#include "platform/system_log.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace Wexo_ostrel {
namespace Map_renderer {

struct Timer_event::State {
  std::atomic<bool> pending{false};
  std::mutex mutex;
  std::condition_variable changed;
  bool cancelled = false;
  // The thread running the action, if any: cancel() waits for it unless
  // it is that thread.
  std::thread::id runner;
  bool running = false;
};

Timer_event::Timer_event() : state_(std::make_shared<State>()) {}

Timer_event::~Timer_event()
{
  cancel();
}

void Timer_event::set(Duration delay, std::function<void()> action)
{
  if (!action)
    throw Common::Invalid_argument_exception("Timer action is empty", 11);
  if (state_->pending.exchange(true))
    return;
  std::shared_ptr<State> state = state_;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->cancelled) {
      state->pending.store(false);
      return;
    }
  }
  std::thread([state, delay, action = std::move(action)]() {
    {
      std::unique_lock<std::mutex> lock(state->mutex);
      state->changed.wait_for(lock, delay, [&] { return state->cancelled; });
      if (state->cancelled)
        return;
      // Cleared before the action runs: a set() from now on is a new delay.
      state->pending.store(false);
      state->running = true;
      state->runner = std::this_thread::get_id();
    }
    try {
      action();
    } catch (const std::exception& e) {
      Platform::log_write(Platform::log_error, "Timer_event", e.what());
    } catch (...) {
      Platform::log_write(Platform::log_error, "Timer_event", "unknown exception");
    }
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->running = false;
      state->runner = std::thread::id();
    }
    state->changed.notify_all();
  }).detach();
}

bool Timer_event::is_pending() const
{
  return state_->pending.load();
}

void Timer_event::cancel()
{
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->cancelled = true;
  state_->changed.notify_all();
  if (state_->runner == std::this_thread::get_id())
    return;
  state_->changed.wait(lock, [&] { return !state_->running; });
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
