// A thread-safe queue of shared messages in five priority lists. Priority 0
// is served first; within one priority, first in, first out.
#pragma once

#include "common/condition.h"

#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace Wexo_ostrel {
namespace Common {

class Message_queue {
public:
  static constexpr int priority_count = 5;

  // Base of every queued item; always held by shared pointers.
  class Message : public std::enable_shared_from_this<Message> {
  public:
    virtual ~Message() = default;
    // Called when the message has been processed or dropped.
    virtual void signal_finished_() {}
  };

  // Walks the queued messages in service order. Holds the queue lock for its
  // whole life, so the queue cannot change under it.
  class Queue_iterator {
  public:
    explicit Queue_iterator(Message_queue& queue);
    Queue_iterator(const Queue_iterator&) = delete;
    Queue_iterator& operator=(const Queue_iterator&) = delete;
    virtual ~Queue_iterator() = default;

    // The current message, or null past the last one.
    std::shared_ptr<Message> current() const;
    // Moves to the next message; false when there is none.
    bool next();
    // Signals the current message finished, removes it and moves on to the
    // message after it; false when there is no current message.
    bool remove_message();

  private:
    void skip_empty_lists_();

    Message_queue& queue_;
    std::unique_lock<std::mutex> lock_;
    int list_ = 0;
    std::size_t position_ = 0;
  };

  Message_queue() = default;
  Message_queue(const Message_queue&) = delete;
  Message_queue& operator=(const Message_queue&) = delete;
  // Drops the queued messages without signalling them.
  virtual ~Message_queue() = default;

  // Appends the message to the list of its priority (0 to 4) and wakes a
  // waiting consumer; raises Invalid_argument_exception for another priority.
  void post_message(std::shared_ptr<Message> message, int priority);
  // Appends the messages, in order, under one lock and wakes a waiting
  // consumer once: a consumer woken for the first would otherwise contend
  // with the producer for each of the others.
  void post_messages(std::vector<std::shared_ptr<Message>> messages, int priority);
  // Takes the next message. Without waiting, an empty queue gives null (after
  // on_queue_empty_); with waiting, blocks until a message arrives.
  std::shared_ptr<Message> get_message(bool wait);
  // Drops every queued message, signalling each finished.
  void clear();

protected:
  // Both run with the queue lock held.
  virtual void on_queue_post_() {}
  virtual void on_queue_empty_() {}

private:
  std::mutex mutex_;
  Condition not_empty_{false};
  std::array<std::deque<std::shared_ptr<Message>>, priority_count> lists_;
};

} // namespace Common
} // namespace Wexo_ostrel
