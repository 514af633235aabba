// Waiting for a list of tasks: all have ended on return, from many threads
// finishing in any order, and a task's failure is raised only after the
// slower ones have ended too.
#include "common/wait_for_tasks.h"

#include "task_schedulers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Wexo_ostrel {
namespace Common {
namespace {

TEST(Wait_for_tasks_concurrency, every_task_has_ended_on_return)
{
  gavlin_test::Task_schedulers schedulers;
  for (int round = 0; round < 200; ++round) {
    std::atomic<int> ended{0};
    std::vector<pplx::task<void>> tasks;
    for (int i = 0; i < 6; ++i)
      tasks.push_back(pplx::create_task([&ended, i, round] {
        if ((i + round) % 3 == 0)
          std::this_thread::yield();
        ++ended;
      }));
    wait_for_all(tasks);
    EXPECT_EQ(ended.load(), 6) << "round " << round;
  }
}

TEST(Wait_for_tasks_concurrency, the_first_failure_is_raised_after_the_others_end)
{
  gavlin_test::Task_schedulers schedulers;
  std::atomic<bool> slow_ended{false};
  std::vector<pplx::task<void>> tasks;
  tasks.push_back(pplx::create_task([] { throw std::runtime_error("first"); }));
  tasks.push_back(pplx::create_task([&slow_ended] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    slow_ended = true;
  }));
  tasks.push_back(pplx::create_task([] { throw std::logic_error("second"); }));
  try {
    wait_for_all(tasks);
    FAIL() << "no failure raised";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "first");
  }
  EXPECT_TRUE(slow_ended.load());
  wait_for_all({});
}

} // namespace
} // namespace Common
} // namespace Wexo_ostrel
