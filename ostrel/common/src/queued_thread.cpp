// Queued_thread and its pool: a worker sleeps until a message is posted, and
// the pool reuses idle workers so that short jobs do not start threads.
#include "common/queued_thread.h"

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Common {

Queued_thread::Queued_thread(std::string name) : Thread(std::move(name)) {}

Queued_thread::~Queued_thread()
{
  stop_();
  pool_.reset();
}

void Queued_thread::stop_()
{
  clear();
  // Waits for the message in progress, then stops the system thread, before
  // anything is destroyed: the thread leaves on_queue_empty_ still holding
  // the queue lock, and the queue must outlive that.
  Thread::join_();
}

void Queued_thread::execute_()
{
  while (std::shared_ptr<Message> message = get_message(false))
    process_message_(message);
}

void Queued_thread::process_message_(const std::shared_ptr<Message>& message)
{
  auto* work = dynamic_cast<Queued_thread_message*>(message.get());
  if (work == nullptr || work->is_finished())
    return;
  work->on_process_();
  work->signal_finished_();
}

void Queued_thread::on_queue_post_()
{
  // A busy thread is draining its queue and will reach the new message.
  if (!idle_event_.is_signalled())
    return;
  idle_event_.wait();
  if (exit_requested_())
    return;
  idle_event_.reset();
  wake_event_.signal();
}

void Queued_thread::on_queue_empty_()
{
  idle_event_.signal();
  if (std::shared_ptr<Pool> pool = pool_.lock())
    pool->add_thread(this);
}

Queued_thread* Queued_thread::Pool::get_thread(bool wait)
{
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!available_.empty()) {
        Queued_thread* thread = available_.front();
        available_.pop_front();
        busy_.insert(thread);
        return thread;
      }
      // Nothing lent out either: waiting could never end. Checked on every
      // round, so that a waiter also gives up when the pool is emptied.
      if (busy_.empty())
        return nullptr;
      returned_.reset();
    }
    if (!wait)
      return nullptr;
    returned_.wait();
  }
}

void Queued_thread::Pool::add_thread(Queued_thread* thread)
{
  std::lock_guard<std::mutex> lock(mutex_);
  const auto lent = busy_.find(thread);
  if (lent != busy_.end()) {
    busy_.erase(lent);
    available_.push_back(thread);
  } else {
    if (!thread->pool_.expired())
      throw Invalid_argument_exception("Thread already belongs to another pool", component_common);
    thread->pool_ = shared_from_this();
    available_.push_back(thread);
    ++registered_;
  }
  returned_.signal();
}

void Queued_thread::Pool::wait_for_all_threads_(std::unique_lock<std::mutex>& lock)
{
  while (!busy_.empty()) {
    returned_.reset();
    lock.unlock();
    returned_.wait();
    lock.lock();
  }
}

void Queued_thread::Pool::remove_threads()
{
  std::deque<Queued_thread*> threads;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    wait_for_all_threads_(lock);
    threads.swap(available_);
    registered_ = 0;
  }
  // Destroyed outside the pool lock: destruction takes each thread's queue
  // lock, and a thread holds its queue lock while it takes the pool lock.
  for (Queued_thread* thread : threads)
    delete thread;
}

int Queued_thread::Pool::registered_count() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return registered_;
}

int Queued_thread::Pool::available_count() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(available_.size());
}

} // namespace Common
} // namespace Wexo_ostrel
