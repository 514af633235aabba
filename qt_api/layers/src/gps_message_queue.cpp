// A first-in first-out list under one lock, with a condition variable that
// wakes the worker; the lock is held only while the list changes.
#include "gps_message_queue.h"

#include <utility>

namespace Gavlin {

void Gps_message_queue::post(Gps_message message)
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(std::move(message));
  }
  posted_.notify_one();
}

Gps_message Gps_message_queue::take()
{
  std::unique_lock<std::mutex> lock(mutex_);
  posted_.wait(lock, [this] { return !messages_.empty(); });
  Gps_message message = std::move(messages_.front());
  messages_.pop_front();
  return message;
}

void Gps_message_queue::clear(bool quit)
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
    if (!quit)
      return;
    Gps_message message;
    message.kind = Gps_message::quit;
    messages_.push_back(std::move(message));
  }
  posted_.notify_one();
}

} // namespace Gavlin
