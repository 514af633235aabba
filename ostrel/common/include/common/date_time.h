// A UTC instant as a signed 64-bit count of milliseconds since
// 1970-01-01T00:00:00. A plain value: no time zones, no range checks;
// arithmetic wraps like 64-bit integer arithmetic.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

namespace Wexo_ostrel {
namespace Common {

class Date_time {
public:
  using Duration = std::chrono::duration<std::int64_t, std::milli>;

  constexpr Date_time() = default;
  constexpr explicit Date_time(Duration since_epoch) : ms_(since_epoch.count()) {}

  static constexpr Date_time min() { return Date_time(Duration(INT64_MIN)); }
  static constexpr Date_time max() { return Date_time(Duration(INT64_MAX)); }
  static Date_time now();

  static Date_time from_time_t(std::time_t seconds);
  std::time_t to_time_t() const;
  static constexpr Date_time from_unix_milliseconds(std::int64_t ms)
  {
    return Date_time(Duration(ms));
  }
  constexpr std::int64_t to_unix_milliseconds() const { return ms_; }
  // Windows file time: 100-nanosecond intervals since 1601-01-01 UTC.
  static Date_time from_filetime(std::int64_t file_time);
  std::int64_t to_filetime() const;
  static Date_time from_julian_date(double julian_date);
  double to_julian_date() const;
  // OLE automation date: days since 1899-12-30, the fraction being the time
  // of day even for negative days.
  static Date_time from_ole(double ole_date);
  double to_ole() const;

  // Reads "yyyy-mm-ddThh:mm:ss.ffffff" by fixed columns, after a sign for
  // years before 1 as to_string writes them (separators are not
  // checked, the time may be left out, a zone suffix is ignored). Missing or
  // non-numeric fields count as 0; 1582-10-05 to 1582-10-14, which the
  // calendar reform skipped, raise Invalid_argument_exception.
  static Date_time from_string(const std::string& text);
  // "yyyy-mm-ddThh:mm:ss.ffffff" with the exact milliseconds; round_up
  // rounds the instant up to whole seconds first (carrying into the next
  // day where it must).
  std::string to_string(bool round_up = false) const;

  // seconds x 1000 rounded to the nearest integer, halves away from zero.
  static Duration round_seconds_to_nearest_tick(double seconds);

  Date_time& operator+=(Duration d);
  Date_time& operator-=(Duration d);
  Date_time operator+(Duration d) const { return Date_time(*this) += d; }
  Date_time operator-(Duration d) const { return Date_time(*this) -= d; }
  Duration operator-(const Date_time& other) const;

  constexpr bool operator==(const Date_time& o) const { return ms_ == o.ms_; }
  constexpr bool operator!=(const Date_time& o) const { return ms_ != o.ms_; }
  constexpr bool operator<(const Date_time& o) const { return ms_ < o.ms_; }
  constexpr bool operator<=(const Date_time& o) const { return ms_ <= o.ms_; }
  constexpr bool operator>(const Date_time& o) const { return ms_ > o.ms_; }
  constexpr bool operator>=(const Date_time& o) const { return ms_ >= o.ms_; }

private:
  std::int64_t ms_ = 0;
};

inline Date_time operator+(Date_time::Duration d, const Date_time& t)
{
  return t + d;
}

} // namespace Common
} // namespace Wexo_ostrel
