// How the measure texts write their numbers: a distance with one decimal
// or none, the whole hours of a time and its minutes past the hour, each
// written into room of the caller's. Here, inline, for the measures laid
// out at every maneuver (its length, time and cumulative length): the
// library's exported functions are called as they are, never folded into
// their callers, and each call costs about what a short number's digits
// do. text_tokens_measures.h declares the same writers for every other
// caller.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Wexo_ostrel {
namespace Trevan {
namespace Measure_numbers {

// The room a number takes at most (see s_number_room).
constexpr std::size_t s_room = 32;

// Truncated toward zero in 64 bits. Values past the 64-bit range are
// whole numbers already, so clamping them changes no decision made on
// the fraction; NaN gives 0.
inline std::int64_t truncate_64(double value)
{
  constexpr double limit = 9.2e18;
  if (std::isnan(value))
    return 0;
  if (value >= limit)
    return std::numeric_limits<std::int64_t>::max();
  if (value <= -limit)
    return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// The digits of a whole number, at least one, written at out: the count.
// In 32 bits, two digits a step, with the count found first by a few
// comparisons: the lengths and distances stated are a few digits long.
// Inline in each of the distance's two forms.
[[gnu::always_inline]] inline std::size_t write_digits_32(std::uint32_t value, char* out)
{
  static constexpr char pairs[] = "00010203040506070809"
                                  "10111213141516171819"
                                  "20212223242526272829"
                                  "30313233343536373839"
                                  "40414243444546474849"
                                  "50515253545556575859"
                                  "60616263646566676869"
                                  "70717273747576777879"
                                  "80818283848586878889"
                                  "90919293949596979899";
  const std::size_t count =
      value < 10000 ? (value < 100 ? (value < 10 ? 1 : 2) : (value < 1000 ? 3 : 4))
      : value < 100000000
          ? (value < 1000000 ? (value < 100000 ? 5 : 6) : (value < 10000000 ? 7 : 8))
          : (value < 1000000000 ? 9 : 10);
  char* at = out + count;
  while (value >= 100) {
    const std::uint32_t pair = value % 100;
    value /= 100;
    at -= 2;
    std::memcpy(at, pairs + 2 * pair, 2);
  }
  if (value >= 10)
    std::memcpy(at - 2, pairs + 2 * value, 2);
  else
    at[-1] = static_cast<char>('0' + value);
  return count;
}

// A whole number in decimal digits, a minus sign before a negative one,
// written into room of s_room characters: the count written.
inline std::size_t write_whole(std::int64_t value, char* room)
{
  const auto written = std::to_chars(room, room + s_room, value);
  return static_cast<std::size_t>(written.ptr - room);
}

// The magnitude of value in whole units, or in tenths, rounded half to
// even. It is mantissa * 2^-shift exactly; while times ten the mantissa
// stays under 2^57 (a shift of at least 6), the scaled value's whole part
// and what it drops are exact integers, and the rounding is decided on
// them with no floating-point step. Inline in each writer of numbers.
[[gnu::always_inline]] inline std::uint64_t rounded_units(double value, bool tenths)
{
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const auto exponent = static_cast<int>((bits >> 52) & 0x7ffU);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent != 0)
    mantissa |= std::uint64_t{1} << 52;
  const int shift = 1075 - std::max(exponent, 1);
  const std::uint64_t scaled = tenths ? mantissa * 10 : mantissa;
  // Past 63 places the scaled value is under a quarter: it rounds to 0.
  std::uint64_t units = 0;
  if (shift < 64) {
    units = scaled >> shift;
    const std::uint64_t dropped = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (dropped > half || (dropped == half && (units & 1U) != 0))
      ++units;
  }
  return units;
}

// value written with decimals (0 or 1) places the way a classic stream
// writes it: the exact binary value rounded half to even. Done on whole
// numbers, which is several times cheaper than the general conversion;
// 0, writing nothing, for values too large (or not finite) for the
// arithmetic below to stay exact. Written into room of s_room
// characters.
inline std::size_t write_small_fixed(double value, int decimals, char* room)
{
  if (!(std::fabs(value) < 1e14))
    return 0;
  // Below 1e14 (under 2^47) the shift is at least 6.
  const std::uint64_t units = rounded_units(value, decimals != 0);
  // Written straight into room. A text laid out aside and copied over
  // whole was read back while its one-character stores were still on
  // their way, which stalls the read on every length text. Below 1e15
  // units the text is at most a sign, 15 digits and a point.
  char* out = room;
  if (std::signbit(value))
    *out++ = '-';
  char* const end = room + s_room;
  if (decimals == 0)
    return static_cast<std::size_t>(std::to_chars(out, end, units).ptr - room);
  // One decimal keeps a digit before its point: "0.5".
  out = std::to_chars(out, end, units / 10).ptr;
  out[0] = '.';
  out[1] = static_cast<char>('0' + units % 10);
  return static_cast<std::size_t>(out + 2 - room);
}

// The decimals a distance is written with: one, unless it rounds away.
inline int distance_decimals(double value)
{
  // In 64 bits: a 32-bit truncation has no defined result past about
  // 2.1e8 units.
  const std::int64_t tenths = truncate_64(value * 10.0 + 0.5);
  // Below 2^40 tenths the quotient by 10 keeps a tenth of at least 0.1
  // apart from its whole part, which its rounding (some 2^-16 at most)
  // cannot take away or make: the tenths' last digit decides, without the
  // division and the floor on every length text.
  constexpr std::int64_t exact_tenths = std::int64_t{1} << 40;
  if (tenths > -exact_tenths && tenths < exact_tenths)
    return tenths % 10 != 0 ? 1 : 0;
  const double rounded = static_cast<double>(tenths) / 10.0;
  return (rounded - std::floor(rounded)) * 100.0 >= 1.0 ? 1 : 0;
}

// Below this many seconds a time is short of an hour by more than a
// minute's rounding: a quotient by 60 or 3600 of it stays below 59 or 1
// however it rounds, so no hour is counted and the seconds into the hour
// are all of them. Most maneuvers take less, and their time texts then
// skip the divisions (each waited on by the next step).
constexpr double s_well_within_the_hour = 3500.0;

inline std::int64_t total_hours(double seconds)
{
  if (std::fabs(seconds) < s_well_within_the_hour)
    return 0;
  const double minutes = std::fabs(seconds) / 60.0;
  std::int64_t hours = truncate_64(minutes / 60.0);
  // A time past the largest count (an infinite one among them) states the
  // largest count: no carry can be added to it.
  if (hours == std::numeric_limits<std::int64_t>::max())
    return hours;
  // Minutes that round up to 60 carry into the hour.
  hours += truncate_64(minutes - 60.0 * static_cast<double>(hours) + 0.5) / 60;
  return hours;
}

// std::fmod(magnitude, 3600.0), which is exact, for a non-negative
// magnitude; every time text asks for it. Below 2^40 seconds it is worked
// out without the library's remainder loop, to the same number: the
// rounded quotient's floor is the true one or, just below a whole hour,
// one more; its product with 3600 is exact, and so is the difference from
// magnitude (the two are within a factor of two of each other, or the
// product is 0). A remainder one hour off is brought back by a step of
// 3600 onto the exact result, which is a representable number.
inline double seconds_into_hour(double magnitude)
{
  constexpr double hour = 3600.0;
  if (magnitude < s_well_within_the_hour)
    return magnitude;
  if (!(magnitude < 0x1p40))
    return std::fmod(magnitude, hour);
  const double hours = std::floor(magnitude / hour);
  double rest = magnitude - hour * hours;
  if (rest < 0.0)
    rest += hour;
  else if (rest >= hour)
    rest -= hour;
  return rest;
}

inline std::int64_t rounded_minutes_of_hour(double seconds)
{
  return truncate_64(seconds_into_hour(std::fabs(seconds)) / 60.0 + 0.5) % 60;
}

// write_distance below 2^31 (NaN fails the test): the decimals and the
// rounding take the same steps as distance_decimals and write_small_fixed,
// done in one place: the tenths are truncated without the checks for NaN
// and the 64-bit range, the binary value is rounded to units that fit 32
// bits before the point, and the digits are written in 32 bits; past it,
// those two. Out of line, so that the way most lengths take stays small.
[[gnu::noinline]] inline std::size_t write_rounded_distance(double value, char* room)
{
  if (!(std::fabs(value) < 0x1p31))
    return write_small_fixed(value, distance_decimals(value), room);
  // Truncated toward zero, exactly as distance_decimals truncates, so that
  // one decimal or none is chosen as there.
  const double tenths_and_a_half = value * 10.0 + 0.5;
  const auto tenths = static_cast<std::int64_t>(tenths_and_a_half);
  const bool decimal = tenths % 10 != 0;
  // Below 2^31 the shift is at least 22.
  const std::uint64_t units = rounded_units(value, decimal);
  char* out = room;
  if (std::signbit(value))
    *out++ = '-';
  // Whole units are at most 2^31; tenths at most 2^31 times ten, whose
  // whole part is again at most 2^31.
  if (!decimal)
    return static_cast<std::size_t>(out + write_digits_32(static_cast<std::uint32_t>(units), out) -
                                    room);
  out += write_digits_32(static_cast<std::uint32_t>(units / 10), out);
  out[0] = '.';
  out[1] = static_cast<char>('0' + units % 10);
  return static_cast<std::size_t>(out + 2 - room);
}

// As write_distance_number. Every length text of a maneuver states such a
// number, most of them of no sign and below 2^31.
inline std::size_t write_distance(double value, bool global_classic, char* room)
{
  if (!global_classic)
    return 0;
  if (!(std::fabs(value) < 0x1p31) || std::signbit(value))
    return write_rounded_distance(value, room);
  // The tenths truncated as distance_decimals truncates them, so that one
  // decimal or none is chosen as there. For a value of no sign the shifted
  // tenths are the exact tenths and a half, give or take 2^-18 (half a
  // unit in the last place below 2^35), and their truncation is their
  // floor. Where they stand at least 2^-16 from a whole number, the exact
  // tenths are that far from a half: rounded to even they are the
  // truncated count. Without the decimal the value is within 0.05 of the
  // count's whole units, which are then its rounding too. Either way the
  // count's digits are the text's, with no look at the binary value.
  const double shifted_tenths = value * 10.0 + 0.5;
  const auto truncated = static_cast<std::int64_t>(shifted_tenths);
  const double past = shifted_tenths - static_cast<double>(truncated);
  if (!(past >= 0x1p-16 && past <= 1.0 - 0x1p-16))
    return write_rounded_distance(value, room);
  // Below 2^31 the count is below 2^35, its whole units below 2^32.
  const auto tenths = static_cast<std::uint64_t>(truncated);
  const std::uint64_t whole = tenths / 10;
  const std::uint64_t last = tenths - 10 * whole;
  const std::size_t count = write_digits_32(static_cast<std::uint32_t>(whole), room);
  if (last == 0)
    return count;
  room[count] = '.';
  room[count + 1] = static_cast<char>('0' + last);
  return count + 2;
}

// As write_total_hours.
inline std::size_t write_hours(double seconds, char* room)
{
  const std::int64_t hours = total_hours(seconds);
  return hours != 0 ? write_whole(hours, room) : 0;
}

// As write_rounded_minutes_of_hour. The minutes past the hour are 0 to
// 59, at most two digits, written without the general conversion. Well
// within the hour (most maneuvers) the seconds are all into the hour and
// finite, their rounded minutes under 59: truncated as they stand, with
// no wrap at 60.
// A caller that has the magnitude over 60 already passes it as
// minutes_of_magnitude, so that the count waits on no quotient; a
// negative value or NaN stands for none.
inline std::size_t write_minutes(double seconds, char* room, double minutes_of_magnitude = -1.0)
{
  const double magnitude = std::fabs(seconds);
  // The sum truncated, as rounded_minutes_of_hour rounds.
  double minutes_and_a_half = minutes_of_magnitude + 0.5;
  if (!(minutes_of_magnitude >= 0.0))
    minutes_and_a_half = magnitude / 60.0 + 0.5;
  const std::int64_t minutes = magnitude < s_well_within_the_hour
                                   ? static_cast<std::int64_t>(minutes_and_a_half)
                                   : rounded_minutes_of_hour(seconds);
  if (minutes == 0)
    return 0;
  if (minutes < 10) {
    room[0] = static_cast<char>('0' + minutes);
    return 1;
  }
  room[0] = static_cast<char>('0' + minutes / 10);
  room[1] = static_cast<char>('0' + minutes % 10);
  return 2;
}

} // namespace Measure_numbers
} // namespace Trevan
} // namespace Wexo_ostrel
