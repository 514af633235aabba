// Fade values and periodic checks paced by the map's clock.
#include "map_renderer/fader.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
// The time a fade from `s` has left to reach its end value.
double remaining_for(Fader::Type type, float s, double duration_seconds)
{
  return type == Fader::Type::fade_in ? (1.0 - s) * duration_seconds : s * duration_seconds;
}
} // namespace

Fader::Fader(std::shared_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : Clock::current()),
      value_(std::numeric_limits<float>::quiet_NaN())
{
}

Fader::Fader(std::shared_ptr<Clock> clock, Type type, float start_value, double duration_seconds)
    : clock_(clock ? std::move(clock) : Clock::current()), full_duration_(duration_seconds),
      remaining_(remaining_for(type, std::clamp(start_value, 0.0f, 1.0f), duration_seconds)),
      start_value_(std::clamp(start_value, 0.0f, 1.0f)),
      value_(std::numeric_limits<float>::quiet_NaN()), type_(type)
{
}

void Fader::reset(Type type, float start_value, double duration_seconds)
{
  const float s = std::clamp(start_value, 0.0f, 1.0f);
  type_ = type;
  start_value_ = s;
  full_duration_ = duration_seconds;
  remaining_ = remaining_for(type, s, duration_seconds);
  value_ = std::numeric_limits<float>::quiet_NaN();
  std::lock_guard<Common::Mutex> lock(mutex_);
  timer_running_ = false;
}

void Fader::start()
{
  if (remaining_ > 0.0) {
    {
      std::lock_guard<Common::Mutex> lock(mutex_);
      timer_start_ = clock_->now_seconds();
      timer_running_ = true;
    }
    value_ = start_value_.load();
  } else {
    value_ = type_ == Type::fade_in ? 1.0f : 0.0f;
  }
}

void Fader::step()
{
  double elapsed;
  {
    std::lock_guard<Common::Mutex> lock(mutex_);
    if (!timer_running_)
      return;
    elapsed = clock_->now_seconds() - timer_start_;
    if (elapsed >= remaining_)
      timer_running_ = false;
  }
  const double s = start_value_, r = remaining_;
  const double v = type_ == Type::fade_in ? s + (1.0 - s) * elapsed / r : s - s * elapsed / r;
  value_ = static_cast<float>(std::clamp(v, 0.0, 1.0));
}

bool Fader::running() const
{
  std::lock_guard<Common::Mutex> lock(mutex_);
  return timer_running_;
}

Duration_tester::Duration_tester(double duration_seconds, std::shared_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : Clock::current()), duration_(duration_seconds)
{
}

void Duration_tester::restart()
{
  if (started_)
    start_ = clock_->now_seconds();
}

bool Duration_tester::test(bool running)
{
  if (!running) {
    started_ = false;
    return false;
  }
  if (duration_ <= 0.0)
    return false;
  const double now = clock_->now_seconds();
  if (!started_) {
    started_ = true;
    start_ = now;
    return false;
  }
  if (now - start_ >= duration_) {
    start_ = now;
    return true;
  }
  return false;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
