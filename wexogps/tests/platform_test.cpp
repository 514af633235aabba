// The platform layer's functions that need no second thread: calendar time
// in any time zone, ticks across their wrap, text conversion, the bounded
// copy, the serial line values and the two ways of failing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>

#include "wexogps/platform.h"

namespace {

using namespace Wexogps;

// Runs the test body in the named time zone and restores the one before.
class Scoped_time_zone {
public:
  // Changes TZ for the whole process, not just this thread. The old value is copied into a string
  // before setenv, since the pointer from getenv may not survive the change; tzset then makes the
  // C library read the new zone.
  explicit Scoped_time_zone(const char* zone)
  {
    const char* before = std::getenv("TZ");
    had_ = before != nullptr;
    if (had_)
      before_ = before;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~Scoped_time_zone()
  {
    if (had_)
      setenv("TZ", before_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  // Keeps an unset TZ apart from an empty one, so that the destructor removes the variable instead
  // of setting it to an empty string.
  bool had_ = false;
  std::string before_;
};

// Chatham is ahead of UTC by an offset that is not a whole number of hours, so local time slipping
// into a calculation shows in the minutes as well as the hours.
const char* const time_zones[] = {"UTC", "Pacific/Chatham"};

TEST(Platform_calendar, make_time_is_utc_whatever_the_local_zone)
{
  struct Case {
    int year, month, day, hour, minute, second;
    // Needs 64 bits: the 2070 case, 3155760000, is beyond the signed 32-bit limit of 2147483647.
    std::int64_t expected;
  };
  // Expected values: date -u -d '<date>' +%s
  const Case cases[] = {
      {2014, 1, 1, 0, 0, 0, 1388534400},   {2014, 12, 31, 23, 59, 59, 1420070399},
      {2016, 2, 29, 12, 0, 0, 1456747200}, {1970, 1, 1, 0, 0, 1, 1},
      {2070, 1, 1, 0, 0, 0, 3155760000},   {1971, 6, 15, 8, 30, 0, 45822600},
  };
  for (const char* zone : time_zones) {
    Scoped_time_zone tz(zone);
    for (const Case& c : cases)
      EXPECT_EQ(PlatformMakeTime(c.year, c.month, c.day, c.hour, c.minute, c.second), c.expected)
          << zone << " " << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(Platform_calendar, combine_takes_the_date_of_the_first_and_the_time_of_the_second)
{
  for (const char* zone : time_zones) {
    Scoped_time_zone tz(zone);
    const std::int64_t date = PlatformMakeTime(2014, 3, 5, 10, 0, 0);
    // On the epoch day the count is the time of day itself: 12 * 3600 + 34 * 60 + 56 = 45296
    // seconds. The 10:00:00 of the other argument has to disappear from the result.
    const std::int64_t time_of_day = PlatformMakeTime(1970, 1, 1, 12, 34, 56);
    EXPECT_EQ(PlatformCombineDateTime(date, time_of_day), PlatformMakeTime(2014, 3, 5, 12, 34, 56))
        << zone;
    // The fixed number, midnight of 5 March 1393977600 plus 45296, catches an error that
    // PlatformMakeTime would put into both sides of the check above.
    EXPECT_EQ(PlatformCombineDateTime(date, time_of_day), 1394022896) << zone;
  }
}

TEST(Platform_calendar, today_is_the_local_date_with_the_given_time_of_day)
{
  for (const char* zone : time_zones) {
    Scoped_time_zone tz(zone);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::int64_t today = PlatformMakeTimeToday(7, 8, 9);
    // The local calendar date goes through PlatformMakeTime, which reads its fields as UTC, so the
    // result is local date and given time written as if they were UTC. tm_year counts from 1900
    // and tm_mon from 0, hence the additions.
    EXPECT_EQ(today,
              PlatformMakeTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 7, 8, 9))
        << zone;
    const std::int64_t now_seconds = PlatformGetCurrentTime();
    EXPECT_LE(now_seconds - static_cast<std::int64_t>(now), 2) << zone;
  }
}

TEST(Platform_calendar, a_year_before_1900_breaks_the_contract)
{
  // The call runs in a child process, so its abort does not end the test program. The text is
  // matched against what the child writes to stderr.
  EXPECT_DEATH(PlatformMakeTime(1899, 12, 31, 0, 0, 0), "nYear >= 1900");
}

TEST(Platform_failures, check_or_throw_throws_the_standard_exception_on_false)
{
  EXPECT_NO_THROW(CheckOrThrow(true));
  EXPECT_THROW(CheckOrThrow(false), std::exception);
}

// The tick source tests install.
std::uint32_t fake_ticks = 0;
std::uint32_t read_fake_ticks()
{
  return fake_ticks;
}

TEST(Platform_ticks, elapsed_time_is_right_across_the_wrap_of_the_count)
{
  struct Case {
    std::uint32_t from, to, elapsed;
  };
  // The difference is taken modulo 2^32: from 0xFFFFFF00 there are 0x100 ticks to the wrap and
  // 0x100 after it, 0x200 in all. Equal readings give 0, not a full turn.
  const Case cases[] = {
      {1000, 1500, 500},
      {0xFFFFFF00u, 0x00000100u, 0x200},
      {0xFFFFFFFFu, 0, 1},
      {42, 42, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlatformTicksElapsed(c.from, c.to), c.elapsed) << c.from << " -> " << c.to;
}

TEST(Platform_ticks, an_installed_source_replaces_the_clock_until_removed)
{
  const std::uint32_t before = PlatformGetTickCount();
  // Returns the source that was installed before, null standing for the real clock.
  EXPECT_EQ(PlatformSetTickSource(&read_fake_ticks), nullptr);
  fake_ticks = 0xFFFFFFF0u;
  EXPECT_EQ(PlatformGetTickCount(), 0xFFFFFFF0u);
  fake_ticks = 5;
  EXPECT_EQ(PlatformGetTickCount(), 5u);
  // Removing the source matters beyond this test: later ones in the same process would otherwise
  // read a count that stands still.
  EXPECT_EQ(PlatformSetTickSource(nullptr), &read_fake_ticks);
  // The real clock again: monotonic, so not behind the reading before.
  EXPECT_LT(PlatformTicksElapsed(before, PlatformGetTickCount()), 60000u);
}

TEST(Platform_text, safe_copy_bounds_terminates_and_fills)
{
  struct Case {
    const char* source;
    std::size_t capacity;
    const char* expected; // what the capacity bytes hold, as text
  };
  const Case cases[] = {
      {"COM127", 7, "COM127"}, {"COM127", 6, "COM12"}, {"abc", 1, ""}, {"ab", 6, "ab"}};
  for (const Case& c : cases) {
    // One byte more than the largest capacity in the table, so the check for a write past the end
    // stays inside the array.
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    SafeStrCopy(buffer, c.source, c.capacity);
    EXPECT_STREQ(buffer, c.expected) << c.source << " into " << c.capacity;
    // Starts at the terminator and runs to the capacity: "ab" into 6 must leave bytes 2 to 5 zero,
    // not just byte 2.
    for (std::size_t i = std::strlen(c.expected); i < c.capacity; ++i)
      EXPECT_EQ(buffer[i], '\0') << "byte " << i;
    EXPECT_EQ(buffer[c.capacity], 'x') << "nothing past the capacity";
  }
  char untouched[2] = {'x', 'x'};
  // With no capacity there is no room even for a terminator, so nothing is written.
  SafeStrCopy(untouched, "abc", 0);
  EXPECT_EQ(untouched[0], 'x');
}

TEST(Platform_text, conversions_round_trip_and_refuse_what_does_not_fit)
{
  // The test environment's locale is UTF-8 (LC_ALL=C.UTF-8).
  const char* text = "Gr\xC3\xBC\xC3\x9F\x65 48\xC2\xB0N";
  wchar_t wide[32];
  const std::size_t wide_written = PlatformToWide(wide, text, 32);
  // The returned count includes the terminator: the text is 10 characters, so 11 here, and 13
  // bytes in UTF-8, so 14 on the way back.
  EXPECT_EQ(wide_written, std::wcslen(wide) + 1);
  EXPECT_EQ(std::wstring(wide), L"Gr\u00FC\u00DFe 48\u00B0N");
  char back[32];
  EXPECT_EQ(PlatformToMultiByte(back, wide, 32), std::strlen(text) + 1);
  EXPECT_STREQ(back, text);

  // Wide: at most capacity - 1 characters with the terminator.
  const char* five = "abcde";
  EXPECT_EQ(PlatformToWide(wide, five, 7), 6u);
  EXPECT_EQ(PlatformToWide(wide, five, 6), 0u);
  // A refused wide conversion may leave part of the text behind, so only its termination is
  // checked; the byte conversion below must leave an empty string.
  EXPECT_LT(std::wcslen(wide), 6u) << "still terminated within the capacity";
  // Bytes: at most capacity with the terminator.
  EXPECT_EQ(PlatformToMultiByte(back, L"abcde", 6), 6u);
  EXPECT_EQ(PlatformToMultiByte(back, L"abcde", 5), 0u);
  EXPECT_STREQ(back, "");
  // Bytes that are not UTF-8 do not convert.
  EXPECT_EQ(PlatformToWide(wide, "\xFF\xFE", 32), 0u);
  EXPECT_EQ(wide[0], L'\0');
}

TEST(Platform_serial_values, valid_values_map_to_themselves_and_others_to_zero)
{
  struct Case {
    int value, parity, stop_bits;
  };
  // Parity accepts 0 to 4 and stop bits 0 to 2, so 3 passes as a parity but becomes 0 as stop
  // bits. A result of 0 does not tell a valid 0 from a refused value.
  const Case cases[] = {{-1, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2},
                        {3, 3, 0},  {4, 4, 0}, {5, 0, 0}, {7, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParityToSystem(c.value), c.parity) << c.value;
    EXPECT_EQ(ParityFromSystem(c.value), c.parity) << c.value;
    EXPECT_EQ(StopBitsToSystem(c.value), c.stop_bits) << c.value;
    EXPECT_EQ(StopBitsFromSystem(c.value), c.stop_bits) << c.value;
  }
}

} // namespace
