
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in pplx_extensions_test.cpp.

#include "common/exception.h"
#include "common/thread.h"

#include "latch.h"
#include "task_schedulers.h"

#include <gtest/gtest.h>
#include <pplx/pplxtasks.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace Wexo_ostrel {

namespace Common {

namespace {

using Testing::Gate;

using Testing::Latch;

int worker_count()
{
  return pplx_extensions::worker_count_for(Thread::get_processor_count());
}

void expect_null_ptr(const std::function<void()>& call, const char* message)
{
  try {
    call();
    ADD_FAILURE() << "no exception, expected: " << message;
  } catch (const Null_ptr_exception& e) {
    EXPECT_STREQ(e.message(), message);
    EXPECT_EQ(e.component(), 4u);
  }
}

void expect_not_initialized()
{
  const char* message = "Schedulers have not been initialized";
  expect_null_ptr([] { pplx_extensions::normal_scheduler(); }, message);
  expect_null_ptr([] { pplx_extensions::low_priority_scheduler(); }, message);
  expect_null_ptr([] { pplx_extensions::high_priority_scheduler(); }, message);
  expect_null_ptr([] { pplx_extensions::inlining_scheduler(); }, message);
}

void do_nothing(void*) {}

TEST(pplx_extensions_concurrency, worker_count_is_the_processor_count_up_to_four)
{
  const std::array<std::array<int, 2>, 5> cases = {{{8, 4}, {2, 2}, {4, 4}, {1, 1}, {64, 4}}};
  for (const auto& c : cases)
    EXPECT_EQ(pplx_extensions::worker_count_for(c[0]), c[1]) << c[0];
}

TEST(pplx_extensions_concurrency, counts_set_ups_and_tears_down_with_the_last_release)
{
  expect_not_initialized();
  EXPECT_EQ(pplx_extensions::initialize(), 1);
  EXPECT_EQ(pplx_extensions::initialize(), 2);
  EXPECT_EQ(pplx_extensions::release(), 1);

  auto task = pplx::create_task([] { return 42; },
                                pplx::task_options(pplx_extensions::low_priority_scheduler()));
  EXPECT_EQ(task.get(), 42);
  const auto normal = pplx_extensions::normal_scheduler();
  const auto low = pplx_extensions::low_priority_scheduler();

  EXPECT_EQ(pplx_extensions::release(), 0);
  expect_not_initialized();
  // Schedulers kept past the release no longer reach any thread.
  expect_null_ptr([&] { normal->schedule(&do_nothing, nullptr); }, "Scheduler dispatcher is null");
  expect_null_ptr([&] { low->schedule(&do_nothing, nullptr); }, "Scheduler dispatcher is null");
}

// Work that falls back to the calling thread without schedulers asks for
// the normal one without an exception.
TEST(pplx_extensions_concurrency, normal_scheduler_if_set_up_is_null_without_schedulers)
{
  EXPECT_EQ(pplx_extensions::normal_scheduler_if_set_up(), nullptr);
  ASSERT_EQ(pplx_extensions::initialize(), 1);
  EXPECT_NE(pplx_extensions::normal_scheduler_if_set_up(), nullptr);
  EXPECT_EQ(pplx_extensions::normal_scheduler_if_set_up(), pplx_extensions::normal_scheduler());
  EXPECT_EQ(pplx_extensions::release(), 0);
  EXPECT_EQ(pplx_extensions::normal_scheduler_if_set_up(), nullptr);
}

TEST(pplx_extensions_concurrency, a_task_made_with_no_schedulers_fails_and_frees_what_it_captured)
{
  // No map alive: the ambient scheduler stays installed but reaches no
  // thread. The task must end in an error, not hang, and what it captured
  // must go at once, not stay behind in a chore nobody runs.
  pplx_extensions::initialize();
  pplx_extensions::release();
  auto captured = std::make_shared<int>(7);
  const std::weak_ptr<int> watch = captured;
  auto task = pplx::create_task([captured] { return *captured; });
  captured.reset();
  EXPECT_TRUE(watch.expired()) << "the refused task's function is freed";
  ASSERT_TRUE(task.is_done());
  expect_null_ptr([&] { task.get(); }, "Scheduler dispatcher is null");

  // A continuation of a task that ran is refused and freed the same way.
  auto ready = pplx::task_from_result(1);
  auto later = std::make_shared<int>(8);
  const std::weak_ptr<int> later_watch = later;
  auto next = ready.then([later](int v) { return v + *later; });
  later.reset();
  EXPECT_TRUE(later_watch.expired());
  expect_null_ptr([&] { next.get(); }, "Scheduler dispatcher is null");
}

TEST(pplx_extensions_concurrency, set_up_again_reuses_the_ambient_normal_scheduler)
{
  pplx_extensions::initialize();
  const auto first = pplx_extensions::normal_scheduler();
  EXPECT_EQ(pplx::get_ambient_scheduler(), first);
  pplx_extensions::release();

  gavlin_test::Task_schedulers again;
  EXPECT_EQ(pplx_extensions::normal_scheduler(), first);
  EXPECT_EQ(pplx::get_ambient_scheduler(), first);
  // A task without an explicit scheduler runs on it.
  const auto caller = std::this_thread::get_id();
  auto task = pplx::create_task([caller] { return std::this_thread::get_id() != caller; });
  EXPECT_TRUE(task.get());
}

TEST(pplx_extensions_concurrency, runs_tasks_on_its_workers_only)
{
  gavlin_test::Task_schedulers set_up;
  const int n = worker_count();
  Latch all_running(n);
  std::mutex ids_mutex;
  std::set<std::thread::id> ids;
  std::vector<pplx::task<void>> tasks;
  const auto normal = pplx_extensions::normal_scheduler();
  for (int i = 0; i < 3 * n; ++i) {
    tasks.push_back(pplx::create_task(
        [&, i] {
          {
            std::lock_guard<std::mutex> lock(ids_mutex);
            ids.insert(std::this_thread::get_id());
          }
          // The first n run together, which takes n workers.
          if (i < n) {
            all_running.count_down();
            all_running.wait();
          }
        },
        pplx::task_options(normal)));
  }
  for (auto& t : tasks)
    t.wait();
  EXPECT_TRUE(all_running.is_open());
  EXPECT_EQ(static_cast<int>(ids.size()), n);
  EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u);
}

// A cap of one worker gives the pool of a one-processor machine: every task
// runs on the same thread, and one made while another runs waits behind it.
// The cap holds for the set-ups made under it only.
TEST(pplx_extensions_concurrency, a_worker_limit_of_one_queues_every_task_behind_the_running_one)
{
  EXPECT_EQ(pplx_extensions::worker_count(), 0);
  {
    gavlin_test::One_worker_schedulers one;
    ASSERT_TRUE(one.single());
    // A second set-up while the first holds changes nothing.
    gavlin_test::Task_schedulers nested;
    EXPECT_EQ(pplx_extensions::worker_count(), 1);
    std::mutex ids_mutex;
    std::set<std::thread::id> ids;
    std::atomic<bool> ran{false}, behind_ran_first{false};
    auto outer = pplx::create_task([&] {
      auto behind = pplx::create_task([&] {
        ran = true;
        std::lock_guard<std::mutex> lock(ids_mutex);
        ids.insert(std::this_thread::get_id());
      });
      // No other worker can take it while this task holds the only one.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      behind_ran_first = ran.load();
      std::lock_guard<std::mutex> lock(ids_mutex);
      ids.insert(std::this_thread::get_id());
      return behind;
    });
    outer.wait();
    EXPECT_FALSE(behind_ran_first);
    EXPECT_EQ(ids.size(), 1u);
  }
  EXPECT_EQ(pplx_extensions::worker_count(), 0);
  gavlin_test::Task_schedulers after;
  EXPECT_EQ(pplx_extensions::worker_count(), worker_count());
}

TEST(pplx_extensions_concurrency, freed_workers_take_high_then_normal_then_low_priority_tasks)
{
  gavlin_test::Task_schedulers set_up;
  const int n = worker_count();
  std::vector<Gate> gates(static_cast<std::size_t>(n));
  Latch all_busy(n);
  std::vector<pplx::task<void>> blockers;
  for (int i = 0; i < n; ++i) {
    blockers.push_back(pplx::create_task(
        [&, i] {
          all_busy.count_down();
          gates[static_cast<std::size_t>(i)].pass();
        },
        pplx::task_options(pplx_extensions::normal_scheduler())));
  }
  ASSERT_TRUE(all_busy.wait());

  std::mutex log_mutex;
  std::string log;
  auto logging = [&](char c) {
    return [&, c] {
      std::lock_guard<std::mutex> lock(log_mutex);
      log += c;
    };
  };
  // The dispatch thread holds the first waiting task while no worker is free;
  // a high-priority one is first whatever the timing.
  auto first = pplx::create_task(logging('X'),
                                 pplx::task_options(pplx_extensions::high_priority_scheduler()));
  auto low = pplx::create_task(logging('L'),
                               pplx::task_options(pplx_extensions::low_priority_scheduler()));
  auto normal =
      pplx::create_task(logging('N'), pplx::task_options(pplx_extensions::normal_scheduler()));
  auto high = pplx::create_task(logging('H'),
                                pplx::task_options(pplx_extensions::high_priority_scheduler()));

  gates[0].open(); // one worker runs the waiting tasks one after another
  for (auto* t : {&first, &low, &normal, &high})
    t->wait();
  EXPECT_EQ(log, "XHNL");
  for (auto& g : gates)
    g.open();
  for (auto& b : blockers)
    b.wait();
}

TEST(pplx_extensions_concurrency, inlining_scheduler_runs_the_task_before_returning)
{
  gavlin_test::Task_schedulers set_up;
  bool ran = false;
  std::thread::id ran_on;
  auto task = pplx::create_task(
      [&] {
        ran = true;
        ran_on = std::this_thread::get_id();
      },
      pplx::task_options(pplx_extensions::inlining_scheduler()));
  EXPECT_TRUE(ran);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  task.wait();
}

TEST(pplx_extensions_concurrency, continuations_run_on_the_schedulers)
{
  gavlin_test::Task_schedulers set_up;
  auto result = pplx::create_task([] { return 20; },
                                  pplx::task_options(pplx_extensions::high_priority_scheduler()))
                    .then([](int v) { return v + 1; },
                          pplx::task_options(pplx_extensions::low_priority_scheduler()))
                    .then([](int v) { return v * 2; });
  EXPECT_EQ(result.get(), 42);
}

} // namespace

} // namespace Common

} // namespace Wexo_ostrel
