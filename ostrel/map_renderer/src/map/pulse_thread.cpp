// Pulse pacing and the pulse thread's start and stop.
#include "pulse_thread.h"

#include <cmath>

#include "map_renderer/pulse_loop.h"

namespace Wexo_ostrel {
namespace Map_renderer {

void run_pulse_loop(Clock& clock, unsigned period_ms, std::atomic<bool>& stop,
                    const std::function<void()>& pulse)
{
  clock.sleep_for_milliseconds(period_ms);
  while (!stop.exchange(false)) {
    const double t1 = clock.now_seconds();
    pulse();
    const double t2 = clock.now_seconds();
    // Rounded, not truncated: clock readings in seconds carry representation
    // error, and a 5 ms pulse read as 4.9999 ms must not sleep 12.
    const double ms = (t2 - t1) * 1000.0;
    const unsigned elapsed = ms > 0.0 ? static_cast<unsigned>(std::llround(ms)) : 0u;
    if (elapsed < period_ms)
      clock.sleep_for_milliseconds(period_ms - elapsed);
  }
}

Map::Pulse_thread::~Pulse_thread()
{
  stop_ = true;
  Thread::join_();
}

void Map::Pulse_thread::start()
{
  stop_ = false;
  stopping_ = false;
  idle_event_.reset();
  wake_event_.signal();
}

void Map::Pulse_thread::execute_()
{
  thread_id_ = std::this_thread::get_id();
  run_pulse_loop(*Clock::current(), period_ms_, stop_, [this] {
    if (const std::shared_ptr<Map> map = map_.lock())
      map->on_pulse_();
    else
      stop_ = true;
  });
  idle_event_.signal();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
