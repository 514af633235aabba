// Message_queue: one mutex guards all five priority lists, and waiting
// readers sleep on a condition variable until a message arrives.
#include "common/message_queue.h"

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Common {

// Queues messages in one list per priority and hands them out from list 0 upwards, first in, first
// out within a list. Posting appends under the mutex and signals not_empty_, which get_message()
// waits on when asked to. The on_queue_post_ and on_queue_empty_ hooks run with the mutex held, so
// they must not call back into the queue's locking methods.
void Message_queue::post_message(std::shared_ptr<Message> message, int priority)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (priority < 0 || priority >= priority_count)
    throw Invalid_argument_exception("Invalid priority. Must be in range 0-4 inclusive",
                                     component_common);
  lists_[static_cast<std::size_t>(priority)].push_back(std::move(message));
  not_empty_.signal();
  on_queue_post_();
}

void Message_queue::post_messages(std::vector<std::shared_ptr<Message>> messages, int priority)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (priority < 0 || priority >= priority_count)
    throw Invalid_argument_exception("Invalid priority. Must be in range 0-4 inclusive",
                                     component_common);
  if (messages.empty())
    return;
  auto& list = lists_[static_cast<std::size_t>(priority)];
  for (auto& message : messages) {
    list.push_back(std::move(message));
    on_queue_post_();
  }
  not_empty_.signal();
}

std::shared_ptr<Message_queue::Message> Message_queue::get_message(bool wait)
{
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    for (auto& list : lists_) {
      if (!list.empty()) {
        std::shared_ptr<Message> message = std::move(list.front());
        list.pop_front();
        return message;
      }
    }
    if (!wait) {
      on_queue_empty_();
      return nullptr;
    }
    // Reset while the mutex is held and the lists are known to be empty: a post arriving after the
    // unlock signals later than the reset, so its signal is not wiped out. The loop then scans
    // again, as another reader may have taken the message first.
    not_empty_.reset();
    lock.unlock();
    not_empty_.wait();
    lock.lock();
  }
}

void Message_queue::clear()
{
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& list : lists_) {
    // Dropped messages are marked finished too.
    for (const auto& message : list) {
      if (message)
        message->signal_finished_();
    }
    list.clear();
  }
}

Message_queue::Queue_iterator::Queue_iterator(Message_queue& queue)
    : queue_(queue), lock_(queue.mutex_)
{
  skip_empty_lists_();
}

void Message_queue::Queue_iterator::skip_empty_lists_()
{
  // Stops at the last list even when that is empty, so list_ remains a valid index and a position_
  // at its size means the end.
  while (position_ >= queue_.lists_[static_cast<std::size_t>(list_)].size() &&
         list_ < priority_count - 1) {
    ++list_;
    position_ = 0;
  }
}

std::shared_ptr<Message_queue::Message> Message_queue::Queue_iterator::current() const
{
  const auto& list = queue_.lists_[static_cast<std::size_t>(list_)];
  return position_ < list.size() ? list[position_] : nullptr;
}

bool Message_queue::Queue_iterator::next()
{
  if (position_ >= queue_.lists_[static_cast<std::size_t>(list_)].size())
    return false;
  ++position_;
  skip_empty_lists_();
  return position_ < queue_.lists_[static_cast<std::size_t>(list_)].size();
}

bool Message_queue::Queue_iterator::remove_message()
{
  auto& list = queue_.lists_[static_cast<std::size_t>(list_)];
  if (position_ >= list.size())
    return false;
  const std::shared_ptr<Message> message = list[position_];
  if (message)
    message->signal_finished_();
  // position_ stays put, as the following message slides into it: removing B from A, B, C leaves C
  // current, and calling next() straight away would skip it.
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(position_));
  skip_empty_lists_();
  return true;
}

} // namespace Common
} // namespace Wexo_ostrel
