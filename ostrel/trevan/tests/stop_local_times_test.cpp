// Local time and UTC at stops in two zones of the city network, across
// both daylight-saving changes, against Python's zoneinfo
// (data/stop_local_times.csv, made by data/make_stop_local_times.py);
// the time checks that depend on a stop's zone; and a timed route whose
// stops' times are each in their own zone.
#include "route_network_fixture.h"
#include "stop_local_times_fixture.h"

#include "trevan/stop_times.h"

#include "geometry/polyline.h"
#include "test_data_dir.h"

#include <cmath>

namespace {

using namespace route_test;
using trevan::Route_settings;
using trevan::Solve_code;
using Conditions = std::vector<trevan::Solve_condition>;
using View = gdb::Transportation_network_view;

class Stop_local_times : public Route_network_test {};

TEST_F(Stop_local_times, conversions_at_junction_and_edge_stops_match_zoneinfo)
{
  const auto city = open_city();
  const View view(city);
  // Junction and street stops in each zone, the street at two positions.
  const std::vector<std::pair<std::string, std::vector<trevan::Network_location>>> stops = {
      {"Eastern Standard Time",
       {{junctions, 1, 0.0, true}, {streets, 1, 0.25, false}, {avenues, 1, 0.9, true}}},
      {"Central Standard Time",
       {{junctions, 9, 0.0, true}, {streets, 8, 0.5, true}, {streets, 8, 1.0, false}}}};
  const std::vector<Conversion> rows = read_conversions();
  ASSERT_EQ(200u, rows.size());
  for (const Conversion& row : rows) {
    for (const auto& zone : stops) {
      if (zone.first != row.zone)
        continue;
      for (const trevan::Network_location& location : zone.second) {
        const auto position = trevan::source_object_position(location);
        const Date_time from = Date_time::from_unix_milliseconds(row.from);
        const Date_time to =
            row.from_local
                ? trevan::convert_source_object_local_time_to_utc_time(view, position, from)
                : trevan::convert_source_object_utc_time_to_local_time(view, position, from);
        EXPECT_EQ(row.to, to.to_unix_milliseconds())
            << row.zone << (row.from_local ? " local " : " utc ") << from.to_string() << " at "
            << location.source_index << "/" << location.object_id;
      }
    }
  }
}

TEST_F(Stop_local_times, a_network_without_zones_keeps_times)
{
  const auto town = open_town();
  const View view(town);
  const Date_time t = at("2026-03-08T02:30:00");
  for (const trevan::Network_location& location :
       {trevan::Network_location{junctions, 1, 0.0, true},
        trevan::Network_location{streets, 1, 0.5, true}}) {
    const auto position = trevan::source_object_position(location);
    EXPECT_EQ(t, trevan::convert_source_object_local_time_to_utc_time(view, position, t));
    EXPECT_EQ(t, trevan::convert_source_object_utc_time_to_local_time(view, position, t));
  }
}

TEST_F(Stop_local_times, times_before_the_epoch_are_judged_in_utc_at_each_stop)
{
  // The first zone of the city's table becomes Tokyo (nine hours ahead of
  // UTC), so a reading early on 1970-01-01 there is an instant of 1969.
  db_->execute_sql_("update TimeZones set MSTIMEZONE = 'Tokyo Standard Time' where OBJECTID = 1");
  trevan::Route_task task(open_city());
  Route_settings settings;
  settings.m_impedance_attribute_name = "Minutes";
  settings.m_stops = {located_stop(junctions, 1, 0.0), located_stop(junctions, 9, 0.0),
                      located_stop(streets, 1, 0.5)};
  settings.m_start_time = at("1970-01-01T05:00:00");
  settings.m_stops[1].m_time_window_start = at("1970-01-01T01:00:00");
  settings.m_stops[2].m_time_window_start = at("1970-01-01T01:00:00");
  const trevan::Route_cancel cancel;
  try {
    task.solve(settings, cancel);
    ADD_FAILURE() << "no exception";
  } catch (const trevan::Trevan_exception& e) {
    EXPECT_EQ((Conditions{{Solve_code::route_utc_start_time_at_stop_before_epoch, {0, 2}},
                          {Solve_code::stop_utc_time_window_before_epoch, {2}}}),
              e.m_conditions);
  }
}

TEST_F(Stop_local_times, a_stop_not_located_is_reported_not_converted)
{
  // Its window has no zone to be read in; the solve must still list the
  // stop as not located instead of failing on the conversion.
  trevan::Route_task task(open_city());
  Route_settings settings;
  settings.m_impedance_attribute_name = "Minutes";
  settings.m_stops = {located_stop(junctions, 9, 0.0),
                      trevan::Stop("s", std::make_shared<Wexo_ostrel::Geometry::Point>(0.0, 0.0))};
  settings.m_stops[1].override_network_location("Nowhere", 8, 0.5, true);
  settings.m_stops[1].m_time_window_start = at("2026-06-01T08:00:00");
  settings.m_stops[1].m_time_window_end = at("2026-06-01T09:00:00");
  settings.m_start_time = at("2026-06-01T07:00:00");
  const trevan::Route_cancel cancel;
  try {
    task.solve(settings, cancel);
    ADD_FAILURE() << "no exception";
  } catch (const trevan::Trevan_exception& e) {
    EXPECT_EQ((Conditions{{Solve_code::stop_unlocated, {1}}}), e.m_conditions);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "another exception: " << e.what();
  }
}

} // namespace

namespace {

TEST_F(Stop_local_times, a_start_from_windows_is_given_in_each_stops_local_time)
{
  // Eastern and Central daylight time in June: UTC-4 and UTC-5. The
  // second stop is 20 minutes on and opens at 07:30 Central (12:30 UTC),
  // 10 minutes after the route would reach it from an 08:00 Eastern
  // start, and the first window leaves 30 minutes: the route starts at
  // 08:10 Eastern and nobody waits.
  const auto city = open_city();
  const View view(city);
  Route_settings settings;
  settings.m_impedance_attribute_name = "Minutes";
  settings.m_stops = {located_stop(junctions, 1, 0.0), located_stop(junctions, 9, 0.0)};
  settings.m_stops[0].m_time_window_start = at("2026-06-01T08:00:00");
  settings.m_stops[0].m_time_window_end = at("2026-06-01T08:30:00");
  settings.m_stops[1].m_time_window_start = at("2026-06-01T07:30:00");
  settings.m_stops[0].m_cumulative_costs["Minutes"] = 0.0;
  settings.m_stops[1].m_cumulative_costs["Minutes"] = 20.0;
  trevan::Time_window_info info;
  Conditions errors;
  trevan::initialize_time_window_information(settings, view, 60.0, info, errors);
  ASSERT_EQ(Conditions{}, errors);
  trevan::Route_result result;
  trevan::compute_start_and_arrive_times(settings, result, view, info, {0, 1}, 60.0);
  EXPECT_EQ(at("2026-06-01T08:10:00"), *settings.m_stops[0].m_arrive_time);
  EXPECT_EQ(at("2026-06-01T07:30:00"), *settings.m_stops[1].m_arrive_time);
  EXPECT_EQ(0.0, result.m_total_wait_time);
  EXPECT_EQ(at("2026-06-01T08:10:00"), *result.m_local_start_time);
  EXPECT_EQ(at("2026-06-01T07:30:00"), *result.m_local_end_time);
}

} // namespace

namespace {

// A timed route from the Eastern zone (UTC-4 in June) to the Central zone
// (UTC-5) and back: each leg leaves at the previous stop's departure, and
// each stop's times are in its own zone, the route's start and end too.
TEST_F(Stop_local_times, a_timed_route_gives_each_stop_its_own_zones_times)
{
  trevan::Route_task task(open_city());
  const trevan::Route_cancel cancel;
  Route_settings settings;
  settings.m_impedance_attribute_name = "Minutes";
  settings.m_use_hierarchy = false;
  settings.m_output_lines = trevan::Route_shape_type::none;
  settings.m_stops = {located_stop(junctions, 1, 0.0), located_stop(junctions, 9, 0.0),
                      located_stop(junctions, 1, 0.0)};
  settings.m_stops[1].set_added_cost("Minutes", 10.0);
  settings.m_start_time = at("2026-06-01T08:00:00");
  const trevan::Route_result result = task.solve(settings, cancel);

  const auto minutes = [](double m) { return Date_time::Duration(std::llround(m * 60000.0)); };
  const trevan::Stop& there = settings.m_stops[1];
  const trevan::Stop& back = settings.m_stops[2];
  const double out = there.get_cumulative_cost("Minutes") - 10.0;
  const double in = back.get_cumulative_cost("Minutes") - there.get_cumulative_cost("Minutes");
  ASSERT_GT(out, 0.0);
  ASSERT_GT(in, 0.0);
  const Date_time hour = at("1970-01-01T01:00:00");
  const Date_time epoch = at("1970-01-01T00:00:00");
  // 08:00 Eastern is 07:00 Central.
  EXPECT_EQ(at("2026-06-01T08:00:00") - (hour - epoch) + minutes(out), *there.m_arrive_time);
  EXPECT_EQ(*there.m_arrive_time + minutes(10.0), *there.m_depart_time);
  EXPECT_EQ(*there.m_depart_time + (hour - epoch) + minutes(in), *back.m_arrive_time);
  EXPECT_EQ(at("2026-06-01T08:00:00"), *result.m_local_start_time);
  EXPECT_EQ(*back.m_depart_time, *result.m_local_end_time);
  EXPECT_TRUE(result.m_has_output_times);
  // No lines asked for: the result keeps its empty shape.
  ASSERT_NE(result.m_shape, nullptr);
  EXPECT_EQ(0, result.m_shape->get_point_count());
}

} // namespace
