// The debounce timer with real threads: one action per burst, a new delay
// for a request made while the action runs, and owners that go away while
// a delay or an action is under way. Waits are bounded waits on
// condition variables, never sleeps used as synchronisation.
#include "map_renderer/timer_event.h"

#include "common/exception.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using Wexo_ostrel::Map_renderer::Timer_event;
using namespace std::chrono_literals;

namespace {

// Counts runs and lets a test wait for a number of them.
struct Runs {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  std::vector<int> which;

  // Notifies under the lock: the test may destroy this right after.
  void run(int id)
  {
    std::lock_guard<std::mutex> lock(mutex);
    ++count;
    which.push_back(id);
    changed.notify_all();
  }
  bool wait_for(int n, std::chrono::milliseconds timeout)
  {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return count >= n; });
  }
};

// A latch the action blocks on until the test opens it.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool open = false;

  void enter_and_wait()
  {
    std::unique_lock<std::mutex> lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
  }
  bool wait_entered(std::chrono::milliseconds timeout)
  {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return entered; });
  }
  void release()
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      open = true;
    }
    changed.notify_all();
  }
};

// Whether `runs` saw more than `n` actions once a witness timer of its own
// has run after `delay`: a further action due within that delay would have
// come before the witness.
bool more_runs_after(Runs& runs, int n, std::chrono::milliseconds delay)
{
  Runs witnessed;
  Timer_event witness;
  witness.set(delay, [&witnessed] { witnessed.run(0); });
  EXPECT_TRUE(witnessed.wait_for(1, gavlin_test::wait_limit)) << "the witness timer never ran";
  return runs.wait_for(n + 1, std::chrono::milliseconds(0));
}

} // namespace

TEST(Timer_event_concurrency, a_burst_runs_the_first_action_once)
{
  Runs runs;
  Timer_event timer;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i)
    timer.set(100ms, [&runs, i] { runs.run(i); });
  EXPECT_TRUE(timer.is_pending());
  ASSERT_TRUE(runs.wait_for(1, gavlin_test::wait_limit));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
  // A second run would come within another delay; none may.
  EXPECT_FALSE(more_runs_after(runs, 1, 300ms));
  std::lock_guard<std::mutex> lock(runs.mutex);
  EXPECT_EQ(runs.which, std::vector<int>{0});
  EXPECT_FALSE(timer.is_pending());
}

TEST(Timer_event_concurrency, a_request_during_the_action_waits_a_full_delay)
{
  Runs runs;
  Gate gate;
  Timer_event timer;
  timer.set(20ms, [&] {
    gate.enter_and_wait();
    runs.run(0);
  });
  ASSERT_TRUE(gate.wait_entered(gavlin_test::wait_limit));
  EXPECT_FALSE(timer.is_pending()) << "the mark is cleared before the action";
  const auto second_set = std::chrono::steady_clock::now();
  timer.set(100ms, [&] { runs.run(1); });
  EXPECT_TRUE(timer.is_pending());
  gate.release();
  ASSERT_TRUE(runs.wait_for(2, gavlin_test::wait_limit));
  EXPECT_GE(std::chrono::steady_clock::now() - second_set, 100ms);
  std::lock_guard<std::mutex> lock(runs.mutex);
  EXPECT_EQ(runs.which, (std::vector<int>{0, 1}));
}

TEST(Timer_event_concurrency, many_threads_start_one_delay)
{
  Runs runs;
  Timer_event timer;
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      while (!go.load())
        std::this_thread::yield();
      for (int i = 0; i < 100; ++i)
        timer.set(150ms, [&runs, t] { runs.run(t); });
    });
  go = true;
  for (auto& th : threads)
    th.join();
  ASSERT_TRUE(runs.wait_for(1, gavlin_test::wait_limit));
  EXPECT_FALSE(more_runs_after(runs, 1, 300ms));
}

TEST(Timer_event_concurrency, a_timer_destroyed_during_the_delay_never_runs_its_action)
{
  auto flag = std::make_shared<std::atomic<bool>>(false);
  const auto start = std::chrono::steady_clock::now();
  {
    auto owner = std::make_unique<int>(7);
    Timer_event timer;
    timer.set(200ms, [flag, p = owner.get()] { flag->store(*p == 7); });
  }
  // Destruction does not wait out the delay.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 150ms);
  // Had the action been left to run, it would have done so by now and read
  // freed memory (AddressSanitizer) or set the flag.
  Runs later;
  Timer_event witness;
  witness.set(400ms, [&] { later.run(0); });
  ASSERT_TRUE(later.wait_for(1, gavlin_test::wait_limit));
  EXPECT_FALSE(flag->load());
}

TEST(Timer_event_concurrency, destruction_waits_for_a_running_action)
{
  Gate gate;
  std::atomic<bool> finished{false};
  auto timer = std::make_unique<Timer_event>();
  timer->set(1ms, [&] {
    gate.enter_and_wait();
    finished = true;
  });
  ASSERT_TRUE(gate.wait_entered(gavlin_test::wait_limit));
  std::thread releaser([&] {
    std::this_thread::sleep_for(50ms);
    gate.release();
  });
  timer.reset();
  EXPECT_TRUE(finished) << "the destructor returned while the action still ran";
  releaser.join();
}

TEST(Timer_event_concurrency, an_action_may_destroy_its_own_timer)
{
  Runs runs;
  auto* timer = new Timer_event;
  timer->set(1ms, [&runs, timer] {
    delete timer;
    runs.run(0);
  });
  EXPECT_TRUE(runs.wait_for(1, gavlin_test::wait_limit));
}

TEST(Timer_event_concurrency, empty_actions_and_cancelled_timers_start_nothing)
{
  Timer_event timer;
  EXPECT_THROW(timer.set(10ms, std::function<void()>()),
               Wexo_ostrel::Common::Invalid_argument_exception);
  EXPECT_FALSE(timer.is_pending());

  // A set on a cancelled timer is turned down before it returns: nothing is
  // left pending that a later moment could start. The long delay keeps a
  // wrongly started wait pending for the rest of the test.
  Runs runs;
  timer.cancel();
  timer.set(std::chrono::hours(1), [&] { runs.run(0); });
  EXPECT_FALSE(timer.is_pending());
}
