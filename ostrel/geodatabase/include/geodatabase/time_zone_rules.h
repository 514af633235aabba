// Compiled-in time-zone rules: for a zone, given by its switch code (see
// time_zone_names.h), and a UTC instant, the zone's standard offset and the
// daylight saving in force. Network times are kept in each element's local
// time while route solving works in UTC, and every time-dependent cost asks
// this question, so the answer comes from constant tables compiled into the
// library: nothing is read from the system, nothing is set up, and a lookup
// allocates nothing and takes no lock. Every function is pure and may be
// called from any number of threads at once.
//
// Instants are Unix seconds (UTC, no leap seconds); offsets and savings are
// seconds east of UTC (UTC-5 is -18000, one hour's saving 3600). Savings
// are never negative: where a zone's winter time is the lower one, its
// standard offset is the winter offset. Months are 0 (January) to 11, days
// of the month 0 (the 1st) to 30, weekdays 0 (Sunday) to 6.
#pragma once

#include "common/date_time.h"

#include <cstdint>

namespace Wexo_ostrel {
namespace Geodatabase {

// Writes the standard offset and the saving of zone `code` at `utc`. Both
// are 0 for a code that names no zone (0, or past the list). Always writes
// both; past the tables' last year the zone's last rules go on. Returns 0.
std::int32_t get_offset_for_tz(std::int32_t code, std::int32_t utc, std::int32_t& standard_offset,
                               std::int32_t& saving);

// The same over a 64-bit instant (the outputs in the other order), from
// the periods and rule sets alone: any instant up to the year 32767 has an
// answer, 2038 and later taking the zone's last period and rules.
std::int32_t get_offset_helper(std::int32_t code, std::int64_t utc, std::int32_t& saving,
                               std::int32_t& standard_offset);

// For callers holding a Date_time: the instant, in whole seconds rounded
// down, is clamped to the signed 32-bit range that get_offset_for_tz takes,
// so instants beyond it answer as its first or last second, never wrapped.
void get_offset_for_time(std::int32_t code, const Common::Date_time& utc,
                         std::int32_t& standard_offset, std::int32_t& saving);

// Writes the saving of rule set `ruleset` on the daylight clock `clock`
// (the instant plus the standard offset plus one hour), given with its
// day of month, month, year and seconds of day. A rule set that does not
// exist gives 0. Returns 0.
std::int32_t resolve_ruleset(std::int32_t ruleset, std::int64_t clock, std::int32_t day0,
                             std::int32_t month0, std::int32_t year, std::int32_t seconds_of_day,
                             std::int32_t& saving, std::int32_t standard_offset);

// 1 when the daylight clock (day0, month0, year) with its seconds of day
// moved into a rule's time base (`seconds_in_base`, which may lie outside
// 0..86399) is at or after that rule's transition in `year`, else 0.
// `day_rule` is "x6"/"xx24" (that day), "y0" (last Sunday), "z0>=8" or
// "zz0>=15" (first Sunday on or after the 8th / 15th); the hour and minute
// may reach 24:00, the end of the rule's day.
std::int32_t resolve_day(const char* day_rule, std::int32_t day0, std::int32_t month0,
                         std::int32_t rule_month0, std::int32_t year, std::int64_t clock,
                         std::int32_t rule_hour, std::int32_t rule_minute,
                         std::int32_t seconds_in_base);

// The 0-based day of month `month0` of `year` that is the first `weekday`
// on or after the 0-based day `first_day0`.
std::int32_t get_specific_dom(std::int32_t year, std::int32_t month0, std::int32_t weekday,
                              std::int32_t first_day0);

// Splits an instant into seconds of day (0 to 86399), 0-based day of month,
// 0-based month and year of the Gregorian calendar, also before 1970.
// Returns 1.
std::int32_t break_unix(std::int64_t seconds, std::int32_t& seconds_of_day, std::int32_t& day0,
                        std::int32_t& month0, std::int32_t& year);

// The tz database release the tables were made from ("2025b").
const char* time_zone_rules_version();

} // namespace Geodatabase
} // namespace Wexo_ostrel
