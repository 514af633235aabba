// The animation life cycle (delay, start, steps, end) and the value tweens
// of the scalar and point animations.
#include "map_renderer/animation.h"

#include "map_renderer/clock.h"

namespace Wexo_ostrel {
namespace Map_renderer {

void Animation::apply(const Animation_properties& p)
{
  set_delay(p.delay);
  set_duration(p.duration);
  set_curve(p.curve);
  set_add_mode(p.add_mode);
}

void Animation::set_started_()
{
  if (started_)
    return;
  start_time_ = Clock::current()->now_seconds();
  timer_started_ = true;
  if (auto cb = callback())
    cb->animation_will_start(this);
  started_ = true;
}

void Animation::restart_timer_()
{
  if (timer_started_)
    start_time_ = Clock::current()->now_seconds();
}

void Animation::cancel_()
{
  if (ended_)
    return;
  canceled_ = true;
  ended_ = true;
  if (started_)
    if (auto cb = callback())
      cb->animation_did_end(this);
}

void Animation::pulse_()
{
  if (ended_)
    return;
  if (!started_) {
    if (delay_ <= 0.0f) {
      set_started_();
    } else if (!delay_timer_started_) {
      delay_start_time_ = Clock::current()->now_seconds();
      delay_timer_started_ = true;
      return;
    } else if (Clock::current()->now_seconds() - delay_start_time_ < delay_) {
      return;
    } else {
      set_started_();
    }
  }
  const double t = Clock::current()->now_seconds() - start_time_;
  process_step_(t);
  auto cb = callback();
  if (cb)
    cb->animation_step(this);
  if (t > duration_ && !ended_) {
    canceled_ = false;
    ended_ = true;
    if (started_ && cb)
      cb->animation_did_end(this);
  }
}

void Basic_animation::process_step_(double t)
{
  previous = std::isnan(previous) ? from : current;
  current = t <= duration() ? tweened_value(curve(), t, from, to - from, duration()) : to;
}

void Basic_animation::morph_values_to_next_animation_(const std::shared_ptr<Animation>& next)
{
  const auto* n = dynamic_cast<const Basic_animation*>(next.get());
  if (!n)
    return;
  from = current;
  to = n->to;
  previous = current;
  parameter = n->to - current;
}

Point_animation::Point_animation()
{
  from.set_NAN();
  to.set_NAN();
  current.set_NAN();
  previous.set_NAN();
}

void Point_animation::process_step_(double t)
{
  previous = std::isnan(previous.x) ? from : current;
  if (t <= duration()) {
    current.x = tweened_value(curve(), t, from.x, to.x - from.x, duration());
    current.y = tweened_value(curve(), t, from.y, to.y - from.y, duration());
  } else {
    current = to;
  }
}

void Point_animation::morph_values_to_next_animation_(const std::shared_ptr<Animation>& next)
{
  const auto* n = dynamic_cast<const Point_animation*>(next.get());
  if (!n)
    return;
  from = current;
  to = n->to;
  previous = current;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
