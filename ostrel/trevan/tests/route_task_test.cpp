// The route task itself: what it refuses when built and when given
// directions content, and that the start it derives from time windows is
// driven as a timed route without leaving a start time in the caller's
// settings.
#include "route_network_fixture.h"

namespace {

using namespace route_test;

class Route_task_life : public Route_network_test {};

TEST_F(Route_task_life, refuses_a_missing_network)
{
  EXPECT_THROW(trevan::Route_task task(nullptr), Wexo_ostrel::Common::Null_ptr_exception);
}

TEST_F(Route_task_life, empty_directions_content_is_refused_and_the_task_stays_usable)
{
  trevan::Route_task task(open_town());
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      task.set_directions_json_content("");
      ADD_FAILURE() << "no exception";
    } catch (const trevan::Trevan_exception& e) {
      EXPECT_EQ(5026, e.code());
      EXPECT_STREQ("JSON-content is empty.", e.what());
      EXPECT_EQ(trevan::Exception_value::invalid_route_settings, e.m_value);
    }
  }
  // The failure released the task's lock: content is taken afterwards.
  task.set_directions_json_content("{\"language\": \"en\"}");
}

// With time windows and no start time the route starts as the windows
// allow. Over an impedance that depends on the time of day it is driven
// again from that start; over one that does not, the times follow from
// the legs. Either way the result is that of a solve asked to start then,
// and the caller's settings still have no start time.
TEST_F(Route_task_life, a_start_derived_from_windows_gives_the_route_timed_from_it)
{
  const auto town = open_town();
  const gdb::Transportation_network_view view(town);
  ASSERT_TRUE(
      view.are_attribute_values_time_aware(gdb::Transportation_network_view::Element_type::edge,
                                           town->get_definition().find_attribute("TravelTime")));
  ASSERT_FALSE(
      view.are_attribute_values_time_aware(gdb::Transportation_network_view::Element_type::edge,
                                           town->get_definition().find_attribute("Minutes")));
  trevan::Route_task task(town);
  const trevan::Route_cancel cancel;
  for (const char* impedance : {"TravelTime", "Minutes"}) {
    SCOPED_TRACE(impedance);
    trevan::Route_settings settings = town_settings();
    settings.m_impedance_attribute_name = impedance;
    settings.m_output_lines = trevan::Route_shape_type::straight_line;
    settings.m_stops = {located_stop(junctions, 1, 0.0), located_stop(junctions, 45, 0.0),
                        located_stop(junctions, 210, 0.0), located_stop(junctions, 398, 0.0)};
    settings.m_stops[0].m_time_window_start = at("2026-06-01T08:00:00");
    settings.m_stops[0].m_time_window_end = at("2026-06-01T09:00:00");
    settings.m_stops[1].m_time_window_start = at("2026-06-01T11:00:00");
    settings.m_stops[1].set_added_cost(impedance, 3.0);
    settings.m_stops[2].m_time_window_end = at("2026-06-01T11:05:00");
    const trevan::Route_result derived = task.solve(settings, cancel);
    EXPECT_FALSE(settings.m_start_time.has_value());
    ASSERT_TRUE(derived.m_has_output_times && derived.m_local_start_time);
    // As late as the first window allows, since the second stop waits.
    EXPECT_EQ(at("2026-06-01T09:00:00"), *derived.m_local_start_time);
    EXPECT_EQ(at("2026-06-01T11:03:00"), *settings.m_stops[1].m_depart_time);
    EXPECT_GT(derived.m_total_wait_time, 0.0);
    EXPECT_GT(derived.m_total_violation_time, 0.0);

    trevan::Route_settings timed = settings;
    timed.m_start_time = derived.m_local_start_time;
    const trevan::Route_result expected = task.solve(timed, cancel);
    EXPECT_NEAR(expected.m_total_costs.at(impedance), derived.m_total_costs.at(impedance), 1e-9);
    EXPECT_NEAR(expected.m_total_wait_time, derived.m_total_wait_time, 1e-9);
    EXPECT_NEAR(expected.m_total_violation_time, derived.m_total_violation_time, 1e-9);
    EXPECT_EQ(expected.m_local_end_time, derived.m_local_end_time);
    for (std::size_t i = 0; i < settings.m_stops.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(timed.m_stops[i].m_arrive_time, settings.m_stops[i].m_arrive_time);
      EXPECT_EQ(timed.m_stops[i].m_depart_time, settings.m_stops[i].m_depart_time);
      EXPECT_NEAR(timed.m_stops[i].get_cumulative_cost(impedance),
                  settings.m_stops[i].get_cumulative_cost(impedance), 1e-9);
    }
    EXPECT_NEAR(settings.m_stops[3].get_cumulative_cost(impedance),
                derived.m_total_costs.at(impedance), 1e-9);
  }
}

} // namespace
