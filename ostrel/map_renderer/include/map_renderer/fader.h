// A time-based fade value for tiles and images. The pulse steps it while
// drawing threads read the value, so the value is atomic; the timer is
// swapped under the fader's mutex. A fade always moves at 1 / full
// duration per second, whatever value it starts from.
#pragma once

#include <atomic>
#include <memory>

#include "common/mutex.h"
#include "map_renderer/clock.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Fader {
public:
  enum class Type : int { fade_in = 0, fade_out = 1 };

  explicit Fader(std::shared_ptr<Clock> clock = Clock::current());
  // Made as reset(type, start_value, duration_seconds) would leave it: a
  // fader nobody shares yet needs none of reset's ordered stores or lock,
  // which tiles made a thousand to a pulse would pay for each.
  Fader(std::shared_ptr<Clock> clock, Type type, float start_value, double duration_seconds);

  // The start value is clamped to 0 to 1; the value becomes NaN until start.
  void reset(Type type, float start_value, double duration_seconds);
  void start();
  void step();

  float value() const { return value_; }
  bool running() const;

private:
  std::shared_ptr<Clock> clock_;
  std::atomic<double> full_duration_{0.0};
  std::atomic<double> remaining_{0.0};
  std::atomic<float> start_value_{0.0f};
  std::atomic<float> value_;
  std::atomic<Type> type_{Type::fade_in};
  mutable Common::Mutex mutex_;
  // The timer: its start in clock seconds, when one runs.
  bool timer_running_ = false;
  double timer_start_ = 0.0;
};

// A periodic time check: true once each time the duration has passed since
// the last true (or the first call) while running.
class Duration_tester {
public:
  explicit Duration_tester(double duration_seconds,
                           std::shared_ptr<Clock> clock = Clock::current());

  bool test(bool running);
  // A running timer starts its interval again now; a stopped one stays
  // stopped.
  void restart();
  void set_duration(double seconds) { duration_ = seconds; }
  double duration() const { return duration_; }

private:
  std::shared_ptr<Clock> clock_;
  double start_ = 0.0;
  double duration_;
  bool started_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
