// Queueing and hand-over between animations. Ended animations are collected
// and released only after the mutex is given back, since dropping the last
// reference may destroy an owner whose destructor comes back here.
#include "map_renderer/animation_manager.h"

#include <mutex>
#include <vector>

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// Marks the thread as running this manager's callbacks while the mutex is
// held, so that a callback calling back in is refused rather than blocking
// on the mutex its own thread holds.
class Animation_manager::Callback_scope {
public:
  explicit Callback_scope(std::atomic<std::thread::id>& slot) : slot_(slot)
  {
    slot_.store(std::this_thread::get_id());
  }
  ~Callback_scope() { slot_.store(std::thread::id()); }
  Callback_scope(const Callback_scope&) = delete;
  Callback_scope& operator=(const Callback_scope&) = delete;

private:
  std::atomic<std::thread::id>& slot_;
};

void Animation_manager::refuse_reentry_() const
{
  if (callback_thread_.load() == std::this_thread::get_id())
    throw Common::Invalid_call_exception("An animation callback called back into its manager.",
                                         Common::component_map_renderer);
}

namespace {

// The running animation takes the next one's duration, curve and target and
// runs its new duration from now.
void morph(Animation& running, const std::shared_ptr<Animation>& next)
{
  running.set_duration(next->duration());
  running.set_curve(next->curve());
  running.morph_values_to_next_animation_(next);
  running.restart_timer_();
}

} // namespace

void Animation_manager::add_animation(const std::shared_ptr<Animation>& a)
{
  refuse_reentry_();
  if (!a)
    return;
  const int type = a->type();
  const Animation::Add_mode mode = a->add_mode();
  if (mode == Animation::Add_mode::replace_all)
    stop_animations_of_type(type);
  std::vector<std::shared_ptr<Animation>> dropped;
  std::lock_guard<Common::Mutex> lock(mutex_);
  Queue& q = queues_[type];
  if (mode == Animation::Add_mode::replace_waiting) {
    while (q.size() > 1) {
      dropped.push_back(q.back());
      q.pop_back();
    }
  }
  if (mode == Animation::Add_mode::morph && !q.empty()) {
    Animation& first = *q.front();
    if (first.started() && !first.ended() && !first.canceled()) {
      morph(first, a);
      while (q.size() > 1) {
        dropped.push_back(q.back());
        q.pop_back();
      }
      return;
    }
  }
  q.push_back(a);
}

void Animation_manager::pulse()
{
  refuse_reentry_();
  std::vector<std::shared_ptr<Animation>> ended;
  std::lock_guard<Common::Mutex> lock(mutex_);
  Callback_scope scope(callback_thread_);
  for (auto it = queues_.begin(); it != queues_.end();) {
    auto next = std::next(it);
    Queue& q = it->second;
    if (q.empty()) {
      it = next;
      continue;
    }
    const std::shared_ptr<Animation> first = q.front();
    first->pulse_();
    if (first->ended()) {
      ended.push_back(first);
      q.pop_front();
    }
    if (q.empty()) {
      queues_.erase(it);
    } else if (q.size() >= 2 && !first->ended()) {
      const std::shared_ptr<Animation>& second = q[1];
      if (second->add_mode() == Animation::Add_mode::supersede) {
        second->set_superseded(first);
        first->cancel_();
        ended.push_back(first);
        q.pop_front();
      } else if (second->add_mode() == Animation::Add_mode::morph) {
        morph(*first, second);
        ended.push_back(second);
        q.erase(q.begin() + 1);
      }
    }
    it = next;
  }
}

void Animation_manager::stop_all_animations()
{
  refuse_reentry_();
  std::map<int, Queue> stopped;
  std::lock_guard<Common::Mutex> lock(mutex_);
  Callback_scope scope(callback_thread_);
  for (auto& entry : queues_)
    if (!entry.second.empty())
      entry.second.front()->cancel_();
  stopped.swap(queues_);
}

void Animation_manager::stop_animations_of_type(int type)
{
  refuse_reentry_();
  Queue stopped;
  std::lock_guard<Common::Mutex> lock(mutex_);
  Callback_scope scope(callback_thread_);
  auto it = queues_.find(type);
  if (it == queues_.end())
    return;
  if (!it->second.empty())
    it->second.front()->cancel_();
  stopped.swap(it->second);
  queues_.erase(it);
}

bool Animation_manager::has_animations_of_type(int type) const
{
  refuse_reentry_();
  std::lock_guard<Common::Mutex> lock(mutex_);
  auto it = queues_.find(type);
  return it != queues_.end() && !it->second.empty();
}

bool Animation_manager::animating() const
{
  refuse_reentry_();
  std::lock_guard<Common::Mutex> lock(mutex_);
  for (const auto& entry : queues_)
    if (!entry.second.empty() && entry.second.front()->started() && !entry.second.front()->ended())
      return true;
  return false;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
