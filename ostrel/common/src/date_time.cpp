// Date_time conversions. Calendar dates go through day numbers (Julian dates
// shifted by half a day) so that the Julian and Gregorian calendars, OLE
// automation dates and Windows file times share one exact integer path.
#include "common/date_time.h"

#include "common/exception.h"
#include "common/string_utils.h"

#include <cmath>
#include <cstdio>

namespace Wexo_ostrel {
namespace Common {

namespace {

constexpr std::int64_t ms_per_day = 86400000;
constexpr double unix_epoch_julian_date = 2440587.5;
constexpr double ole_epoch_julian_date = 2415018.5;
constexpr std::int64_t filetime_epoch_offset_ms = 11644473600000;
constexpr std::uint64_t filetime_epoch_offset_100ns_x100 = 11644473600000000000u;
// Day number (Julian date + 0.5, truncated) of 1582-10-15.
constexpr std::int64_t gregorian_switch_day = 2299161;
// Day number of 1970-01-01: its Julian date (2440587.5) plus the half day
// by which Julian dates start at noon.
constexpr std::int64_t epoch_day_number = 2440588;
constexpr std::int64_t epoch_day_number_ms = epoch_day_number * ms_per_day;

// 64-bit arithmetic that wraps instead of overflowing.
std::int64_t wrap_add(std::int64_t a, std::int64_t b)
{
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

std::int64_t wrap_mul(std::int64_t a, std::int64_t b)
{
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// A double turned into a 64-bit integer: truncated toward zero, saturating
// at the limits, NaN giving 0. Malformed input must never be undefined.
std::int64_t to_int64(double x)
{
  if (std::isnan(x))
    return 0;
  if (x >= 9223372036854775807.0)
    return INT64_MAX;
  if (x <= -9223372036854775808.0)
    return INT64_MIN;
  return static_cast<std::int64_t>(x);
}

// Nearest integer, halves away from zero.
std::int64_t round_half_away(double x)
{
  if (x > 0) {
    const std::int64_t f = to_int64(std::floor(x));
    return x - static_cast<double>(f) >= 0.5 && f != INT64_MAX ? f + 1 : f;
  }
  const std::int64_t c = to_int64(std::ceil(x));
  return std::fabs(x - static_cast<double>(c)) >= 0.5 && c != INT64_MIN ? c - 1 : c;
}

// Division rounding toward minus infinity, and its remainder (0 to b - 1),
// for a positive divisor.
std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
  return a / b - (a % b < 0 ? 1 : 0);
}

std::int64_t floor_mod(std::int64_t a, std::int64_t b)
{
  const std::int64_t r = a % b;
  return r < 0 ? r + b : r;
}

std::int64_t int_field(const std::string& text, std::size_t offset, std::size_t length)
{
  std::int64_t value = 0;
  String_utils::str_to_int64(text, offset, length, value);
  return value;
}

} // namespace

Date_time Date_time::now()
{
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return Date_time(Duration(static_cast<std::int64_t>(ns / 1000000)));
}

Date_time Date_time::from_time_t(std::time_t seconds)
{
  return Date_time(Duration(wrap_mul(static_cast<std::int64_t>(seconds), 1000)));
}

std::time_t Date_time::to_time_t() const
{
  return static_cast<std::time_t>(ms_ / 1000);
}

Date_time Date_time::from_filetime(std::int64_t file_time)
{
  const std::uint64_t since_epoch =
      static_cast<std::uint64_t>(file_time) * 100u - filetime_epoch_offset_100ns_x100;
  return Date_time(Duration(static_cast<std::int64_t>(since_epoch) / 1000000));
}

std::int64_t Date_time::to_filetime() const
{
  return wrap_mul(wrap_add(ms_, filetime_epoch_offset_ms), 10000);
}

Date_time Date_time::from_julian_date(double julian_date)
{
  return Date_time(Duration(round_half_away((julian_date - unix_epoch_julian_date) * 86400000.0)));
}

double Date_time::to_julian_date() const
{
  return static_cast<double>(ms_) / 86400000.0 + unix_epoch_julian_date;
}

Date_time Date_time::from_ole(double ole_date)
{
  // The fraction is the time of day even for negative days: -1.25 is
  // 06:00 on day -1, that is -0.75 days on a linear scale.
  const double fraction = ole_date - std::trunc(ole_date);
  if (ole_date < 0 && fraction < 0)
    ole_date -= 2 * fraction;
  return from_julian_date(ole_date + ole_epoch_julian_date);
}

double Date_time::to_ole() const
{
  const double days = to_julian_date() - ole_epoch_julian_date;
  const double fraction = days - std::trunc(days);
  if (days < 0 && fraction < 0)
    return days - 2 * fraction - 2;
  return days;
}

Date_time Date_time::from_string(const std::string& text)
{
  // A year before 1 is written with its sign ("-4713-11-24..."), which
  // moves every later column by one.
  const std::size_t s = !text.empty() && text[0] == '-' ? 1 : 0;
  std::int64_t year = int_field(text, s, 4);
  if (s)
    year = -year;
  std::int64_t month = int_field(text, s + 5, 2);
  const std::int64_t day = int_field(text, s + 8, 2);
  std::int64_t hour = 0;
  std::int64_t minute = 0;
  double seconds = 0;
  if (text.size() > s + 10) {
    hour = int_field(text, s + 11, 2);
    minute = int_field(text, s + 14, 2);
    String_utils::str_to_double(text, s + 17, 9, seconds);
  }
  if (month < 3) {
    month += 12;
    year -= 1;
  }

  std::int64_t b = 0;
  const bool julian = year < 1582 || (year == 1582 && (month < 10 || (month == 10 && day <= 4)));
  if (!julian) {
    if (year == 1582 && month == 10 && day >= 5 && day <= 14)
      throw Invalid_argument_exception("Invalid date.", component_common);
    const std::int64_t a = year / 100;
    b = 2 - a + a / 4;
  }
  const std::int64_t j = (year + 4716) * 36525 / 100 + (month + 1) * 306001 / 10000 + day + b;

  // Midnight that starts Julian date j - 1524.5, in milliseconds since the
  // epoch (Julian date 2440587.5); in integers, so that no millisecond is
  // lost on the way.
  std::int64_t ms = wrap_mul(j - 1524 - epoch_day_number, ms_per_day);
  ms = wrap_add(ms, hour * 3600000 + minute * 60000);
  // Rounded, not truncated: 1.001 s is 1000.9999999999999 ms as a double.
  ms = wrap_add(ms, round_seconds_to_nearest_tick(seconds).count());
  return Date_time(Duration(ms));
}

std::string Date_time::to_string(bool round_up) const
{
  std::int64_t ms = ms_;
  if (round_up) {
    const std::int64_t below = floor_mod(ms, 1000);
    if (below != 0)
      ms = wrap_add(ms, 1000 - below);
  }
  // Day number and milliseconds of the day, from the exact count: going
  // through a floating-point Julian date loses milliseconds.
  const std::int64_t t = wrap_add(ms, epoch_day_number_ms);
  const std::int64_t z = floor_div(t, ms_per_day);
  const std::int64_t f = floor_mod(t, ms_per_day);

  std::int64_t a = z;
  if (z >= gregorian_switch_day) {
    const std::int64_t alpha = to_int64((static_cast<double>(z) - 1867216.25) / 36524.25);
    a = z + 1 + alpha - alpha / 4;
  }
  const std::int64_t b = a + 1524;
  const std::int64_t c = to_int64((static_cast<double>(b) - 122.1) / 365.25);
  const std::int64_t d = c * 36525 / 100;
  const std::int64_t e = to_int64(static_cast<double>(b - d) / 30.6001);
  const std::int64_t day = b - d - to_int64(static_cast<double>(e) * 30.6001);
  const std::int64_t month = e < 14 ? e - 1 : e - 13;
  const std::int64_t year = e < 14 ? c - 4716 : c - 4715;

  const long long hours = f / 3600000;
  const long long minutes = f / 60000 % 60;
  const long long secs = f / 1000 % 60;
  const long long millis = f % 1000;
  // Room for seven fields of any 64-bit value, so that the compiler can see
  // that nothing is cut; only dates of four-digit years reach the 26 kept.
  char text[160];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lld000",
                static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day), hours, minutes, secs, millis);
  std::string result(text);
  if (result.size() > 26)
    result.resize(26);
  return result;
}

Date_time::Duration Date_time::round_seconds_to_nearest_tick(double seconds)
{
  return Duration(round_half_away(seconds * 1000.0));
}

Date_time& Date_time::operator+=(Duration d)
{
  ms_ = wrap_add(ms_, d.count());
  return *this;
}

Date_time& Date_time::operator-=(Duration d)
{
  ms_ = static_cast<std::int64_t>(static_cast<std::uint64_t>(ms_) -
                                  static_cast<std::uint64_t>(d.count()));
  return *this;
}

Date_time::Duration Date_time::operator-(const Date_time& other) const
{
  return Duration(static_cast<std::int64_t>(static_cast<std::uint64_t>(ms_) -
                                            static_cast<std::uint64_t>(other.ms_)));
}

} // namespace Common
} // namespace Wexo_ostrel
