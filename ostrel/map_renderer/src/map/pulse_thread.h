// The map's own "Pulse" thread: started by un_pause, it pulses the map every
// period until pause_ (or the map's end) stops it, then reports finished.
#pragma once

#include <atomic>
#include <thread>

#include "common/thread.h"
#include "map_renderer/map.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Map::Pulse_thread : public Common::Thread {
public:
  explicit Pulse_thread(std::weak_ptr<Map> map) : Thread("Pulse"), map_(std::move(map)) {}
  // Stops the loop and joins before the map part of the pulse goes away.
  ~Pulse_thread() override;

  // Runs the loop anew; a stop asked for before is forgotten.
  void start();
  void request_stop()
  {
    stopping_ = true;
    stop_ = true;
  }
  // A stop was asked for since the last start: the loop ends or has ended.
  bool stopping() const { return stopping_; }
  // From inside the loop: it goes on after all.
  void withdraw_stop()
  {
    stop_ = false;
    stopping_ = false;
  }
  void wait_finished() { idle_event_.wait(); }
  bool finished() const { return idle_event_.is_signalled(); }
  bool on_this_thread() const { return std::this_thread::get_id() == thread_id_.load(); }

protected:
  void execute_() override;

private:
  // Locked for each pulse only: a map the host dropped meanwhile ends the
  // loop instead of being pulsed while it is destroyed.
  std::weak_ptr<Map> map_;
  unsigned period_ms_ = 16;
  // Read and cleared by the loop.
  std::atomic<bool> stop_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<std::thread::id> thread_id_{};
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
