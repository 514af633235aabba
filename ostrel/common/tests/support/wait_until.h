// Waiting in tests for what another thread, a task or the event loop brings
// about. A wait is bounded by time, never by a count of short checks: on a
// loaded machine under the sanitizers each check and each nap takes many
// times longer than on an idle one, so a count that was ample there runs out
// long before the awaited state arrives.
//
// Where the code under test offers an event of its own (a signal, a future, a
// condition variable), wait on that, bounded by `wait_limit`; this helper is
// for the states that can only be looked at. A test that checks that
// something does not happen waits for a state that follows it first, then
// checks at once. A call that must return at all (one that could hang on a
// lock) runs under `finishes_in_time`.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace gavlin_test {

// Generous for a sanitizer build on a machine loaded many times over: only a
// broken implementation reaches it.
constexpr std::chrono::seconds wait_limit{60};

// The nap between two looks when the caller has nothing better to do there.
constexpr std::chrono::milliseconds check_interval{2};

inline void nap()
{
  std::this_thread::sleep_for(check_interval);
}

// Looks at `done` until it holds, calling `between` after each look that
// fails (a nap, a pulse of the map, a turn of the event loop), for at most
// `limit`. A failure names `what` the test waited for.
template <class Done, class Between>
::testing::AssertionResult wait_until(const std::string& what, Done&& done, Between&& between,
                                      std::chrono::milliseconds limit = wait_limit)
{
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + limit;
  for (;;) {
    if (done())
      return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() >= deadline)
      break;
    between();
  }
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  return ::testing::AssertionFailure()
         << "still waiting for " << what << " after " << waited.count() << " ms";
}

template <class Done>
::testing::AssertionResult wait_until(const std::string& what, Done&& done)
{
  return wait_until(what, done, nap);
}

// Runs `body` on a thread of its own and waits for it: a call that never
// returns (a listener's call back into a layer that still holds its lock)
// fails the test instead of hanging it. Nothing can be cleaned up after a
// hung call, so the program ends there.
inline void finishes_in_time(const std::string& what, std::function<void()> body)
{
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([body = std::move(body), done] {
    body();
    done->set_value();
  }).detach();
  if (finished.wait_for(wait_limit) == std::future_status::ready)
    return;
  ADD_FAILURE() << what << " still running after " << wait_limit.count() << " s";
  std::fflush(stdout);
  std::_Exit(EXIT_FAILURE);
}

} // namespace gavlin_test
