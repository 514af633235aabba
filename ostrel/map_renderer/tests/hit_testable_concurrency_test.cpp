// Hit testing: the standard test shapes, their Skia path forms, the request
// queue's running and completion (every taken request completed, whatever
// fails), and a feature layer double answering on the map's pulse.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in hit_testable_test.cpp.
#include <gtest/gtest.h>

#include "hit_testable_fixture.h"

namespace {

TEST(Hit_test_requests_concurrency, asynchronous_completion_runs_on_a_task)
{
  gavlin_test::Task_schedulers schedulers;
  mr::Hit_testable::Hit_test_requests requests;
  std::promise<std::thread::id> done;
  std::atomic<int> calls{0};
  requests.push(std::make_shared<Details>(
      nullptr,
      [&](const std::shared_ptr<Request>& r) {
        EXPECT_EQ(r->results, (std::vector<std::int64_t>{42}));
        if (++calls == 1)
          done.set_value(std::this_thread::get_id());
      },
      1));
  requests.execute_all([](std::shared_ptr<Details>& r) { r->results = {42}; }, true);
  auto completed_on = done.get_future();
  EXPECT_NE(completed_on.get(), std::this_thread::get_id());
  EXPECT_EQ(calls.load(), 1);

  // An exception in a task nobody waits for is logged, not left to end
  // the process.
  std::promise<void> after;
  requests.push(std::make_shared<Details>(
      nullptr, [](const std::shared_ptr<Request>&) { throw std::runtime_error("late failure"); },
      1));
  requests.push(std::make_shared<Details>(
      nullptr, [&](const std::shared_ptr<Request>&) { after.set_value(); }, 1));
  requests.execute_all(true);
  after.get_future().wait();
}

TEST(Hit_test_requests_concurrency, requests_from_many_threads_complete_exactly_once)
{
  gavlin_test::Task_schedulers schedulers;
  constexpr int threads = 4, per_thread = 500;
  mr::Hit_testable::Hit_test_requests requests;
  std::atomic<int> completed{0}, runs{0};
  std::vector<std::atomic<int>> seen(threads * per_thread);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < per_thread; ++i) {
        const int id = t * per_thread + i;
        requests.push(std::make_shared<Details>(
            nullptr,
            [&, id](const std::shared_ptr<Request>&) {
              ++seen[id];
              ++completed;
            },
            1));
      }
    });
  bool asynchronous = false;
  while (completed < threads * per_thread) {
    requests.execute_all([&](std::shared_ptr<Details>&) { ++runs; }, asynchronous);
    asynchronous = !asynchronous;
    std::this_thread::yield();
  }
  for (auto& w : workers)
    w.join();
  EXPECT_EQ(runs.load(), threads * per_thread);
  for (auto& s : seen)
    EXPECT_EQ(s.load(), 1);
}

} // namespace
