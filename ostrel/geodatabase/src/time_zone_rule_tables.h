// The shapes of the compiled-in time-zone tables. The tables themselves are
// written by tools/generate_time_zone_rules.py into
// time_zone_rules_generated.cpp; time_zone_rules.cpp is their only reader.
// Everything is plain constant data, so nothing needs setting up and any
// thread may read it at any time.
#pragma once

#include <cstdint>
#include <limits>

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Time_zone_tables {

// One transition of a rule set, in the form the evaluator reads without
// branches. The transition day is day `first_day0` of the month (plus
// `leap_day` in leap years), moved forward to the next `weekday` when
// `weekday_rule` is set: a fixed day, the first weekday on or after a day,
// or (starting 7 days before the month's end) the last weekday.
struct Rule_record {
  std::uint8_t month0;
  std::uint8_t first_day0;
  std::uint8_t leap_day;
  std::uint8_t weekday;      // 0 Sunday .. 6 Saturday
  std::uint8_t weekday_rule; // 0: a fixed day
  std::uint8_t utc_base;     // 1: the time of day is UTC
  std::int32_t time_of_day;  // seconds, 0 to 86400
  // Moves the daylight clock (standard time plus an hour) into the rule's
  // clock: the saving that clock adds, less an hour; a UTC base takes off
  // the standard offset as well.
  std::int32_t base_shift;
  std::int32_t saving; // in force from the transition on
};

// Years first_year to last_year share their records; last_year 32767 means
// every later year too.
struct Rule_year_span {
  std::int16_t first_year;
  std::int16_t last_year;
  std::int32_t year_start_saving;
  std::uint16_t first_record;
  std::uint8_t record_count;
};

struct Rule_set {
  std::uint16_t first_span;
  std::uint16_t span_count;
};

constexpr std::int64_t open_end = std::numeric_limits<std::int64_t>::max();

struct Zone_period {
  std::int64_t end; // the UTC instant the next period begins
  std::int32_t standard_offset;
  std::int16_t rule_set; // -1: no saving
};

struct Zone {
  std::uint16_t first_period;
  std::uint8_t period_count;
};

extern const char tz_database_version[];
extern const Rule_record rule_records[];
extern const Rule_year_span rule_year_spans[];
extern const Rule_set rule_sets[];
// Direct year lookups, so that a lookup needs no search: a rule set's span
// for the years 1900 to 2099 (255: before its first span), and a zone's
// period at the start of each UTC year 1970 to 2037.
constexpr std::int32_t first_indexed_rule_year = 1900;
constexpr std::int32_t indexed_rule_years = 200;
constexpr std::uint8_t no_span = 255;
extern const std::uint8_t rule_set_year_spans[][indexed_rule_years];
constexpr std::int32_t first_indexed_zone_year = 1970;
constexpr std::int32_t indexed_zone_years = 68;

// A zone's UTC year in one record, for the common case of a year that one
// period covers with at most two changes of saving: a lookup then reads
// this record only. Worked out by the generator from the same periods and
// rule sets that the evaluator reads.
struct Zone_year {
  std::uint32_t first_change; // seconds after the year's start; no_change: none
  std::uint32_t second_change;
  std::int8_t standard_quarter_hours; // rules_needed: evaluate periods and rules
  std::uint16_t savings;              // before, between, after: half hours, 3 bits each
};
constexpr std::int8_t rules_needed = -128;
extern const Zone_year zone_years[][indexed_zone_years];
extern const int rule_set_count;
extern const Zone_period zone_periods[];
// Index 0 is code 0, 1 to 407 the listed zones, 408 on the codes from 1001.
extern const Zone zones[];

constexpr std::int32_t listed_zone_count = 407;
constexpr std::int32_t first_extra_code = 1001;
constexpr std::int32_t extra_zone_count = 5;

} // namespace Time_zone_tables
} // namespace Geodatabase
} // namespace Wexo_ostrel
