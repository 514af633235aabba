// The evaluator over the generated time-zone tables. Route solving asks for
// every time-dependent edge, in no particular zone order, so the common
// case reads one record: the zone's entry for the instant's UTC year, when
// one period covers that year with at most two changes of saving.
// Everything else goes the general way, which those records are made from:
// straight from the switch code to the zone's few periods, and from a
// period's rule set to the span of years holding the clock's year, whose
// records are tested on one clock (local standard time plus an hour). The
// records keep their calendar form (a fixed day, the last weekday, a
// weekday on or after a day) so that one record serves every year of its
// span, and they are tested without branches.
#include "geodatabase/time_zone_rules.h"

#include "time_zone_rule_tables.h"

#include <algorithm>
#include <limits>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace T = Time_zone_tables;

namespace {

constexpr std::int32_t seconds_per_day = 86400;

constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Day number (0 = 1970-01-01) of a Gregorian date, day0 and month0 0-based.
constexpr std::int64_t days_from_civil(std::int64_t year, std::int32_t month0, std::int32_t day0)
{
  const std::int32_t month = month0 + 1;
  year -= month <= 2;
  const std::int64_t era = floor_div(year, 400);
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day0;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

constexpr bool is_leap(std::int32_t year)
{
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr std::int32_t month_lengths[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                               {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

constexpr std::int32_t weekday_of(std::int64_t day_number)
{
  const std::int64_t w = (day_number + 4) % 7;
  return static_cast<std::int32_t>(w < 0 ? w + 7 : w);
}

constexpr std::int32_t days_before_month[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};

// The year of a day number and the day number of its 1 January. Between
// 1901 and 2099 every fourth year is a leap year, so plain four-year
// cycles (counted from 1968) give both; other years take the full
// calendar.
void calendar_year_of_day(std::int64_t days, std::int32_t& year, std::int64_t& january_1st);

inline void year_of_day(std::int64_t days, std::int32_t& year, std::int64_t& january_1st)
{
  constexpr std::int64_t first_fast_day = -25202; // 1901-01-01
  constexpr std::int64_t end_fast_day = 47482;    // 2100-01-01
  if (days >= first_fast_day && days < end_fast_day) {
    const std::int64_t since_1968 = days + 731 + 20 * 1461; // kept positive
    const std::int64_t cycle = since_1968 / 1461;
    const std::int64_t in_cycle = since_1968 - cycle * 1461;
    const std::int64_t year_in_cycle = in_cycle < 366 ? 0 : 1 + (in_cycle - 366) / 365;
    year = static_cast<std::int32_t>(1968 - 80 + 4 * cycle + year_in_cycle);
    january_1st = days - in_cycle + (year_in_cycle == 0 ? 0 : 366 + 365 * (year_in_cycle - 1));
    return;
  }
  calendar_year_of_day(days, year, january_1st);
}

[[gnu::noinline]] void calendar_year_of_day(std::int64_t days, std::int32_t& year,
                                            std::int64_t& january_1st)
{
  std::int32_t seconds_of_day = 0;
  std::int32_t day0 = 0;
  std::int32_t month0 = 0;
  break_unix(days * seconds_per_day, seconds_of_day, day0, month0, year);
  january_1st = days_from_civil(year, 0, 0);
}

// A record's transition in its own clock, as seconds from 1970 of that
// clock, in the year whose 1 January is day `january_1st`.
inline std::int64_t transition_in_base(const T::Rule_record& record, bool leap,
                                       std::int64_t january_1st)
{
  const std::int64_t first = january_1st + days_before_month[leap][record.month0];
  const std::int64_t start = first + record.first_day0 + (leap ? record.leap_day : 0);
  const std::int32_t forward = (record.weekday - weekday_of(start) + 7) % 7;
  return (start + forward * record.weekday_rule) * seconds_per_day + record.time_of_day;
}

// Whether the daylight clock has reached a record's transition.
inline bool reached(const T::Rule_record& record, std::int64_t clock, bool leap,
                    std::int64_t january_1st, std::int32_t standard_offset)
{
  const std::int64_t in_base =
      clock + record.base_shift - std::int64_t{record.utc_base} * standard_offset;
  return in_base >= transition_in_base(record, leap, january_1st);
}

// The saving on the daylight clock after a year's records (at least two),
// starting from the saving the year began with; a later record that is
// reached overrides an earlier one. Lookups come for random zones, whose
// records differ in kind and clock, so the first two are tested without
// branches.
inline std::int32_t saving_from_records(const T::Rule_record* record, std::int32_t count,
                                        std::int32_t saving, std::int64_t clock, bool leap,
                                        std::int64_t january_1st, std::int32_t standard_offset)
{
  const bool first = reached(record[0], clock, leap, january_1st, standard_offset);
  const bool second = reached(record[1], clock, leap, january_1st, standard_offset);
  saving = first ? record[0].saving : saving;
  saving = second ? record[1].saving : saving;
  for (std::int32_t i = 2; i < count; ++i) {
    saving =
        reached(record[i], clock, leap, january_1st, standard_offset) ? record[i].saving : saving;
  }
  return saving;
}

// The span of a rule set that holds `year`, or null before its first.
const T::Rule_year_span* span_of_year(const T::Rule_set& set, std::int32_t ruleset,
                                      std::int32_t year)
{
  const T::Rule_year_span* first = T::rule_year_spans + set.first_span;
  const std::int32_t index = year - T::first_indexed_rule_year;
  if (index >= 0 && index < T::indexed_rule_years) {
    const std::uint8_t span = T::rule_set_year_spans[ruleset][index];
    return span == T::no_span ? nullptr : first + span;
  }
  // The spans cover their years without gaps.
  const T::Rule_year_span* span = first + set.span_count - 1;
  while (year < span->first_year) {
    if (span == first) {
      return nullptr;
    }
    --span;
  }
  return span;
}

// The saving of a rule set on the daylight clock, in the clock's year.
std::int32_t saving_in_year(std::int32_t ruleset, std::int64_t clock, std::int32_t year,
                            std::int64_t january_1st, std::int32_t standard_offset)
{
  if (ruleset < 0 || ruleset >= T::rule_set_count) {
    return 0;
  }
  const T::Rule_year_span* span = span_of_year(T::rule_sets[ruleset], ruleset, year);
  if (span == nullptr) {
    return 0;
  }
  return saving_from_records(T::rule_records + span->first_record, span->record_count,
                             span->year_start_saving, clock, is_leap(year), january_1st,
                             standard_offset);
}

// The zone tables' index of a switch code, or -1.
std::int32_t code_index(std::int32_t code)
{
  if (code >= 1 && code <= T::listed_zone_count) {
    return code;
  }
  if (code >= T::first_extra_code && code < T::first_extra_code + T::extra_zone_count) {
    return T::listed_zone_count + 1 + (code - T::first_extra_code);
  }
  return -1;
}

} // namespace

std::int32_t break_unix(std::int64_t seconds, std::int32_t& seconds_of_day, std::int32_t& day0,
                        std::int32_t& month0, std::int32_t& year)
{
  const std::int64_t days = floor_div(seconds, seconds_per_day);
  seconds_of_day = static_cast<std::int32_t>(seconds - days * seconds_per_day);
  // Civil date from a day number, counted in 400-year eras from 0000-03-01.
  const std::int64_t shifted = days + 719468;
  const std::int64_t era = floor_div(shifted, 146097);
  const std::int64_t day_of_era = shifted - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t march_month = (5 * day_of_year + 2) / 153;
  day0 = static_cast<std::int32_t>(day_of_year - (153 * march_month + 2) / 5);
  month0 = static_cast<std::int32_t>(march_month < 10 ? march_month + 2 : march_month - 10);
  year = static_cast<std::int32_t>(year_of_era + era * 400 + (month0 <= 1));
  return 1;
}

std::int32_t get_specific_dom(std::int32_t year, std::int32_t month0, std::int32_t weekday,
                              std::int32_t first_day0)
{
  const std::int64_t first_of_month = days_from_civil(year, month0, 0);
  const std::int32_t start_weekday = weekday_of(first_of_month + first_day0);
  return first_day0 + (weekday - start_weekday + 7) % 7;
}

std::int32_t resolve_day(const char* day_rule, std::int32_t day0, std::int32_t month0,
                         std::int32_t rule_month0, std::int32_t year, std::int64_t /*clock*/,
                         std::int32_t rule_hour, std::int32_t rule_minute,
                         std::int32_t seconds_in_base)
{
  auto digit = [](char c) { return static_cast<std::int32_t>(c - '0'); };
  T::Rule_record record{};
  record.month0 = static_cast<std::uint8_t>(rule_month0);
  record.time_of_day = rule_hour * 3600 + rule_minute * 60;
  std::int32_t day = 0;
  if (day_rule[0] == 'x') {
    day = day_rule[1] == 'x' ? digit(day_rule[2]) * 10 + digit(day_rule[3]) : digit(day_rule[1]);
  } else if (day_rule[0] == 'y') {
    // The last weekday: the first one of the month's last 7 days.
    record.weekday_rule = 1;
    record.weekday = static_cast<std::uint8_t>(digit(day_rule[1]));
    day = month_lengths[0][rule_month0] - 6;
    record.leap_day = rule_month0 == 1;
  } else {
    // "z" w ">=" d, or "zz" w ">=" dd.
    record.weekday_rule = 1;
    const bool two_digits = day_rule[1] == 'z';
    const char* rest = day_rule + (two_digits ? 2 : 1);
    record.weekday = static_cast<std::uint8_t>(digit(rest[0]));
    day = two_digits ? digit(rest[3]) * 10 + digit(rest[4]) : digit(rest[3]);
  }
  record.first_day0 = static_cast<std::uint8_t>(day - 1);
  const std::int64_t clock_in_base =
      days_from_civil(year, month0, day0) * seconds_per_day + seconds_in_base;
  return clock_in_base >= transition_in_base(record, is_leap(year), days_from_civil(year, 0, 0));
}

std::int32_t resolve_ruleset(std::int32_t ruleset, std::int64_t clock, std::int32_t /*day0*/,
                             std::int32_t /*month0*/, std::int32_t year,
                             std::int32_t /*seconds_of_day*/, std::int32_t& saving,
                             std::int32_t standard_offset)
{
  saving = saving_in_year(ruleset, clock, year, days_from_civil(year, 0, 0), standard_offset);
  return 0;
}

std::int32_t get_offset_helper(std::int32_t code, std::int64_t utc, std::int32_t& saving,
                               std::int32_t& standard_offset)
{
  const std::int32_t index = code_index(code);
  if (index < 0) {
    saving = 0;
    standard_offset = 0;
    return 0;
  }
  std::int32_t year = 0;
  std::int64_t january_1st = 0;
  const T::Zone& zone = T::zones[index];
  const T::Zone_period* period = T::zone_periods + zone.first_period;
  const T::Zone_period* last = period + zone.period_count - 1;
  // An instant equal to a period's end belongs to the next period.
  while (period != last && utc >= period->end) {
    ++period;
  }
  standard_offset = period->standard_offset;
  saving = 0;
  if (period->rule_set < 0) {
    return 0;
  }
  // The daylight clock: local standard time one hour ahead.
  const std::int64_t clock = utc + period->standard_offset + 3600;
  year_of_day(floor_div(clock, seconds_per_day), year, january_1st);
  saving = saving_in_year(period->rule_set, clock, year, january_1st, period->standard_offset);
  return 0;
}

std::int32_t get_offset_for_tz(std::int32_t code, std::int32_t utc, std::int32_t& standard_offset,
                               std::int32_t& saving)
{
  // Most zone years lie in one period with at most two changes of saving:
  // one record answers them. Route solving asks this for every
  // time-dependent edge, for zones in no particular order.
  const std::int32_t index = code_index(code);
  if (index > 0) {
    std::int32_t year = 0;
    std::int64_t january_1st = 0;
    year_of_day(floor_div(utc, seconds_per_day), year, january_1st);
    const std::int32_t year_index = year - T::first_indexed_zone_year;
    if (year_index >= 0 && year_index < T::indexed_zone_years) {
      const T::Zone_year& zone_year = T::zone_years[index][year_index];
      if (zone_year.standard_quarter_hours != T::rules_needed) {
        const std::int64_t into_year = utc - january_1st * seconds_per_day;
        const std::int32_t shift = (into_year >= zone_year.first_change ? 3 : 0) +
                                   (into_year >= zone_year.second_change ? 3 : 0);
        standard_offset = zone_year.standard_quarter_hours * 900;
        saving = ((zone_year.savings >> shift) & 7) * 1800;
        return 0;
      }
    }
  }
  return get_offset_helper(code, utc, saving, standard_offset);
}

void get_offset_for_time(std::int32_t code, const Common::Date_time& utc,
                         std::int32_t& standard_offset, std::int32_t& saving)
{
  const std::int64_t seconds = floor_div(utc.to_unix_milliseconds(), 1000);
  const std::int64_t clamped = std::clamp<std::int64_t>(
      seconds, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  get_offset_for_tz(code, static_cast<std::int32_t>(clamped), standard_offset, saving);
}

const char* time_zone_rules_version()
{
  return T::tz_database_version;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
