/*
 * Checks the two kinds of event and the life of a worker thread built on them. A test wakes the
 * worker through one event, the worker does its unit in execute_ and answers through a second, and
 * the test waits for that answer before it looks at the counters. What the observer records has no
 * lock, so it is read only after the thread has been joined.
 */
#include "common/condition.h"
#include "common/thread.h"

#include "latch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace Wexo_ostrel {
namespace Common {
namespace {

using Testing::Latch;

TEST(Condition_concurrency, auto_reset_event_clears_on_wait_and_ignores_reset)
{
  Condition event(true);
  EXPECT_FALSE(event.is_signalled());
  event.signal();
  event.reset(); // no effect on an auto-reset event
  EXPECT_TRUE(event.is_signalled());
  // Returns at once because the signal is still pending, and uses it up; had reset cleared the
  // event, this would block.
  event.wait();
  EXPECT_FALSE(event.is_signalled());
}

TEST(Condition_concurrency, manual_reset_event_stays_set_until_reset)
{
  Condition event(false);
  event.signal();
  event.wait();
  event.wait();
  EXPECT_TRUE(event.is_signalled());
  event.reset();
  EXPECT_FALSE(event.is_signalled());
}

TEST(Condition_concurrency, manual_reset_signal_wakes_every_waiter)
{
  constexpr int waiters = 4;
  Condition event(false);
  Latch waiting(waiters);
  Latch woken(waiters);
  std::vector<std::thread> threads;
  for (int i = 0; i < waiters; ++i) {
    threads.emplace_back([&] {
      // Counted down before the wait, so a thread may not be asleep yet when the signal comes. It
      // still gets through, because a manual-reset event stays set.
      waiting.count_down();
      event.wait();
      woken.count_down();
    });
  }
  ASSERT_TRUE(waiting.wait());
  event.signal();
  EXPECT_TRUE(woken.wait());
  // Should a waiter still sleep, further signals let the test end.
  while (!woken.is_open())
    event.signal();
  for (auto& t : threads)
    t.join();
}

// Runs execute_ once per wake and reports through the idle event, as a
// derived thread is meant to.
class Counting_thread : public Thread {
public:
  explicit Counting_thread(std::unique_ptr<Observer> observer = nullptr)
      : Thread("Counting", std::move(observer))
  {
  }
  // Joins here, not later in the base class: execute_ and the counters belong to this class and
  // must outlive the thread's use of them.
  ~Counting_thread() override { join_(); }

  void run_once()
  {
    // The reset must come before the wake. The other way round it could wipe out the signal
    // execute_ gives for this very unit, and wait_idle would hang.
    idle_event_.reset();
    wake_event_.signal();
  }
  void wait_idle() { idle_event_.wait(); }
  void join() { join_(); }

  std::atomic<int> executed{0};
  std::atomic<bool> ran_on_own_thread{false};
  std::thread::id creator = std::this_thread::get_id();

protected:
  void execute_() override
  {
    ran_on_own_thread = std::this_thread::get_id() != creator;
    ++executed;
    // Signalled last, so that once wait_idle returns both results above are written.
    idle_event_.signal();
  }
};

TEST(Thread_concurrency, runs_one_unit_of_work_per_wake)
{
  Counting_thread thread;
  EXPECT_EQ(thread.name(), "Counting");
  for (int i = 1; i <= 3; ++i) {
    thread.run_once();
    // Waiting in each round keeps two wakes from merging into one unit.
    thread.wait_idle();
    EXPECT_EQ(thread.executed.load(), i);
  }
  EXPECT_TRUE(thread.ran_on_own_thread.load());
  thread.join();
  thread.join(); // a second join returns at once
  EXPECT_EQ(thread.executed.load(), 3);
}

struct Observed {
  std::vector<std::string> events;
  std::thread::id observer_thread;
};

// The thread owns the observer, which only refers to the record; the record must therefore be
// declared before the thread and outlive it.
class Recording_observer : public Thread::Observer {
public:
  explicit Recording_observer(Observed& seen) : seen_(seen) {}
  void thread_started(Thread& thread) override
  {
    seen_.observer_thread = std::this_thread::get_id();
    seen_.events.push_back("started " + thread.name());
  }
  void thread_ending(Thread& thread) override { seen_.events.push_back("ending " + thread.name()); }

private:
  Observed& seen_;
};

std::atomic<int> exit_proc_calls{0};
void count_exit_proc()
{
  ++exit_proc_calls;
}

TEST(Thread_concurrency, observer_and_exit_hook_run_on_the_thread)
{
  Observed seen;
  exit_proc_calls = 0;
  // The hook is static, shared by every Thread, so it is set before the thread exists and cleared
  // once that thread is gone.
  Thread::m_exit_proc = &count_exit_proc;
  {
    // The inner scope ends the thread: its destructor joins, so the "ending" event is recorded
    // before the checks below read it.
    Counting_thread thread(std::make_unique<Recording_observer>(seen));
    thread.run_once();
    thread.wait_idle();
  }
  Thread::m_exit_proc = nullptr;
  EXPECT_EQ(seen.events, (std::vector<std::string>{"started Counting", "ending Counting"}));
  EXPECT_NE(seen.observer_thread, std::this_thread::get_id());
  EXPECT_EQ(exit_proc_calls.load(), 1);
}

TEST(Thread_concurrency, processor_count_is_positive_and_stable)
{
  const int count = Thread::get_processor_count();
  EXPECT_GE(count, 1);
  EXPECT_EQ(Thread::get_processor_count(), count);
}

} // namespace
} // namespace Common
} // namespace Wexo_ostrel
