// The time-zone rules at the instants that exercise each part of the
// evaluator: the three time bases, last-weekday and on-or-after days,
// year-start savings, 24:00 transitions, minutes in a transition time,
// period ends, codes without a zone, and instants outside 1970-2037.

#include <gtest/gtest.h>

#include "time_zone_rules_fixture.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Common::Date_time;

namespace {

constexpr std::int32_t new_york = 263;
constexpr std::int32_t london = 187;
constexpr std::int32_t lord_howe = 149;
constexpr std::int32_t amman = 101;
constexpr std::int32_t chatham = 170;
constexpr std::int32_t kolkata = 92;

std::int32_t unix_seconds(const char* utc)
{
  return static_cast<std::int32_t>(Date_time::from_string(utc).to_time_t());
}

struct Offset_case {
  std::int32_t code;
  const char* utc;
  std::int32_t standard;
  std::int32_t saving;
  const char* what;
};

TEST(Time_zone_rules, offsets_at_the_transitions_that_matter)
{
  const Offset_case cases[] = {
      {new_york, "2013-03-10T06:59:59", -18000, 0, "before 2:00 standard time"},
      {new_york, "2013-03-10T07:00:00", -18000, 3600, "at 2:00 standard time"},
      {new_york, "2013-11-03T05:59:59", -18000, 3600, "before 2:00 daylight time"},
      {new_york, "2013-11-03T06:00:00", -18000, 0, "at 2:00 daylight time"},
      {new_york, "1969-07-01T12:00:00", -18000, 3600, "before 1970: the 1969 rules"},
      {new_york, "1974-01-06T06:59:59", -18000, 0, "the 1974 January start"},
      {new_york, "1974-01-06T07:00:00", -18000, 3600, "the 1974 January start"},
      {london, "2013-03-31T00:59:59", 0, 0, "UTC base"},
      {london, "2013-03-31T01:00:00", 0, 3600, "UTC base"},
      {london, "2013-10-27T00:59:59", 0, 3600, "UTC base, end"},
      {london, "2013-10-27T01:00:00", 0, 0, "UTC base, end"},
      {london, "1985-03-31T00:30:00", 0, 0, "UTC base in 1985"},
      {london, "1985-03-31T01:00:00", 0, 3600, "UTC base in 1985"},
      {london, "1971-10-31T01:59:59", 3600, 0, "the period before the end"},
      {london, "1971-10-31T02:00:00", 0, 0, "the period end belongs to the next"},
      {lord_howe, "2013-01-01T00:00:00", 37800, 1800, "year-start saving"},
      {lord_howe, "2013-04-06T14:59:59", 37800, 1800, "half-hour daylight base"},
      {lord_howe, "2013-04-06T15:00:00", 37800, 0, "half-hour daylight base"},
      {lord_howe, "2013-10-05T15:29:59", 37800, 0, "standard base"},
      {lord_howe, "2013-10-05T15:30:00", 37800, 1800, "standard base"},
      {amman, "2005-03-31T21:59:59", 7200, 0, "24:00 on the last Thursday"},
      {amman, "2005-03-31T22:00:00", 7200, 3600, "24:00 on the last Thursday"},
      {amman, "2005-09-29T21:59:30", 7200, 3600, "0:00 standard time, base on the day before"},
      {amman, "2005-09-29T22:00:00", 7200, 0, "0:00 standard time, base on the day before"},
      {chatham, "2013-04-06T13:59:59", 45900, 3600, "2:45 daylight time"},
      {chatham, "2013-04-06T14:00:00", 45900, 0, "2:45 daylight time"},
      {chatham, "2013-04-06T14:20:00", 45900, 0, "hour and minute as one time"},
      {chatham, "2013-09-28T13:59:59", 45900, 0, "2:45 standard time"},
      {chatham, "2013-09-28T14:00:00", 45900, 3600, "2:45 standard time"},
  };
  for (const Offset_case& c : cases) {
    EXPECT_EQ(std::make_pair(c.standard, c.saving), offsets(c.code, unix_seconds(c.utc)))
        << "code " << c.code << " at " << c.utc << ": " << c.what;
  }
}

TEST(Time_zone_rules, a_zone_without_saving_has_one_answer_everywhere)
{
  const std::int32_t instants[] = {std::numeric_limits<std::int32_t>::min(), -1,         0,
                                   unix_seconds("2013-06-01T00:00:00"),      2145916799, 2145916800,
                                   std::numeric_limits<std::int32_t>::max()};
  for (std::int32_t utc : instants) {
    EXPECT_EQ(std::make_pair(19800, 0), offsets(kolkata, utc)) << utc;
  }
}

TEST(Time_zone_rules, codes_without_a_zone_give_zero)
{
  const std::int32_t codes[] = {0,
                                408,
                                -1,
                                1000,
                                1006,
                                std::numeric_limits<std::int32_t>::min(),
                                std::numeric_limits<std::int32_t>::max()};
  for (std::int32_t code : codes) {
    EXPECT_EQ(std::make_pair(0, 0), offsets(code, unix_seconds("2013-07-01T00:00:00"))) << code;
  }
}

TEST(Time_zone_rules, fixed_offset_codes_past_the_list)
{
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {1001, -43200}, {1002, -39600}, {1003, -7200}, {1004, 0}, {1005, 43200}};
  for (const auto& [code, standard] : cases) {
    EXPECT_EQ(std::make_pair(standard, 0), offsets(code, unix_seconds("2013-07-01T00:00:00")))
        << code;
  }
}

// Past the tables' last year the zone's last period and rules go on, and
// both outputs are always written.
TEST(Time_zone_rules, instants_from_2038_on_continue_the_last_rules)
{
  EXPECT_EQ(std::make_pair(-18000, 0), offsets(new_york, 2145916799));
  EXPECT_EQ(std::make_pair(-18000, 0), offsets(new_york, 2145916800));
  EXPECT_EQ(std::make_pair(-18000, 0), offsets(new_york, std::numeric_limits<std::int32_t>::max()));

  std::int32_t standard = 12345;
  std::int32_t saving = 12345;
  const std::int64_t july_2040 = Date_time::from_string("2040-07-01T00:00:00").to_time_t();
  get_offset_helper(new_york, july_2040, saving, standard);
  EXPECT_EQ(std::make_pair(-18000, 3600), std::make_pair(standard, saving));
  const std::int64_t march_2099 = Date_time::from_string("2099-03-08T07:00:00").to_time_t();
  get_offset_helper(new_york, march_2099 - 1, saving, standard);
  EXPECT_EQ(0, saving);
  get_offset_helper(new_york, march_2099, saving, standard);
  EXPECT_EQ(3600, saving);
}

TEST(Time_zone_rules, date_times_are_clamped_to_32_bit_seconds)
{
  struct Clamp_case {
    Date_time utc;
    std::int32_t same_as;
  };
  const Clamp_case cases[] = {
      {Date_time::from_string("2200-07-01T00:00:00"), std::numeric_limits<std::int32_t>::max()},
      {Date_time::max(), std::numeric_limits<std::int32_t>::max()},
      {Date_time::from_string("1800-07-01T00:00:00"), std::numeric_limits<std::int32_t>::min()},
      {Date_time::min(), std::numeric_limits<std::int32_t>::min()},
      // Milliseconds round down, also before 1970.
      {Date_time::from_unix_milliseconds(-1), -1},
      {Date_time::from_string("2013-03-10T06:59:59.999"), unix_seconds("2013-03-10T06:59:59")},
  };
  for (const Clamp_case& c : cases) {
    std::int32_t standard = 12345;
    std::int32_t saving = 12345;
    get_offset_for_time(new_york, c.utc, standard, saving);
    EXPECT_EQ(offsets(new_york, c.same_as), std::make_pair(standard, saving)) << c.same_as;
  }
}

TEST(Time_zone_rules, break_unix_splits_instants_by_the_calendar)
{
  struct Break_case {
    const char* utc;
    std::int64_t seconds;
    std::int32_t seconds_of_day, day0, month0, year;
  };
  const Break_case cases[] = {
      {"1972-12-31T12:00:00", 0, 43200, 30, 11, 1972},
      {"1973-01-01T12:00:00", 0, 43200, 0, 0, 1973},
      {"1972-02-29T23:59:59", 0, 86399, 28, 1, 1972},
      {"1970-01-01T00:00:00", 0, 0, 0, 0, 1970},
      {nullptr, -1, 86399, 30, 11, 1969},
      {nullptr, std::numeric_limits<std::int32_t>::min(), 74752, 12, 11, 1901},
      {nullptr, std::numeric_limits<std::int32_t>::max(), 11647, 18, 0, 2038},
      {"2100-03-01T00:00:00", 0, 0, 0, 2, 2100},
  };
  for (const Break_case& c : cases) {
    const std::int64_t seconds = c.utc ? Date_time::from_string(c.utc).to_time_t() : c.seconds;
    std::int32_t seconds_of_day = -1, day0 = -1, month0 = -1, year = -1;
    EXPECT_EQ(1, break_unix(seconds, seconds_of_day, day0, month0, year));
    EXPECT_EQ(c.seconds_of_day, seconds_of_day) << seconds;
    EXPECT_EQ(c.day0, day0) << seconds;
    EXPECT_EQ(c.month0, month0) << seconds;
    EXPECT_EQ(c.year, year) << seconds;
  }
}

// The day rule notation, on the clock of a given date with the seconds
// already moved into the rule's base.
TEST(Time_zone_rules, resolve_day_reads_every_day_rule_form)
{
  struct Day_case {
    const char* rule;
    std::int32_t rule_month0, hour, minute;
    std::int32_t year, month0, day0, seconds_in_base;
    std::int32_t reached;
  };
  const Day_case cases[] = {
      {"x6", 0, 2, 0, 1974, 0, 5, 7199, 0},
      {"x6", 0, 2, 0, 1974, 0, 5, 7200, 1},
      {"xx23", 1, 2, 0, 1975, 1, 22, 7200, 1},
      {"xx23", 1, 2, 0, 1975, 1, 21, 86399, 0},
      // The second Sunday of March 2013 is the 10th, the first of November the 3rd.
      {"z0>=8", 2, 2, 0, 2013, 2, 9, 7199, 0},
      {"z0>=8", 2, 2, 0, 2013, 2, 9, 7200, 1},
      {"z0>=8", 2, 2, 0, 2013, 2, 2, 86399, 0},
      {"z0>=1", 10, 2, 0, 2013, 10, 2, 7200, 1},
      {"zz0>=15", 2, 2, 0, 2013, 2, 16, 7200, 1},
      {"zz0>=15", 2, 2, 0, 2013, 2, 15, 86399, 0},
      // The last Sunday of March 2013 is the 31st, the last Thursday of March 2005 the 31st.
      {"y0", 2, 1, 0, 2013, 2, 30, 3599, 0},
      {"y0", 2, 1, 0, 2013, 2, 30, 3600, 1},
      {"y0", 2, 1, 0, 2013, 2, 23, 86399, 0},
      // 24:00 is reached only when the base has moved into the next day
      // (and here the next month).
      {"y4", 2, 24, 0, 2005, 2, 30, 86399, 0},
      {"y4", 2, 24, 0, 2005, 2, 30, 86400, 1},
      // Hour and minute together: 2:45 is not reached at 2:50 of the day before,
      // nor at 2:44 of the day.
      {"z0>=1", 3, 2, 45, 2013, 3, 6, 9899, 0},
      {"z0>=1", 3, 2, 45, 2013, 3, 6, 9900, 1},
      // A base moved back into the previous year is before every rule of the year.
      {"x1", 0, 0, 0, 2013, 0, 0, -1, 0},
      // A base moved into the next year is after every rule of the year.
      {"y0", 11, 23, 0, 2013, 11, 30, 86400, 1},
  };
  for (const Day_case& c : cases) {
    EXPECT_EQ(c.reached, resolve_day(c.rule, c.day0, c.month0, c.rule_month0, c.year, 0, c.hour,
                                     c.minute, c.seconds_in_base))
        << c.rule << " " << c.year << "-" << c.month0 + 1 << "-" << c.day0 + 1 << " at "
        << c.seconds_in_base;
  }
}

TEST(Time_zone_rules, get_specific_dom_finds_weekdays_on_or_after_a_day)
{
  // March 2013 begins on a Friday; February 2012 has 29 days.
  EXPECT_EQ(2, get_specific_dom(2013, 2, 0, 0));   // first Sunday: the 3rd
  EXPECT_EQ(9, get_specific_dom(2013, 2, 0, 7));   // second Sunday: the 10th
  EXPECT_EQ(30, get_specific_dom(2013, 2, 0, 24)); // last Sunday: the 31st
  EXPECT_EQ(0, get_specific_dom(2013, 2, 5, 0));   // first Friday: the 1st
  EXPECT_EQ(25, get_specific_dom(2012, 1, 0, 22)); // last Sunday of February 2012: the 26th
}

TEST(Time_zone_rules, rule_sets_that_do_not_exist_give_no_saving)
{
  const std::int32_t ids[] = {-1, Time_zone_tables::rule_set_count, 100000};
  for (std::int32_t id : ids) {
    std::int32_t saving = 12345;
    resolve_ruleset(id, 0, 0, 6, 2013, 0, saving, 0);
    EXPECT_EQ(0, saving) << id;
  }
}

// The shape the evaluator relies on: savings never below zero, every zone
// with periods in time order, year spans without gaps that reach on for good.
TEST(Time_zone_rules, generated_tables_keep_their_invariants)
{
  namespace T = Time_zone_tables;
  for (std::int32_t s = 0; s < T::rule_set_count; ++s) {
    const T::Rule_set& set = T::rule_sets[s];
    ASSERT_GT(set.span_count, 0) << s;
    const T::Rule_year_span* spans = T::rule_year_spans + set.first_span;
    for (int i = 0; i < set.span_count; ++i) {
      EXPECT_GE(spans[i].year_start_saving, 0) << "rule set " << s;
      if (i > 0) {
        EXPECT_EQ(spans[i - 1].last_year + 1, spans[i].first_year) << "rule set " << s;
      }
      for (int r = 0; r < spans[i].record_count; ++r) {
        const T::Rule_record& record = T::rule_records[spans[i].first_record + r];
        EXPECT_GE(record.saving, 0) << "rule set " << s;
        // Padding records carry a time that is never reached.
        EXPECT_TRUE(record.time_of_day <= 86400 || record.time_of_day == INT32_MAX)
            << "rule set " << s;
        EXPECT_LT(record.month0, 12) << "rule set " << s;
      }
    }
    EXPECT_EQ(32767, spans[set.span_count - 1].last_year) << "rule set " << s;
  }
  for (std::int32_t code = 1; code <= T::listed_zone_count + T::extra_zone_count; ++code) {
    const T::Zone& zone = T::zones[code];
    ASSERT_GT(zone.period_count, 0) << code;
    const T::Zone_period* periods = T::zone_periods + zone.first_period;
    for (int i = 0; i + 1 < zone.period_count; ++i) {
      EXPECT_LT(periods[i].end, i + 2 < zone.period_count ? periods[i + 1].end : T::open_end)
          << code;
    }
    EXPECT_EQ(T::open_end, periods[zone.period_count - 1].end) << code;
  }
}

} // namespace
