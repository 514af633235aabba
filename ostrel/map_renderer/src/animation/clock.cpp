// The steady clock behind the map's timing, and the process-wide slot that
// tests swap a hand-driven clock into. The slot is read on every timer
// start, from the pulse and the host threads, so it is an atomic pointer.
#include "map_renderer/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

class Steady_clock final : public Clock {
public:
  double now_seconds() const override
  {
    const auto t = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(t).count();
  }
  void sleep_for_milliseconds(unsigned milliseconds) override
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

std::shared_ptr<Clock>& installed()
{
  static std::shared_ptr<Clock> clock;
  return clock;
}

} // namespace

std::shared_ptr<Clock> Clock::steady()
{
  static const std::shared_ptr<Clock> clock = std::make_shared<Steady_clock>();
  return clock;
}

std::shared_ptr<Clock> Clock::current()
{
  std::shared_ptr<Clock> c = std::atomic_load(&installed());
  return c ? c : steady();
}

void Clock::set_current(std::shared_ptr<Clock> clock)
{
  std::atomic_store(&installed(), std::move(clock));
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
