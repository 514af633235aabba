// The text tokens as the templates of a language use them: each case is a
// template built by the factory over a small style and English strings,
// run for a constructed result over recognition data the test fills, with
// the text expected from the templates by hand. Missing keys and extras
// make a token silent, never a read through a missing evaluator.
#include "text_tokens_measures.h"
#include "text_tokens_words.h"

#include "text_generator_factory.h"
#include "text_generator_fixture.h"
#include "text_measure_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ios>
#include <limits>
#include <locale>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace text_generator_test;
using Extra = Recognition_result::Extra_data_type;
using Kind = Recognition_result::Result_type;
using Maneuver = Route_result::Direction_maneuver_type;

Date_time at(int year, int month, int day, int hour, int minute, int second)
{
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return Date_time::from_time_t(timegm(&fields));
}

// Renders templates over one data set.
class Text_tokens : public ::testing::Test, protected Route_data {
protected:
  Generated render(Data_set& data_set, const std::string& rule,
                   std::unique_ptr<Recognition_result>& result, Units units = Units())
  {
    const auto language = make_english({{"T", rule}});
    Text_generator_factory factory(style, language);
    const Text_generator_ptr generator = factory.create("T", data_set.data());
    return generate(*generator, result, data_set.data(), units);
  }
  Generated render(const std::string& rule, std::unique_ptr<Recognition_result>& result,
                   Units units = Units())
  {
    return render(set, rule, result, units);
  }

  Directions_configuration::Style style = make_style();
};

TEST(Text_token_formats, distance_numbers_keep_one_decimal_unless_it_rounds_away)
{
  const std::pair<double, const char*> cases[] = {
      {2.94, "2.9"},
      {2.96, "3"},
      {12.04, "12"},
      {0.04, "0"},
      {0.1, "0.1"},
      {-1.25, "-1.2"},
      // Past the 32-bit range of the rounding, whole numbers stay whole.
      {3.0e8, "300000000"},
      {1.0e12, "1000000000000"},
      {3.0e8 + 0.5, "300000000.5"},
      // The decimal is the binary value's, rounded half to even, as
      // Python's "%.1f" (or "%.0f" where it rounds away) writes them:
      // 0.25 and -0.25 are true halves, 0.35 and 0.15 lie just below one
      // and 0.45 and 0.05 just above.
      {0.25, "0.2"},
      {-0.25, "-0.2"},
      {0.35, "0.3"},
      {0.15, "0.1"},
      {0.45, "0.5"},
      {0.05, "0.1"},
      {1.45, "1.4"},
      {123456.85, "123456.9"},
      {1.0e13 + 0.25, "10000000000000.2"},
      {99999999999999.95, "100000000000000"},
      {1.0e15 + 0.5, "1000000000000000.5"},
      // Either side of 2^40 tenths (109951162777.6), where the decimal is
      // decided by whole numbers below and by the quotient above.
      {109951162777.5, "109951162777.5"},
      {-109951162777.5, "-109951162777.5"},
      {109951162777.6, "109951162777.6"},
      {-109951162777.6, "-109951162777.6"},
      {109951162770.0, "109951162770"},
      {109951162780.0, "109951162780"},
      {109951162779.96, "109951162780"}};
  for (const auto& c : cases)
    EXPECT_EQ(format_distance_number(c.first), c.second) << c.first;
}

// The quick writer a measure's text lays its number out with, against the
// stream the other locales take, over every decimal and digit-count
// boundary: the halves, the tenths that round into another digit (9.95,
// 99.95, ...), both signs and the negative zero.
TEST(Text_token_formats, quick_distance_numbers_write_what_the_stream_writes)
{
  std::vector<double> values = {
      0.0,           -0.0,         0.05, -0.05, 0.04,  -0.04,  0.95,  0.96,        9.95,
      9.96,          1.0,          10.0, 99.94, 99.95, 999.95, 12.04, 3.0e8 + 0.5, 99999999999999.9,
      5.0e13 + 0.25, 1.0e13 + 0.05};
  for (int k = -30000; k <= 30000; ++k) {
    values.push_back(k / 100.0);
    values.push_back(k / 1000.0);
  }
  // Either side of 2^31, where the writer leaves its 32-bit digits, and
  // of 2^32, past which a whole or tenths count no longer fits them.
  for (const double edge : {0x1p31, 0x1p32})
    for (const double step : {-0.5, -0.45, -0.05, -0.04, 0.0, 0.04, 0.05, 0.5, 1.5})
      for (const double sign : {1.0, -1.0})
        values.push_back(sign * (edge + step));
  double power = 1.0;
  for (int p = 1; p <= 13; ++p) {
    power *= 10.0;
    for (const double near : {power - 0.05, power - 0.04, power - 0.5, power + 0.05})
      for (const double sign : {1.0, -1.0})
        values.push_back(sign * near);
  }
  for (const double value : values) {
    std::string general;
    append_distance_number(value, false, general);
    char room[s_number_room];
    const std::size_t size = write_distance_number(value, true, room);
    ASSERT_NE(size, 0U) << value;
    EXPECT_EQ(std::string(room, size), general) << value;
    std::string appended = "at ";
    append_distance_number(value, true, appended);
    EXPECT_EQ(appended, "at " + general) << value;
  }
}

TEST(Text_token_formats, clock_times_drop_the_seconds_of_the_locale_layout)
{
  // Expected as Python writes them in the C locale:
  //   time.strftime("%x %H:%M", time.gmtime(t)) and "%H:%M".
  const std::locale classic = std::locale::classic();
  const Date_time t = at(2015, 3, 7, 14, 5, 9);
  EXPECT_EQ(format_time_stamp(t, classic, true), "03/07/15 14:05");
  EXPECT_EQ(format_time_stamp(t, classic, false), "14:05");
  EXPECT_EQ(format_time_stamp(at(1969, 12, 31, 23, 59, 59), classic, true), "12/31/69 23:59");
  EXPECT_EQ(format_time_stamp(at(2040, 1, 2, 0, 0, 0), classic, false), "00:00");
  // The epoch is no time at all.
  EXPECT_EQ(format_time_stamp(Date_time(), classic, true), "");
}

TEST(Text_token_numbers, hours_minutes_days_and_sign_of_a_number_of_seconds)
{
  struct Case {
    double seconds;
    const char* hours;
    const char* minutes;
    const char* days;
    const char* sign;
  };
  const Case cases[] = {
      {59, "", "1", "0", "+"},        {3599, "1", "", "0", "+"},    {90, "", "2", "0", "+"},
      {5400, "1", "30", "0", "+"},    {-5400, "1", "30", "0", "-"}, {3600, "1", "", "0", "+"},
      {200000, "55", "33", "2", "+"}, {-0.0, "", "", "0", "+"},     {-1800, "", "30", "0", "-"},
  };
  // Just short of an hour: 59.5 minutes round into it, a hair less stays
  // 59 minutes, and well short no hour is counted.
  const Case short_of_an_hour[] = {{3570, "1", "", "0", "+"},
                                   {-3570, "1", "", "0", "-"},
                                   {3569.99, "", "59", "0", "+"},
                                   {3500, "", "58", "0", "+"},
                                   {3499.99, "", "58", "0", "+"}};
  // Half a minute rounds up, a hair less down; ten minutes take a second
  // digit.
  const Case halves[] = {{29.999, "", "", "0", "+"},   {30, "", "1", "0", "+"},
                         {-30, "", "1", "0", "-"},     {89.999, "", "1", "0", "+"},
                         {569.999, "", "9", "0", "+"}, {570, "", "10", "0", "+"},
                         {3449.99, "", "57", "0", "+"}};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), std::begin(short_of_an_hour), std::end(short_of_an_hour));
  all.insert(all.end(), std::begin(halves), std::end(halves));
  Data_set data_set;
  auto result = make_result(0, 0.0, 0, 1.0);
  const Total_hours hours(0);
  const Rounded_minutes_of_hour minutes;
  const Days_token days(0);
  const Sign_token sign;
  for (const Case& c : all) {
    const std::vector<double> numbers{c.seconds};
    EXPECT_EQ(generate(hours, result, data_set.data(), Units(), numbers).text, c.hours)
        << c.seconds;
    EXPECT_EQ(generate(minutes, result, data_set.data(), Units(), numbers).text, c.minutes)
        << c.seconds;
    EXPECT_EQ(generate(days, result, data_set.data(), Units(), numbers).text, c.days) << c.seconds;
    EXPECT_EQ(generate(sign, result, data_set.data(), Units(), numbers).text, c.sign) << c.seconds;
    // The counts as a measure's text lays them out in room of its own.
    char room[s_number_room];
    EXPECT_EQ(std::string(room, write_total_hours(c.seconds, room)), c.hours) << c.seconds;
    EXPECT_EQ(std::string(room, write_rounded_minutes_of_hour(c.seconds, room)), c.minutes)
        << c.seconds;
  }
  // Without a number each of them fails.
  for (const Text_generator* token :
       std::vector<const Text_generator*>{&hours, &minutes, &days, &sign})
    EXPECT_FALSE(generate(*token, result, data_set.data()).ok);
}

TEST(Text_token_numbers, a_time_past_the_largest_count_states_the_largest_count_of_hours)
{
  // Past 9.2e18 hours the count is the largest one; the minutes that
  // round into the next hour are not added to it.
  Data_set data_set;
  auto result = make_result(0, 0.0, 0, 1.0);
  const Total_hours hours(0);
  const Days_token days(0);
  for (const double seconds :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::max(), -1e300, 3.4e22}) {
    const std::vector<double> numbers{seconds};
    EXPECT_EQ(generate(hours, result, data_set.data(), Units(), numbers).text,
              "9223372036854775807")
        << seconds;
    if (seconds > 1e300) {
      EXPECT_EQ(generate(days, result, data_set.data(), Units(), numbers).text,
                "9223372036854775807")
          << seconds;
    }
  }
}

TEST(Text_token_numbers, minutes_of_the_hour_at_the_edges_of_hours_and_of_the_exact_range)
{
  // The minutes of the hour are the exact remainder of the seconds by an
  // hour, rounded to the minute: worked out here with std::fmod, at and
  // next to whole hours, half minutes and the 2^40 seconds where the
  // token's own arithmetic hands over to it.
  const auto expected = [](double seconds) {
    const auto minutes =
        static_cast<std::int64_t>(std::trunc(std::fmod(std::fabs(seconds), 3600.0) / 60.0 + 0.5)) %
        60;
    return minutes == 0 ? std::string() : std::to_string(minutes);
  };
  std::vector<double> cases{0.0, 1e-300, 29.999999999, 30.0, 3570.0, 3569.9999999};
  for (const double hours : {1.0, 2.0, 7.0, 24.0, 1e3, 123457.0, 0x1p28, 305419896.0}) {
    for (const double offset : {0.0, 29.5, 30.0, 59.5, 1770.0, 3569.5, 3570.0}) {
      const double at = hours * 3600.0 + offset;
      cases.insert(cases.end(), {at, std::nextafter(at, 0.0), std::nextafter(at, 1e300), -at});
    }
  }
  for (const double at : {0x1p40, 0x1p52, 0x1p60})
    cases.insert(cases.end(), {at, std::nextafter(at, 0.0), std::nextafter(at, 1e300)});
  Data_set data_set;
  auto result = make_result(0, 0.0, 0, 1.0);
  const Rounded_minutes_of_hour minutes;
  for (const double seconds : cases) {
    const std::vector<double> numbers{seconds};
    EXPECT_EQ(generate(minutes, result, data_set.data(), Units(), numbers).text, expected(seconds))
        << std::hexfloat << seconds;
  }
}

TEST(Text_token_numbers, distances_follow_the_global_locale_their_wording_starts_under)
{
  // A result's texts ask the global locale once, as their wording starts:
  // under a decimal comma a distance has one, in a token and in a measure
  // template, and back under the classic locale the point returns.
  const std::optional<std::locale> comma = decimal_comma_locale();
  if (!comma)
    GTEST_SKIP() << "no decimal-comma locale";
  Data_set data_set;
  auto result = make_result(0, 0.0, 0, 1.0);
  const Min_distance_parameter distance(0);
  const std::vector<double> numbers{2.5};
  const auto shape_text = [&] {
    const auto shape = Measure_shape::compile(std::make_shared<Min_distance_parameter>(0));
    Text_generator::Context context(result, data_set.data(), Distance_units::miles,
                                    Attribute_units::minutes, Attribute_units::miles, false, false);
    std::string text;
    EXPECT_TRUE(shape != nullptr && shape->append(2.5, context, text));
    return text;
  };
  const Classic_global_locale_again classic_again;
  std::locale::global(*comma);
  EXPECT_EQ(generate(distance, result, data_set.data(), Units(), numbers).text, "2,5");
  EXPECT_EQ(shape_text(), "2,5");
  std::locale::global(std::locale::classic());
  EXPECT_EQ(generate(distance, result, data_set.data(), Units(), numbers).text, "2.5");
  EXPECT_EQ(shape_text(), "2.5");
}

TEST(Text_token_numbers, a_distance_without_a_length_unit_is_an_unsupported_conversion)
{
  Data_set data_set;
  auto result = make_result(0, 0.0, 0, 1.0);
  Units units;
  units.length = Attribute_units::unknown;
  try {
    generate(Distance_paramater(1), result, data_set.data(), units, {1.0});
    FAIL() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Unsupported conversion");
  }
}

TEST_F(Text_tokens, lengths_print_below_their_threshold_as_the_threshold)
{
  struct Case {
    double total;
    Units units;
    const char* text;
  };
  const Units miles;
  Units kilometers;
  kilometers.distance = Distance_units::kilometers;
  kilometers.length = Attribute_units::meters;
  const Case cases[] = {
      {0.05, miles, "< 0.1 mi"},    {0.1, miles, "0.1 mi"},
      {0.099995, miles, "0.1 mi"},  {2.94, miles, "2.9 mi"},
      {2.96, miles, "3 mi"},        {50, kilometers, "< 0.1 km"},
      {1500, kilometers, "1.5 km"}, {99.999995, kilometers, "0.1 km"},
  };
  for (const Case& c : cases) {
    length.doubles = {{0, c.total}};
    auto result = make_result(0, 0.0, 0, 1.0);
    EXPECT_EQ(render("#ItemLength", result, c.units).text, c.text) << c.total;
  }
}

TEST_F(Text_tokens, lengths_sum_the_records_of_the_result_or_the_route)
{
  length.doubles = {{0, 1.0}, {1, 2.0}, {2, 4.0}, {3, 8.0}, {4, 16.0}};
  records.count = 5;
  auto whole = make_result(1, 0.0, 3, 1.0);
  EXPECT_EQ(render("#ItemLength", whole).text, "14 mi");
  // The first record counts whatever its fraction; the end is exclusive.
  auto shifted = make_result(1, 1.0, 3, 0.0);
  EXPECT_EQ(render("#ItemLength", shifted).text, "6 mi");
  EXPECT_EQ(render("#TotalLength", shifted).text, "31 mi");
  Units no_length;
  no_length.length = Attribute_units::unknown;
  EXPECT_THROW(render("#ItemLength", whole, no_length), std::invalid_argument);
}

TEST_F(Text_tokens, durations_round_to_minutes_and_name_days)
{
  const std::pair<double, const char*> cases[] = {
      {59, "< 1 min"}, {60, "1 min"}, {90, "2 min"}, {5400, "1 hr 30 min"}, {3599, "1 hr "},
  };
  for (const auto& c : cases) {
    time.doubles = {{0, c.first}};
    auto result = make_result(0, 0.0, 0, 1.0);
    EXPECT_EQ(render("#ItemTime", result).text, c.second) << c.first;
  }
  // Without a time attribute the time is left out.
  Units no_time;
  no_time.time = Attribute_units::unknown;
  auto result = make_result(0, 0.0, 0, 1.0);
  EXPECT_EQ(render("{Drive} ({ ~ } #ItemTime)", result, no_time).text, "Drive");
  // The hours of the day are never written.
  records.count = 1;
  time.doubles = {{0, 200000}};
  EXPECT_EQ(render("#TravelTime", result).text, "2 d 33 min");
  time.doubles = {{0, 3600}};
  EXPECT_EQ(render("#TravelTime", result).text, "0 d ");
  EXPECT_EQ(render("(#HoursOfDay(0) { hr })", result).text, "");
}

TEST_F(Text_tokens, stop_lengths_and_times)
{
  stops.int_lists = {{0, {0}}};
  length.stop_doubles = {{1, 2.5}};
  stay.stop_doubles = {{0, 60}, {1, 90}};
  wait.stop_doubles = {{0, 60}, {1, 120}};
  auto arrive = make_result(2, 1.0, 2, 1.0, Kind::stop_arrive);
  arrive->set_extra(Extra::stop_index, 1);
  EXPECT_EQ(render("#StopLength", arrive).text, "2.5 mi");
  // No threshold and no below text: a stay of 0 says nothing.
  EXPECT_EQ(render("#StopStayTime", arrive).text, "2 min");
  EXPECT_EQ(render("#StopFullTime", arrive).text, "4 min");
  // The totals add the route's first two stops, whatever the result's.
  EXPECT_EQ(render("#TotalStopWaitTime", arrive).text, "3 min");
  stay.stop_doubles = {{1, 0.0}};
  EXPECT_EQ(render("({Service Time: } #StopStayTime)", arrive).text, "");
  // A departure from a stop has no stop length: below any threshold.
  auto departure = make_result(2, 1.0, 2, 1.0, Kind::stop_depart);
  departure->set_extra(Extra::stop_index, 1);
  EXPECT_EQ(render("#StopLength", departure).text, "< 0.1 mi");
  // A key the data lacks is 0.
  Data_set bare;
  bare.add("RECORDS_COUNT");
  EXPECT_EQ(render(bare, "#StopWaitTime", arrive).text, "< 1 min");
  EXPECT_EQ(render(bare, "#StopLength", arrive).text, "< 0.1 mi");
}

TEST_F(Text_tokens, cumulative_distance_at_the_start_of_the_result)
{
  cumulative.doubles = {{0, 1.5}, {2, 5.3}, {3, 9.0}};
  stops.int_lists = {{0, {4}}};
  length.stop_doubles = {{4, 0.5}};
  auto turn = make_result(2, 0.0, 2, 1.0);
  EXPECT_EQ(render("#CumulativeDistance", turn).text, "5.3 mi");
  auto at_end = make_result(2, 1.0, 3, 1.0);
  EXPECT_EQ(render("#CumulativeDistance", at_end).text, "9 mi");
  // At the route's start, less the first stop's own length.
  auto start = make_result(0, 0.0, 0, 0.0, Kind::route_start);
  EXPECT_EQ(render("#CumulativeDistance", start).text, "1 mi");
}

TEST_F(Text_tokens, distance_units_name_the_output_unit)
{
  auto result = make_result(0, 0.0, 0, 1.0);
  const std::pair<Distance_units, const char*> cases[] = {{Distance_units::miles, "mi"},
                                                          {Distance_units::kilometers, "km"},
                                                          {Distance_units::meters, "m"},
                                                          {Distance_units::feet, "ft"}};
  for (const auto& c : cases) {
    Units units;
    units.distance = c.first;
    EXPECT_EQ(render("#DistanceUnits", result, units).text, c.second);
  }
}

TEST_F(Text_tokens, time_zone_changes)
{
  auto event = make_result(5, 0.0, 5, 0.0, Kind::event);
  const std::pair<int, const char*> cases[] = {
      {-3600, "-1 hr "}, {-1800, "-30 min"}, {5400, "+1 hr 30 min"}};
  for (const auto& c : cases) {
    utc_shift.ints = {{5, c.first}};
    EXPECT_EQ(render("#TZChange", event).text, c.second) << c.first;
  }
  // Without shifts in the data the change is not worded.
  Data_set bare;
  bare.add("RECORDS_COUNT");
  EXPECT_EQ(render(bare, "{Entering a new time zone.} ({ Time change: } #TZChange)", event).text,
            "Entering a new time zone.");
}

TEST_F(Text_tokens, clock_times_of_results_and_stops)
{
  auto rest = make_result(3, 0.0, 3, 1.0);
  EXPECT_EQ(render("(#ArriveTime { }) {End of day}", rest).text, "End of day");
  rest->local_arrive_time = at(2015, 3, 7, 14, 5, 9);
  EXPECT_EQ(render("(#ArriveTime { }) {End of day}", rest).text, "14:05 End of day");
  // After text of its own the time joins it; within the epoch's first
  // second there is no time, and the group around it goes.
  EXPECT_EQ(render("{Arrive at } #ArriveTime", rest).text, "Arrive at 14:05");
  rest->local_arrive_time = Date_time::from_unix_milliseconds(999);
  EXPECT_EQ(render("{Arrive} ({ at } #ArriveTime)", rest).text, "Arrive");
  rest->local_arrive_time = at(2015, 3, 7, 14, 5, 9);
  // The departure is the arrival at the record after the result's road.
  eta.times = {{4, at(2015, 3, 7, 15, 30, 0)}};
  rest->set_extra(Extra::road_record, 3);
  EXPECT_EQ(render("#DepartTime", rest).text, "03/07/15 15:30");
  auto arrive = make_result(3, 1.0, 3, 1.0, Kind::stop_arrive);
  arrive->set_extra(Extra::stop_index, 1);
  window_start.stop_times = {{1, at(2015, 3, 7, 14, 5, 9)}};
  depart.stop_times = {{1, at(2015, 3, 8, 9, 0, 0)}};
  EXPECT_EQ(render("#StopTimeWindowStart", arrive).text, "03/07/15 14:05");
  EXPECT_EQ(render("#TotalETAEnd", arrive).text, "03/08/15 09:00");
  // A missing key or road record gives no time.
  EXPECT_EQ(render("({-} #StopTimeWindowEnd)", arrive).text, "");
  Data_set bare;
  bare.add("RECORDS_COUNT");
  EXPECT_EQ(render(bare, "({-} #DepartTime)", rest).text, "");
  EXPECT_EQ(render(bare, "({-} #TotalETAEnd)", arrive).text, "");
  EXPECT_EQ(render("({-} #DepartTime)", arrive).text, "");
}

TEST_F(Text_tokens, turn_sectors_word_the_angle_and_set_the_maneuver)
{
  struct Case {
    double angle;
    Maneuver before;
    const char* text;
    Maneuver after;
  };
  const Case cases[] = {
      {15.0, Maneuver::unknown, "bear right", Maneuver::bear_right},
      {14.9, Maneuver::unknown, "continue", Maneuver::straight},
      {-20.0, Maneuver::unknown, "turn left", Maneuver::turn_left},
      // Outside every range: the other sector, and no maneuver.
      {360.0, Maneuver::unknown, "go", Maneuver::unknown},
      // A result without an angle (NaN), and the infinities, alike.
      {std::numeric_limits<double>::quiet_NaN(), Maneuver::unknown, "go", Maneuver::unknown},
      {std::numeric_limits<double>::infinity(), Maneuver::unknown, "go", Maneuver::unknown},
      {-std::numeric_limits<double>::infinity(), Maneuver::unknown, "go", Maneuver::unknown},
      {20.0, Maneuver::ramp_right, "bear right", Maneuver::ramp_right},
      {20.0, Maneuver::straight, "bear right", Maneuver::bear_right},
      {20.0, Maneuver::turn_left, "bear right", Maneuver::turn_left_right},
      {-90.0, Maneuver::sharp_right, "turn left", Maneuver::turn_right_left},
  };
  for (const Case& c : cases) {
    auto result = make_result(0, 0.0, 0, 1.0);
    result->turn_angle = c.angle;
    result->maneuver_type = c.before;
    EXPECT_EQ(render("#TurnAction", result).text, c.text) << c.angle;
    EXPECT_EQ(result->maneuver_type, c.after) << c.angle;
  }
  // Leaving an elevator is straight on; record 0 has nothing before it.
  road_class.ints = {{0, 14}, {1, 14}};
  auto after_elevator = make_result(1, 0.0, 1, 1.0);
  after_elevator->turn_angle = -90.0;
  EXPECT_EQ(render("#TurnAction", after_elevator).text, "continue");
  auto first_record = make_result(0, 0.0, 0, 1.0);
  first_record->turn_angle = -90.0;
  EXPECT_EQ(render("#TurnAction", first_record).text, "turn left");
}

TEST_F(Text_tokens, sectors_overlapping_or_failing)
{
  const auto constant = [](const char* text) { return std::make_shared<Constant_generator>(text); };
  const auto silent =
      std::make_shared<Sequence_generator<Restrict_empty>>(std::vector<Text_generator_ptr>{});
  using Range = Directions_configuration::Sector_type;
  const Turn_angle_token token(
      {{Range::eSSTRange, 10.0, 50.0, Maneuver::bear_left, constant("narrow")},
       {Range::eSSTRange, 0.0, 100.0, Maneuver::turn_left, constant("wide")},
       {Range::eSSTRange, -50.0, 0.0, Maneuver::turn_right, silent},
       {Range::eSSTNone, 0.0, 0.0, Maneuver::unknown, constant("none")}});
  auto result = make_result(0, 0.0, 0, 1.0);
  result->turn_angle = 20.0;
  EXPECT_EQ(generate(token, result, set.data()).text, "wide");
  EXPECT_EQ(result->maneuver_type, Maneuver::turn_left);
  // A sector whose text fails says nothing and leaves the maneuver; the
  // none sector is never a fallback.
  result->turn_angle = -20.0;
  result->maneuver_type = Maneuver::unknown;
  EXPECT_FALSE(generate(token, result, set.data()).ok);
  EXPECT_EQ(result->maneuver_type, Maneuver::unknown);
  result->turn_angle = 200.0;
  EXPECT_FALSE(generate(token, result, set.data()).ok);
}

TEST_F(Text_tokens, azimuths_give_way_to_a_direction_of_the_road)
{
  auto result = make_result(0, 0.0, 0, 1.0);
  result->set_extra(Extra::azimuth, 45.0);
  EXPECT_EQ(render("#Azimuth", result).text, "north");
  Data_set with_direction;
  with_direction.add("RECORDS_COUNT");
  Table_evaluator& direction = with_direction.add("DIRECTION");
  direction.texts = {{2, "N"}};
  EXPECT_EQ(render(with_direction, "#Azimuth", result).text, "north");
  result->set_extra(Extra::road_record, 2);
  EXPECT_EQ(render(with_direction, "({go} ({ } #Azimuth))", result).text, "go");
}

TEST_F(Text_tokens, fork_sides_and_road_classes_by_their_cases)
{
  auto fork = make_result(2, 0.0, 2, 1.0);
  // Neither the extra nor a FORK_SIDE key: no side.
  EXPECT_EQ(render("({keep} ({ } #ForkSide))", fork).text, "keep");
  fork->set_extra(Extra::fork_side, 1);
  EXPECT_EQ(render("#ForkSide", fork).text, "left");
  EXPECT_EQ(fork->maneuver_type, Maneuver::fork_left);
  Data_set sides;
  sides.add("RECORDS_COUNT");
  sides.add("FORK_SIDE").ints = {{2, 2}};
  auto plain = make_result(2, 0.0, 2, 1.0);
  EXPECT_EQ(render(sides, "#ForkSide", plain).text, "right");

  auto ramp = make_result(2, 0.0, 2, 1.0);
  road_class.ints = {{2, 3}};
  EXPECT_EQ(render("#RoadClass", ramp).text, "ramp");
  EXPECT_EQ(ramp->maneuver_type, Maneuver::ramp_right);
  // The case whose value names no road class is left out, so a road of
  // class 0 finds no case.
  road_class.ints = {{2, 0}};
  EXPECT_EQ(render("({ } #RoadClass)", ramp).text, "");
  // Without road classes in the data the token says nothing.
  EXPECT_EQ(render(sides, "{Take} ({ } #RoadClass)", ramp).text, "Take");
}

TEST_F(Text_tokens, stop_names_sides_and_arrivals)
{
  stop_name.stop_texts = {{1, "Depot"}};
  auto arrive = make_result(3, 1.0, 3, 1.0, Kind::stop_arrive);
  EXPECT_EQ(render("{Start} ({ at } #StopName)", arrive).text, "Start");
  EXPECT_EQ(render("#Select(#StopName, {the stop})", arrive).text, "the stop");
  arrive->set_extra(Extra::stop_index, 1);
  EXPECT_EQ(render("{Start} ({ at } #StopName)", arrive).text, "Start at Depot");
  EXPECT_EQ(render("#Select(#StopName, {the stop})", arrive).text, "Depot");
  // No side says nothing, and yet succeeds.
  const Generated no_side = render("#StopSide", arrive);
  EXPECT_TRUE(no_side.ok);
  EXPECT_EQ(no_side.text, "");
  arrive->set_extra(Extra::stop_side, 3);
  EXPECT_EQ(render("{Arrive} (#StopSide)", arrive).text, "Arrive, on the right");
  EXPECT_EQ(render("{Arrive} ({ } #StopArrival({early},{late}))", arrive).text, "Arrive");
}

TEST_F(Text_tokens, first_upper_capitalises_the_first_byte)
{
  auto result = make_result(0, 0.0, 0, 1.0);
  EXPECT_EQ(render("#FirstUpper({bear left})", result).text, "Bear left");
  EXPECT_EQ(render("#FirstUpper({\xc3\xa9t\xc3\xa9})", result).text, "\xc3\xa9t\xc3\xa9");
  // Of an empty text it fails, and so empties its group.
  EXPECT_EQ(render("{go} ({ } #FirstUpper(#StopName) { now})", result).text, "go");
  // Under the classic global locale every first byte, of a name here, is
  // capitalised as the classic locale's own facet does it: the letters a
  // to z alone.
  const auto& classic = std::use_facet<std::ctype<char>>(std::locale::classic());
  for (int byte = 1; byte < 256; ++byte) {
    name.texts = {{0, std::string(1, static_cast<char>(byte)) + "x"}};
    std::string expected = render("NAME", result).text;
    ASSERT_FALSE(expected.empty()) << byte;
    expected[0] = classic.toupper(expected[0]);
    EXPECT_EQ(render("#FirstUpper(NAME)", result).text, expected) << byte;
  }
  // Under any other global locale its own facet decides: here one that
  // upper-cases a b as a P, and the classic locale's again after it.
  struct Odd_case : std::ctype<char> {
    char do_toupper(char c) const override
    {
      return c == 'b' ? 'P' : std::ctype<char>::do_toupper(c);
    }
  };
  const Classic_global_locale_again classic_again;
  std::locale::global(std::locale(std::locale::classic(), new Odd_case));
  EXPECT_EQ(render("#FirstUpper({bear left})", result).text, "Pear left");
  EXPECT_EQ(render("#FirstUpper({turn left})", result).text, "Turn left");
  std::locale::global(std::locale::classic());
  EXPECT_EQ(render("#FirstUpper({bear left})", result).text, "Bear left");
}

TEST_F(Text_tokens, roundabout_exits_count_junctions_with_two_ways_out)
{
  auto roundabout = make_result(2, 0.0, 5, 1.0);
  const std::string rule = "@RoundaboutHeader";
  EXPECT_EQ(render(rule, roundabout).text, "At roundabout, take the first exit");
  adjacencies.outgoing = {{2, {1, 2}}, {3, {1}}, {4, {0, 3}}};
  EXPECT_EQ(render(rule, roundabout).text, "At roundabout, take the third exit");
  roundabout->set_extra(Extra::sequence_end_record, 4);
  EXPECT_EQ(render(rule, roundabout).text, "At roundabout, take the second exit");
  adjacencies.outgoing = {{1, {0, 1}}, {2, {0, 1}}, {3, {0, 1}}, {4, {0, 1}}, {5, {0, 1}}};
  roundabout->set_extra(Extra::sequence_end_record, 7);
  // Past the lookup's entries the number prints as it is.
  EXPECT_EQ(render(rule, roundabout).text, "At roundabout, take the 5 exit");
  // Without adjacencies there is no exit number.
  Data_set bare;
  bare.add("RECORDS_COUNT");
  EXPECT_EQ(render(bare, rule, roundabout).text, "Take roundabout");
}

TEST_F(Text_tokens, cross_names_leave_out_the_roads_of_the_maneuver_and_repeats)
{
  name.texts = {{2, "Main St"}, {3, "Oak Ave"}};
  adjacencies.lists = {{2, {0, 1, 2, 3, 4}}};
  name.adjacent_texts = {{{2, 0}, "Main St"},
                         {{2, 1}, "Elm St"},
                         {{2, 2}, "Elm St"},
                         {{2, 3}, "Oak Ave"},
                         {{2, 4}, "Pine Rd"}};
  auto turn = make_result(3, 0.0, 3, 1.0);
  const std::string rule = "{go} ({ toward } #CrossNames)";
  EXPECT_EQ(render(rule, turn).text, "go");
  turn->set_extra(Extra::junction_record, 3);
  EXPECT_EQ(render(rule, turn).text, "go toward Elm St / Pine Rd");
  // The road left on is the road record's.
  turn->set_extra(Extra::road_record, 2);
  name.adjacent_texts[{2, 3}] = "Cedar Ln";
  EXPECT_EQ(render(rule, turn).text, "go toward Elm St / Cedar Ln");
  // A junction at the first record has no road arrived on.
  adjacencies.lists = {{-1, {0}}};
  name.adjacent_texts = {{{-1, 0}, "Ghost Rd"}};
  auto first = make_result(0, 0.0, 0, 1.0);
  first->set_extra(Extra::junction_record, 0);
  EXPECT_EQ(render(rule, first).text, "go");
  // Without road name keys there are no names to compare.
  Data_set unnamed;
  unnamed.add("RECORDS_COUNT");
  unnamed.add_adjacencies().lists = {{2, {0}}};
  EXPECT_EQ(render(unnamed, rule, turn).text, "go");
}

// A junction that adds no cross street name skips the names' template
// only where that template would say nothing: one that words text of
// its own without names still words it.
TEST_F(Text_tokens, cross_names_of_a_junction_adding_none_word_what_their_template_words)
{
  struct Case {
    const char* cross_names;
    const char* none;
    const char* one;
  };
  const Case cases[] = {
      {"#String(0) ({ / } #String(1))", "go", "go toward Elm St"},
      {"{none}", "go toward none", "go toward none"},
      {"#String(0) {!}", "go", "go toward Elm St!"},
      {"{at } #String(0)", "go", "go toward at Elm St"},
      {"({at } #String(0)) {, or none}", "go toward , or none", "go toward at Elm St, or none"},
      {"@@Name", "go", "go toward Elm St"},
      {"@Name {.}", "go toward .", "go toward Elm St."},
      {"@Name @Name", "go", "go toward Elm StElm St"},
      {"{at } @@Name", "go", "go toward at Elm St"},
  };
  name.texts = {{2, "Main St"}, {3, "Oak Ave"}};
  adjacencies.lists = {{2, {0, 1}}};
  auto turn = make_result(3, 0.0, 3, 1.0);
  turn->set_extra(Extra::junction_record, 3);
  for (const Case& c : cases) {
    const auto language = make_english({{"T", "{go} ({ toward } #CrossNames)"},
                                        {"CrossNames", c.cross_names},
                                        {"Name", "#String(0)"}});
    Text_generator_factory factory(style, language);
    const Text_generator_ptr generator = factory.create("T", set.data());
    name.adjacent_texts = {{{2, 0}, "Main St"}, {{2, 1}, "Oak Ave"}};
    EXPECT_EQ(generate(*generator, turn, set.data()).text, c.none) << c.cross_names;
    name.adjacent_texts[{2, 1}] = "Elm St";
    EXPECT_EQ(generate(*generator, turn, set.data()).text, c.one) << c.cross_names;
  }
}

// One tree words maneuver after maneuver: a junction without adjacent
// edges, or with fewer, names only its own roads, never those of the
// junction worded before it.
TEST_F(Text_tokens, cross_names_of_one_tree_read_each_junction_afresh)
{
  name.texts = {{1, "Main St"}, {2, "Oak Ave"}, {4, "Bay Rd"}};
  adjacencies.lists = {{1, {0, 1, 2}}, {3, {0}}};
  // Records 2 and 4 have names for adjacent edges but no list of them:
  // read with another junction's list, they would show.
  name.adjacent_texts = {{{1, 0}, "Elm St"},  {{1, 1}, "Pine Rd"}, {{1, 2}, "Ash Ct"},
                         {{2, 0}, "Cove Rd"}, {{3, 0}, "Fir Way"}, {{4, 0}, "Reed St"}};
  const auto language = make_english({{"T", "{go} ({ toward } #CrossNames)"}});
  Text_generator_factory factory(style, language);
  const Text_generator_ptr generator = factory.create("T", set.data());
  const auto at_junction = [](int junction) {
    auto result = make_result(junction, 0.0, junction, 1.0);
    result->set_extra(Extra::junction_record, junction);
    return result;
  };
  struct Case {
    int junction;
    const char* text;
  };
  // Junction 3 has no list, 4 a shorter one; 2 and 5 repeat them.
  const Case cases[] = {
      {2, "go toward Elm St / Pine Rd"}, {3, "go"}, {2, "go toward Elm St / Pine Rd"},
      {4, "go toward Fir Way"},          {5, "go"}, {4, "go toward Fir Way"}};
  for (const Case& c : cases) {
    auto result = at_junction(c.junction);
    EXPECT_EQ(generate(*generator, result, set.data()).text, c.text) << c.junction;
  }
  // The same through contexts made one after another over one room, as
  // the maneuvers generator words a route: the roads arrived and left on
  // are each junction's own, not those the room kept for the one before.
  const Recognition_data& data = set.data();
  Text_generator::Context::Result_room room;
  const bool classic = std::locale() == std::locale::classic();
  for (const Case& c : cases) {
    auto result = at_junction(c.junction);
    const Text_generator::Context context(result, data, Distance_units::miles,
                                          Attribute_units::minutes, Attribute_units::miles, false,
                                          false, room, classic);
    std::string text;
    EXPECT_TRUE(generator->generate(context, text));
    EXPECT_EQ(text, c.text) << c.junction;
  }
}

TEST_F(Text_tokens, attributes_of_roads_and_junctions)
{
  name.texts = {{2, "  Main St "}, {4, "Oak Ave"}};
  alt_name.texts = {{2, "US-1"}};
  name.from_junction_texts = {{2, "Central Sq"}};
  name.to_junction_texts = {{5, "Gate B"}};
  auto turn = make_result(2, 0.0, 2, 1.0);
  EXPECT_EQ(render("@Names", turn).text, "Main St (US-1)");
  alt_name.texts.clear();
  EXPECT_EQ(render("@Names", turn).text, "Main St");
  EXPECT_EQ(render("{go} @AtIntersectionNames", turn).text, "go at Central Sq");
  turn->set_extra(Extra::last_road_record, 5);
  EXPECT_EQ(render("{go} @AtIntersectionNames", turn).text, "go at Gate B");
  auto start = make_result(0, 0.0, 0, 1.0);
  start->set_extra(Extra::road_record, 0);
  EXPECT_EQ(render("{go} ({ at } #Intersection(NAME))", start).text, "go");
  // A field the data lacks says nothing.
  EXPECT_EQ(render("{go} ({ on } ALT_NAME2)", turn).text, "go");
}

TEST_F(Text_tokens, signpost_exits_branches_and_destinations)
{
  exit_name.texts = {{2, " 12B "}};
  branch.text_lists = {{2, {" I-5 ", "US-101"}}};
  destination.text_lists = {{2, {"Seattle", "Portland", "a", "b", "c", "d"}}};
  auto ramp = make_result(2, 0.0, 2, 1.0);
  EXPECT_EQ(render("{at exit } #SignpostExit { }", ramp).text, "at exit 12B ");
  EXPECT_EQ(render("({ on } #Branch) ({ toward } #Destination)", ramp).text,
            " on I-5 / US-101 toward Seattle / Portland / a / b / c");
  branch.text_lists = {{2, {}}};
  EXPECT_EQ(render("{Take ramp} ({ on } #Branch)", ramp).text, "Take ramp");
}

TEST_F(Text_tokens, position_tokens_word_another_stretch)
{
  // A double turn: the first turn up to the second, the second from there.
  auto turn = make_result(2, 0.0, 6, 1.0);
  turn->turn_angle = 30.0;
  turn->set_extra(Extra::second_turn_record, 4);
  turn->set_extra(Extra::second_turn_angle, -90.0);
  EXPECT_EQ(render("@ManeuverDoubleTurn", turn).text, "Bear right and turn left");
  EXPECT_EQ(turn->maneuver_type, Maneuver::turn_right_left);

  name.texts = {{2, "Main St"}, {6, "Oak Ave"}, {8, "Pier 9"}};
  auto door = make_result(2, 0.0, 6, 1.0);
  door->set_extra(Extra::road_record, 2);
  // Where the result leads: its destination record, else its end.
  EXPECT_EQ(render("#To(NAME)", door).text, "Main St");
  // (6, 0.0) is the start of record 6; (6, 1.0) would be record 7.
  auto leads = make_result(2, 0.0, 6, 0.0);
  EXPECT_EQ(render("#To(NAME)", leads).text, "Oak Ave");
  leads->set_extra(Extra::destination_record, 8);
  EXPECT_EQ(render("#To(NAME)", leads).text, "Pier 9");
  // Any other system key words the result itself.
  EXPECT_EQ(render("#From(NAME)", door).text, "Main St");
}

TEST_F(Text_tokens, restriction_and_landmark_names)
{
  auto event = make_result(4, 0.0, 4, 0.0, Kind::event);
  EXPECT_EQ(render("({Restriction: } #Restriction)", event).text, "");
  event->set_extra(Extra::restriction_name, std::string("No trucks"));
  event->set_extra(Extra::landmark_name, std::string("Old Mill"));
  EXPECT_EQ(render("{Restriction: } #Restriction", event).text, "Restriction: No trucks");
  EXPECT_EQ(render("{Pass by } #LandmarkName", event).text, "Pass by Old Mill");
}

} // namespace
