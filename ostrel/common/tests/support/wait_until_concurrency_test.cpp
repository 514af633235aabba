// The tests' waiting helper: it waits by time, not by a count of looks, it
// runs the caller's step between looks, and a wait that runs out says what
// it waited for.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in wait_until_test.cpp.
#include "wait_until.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(Wait_until_concurrency, a_state_another_thread_brings_about_ends_the_wait)
{
  std::atomic<bool> done{false};
  std::thread other([&] {
    std::this_thread::sleep_for(50ms);
    done = true;
  });
  EXPECT_TRUE(gavlin_test::wait_until("the other thread", [&] { return done.load(); }));
  other.join();
}

} // namespace
