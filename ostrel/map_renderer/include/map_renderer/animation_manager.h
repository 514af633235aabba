// Schedules the animations of one owner: one first-in, first-out queue per
// animation type, so different kinds run side by side and one kind runs one
// after another; the add mode of a new animation decides how it meets the
// queued ones. Callbacks run with the manager's mutex held; a callback that
// calls back into the same manager gets Invalid_call_exception instead of
// deadlocking the pulse.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <thread>

#include "common/mutex.h"
#include "map_renderer/animation.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Animation_manager {
public:
  // Every operation throws Common::Invalid_call_exception when called from
  // a callback this manager is running (the thread that pulses or stops it).
  void add_animation(const std::shared_ptr<Animation>& animation);
  void pulse();
  void stop_all_animations();
  void stop_animations_of_type(int type);
  bool has_animations_of_type(int type) const;
  // Some first animation has started and not ended (delays do not count).
  bool animating() const;

private:
  using Queue = std::deque<std::shared_ptr<Animation>>;
  class Callback_scope;

  void refuse_reentry_() const;

  mutable Common::Mutex mutex_;
  // The thread running callbacks under mutex_; no thread while none runs.
  std::atomic<std::thread::id> callback_thread_{};
  std::map<int, Queue> queues_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
