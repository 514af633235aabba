// Stop times in impedance minutes: waiting for a window to open,
// lateness after it closed, the window information the sequencing reads,
// and the start a route takes from its windows when it has no start time.
// The town has no time zones, so local times are UTC there.
#include "route_network_fixture.h"

#include "trevan/stop_times.h"

#include <array>
#include <cctype>
#include <limits>
#include <ostream>
#include <string>

namespace {

using namespace route_test;
using trevan::Route_result;
using trevan::Route_settings;
using trevan::Solve_code;
using Conditions = std::vector<trevan::Solve_condition>;
using View = gdb::Transportation_network_view;

// Seconds in one unit of the impedance. The same argument is 3600.0 below for an impedance in
// hours, and negative for one that is not a time.
constexpr double minutes = 60.0;

// A null text stands for a window bound that is not set, so a case can leave either side of its
// window open.
std::optional<Date_time> at_or_none(const char* text)
{
  if (!text)
    return std::nullopt;
  return at(text);
}

// Times are texts for at(), with null for a missing bound; service, wait and violation are in
// minutes. The departure is the arrival plus wait plus service: 07:45 with 15 of wait and 5 of
// service gives 08:05.
struct Arrival_case {
  const char* label;
  const char* window_start;
  const char* window_end;
  double service;
  const char* arrive;
  const char* depart;
  double wait;
  double violation;
};

// Test names from the cases' labels.
template <typename Case>
std::string label_name(const testing::TestParamInfo<Case>& info)
{
  std::string name;
  // GoogleTest accepts only letters, digits and underscores here, so "no window" becomes
  // no_window. Labels of one suite must still differ after this replacement, since duplicate names
  // are rejected. The cast keeps a negative char out of isalnum, where it would be undefined
  // behaviour.
  for (const char* c = info.param.label; *c; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

// Failures show the case by its label.
void PrintTo(const Arrival_case& c, std::ostream* out)
{
  *out << c.label;
}

// Needs no network: the function under test takes only the result and the stop, with no view to
// look up a zone.
class Stop_arrival : public testing::TestWithParam<Arrival_case> {};

TEST_P(Stop_arrival, gives_departure_wait_and_violation)
{
  const Arrival_case& c = GetParam();
  trevan::Stop stop = located_stop(streets, 20, 0.5);
  stop.m_time_window_start = at_or_none(c.window_start);
  stop.m_time_window_end = at_or_none(c.window_end);
  stop.set_added_cost("Minutes", c.service);
  // The stop and the route total both begin at 40 so that an added wait shows in each: the early
  // case ends at 55, while the late one stays at 40.
  stop.m_cumulative_costs["Minutes"] = 40.0;
  Route_result result;
  result.m_total_costs["Minutes"] = 40.0;
  trevan::update_outputs_relative_to_stop_arrive_time(result, stop, at(c.arrive), "Minutes",
                                                      minutes);
  // Stops the test here if either time is unset, because the next lines dereference both.
  ASSERT_TRUE(stop.m_arrive_time && stop.m_depart_time);
  EXPECT_EQ(at(c.arrive), *stop.m_arrive_time);
  EXPECT_EQ(at(c.depart), *stop.m_depart_time);
  EXPECT_EQ(c.wait, stop.m_wait_time);
  EXPECT_EQ(c.violation, stop.m_violation_time);
  EXPECT_EQ(c.wait, result.m_total_wait_time);
  EXPECT_EQ(c.violation, result.m_total_violation_time);
  // Waiting is impedance spent at the stop; lateness is not.
  EXPECT_EQ(40.0 + c.wait, result.m_total_costs["Minutes"]);
  EXPECT_EQ(40.0 + c.wait, stop.get_cumulative_cost("Minutes"));
}

// Being early is decided first. In the case whose window ends before it starts, the arrival at
// 07:30 is past the 07:00 end, yet it counts as 30 minutes of waiting for 08:00 and no violation.
// A late arrival is served at once, so 09:10 departs at 09:15 with 10 minutes of violation.
INSTANTIATE_TEST_SUITE_P(
    Stop_times, Stop_arrival,
    testing::Values(Arrival_case{"early: waits for the window", "2026-06-01T08:00:00", nullptr, 5.0,
                                 "2026-06-01T07:45:00", "2026-06-01T08:05:00", 15.0, 0.0},
                    Arrival_case{"late: violates the window", nullptr, "2026-06-01T09:00:00", 5.0,
                                 "2026-06-01T09:10:00", "2026-06-01T09:15:00", 0.0, 10.0},
                    Arrival_case{"inside the window", "2026-06-01T08:00:00", "2026-06-01T09:00:00",
                                 2.5, "2026-06-01T08:00:00", "2026-06-01T08:02:30", 0.0, 0.0},
                    Arrival_case{"early for a window already closed", "2026-06-01T08:00:00",
                                 "2026-06-01T07:00:00", 0.0, "2026-06-01T07:30:00",
                                 "2026-06-01T08:00:00", 30.0, 0.0},
                    Arrival_case{"no window", nullptr, nullptr, 0.5, "2026-06-01T10:00:00",
                                 "2026-06-01T10:00:30", 0.0, 0.0}),
    label_name<Arrival_case>);

class Stop_times : public Route_network_test {};

// Window bounds and start times are expected as units since 1970-01-01T00:00, so 01:00 reads as 60
// and the next midnight as 1440. A missing start reads as 0 and a missing end as the largest
// double, which lets the numbers be compared without asking whether a bound exists.
TEST_F(Stop_times, window_information_in_impedance_units)
{
  const auto town = open_town();
  const View view(town);
  Route_settings settings = Route_network_test::town_settings();
  settings.m_stops.push_back(located_stop(junctions, 2, 0.0));
  settings.m_stops[0].m_time_window_start = at("1970-01-01T01:00:00");
  settings.m_stops[1].m_time_window_end = at("1970-01-02T00:00:00");
  settings.m_stops[1].set_added_cost("Minutes", 3.0);
  // A cost on an attribute other than the impedance must not count as service: this stop's service
  // time is expected to be 0, unlike the 3 of the stop before it.
  settings.m_stops[2].set_added_cost("TravelTime", 3.0);
  settings.m_start_time = at("1970-01-01T00:30:00");
  trevan::Time_window_info info;
  Conditions errors;
  trevan::initialize_time_window_information(settings, view, minutes, info, errors);
  EXPECT_EQ(Conditions{}, errors);
  ASSERT_TRUE(info.has_time_windows());
  EXPECT_EQ((std::vector<double>{30.0, 30.0, 30.0}), info.m_start_times);
  EXPECT_EQ((std::vector<double>{60.0, 0.0, 0.0}), info.m_window_starts);
  const double none = std::numeric_limits<double>::max();
  EXPECT_EQ((std::vector<double>{none, 1440.0, none}), info.m_window_ends);
  EXPECT_EQ((std::vector<double>{0.0, 3.0, 0.0}), info.m_service_times);

  // Hours as the impedance's units.
  trevan::initialize_time_window_information(settings, view, 3600.0, info, errors);
  // The 3600 seconds to 01:00 are one hour. The same info object is passed to each call, so every
  // call has to replace what the previous one left.
  EXPECT_EQ(1.0, info.m_window_starts[0]);

  // Not a time impedance, or no window at all: no information.
  trevan::initialize_time_window_information(settings, view, -1.0, info, errors);
  EXPECT_FALSE(info.has_time_windows());
  EXPECT_TRUE(info.m_start_times.empty() && info.m_window_ends.empty());
  // One bound on one stop is enough to have time windows, so both must go. The start time that is
  // still set does not count as a window.
  settings.m_stops[0].m_time_window_start.reset();
  settings.m_stops[1].m_time_window_end.reset();
  trevan::initialize_time_window_information(settings, view, minutes, info, errors);
  EXPECT_FALSE(info.has_time_windows());
  EXPECT_EQ(Conditions{}, errors);
}

TEST_F(Stop_times, a_start_before_the_epoch_computes_no_start_times)
{
  const auto town = open_town();
  const View view(town);
  Route_settings settings = Route_network_test::town_settings();
  settings.m_start_time = at("1969-12-31T23:00:00");
  settings.m_stops[0].m_time_window_start = at("1970-01-01T01:00:00");
  trevan::Time_window_info info;
  Conditions errors;
  trevan::initialize_time_window_information(settings, view, minutes, info, errors);
  // The list of stops is empty because the condition belongs to the route's start, not to a stop.
  // The windows are still read, so only the start times are left out.
  EXPECT_EQ((Conditions{{Solve_code::route_local_start_time_before_epoch, {}}}), errors);
  EXPECT_TRUE(info.m_start_times.empty());
  EXPECT_TRUE(info.has_time_windows());
}

// Everything is in minutes, and start and arrivals count from 08:00 like the windows. A cumulative
// cost includes the stop's own service: after {.., 5, 5}, a stop with {.., 2, 32} is 32 - 5 - 2 =
// 25 minutes of travel away.
struct Start_case {
  const char* label;
  // Per stop in visiting order: window start, window end (minutes after
  // 08:00, negative for none), service and cumulative Minutes of the
  // forward pass.
  std::vector<std::array<double, 4>> stops;
  double start;
  std::vector<double> arrivals;
  std::vector<double> waits;
};

void PrintTo(const Start_case& c, std::ostream* out)
{
  *out << c.label;
}

class Route_start_from_windows : public Route_network_test,
                                 public testing::WithParamInterface<Start_case> {};

TEST_P(Route_start_from_windows, moves_the_start_by_the_first_window_slack)
{
  const Start_case& c = GetParam();
  const auto town = open_town();
  const View view(town);
  const Date_time eight = at("2026-06-01T08:00:00");
  const auto minute = [&](double m) { return eight + trevan::impedance_duration(m, minutes); };
  Route_settings settings = Route_network_test::town_settings();
  settings.m_stops.clear();
  for (const auto& s : c.stops) {
    // All stops share one location, since travel between them comes only from the cumulative costs
    // set below.
    trevan::Stop stop = located_stop(streets, 20, 0.5);
    if (s[0] >= 0)
      stop.m_time_window_start = minute(s[0]);
    if (s[1] >= 0)
      stop.m_time_window_end = minute(s[1]);
    stop.set_added_cost("Minutes", s[2]);
    stop.m_cumulative_costs["Minutes"] = s[3];
    settings.m_stops.push_back(stop);
  }
  trevan::Time_window_info info;
  Conditions errors;
  trevan::initialize_time_window_information(settings, view, minutes, info, errors);
  ASSERT_EQ(Conditions{}, errors);
  Route_result result;
  // Visits the stops in the order they are listed, so that arrivals[i] and waits[i] of the case
  // belong to stop i.
  std::vector<std::int32_t> sequence;
  for (std::size_t i = 0; i < c.stops.size(); ++i)
    sequence.push_back(static_cast<std::int32_t>(i));
  // Reads the windows from info, so it has to follow the initialization above.
  trevan::compute_start_and_arrive_times(settings, result, view, info, sequence, minutes);
  ASSERT_TRUE(result.m_has_output_times);
  EXPECT_EQ(minute(c.start), *result.m_local_start_time) << c.label;
  double total_wait = 0;
  for (std::size_t i = 0; i < c.stops.size(); ++i) {
    EXPECT_EQ(minute(c.arrivals[i]), *settings.m_stops[i].m_arrive_time) << c.label << " " << i;
    EXPECT_EQ(c.waits[i], settings.m_stops[i].m_wait_time) << c.label << " " << i;
    total_wait += c.waits[i];
  }
  EXPECT_EQ(total_wait, result.m_total_wait_time);
  // The route ends when the last stop is left, not reached: in the last case that stop is reached
  // at 30, waits 30 and ends the route at 60.
  EXPECT_EQ(*settings.m_stops.back().m_depart_time, *result.m_local_end_time);
}

// The start moves only as far as it saves waiting and the first window allows. With services, the
// second stop would be reached at 5 + 25 = 30 and opens at 40, so the start moves by 10 and the
// last arrival is 40 + 2 + 30 = 72. With 4 of slack, arrival is at 24, 6 are waited, and travel
// resumes at 30. In the last case the second stop is already 10 late, so the start stays at 0
// despite 100 of slack, and the third stop waits 30.
INSTANTIATE_TEST_SUITE_P(
    Stop_times, Route_start_from_windows,
    testing::Values(Start_case{"no waiting needed: the first window's start",
                               {{0, 30, 0, 0}, {0, 240, 0, 20}, {-1, -1, 0, 50}},
                               0,
                               {0, 20, 50},
                               {0, 0, 0}},
                    Start_case{"ten units early, ten of slack: start later, nobody waits",
                               {{0, 10, 0, 0}, {30, 240, 0, 20}, {-1, -1, 0, 50}},
                               10,
                               {10, 30, 60},
                               {0, 0, 0}},
                    Start_case{"four units of slack: the rest is waited",
                               {{0, 4, 0, 0}, {30, 240, 0, 20}, {-1, -1, 0, 50}},
                               4,
                               {4, 24, 60},
                               {0, 6, 0}},
                    Start_case{"services count between stops",
                               {{0, 60, 5, 5}, {40, 240, 2, 32}, {-1, -1, 0, 62}},
                               10,
                               {10, 40, 72},
                               {0, 0, 0}},
                    Start_case{"a late stop leaves no slack for the next",
                               {{0, 100, 0, 0}, {0, 10, 0, 20}, {60, -1, 0, 30}},
                               0,
                               {0, 20, 30},
                               {0, 0, 30}}),
    label_name<Start_case>);

} // namespace
