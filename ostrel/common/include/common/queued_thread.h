// A worker thread that drains its own message queue, and the pool that lends
// idle queued threads to callers and takes them back when their queues run
// dry.
#pragma once

#include "common/message_queue.h"
#include "common/thread.h"

#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace Wexo_ostrel {
namespace Common {

class Queued_thread : public Thread, public Message_queue {
public:
  class Pool;

  // A unit of work for a queued thread. A poster that keeps a pointer to the
  // message can wait on finished_event() to learn that it was processed or
  // dropped.
  class Queued_thread_message : public Message {
  public:
    void signal_finished_() override { finished_.signal(); }
    Condition& finished_event() { return finished_; }
    bool is_finished() const { return finished_.is_signalled(); }

  protected:
    friend class Queued_thread;
    // The work itself; runs on the queued thread.
    virtual void on_process_() {}

  private:
    Condition finished_{false};
  };

  // Lends idle threads and takes them back. Always held by a shared pointer.
  // The pool does not own its threads until remove_threads destroys them.
  class Pool : public std::enable_shared_from_this<Pool> {
  public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    virtual ~Pool() = default;

    // An idle thread, moved to the busy set; null when none is free (without
    // waiting) or when the pool has no threads at all.
    Queued_thread* get_thread(bool wait);
    // Takes a lent thread back, or registers a new one (raising
    // Invalid_argument_exception when it already belongs to a pool).
    void add_thread(Queued_thread* thread);
    // Waits until every lent thread is back, then destroys all threads.
    void remove_threads();

    int registered_count() const;
    int available_count() const;

  private:
    void wait_for_all_threads_(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    Condition returned_{false};
    std::set<Queued_thread*> busy_;
    std::deque<Queued_thread*> available_;
    int registered_ = 0;
  };

  explicit Queued_thread(std::string name);
  // Drops the queued messages (signalling each finished) and waits only for
  // the message in progress.
  ~Queued_thread() override;

protected:
  // Drops the queued messages, waits for the message in progress and stops
  // the system thread. A derived class that overrides a virtual operation
  // calls it in its own destructor, so that the thread never calls into a
  // partly destroyed object.
  void stop_();

  void execute_() override;
  virtual void process_message_(const std::shared_ptr<Message>& message);
  void on_queue_post_() override;
  void on_queue_empty_() override;

private:
  std::weak_ptr<Pool> pool_;
};

} // namespace Common
} // namespace Wexo_ostrel
