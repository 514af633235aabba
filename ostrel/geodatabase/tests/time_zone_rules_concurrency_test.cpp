// The time-zone rules at the instants that exercise each part of the
// evaluator: the three time bases, last-weekday and on-or-after days,
// year-start savings, 24:00 transitions, minutes in a transition time,
// period ends, codes without a zone, and instants outside 1970-2037.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in time_zone_rules_test.cpp.

#include <gtest/gtest.h>

#include "time_zone_rules_fixture.h"

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Geodatabase;

using Common::Date_time;

namespace {

// The rules are pure over constant tables: threads asking at once get the
// answers one thread gets.
TEST(Time_zone_rules_concurrency, threads_get_the_same_answers)
{
  struct Question {
    std::int32_t code;
    std::int32_t utc;
  };
  std::vector<Question> questions;
  for (std::int32_t code = 0; code <= 409; code += 3) {
    for (std::int64_t utc = -86400; utc < 2200000000; utc += 86400 * 97 + 3607) {
      questions.push_back(
          {code, static_cast<std::int32_t>(std::min<std::int64_t>(utc, INT32_MAX))});
    }
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> expected;
  for (const Question& q : questions) {
    expected.push_back(offsets(q.code, q.utc));
  }
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < questions.size(); ++i) {
          const std::size_t k = (i * 7 + t) % questions.size();
          wrong[t] += offsets(questions[k].code, questions[k].utc) != expected[k];
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(std::vector<int>(4, 0), wrong);
}

} // namespace
