/*
 * Checks how Date_time turns text and other date forms into a signed count of milliseconds since
 * 1970-01-01, and back. Tables of inputs and expected values run through from_string, to_string
 * and the conversions, and a mismatch prints the input that caused it. The calendar goes from
 * 1582-10-04 straight to 1582-10-15, and several cases sit on that edge. The last test works on
 * the bare count, out to both ends of its range.
 */
#include "common/date_time.h"

#include "common/exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Common {
namespace {

using Ms = Date_time::Duration;

constexpr std::int64_t day_ms = 86400000;
// 141427 days before 1970-01-01: 141427 * 86400000 = 12219292800000.
constexpr std::int64_t gregorian_start_ms = -12219292800000; // 1582-10-15

// Serves both directions: the reading test goes from text to ms, the printing test from ms to
// text.
struct Text_case {
  const char* text;
  std::int64_t ms;
};

TEST(Date_time, from_string_reads_fixed_columns)
{
  // A fraction belongs to the seconds, so .5 is 500 ms and .29 is 290 ms, not 29.
  const std::vector<Text_case> cases = {
      {"1970-01-01", 0},
      {"1970-01-01T00:00:01.5", 1500},
      {"1970-01-01 00:00:01.5", 1500}, // separators are not checked
      {"1970-01-01T00:00:01.001", 1001},
      {"1970-01-01T00:00:00.29", 290},
      {"1970-01-01T23:59:59.999Z", day_ms - 1},
      {"1970-01-02T00:00:00+05:00", day_ms}, // zone offset ignored
      {"1969-12-31T23:59:59", -1000},
      {"2000-02-29T12:00:00", 951825600000},
      {"2013-05-01T12:34:56.5", 1367411696500},
      {"1582-10-15", gregorian_start_ms},
      {"1582-10-04", gregorian_start_ms - day_ms},
      {"1600-01-01", -11676096000000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Date_time::from_string(c.text).to_unix_milliseconds(), c.ms) << c.text;
}

TEST(Date_time, from_string_tolerates_malformed_text)
{
  // Missing or non-numeric fields count as 0; nothing raises.
  EXPECT_NO_THROW(Date_time::from_string(""));
  EXPECT_NO_THROW(Date_time::from_string("garbage text of some length"));
  // 1e300 seconds do not fit a 64-bit count of milliseconds and nan has no integer value, so these
  // reach the conversion from double to integer.
  EXPECT_NO_THROW(Date_time::from_string("1970-01-01T00:00:1e300"));
  EXPECT_NO_THROW(Date_time::from_string("1970-01-01T00:00:nan"));
  EXPECT_EQ(Date_time::from_string("1970-01-01Txx:yy:zz").to_unix_milliseconds(), 0);
  // Text that stops after the hour still counts the hour: 1 * 3600000 ms.
  EXPECT_EQ(Date_time::from_string("1970-01-01T01").to_unix_milliseconds(), 3600000);
}

TEST(Date_time, from_string_rejects_the_days_skipped_by_the_calendar_reform)
{
  for (int day = 5; day <= 14; ++day) {
    // The added zero keeps the day two columns wide, as the fixed columns need: 5 gives
    // 1582-10-05.
    const std::string text = "1582-10-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    try {
      Date_time::from_string(text);
      ADD_FAILURE() << text << " did not raise";
    } catch (const Invalid_argument_exception& e) {
      EXPECT_STREQ(e.message(), "Invalid date.");
      EXPECT_EQ(e.code(), 3);
      EXPECT_EQ(e.component(), 4u);
    }
  }
  // The ten missing dates take no time: their neighbours are one day apart, not eleven.
  EXPECT_EQ(Date_time::from_string("1582-10-15") - Date_time::from_string("1582-10-04"),
            Ms(day_ms));
}

TEST(Date_time, to_string_prints_exact_milliseconds)
{
  // The count stops at milliseconds, so the last three of the six decimals are 0. A negative count
  // has to be floored to its day: -1 is 23:59:59.999 of the day before.
  const std::vector<Text_case> cases = {
      {"1970-01-01T00:00:00.000000", 0},
      {"1970-01-01T00:00:00.004000", 4},
      {"1970-01-01T23:59:59.500000", 86399500},
      {"1970-01-01T23:59:59.999000", day_ms - 1},
      {"1969-12-31T23:59:59.999000", -1},
      {"2013-05-01T12:34:56.789000", 1367411696789},
      {"1582-10-15T00:00:00.000000", gregorian_start_ms},
      {"1582-10-04T00:00:00.000000", gregorian_start_ms - day_ms},
      {"9999-12-31T23:59:59.999000", 253402300799999},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Date_time(Ms(c.ms)).to_string(), c.text) << c.ms;
}

TEST(Date_time, text_form_round_trips_every_millisecond)
{
  // Every millisecond of a few seconds at several dates, each in both
  // directions: a floating-point detour would lose some of them.
  for (std::int64_t base : {std::int64_t{0}, std::int64_t{951825600000}, gregorian_start_ms,
                            std::int64_t{253402300790000}, std::int64_t{-62135596800000}}) {
    for (std::int64_t ms = 0; ms < 3000; ++ms) {
      const Date_time t(Ms(base + ms));
      const std::string text = t.to_string();
      // Stops at the first mismatch instead of reporting thousands.
      ASSERT_EQ(Date_time::from_string(text), t) << text;
    }
  }
}

TEST(Date_time, to_string_rounding_up_carries_into_the_next_day)
{
  // Passing true rounds up to a whole second: .4 and .001 both go to the next one, while an exact
  // second stays as it is.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"2013-05-01T12:00:00.4", "2013-05-01T12:00:01.000000"},
      {"2013-05-01T12:00:00", "2013-05-01T12:00:00.000000"},
      {"2013-05-01T23:59:59.001", "2013-05-02T00:00:00.000000"},
      {"2013-12-31T23:59:59.999", "2014-01-01T00:00:00.000000"},
      {"1969-12-31T23:59:59.5", "1970-01-01T00:00:00.000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Date_time::from_string(c.in).to_string(true), c.out) << c.in;
}

TEST(Date_time, converts_to_and_from_other_forms)
{
  const Date_time epoch;
  // A FILETIME counts 100 ns steps from 1601-01-01, so a millisecond is 10000 of them.
  EXPECT_EQ(Date_time::from_filetime(116444736000000000), epoch);
  EXPECT_EQ(epoch.to_filetime(), 116444736000000000);
  const Date_time later(Ms(1367411696789));
  EXPECT_EQ(Date_time::from_filetime(later.to_filetime()), later);

  EXPECT_EQ(Date_time::from_time_t(1367411696).to_time_t(), 1367411696);
  // -1.5 s is cut toward zero to -1; flooring would give -2.
  EXPECT_EQ(Date_time(Ms(-1500)).to_time_t(), -1);

  // Julian days begin at noon, so midnight falls on a half and noon of the same day is 2440588.0.
  EXPECT_EQ(Date_time::from_julian_date(2440587.5), epoch);
  EXPECT_DOUBLE_EQ(Date_time(Ms(day_ms / 2)).to_julian_date(), 2440588.0);

  // OLE dates keep the time of day as a positive fraction on negative days.
  const Date_time before_ole_epoch = Date_time::from_string("1899-12-29T06:00:00");
  // Day -1 from 1899-12-30 plus a quarter of a day, 06:00. Plain subtraction would give -0.75.
  EXPECT_DOUBLE_EQ(before_ole_epoch.to_ole(), -1.25);
  EXPECT_EQ(Date_time::from_ole(-1.25), before_ole_epoch);
  // On day 0 the sign has no day to act on, so both mean 06:00 on 1899-12-30.
  EXPECT_EQ(Date_time::from_ole(-0.25), Date_time::from_ole(0.25));
  EXPECT_DOUBLE_EQ(Date_time::from_string("1899-12-30T18:00:00").to_ole(), 0.75);
  EXPECT_DOUBLE_EQ(Date_time::from_string("1899-12-30").to_ole(), 0.0);

  const auto now = Date_time::now();
  EXPECT_GT(now, Date_time::from_string("2020-01-01"));
}

TEST(Date_time, rounds_seconds_half_away_from_zero)
{
  // 0.0025 s is 2.5 ms and goes to 3; rounding half to even would give 2.
  const struct {
    double seconds;
    std::int64_t ms;
  } cases[] = {{0.0005, 1},   {-0.0005, -1}, {0.0025, 3}, {-0.0025, -3},
               {-0.0024, -2}, {1.001, 1001}, {0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(Date_time::round_seconds_to_nearest_tick(c.seconds).count(), c.ms) << c.seconds;
}

TEST(Date_time, arithmetic_and_comparison_work_on_the_count)
{
  Date_time t(Ms(1000));
  t += Ms(500);
  EXPECT_EQ(t.to_unix_milliseconds(), 1500);
  t -= Ms(2000);
  EXPECT_EQ(t.to_unix_milliseconds(), -500);
  EXPECT_EQ((Ms(10) + t).to_unix_milliseconds(), -490);
  EXPECT_EQ((t - Ms(10)).to_unix_milliseconds(), -510);
  EXPECT_EQ(Date_time(Ms(7)) - Date_time(Ms(10)), Ms(-3));
  EXPECT_TRUE(Date_time(Ms(1)) < Date_time(Ms(2)));
  EXPECT_TRUE(Date_time(Ms(-1)) <= Date_time(Ms(-1)));
  EXPECT_TRUE(Date_time(Ms(3)) > Date_time(Ms(-3)));
  EXPECT_TRUE(Date_time(Ms(3)) != Date_time(Ms(-3)));
  // Wraps like 64-bit integers instead of trapping.
  EXPECT_EQ(Date_time::max() + Ms(1), Date_time::min());
  EXPECT_EQ(Date_time::min() - Ms(1), Date_time::max());
  // 26 is the length of 1970-01-01T00:00:00.000000. The ends of the range lie far beyond year
  // 9999, and their text must still not outgrow that.
  EXPECT_LE(Date_time::max().to_string().size(), 26u);
  EXPECT_LE(Date_time::min().to_string(true).size(), 26u);
}

} // namespace
} // namespace Common
} // namespace Wexo_ostrel
