// The tests' waiting helper: it waits by time, not by a count of looks, it
// runs the caller's step between looks, and a wait that runs out says what
// it waited for.
#include "wait_until.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(Wait_until, a_state_that_holds_ends_the_wait_at_the_first_look)
{
  int looks = 0;
  int steps = 0;
  EXPECT_TRUE(gavlin_test::wait_until(
      "nothing", [&] { return ++looks > 0; }, [&] { ++steps; }));
  EXPECT_EQ(looks, 1);
  EXPECT_EQ(steps, 0);
}

TEST(Wait_until, a_wait_that_runs_out_names_what_it_waited_for_and_took_its_time)
{
  int steps = 0;
  const auto start = std::chrono::steady_clock::now();
  const testing::AssertionResult result = gavlin_test::wait_until(
      "the answer", [] { return false; },
      [&] {
        ++steps;
        std::this_thread::sleep_for(5ms);
      },
      100ms);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("still waiting for the answer after "),
            std::string::npos)
      << result.message();
  // Bounded by the time given, however many looks fit in it.
  EXPECT_GE(waited, 100ms);
  EXPECT_GT(steps, 0);
}

} // namespace
