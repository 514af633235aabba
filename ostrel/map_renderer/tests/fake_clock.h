// A clock the test advances by hand; sleeping advances it too and is
// recorded, so pacing and timers can be checked to the millisecond.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "map_renderer/clock.h"

namespace map_renderer_test {

class Fake_clock : public Wexo_ostrel::Map_renderer::Clock {
public:
  double now_seconds() const override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
  }
  void sleep_for_milliseconds(unsigned ms) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sleeps_.push_back(ms);
    now_ += ms / 1000.0;
  }
  void advance(double seconds)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += seconds;
  }
  std::vector<unsigned> sleeps() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return sleeps_;
  }

private:
  mutable std::mutex mutex_;
  double now_ = 1000.0;
  std::vector<unsigned> sleeps_;
};

// Installs a fake clock as the process's clock for the scope.
class Installed_fake_clock {
public:
  Installed_fake_clock() : clock(std::make_shared<Fake_clock>())
  {
    Wexo_ostrel::Map_renderer::Clock::set_current(clock);
  }
  ~Installed_fake_clock() { Wexo_ostrel::Map_renderer::Clock::set_current(nullptr); }
  Fake_clock* operator->() const { return clock.get(); }

  std::shared_ptr<Fake_clock> clock;
};

} // namespace map_renderer_test
