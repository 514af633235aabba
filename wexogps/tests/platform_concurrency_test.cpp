// Threads, signals and locks of the platform layer, with real threads:
// cooperative stop, stop of a finished thread, stop at destruction, the
// abandoned thread that never polls, and the two kinds of signal.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "elapsed.h"
#include "log_capture.h"
#include "wexogps/platform.h"

namespace {

using namespace Wexogps;
using wexogps_test::Clock;
using wexogps_test::ms_since;

// Waits for another thread are bounded by this.
constexpr std::uint32_t generous_ms = 60000;

// Returns a value, so it can only use EXPECT: the ASSERT macros of googletest need a function
// returning void. A failed creation is recorded here, and the test goes on with whatever the
// pointer holds.
std::unique_ptr<CConditionVarI> make_event(bool auto_reset)
{
  std::unique_ptr<CConditionVarI> event;
  EXPECT_TRUE(PlatformCreateEvent(auto_reset, &event));
  return event;
}

std::unique_ptr<CThreadI> make_thread()
{
  std::unique_ptr<CThreadI> thread;
  EXPECT_TRUE(PlatformCreateThread(&thread));
  return thread;
}

// A body that runs until its thread is asked to stop.
class Polling_body : public CThreadCallbackI {
public:
  // Signals first and counts last, so a test that has waited on started knows the loop was
  // reached, and runs counts the bodies that have ended rather than those begun.
  void Run() override
  {
    started->Singal();
    while (!thread->IsTerminating())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    runs.fetch_add(1);
  }
  // Not owned. The test sets it before Start, because Run dereferences it on the new thread.
  CThreadI* thread = nullptr;
  // Manual reset: the signal outlasts the Wait that sees it, so a test that starts the body twice
  // must call Reset in between, or the second Wait passes on the first round's signal.
  std::unique_ptr<CConditionVarI> started = make_event(false);
  std::atomic<int> runs{0};
};

class Returning_body : public CThreadCallbackI {
public:
  void Run() override { runs.fetch_add(1); }
  std::atomic<int> runs{0};
};

TEST(Platform_threads_concurrency, stop_asks_a_polling_body_to_return_and_clears_the_thread)
{
  // Declared before the thread and so destroyed after it: when a failed ASSERT leaves the test
  // early, the thread's destructor stops the body while the body still exists.
  Polling_body body;
  auto thread = make_thread();
  body.thread = thread.get();
  // The second round shows that a stopped thread object can be started again; runs reads 1 after
  // the first round and 2 after the second.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(thread->Start(&body));
    ASSERT_TRUE(body.started->Wait(generous_ms));
    // A timeout of 0 only asks. It returns false at once because the body is still in its loop.
    EXPECT_FALSE(thread->Wait(0)) << "still running";
    const auto before = Clock::now();
    EXPECT_TRUE(thread->Stop());
    // The limit lies below the 5000 ms that Stop spends before it abandons a body, so passing
    // means the body saw IsTerminating and returned.
    EXPECT_LT(ms_since(before), 4000) << "ended by itself, not by the grace time";
    EXPECT_EQ(body.runs.load(), round + 1);
    EXPECT_FALSE(thread->IsTerminating()) << "only while stopping";
    body.started->Reset();
    // The handle is gone: the same object starts a new thread.
  }
}

TEST(Platform_threads_concurrency, stop_of_a_finished_thread_returns_at_once)
{
  Returning_body body;
  auto thread = make_thread();
  ASSERT_TRUE(thread->Start(&body));
  // A true result means the thread has ended, so the Stop below meets a finished thread and not
  // one about to finish.
  ASSERT_TRUE(thread->Wait(generous_ms));
  const auto before = Clock::now();
  EXPECT_TRUE(thread->Stop());
  EXPECT_LT(ms_since(before), 1000);
  EXPECT_EQ(body.runs.load(), 1);
  EXPECT_TRUE(thread->Stop()) << "nothing left to stop";
}

TEST(Platform_threads_concurrency, destroying_a_running_thread_stops_it_first)
{
  Polling_body body;
  auto thread = make_thread();
  body.thread = thread.get();
  ASSERT_TRUE(thread->Start(&body));
  ASSERT_TRUE(body.started->Wait(generous_ms));
  // The body goes on polling through its raw pointer during this call, so the destructor has to
  // wait for Run to return before the object goes. Afterwards body.thread dangles and must not be
  // used.
  thread.reset();
  EXPECT_EQ(body.runs.load(), 1) << "the body returned before the thread object went";
}

// A body that ignores IsTerminating until the test lets it go.
class Stubborn_body : public CThreadCallbackI {
public:
  void Run() override
  {
    started->Singal();
    // Waits without limit and never looks at IsTerminating, so Stop cannot end it; only a signal
    // on release does.
    release->Wait(PLATFORM_INFINITE);
    finished->Singal();
  }
  std::unique_ptr<CConditionVarI> started = make_event(false);
  std::unique_ptr<CConditionVarI> release = make_event(false);
  std::unique_ptr<CConditionVarI> finished = make_event(false);
};

TEST(Platform_threads_concurrency, a_body_that_never_polls_is_abandoned_after_the_grace_time)
{
  // In place before Stop, so that the message logged when the thread is given up is among those
  // captured.
  wexogps_test::Log_capture log;
  Stubborn_body body;
  auto thread = make_thread();
  ASSERT_TRUE(thread->Start(&body));
  ASSERT_TRUE(body.started->Wait(generous_ms));
  const auto before = Clock::now();
  EXPECT_FALSE(thread->Stop());
  // Only a lower bound: Stop must wait out the whole grace time, while a slow machine may take
  // longer without failing the test.
  EXPECT_GE(ms_since(before), 5000);
  bool logged = false;
  for (const std::string& message : log.messages())
    logged = logged || message.find("left running") != std::string::npos;
  EXPECT_TRUE(logged);
  // The thread object is free again; the abandoned body still finishes.
  Returning_body next;
  ASSERT_TRUE(thread->Start(&next));
  EXPECT_TRUE(thread->Stop());
  // The abandoned thread still uses the events inside body, which lives on this test's stack, so
  // it has to be released and seen to finish before the test returns.
  body.release->Singal();
  EXPECT_TRUE(body.finished->Wait(generous_ms));
  // Its last steps after the signal are its own; give them a moment to end
  // before the body's events go.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST(Platform_events_concurrency, auto_and_manual_reset_signals)
{
  struct Case {
    bool auto_reset;
    bool second_wait_after_one_signal; // without a Reset in between
  };
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    auto event = make_event(c.auto_reset);
    EXPECT_FALSE(event->IsSignaled()) << "starts unsignalled";
    EXPECT_FALSE(event->Wait(20));
    ASSERT_TRUE(event->Singal());
    EXPECT_TRUE(event->Wait(0));
    // With auto reset the Wait above used up the one signal, so this one fails; with manual reset
    // the signal stays and this one succeeds too.
    EXPECT_EQ(event->Wait(0), c.second_wait_after_one_signal) << "auto " << c.auto_reset;
    // Clears the manual event for the last Wait. The auto event is clear already, and Reset still
    // reports success.
    EXPECT_TRUE(event->Reset());
    EXPECT_FALSE(event->Wait(0));
  }
}

TEST(Platform_events_concurrency, is_signaled_never_blocks_and_a_signal_wakes_a_waiter)
{
  for (const bool auto_reset : {true, false}) {
    auto event = make_event(auto_reset);
    const auto before = Clock::now();
    for (int i = 0; i < 100; ++i)
      EXPECT_FALSE(event->IsSignaled());
    // A hundred calls share this limit, so even 10 ms of waiting in each would exceed it.
    EXPECT_LT(ms_since(before), 1000);

    std::promise<bool> woke;
    std::thread waiter([&] { woke.set_value(event->Wait(PLATFORM_INFINITE)); });
    // Gives the waiter time to block first. If it is late, the signal stays set until its Wait
    // takes it, so the result is the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event->Singal();
    auto result = woke.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::milliseconds(generous_ms)), std::future_status::ready);
    EXPECT_TRUE(result.get());
    waiter.join();
    // An auto-reset signal was used up by the waiter.
    EXPECT_EQ(event->IsSignaled(), !auto_reset);
  }
}

TEST(Platform_locks_concurrency, mutex_times_out_against_another_holder_and_is_reentrant)
{
  CMutex mutex;
  ASSERT_TRUE(mutex.Lock());
  // The second hold counts separately, which is why two Unlock calls are needed further down and a
  // third fails.
  ASSERT_TRUE(mutex.Lock(0)) << "the holder takes it again";
  std::promise<std::pair<bool, bool>> other;
  std::thread contender([&] {
    // Runs on a second thread because the holder itself would be let in. After 50 ms Lock gives up
    // and returns false, and the Unlock that follows is refused without taking away either of the
    // holder's two locks.
    const bool locked = mutex.Lock(50);
    const bool unlocked = mutex.Unlock();
    other.set_value({locked, unlocked});
  });
  auto result = other.get_future();
  ASSERT_EQ(result.wait_for(std::chrono::milliseconds(generous_ms)), std::future_status::ready);
  contender.join();
  const std::pair<bool, bool> seen = result.get();
  EXPECT_FALSE(seen.first) << "held by this thread";
  EXPECT_FALSE(seen.second) << "only the holder unlocks";
  EXPECT_TRUE(mutex.Unlock());
  EXPECT_TRUE(mutex.Unlock());
  EXPECT_FALSE(mutex.Unlock()) << "no longer held";

  std::unique_ptr<CCriticalSectionI> section;
  ASSERT_TRUE(PlatformCreateCriticalSection(&section));
  // The critical section is reentrant as well: a second Lock on the same thread returns instead of
  // deadlocking, and each Lock is paired with an Unlock.
  ASSERT_TRUE(section->Lock());
  ASSERT_TRUE(section->Lock());
  EXPECT_TRUE(section->Unlock());
  EXPECT_TRUE(section->Unlock());
}

} // namespace
