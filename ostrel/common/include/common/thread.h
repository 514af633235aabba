// An abstract worker thread that sleeps on a wake event and runs one unit of
// work (execute_) each time it is woken.
#pragma once

#include "common/condition.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace Wexo_ostrel {
namespace Common {

class Thread {
public:
  // Optional callbacks on the thread's own system thread.
  class Observer {
  public:
    virtual ~Observer() = default;
    virtual void thread_started(Thread& thread) = 0;
    virtual void thread_ending(Thread& thread) = 0;
  };

  // Starts the system thread, which sleeps until the first wake. The idle
  // event is signalled before the thread starts.
  explicit Thread(std::string name, std::unique_ptr<Observer> observer = nullptr);
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  virtual ~Thread();

  const std::string& name() const { return name_; }

  static int get_processor_count();

  // Process-wide hook called as the very last step of every thread procedure.
  static void (*m_exit_proc)();

protected:
  // One unit of work, run on the thread each time it is woken.
  virtual void execute_() = 0;
  // Waits for the work in progress, then stops the thread and joins it. A
  // second call returns at once.
  virtual void join_();

  bool exit_requested_() const { return exit_.load(); }

  Condition wake_event_{true};
  // Signalled while the thread has no work; derived classes reset it when they
  // hand the thread work and signal it when the work is done.
  Condition idle_event_{false};

private:
  static void thread_proc(Thread* thread);

  std::atomic<bool> exit_{false};
  std::string name_;
  std::unique_ptr<Observer> observer_;
  std::thread system_thread_;
};

} // namespace Common
} // namespace Wexo_ostrel
