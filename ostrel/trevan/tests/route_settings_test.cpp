// The records' defaults, their own copies of the caller's geometries, and
// their lookups, including the ones that must name a missing attribute.
#include "trevan/route_settings.h"
#include "trevan/route_task_attributes.h"

#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace Wexo_ostrel::Trevan;
using Wexo_ostrel::Geometry::Point;
using Wexo_ostrel::Geometry::Polyline;
using Value_type =
    Wexo_ostrel::Geodatabase::Transportation_network_definition::Attribute_value_type;

// Gives the message of a std::runtime_error as text, so that one comparison checks both that the
// call threw and what it said. A call that returns normally gives "no exception", and an exception
// of another type passes through and fails the test.
template <typename Call>
std::string runtime_error_of(Call call)
{
  try {
    call();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no exception";
}

TEST(Route_records, defaults)
{
  const Route_settings settings;
  EXPECT_EQ(3, settings.m_uturn_policy);
  EXPECT_TRUE(settings.m_use_hierarchy);
  EXPECT_EQ(Route_shape_type::true_shape, settings.m_output_lines);
  EXPECT_EQ(Distance_units::kilometers, settings.m_directions_length_units);
  for (double value : {settings.m_heading, settings.m_heading_tolerance,
                       settings.m_advance_factor_1, settings.m_advance_factor_2})
    EXPECT_EQ(-1.0, value);
  // One expectation covers four flags: if one of them defaults to true, the whole expression is
  // true and the check fails.
  EXPECT_FALSE(settings.m_relocate_stops || settings.m_relocate_barriers ||
               settings.m_find_best_sequence || settings.m_return_directions);
  EXPECT_FALSE(settings.m_start_time);
  EXPECT_FALSE(settings.m_input_spatial_reference || settings.m_output_spatial_reference);

  const Stop stop("a", std::make_shared<Point>(1.0, 2.0));
  EXPECT_EQ(-1, stop.m_network_location.source_index);
  EXPECT_EQ(-1, stop.m_network_location.object_id);
  // An unplaced stop has position 0.0, so its position alone does not tell it from one placed at
  // the start of an edge; the source index of -1 does.
  EXPECT_EQ(0.0, stop.m_network_location.position);
  EXPECT_EQ(Location_status::not_located, stop.m_location_status);
  EXPECT_EQ(-1.0, stop.m_distance_to_network);
  EXPECT_EQ(0, stop.m_sequence);

  // A barrier's unset position is -1.0, unlike the 0.0 of a stop.
  const Point_barrier barrier(std::make_shared<Point>(1.0, 2.0));
  EXPECT_EQ(-1.0, barrier.m_network_location.position);

  const Route_result result;
  // A new result already owns an empty polyline. This is an ASSERT because the next line
  // dereferences the pointer.
  ASSERT_TRUE(result.m_shape);
  EXPECT_TRUE(result.m_shape->is_empty());
  EXPECT_EQ(Route_shape_type::true_shape, result.m_shape_type);
  EXPECT_FALSE(result.m_has_output_times);
}

TEST(Route_records, hold_copies_of_the_callers_geometry)
{
  const auto point = std::make_shared<Point>(1.0, 2.0);
  Stop stop("a", point);
  Point_barrier barrier(point);
  // Moves the caller's point after both records were built from it; the records must still read
  // 1.0 and 2.0.
  point->set_xy(7.0, 8.0);
  EXPECT_EQ(1.0, stop.m_point->get_x());
  EXPECT_EQ(2.0, barrier.m_point->get_y());

  const auto line = std::make_shared<Polyline>();
  line->start_path(0.0, 0.0);
  line->line_to(10.0, 0.0);
  // The barrier is built while the line has two points. The third, added to the caller's line
  // afterwards, must not reach it.
  Line_barrier line_barrier(line);
  line->line_to(10.0, 10.0);
  EXPECT_EQ(2, line_barrier.m_geometry->get_point_count());

  // Copies of a record share nothing the solve writes.
  Route_settings settings;
  settings.m_stops.push_back(stop);
  Route_settings copy = settings;
  // Writes a time window and a cost into the copy's stop only. If the two settings shared either
  // one, the checks on the first settings below would see it.
  copy.m_stops[0].m_time_window_start = Wexo_ostrel::Common::Date_time();
  copy.m_stops[0].m_cumulative_costs["Minutes"] = 3.0;
  EXPECT_FALSE(settings.m_stops[0].m_time_window_start);
  EXPECT_TRUE(settings.m_stops[0].m_cumulative_costs.empty());
}

TEST(Route_records, missing_costs_have_neutral_values_or_name_the_attribute)
{
  Stop stop("a", std::make_shared<Point>());
  // An added cost that was never set reads as 0.0, which changes no sum. The polygon's scale
  // factor below reads as 1.0, which changes no product.
  EXPECT_EQ(0.0, stop.get_added_cost("Minutes"));
  stop.set_added_cost("Minutes", 4.0);
  // Setting a cost again replaces it: the result is 5.0, not 4.0 + 5.0 = 9.0.
  stop.set_added_cost("Minutes", 5.0);
  EXPECT_EQ(5.0, stop.get_added_cost("Minutes"));
  // Attribute names are matched with case, so "minutes" finds nothing and gives the neutral value.
  EXPECT_EQ(0.0, stop.get_added_cost("minutes"));
  // A cumulative cost has no neutral value: asking for one that is not there throws, and the
  // message names the attribute.
  EXPECT_EQ("Minutes is an invalid attribute name.",
            runtime_error_of([&] { stop.get_cumulative_cost("Minutes"); }));
  stop.m_cumulative_costs["Minutes"] = 2.5;
  EXPECT_EQ(2.5, stop.get_cumulative_cost("Minutes"));

  Polygon_barrier polygon(std::make_shared<Wexo_ostrel::Geometry::Polygon>());
  EXPECT_EQ(1.0, polygon.get_scale_factor_for_cost("Minutes"));
  polygon.set_scale_factor_for_cost("Minutes", 3.0);
  EXPECT_EQ(3.0, polygon.get_scale_factor_for_cost("Minutes"));

  Point_barrier barrier(std::make_shared<Point>());
  EXPECT_EQ(0.0, barrier.get_added_cost("Minutes"));

  const Route_result result;
  // The route's total throws as well, with a slightly different text ("cost attribute name"), so
  // the two messages are not interchangeable.
  EXPECT_EQ("Meters is an invalid cost attribute name.",
            runtime_error_of([&] { result.get_total_cost("Meters"); }));
}

TEST(Route_records, point_barriers_refuse_no_uturn_and_keep_their_approach)
{
  Point_barrier barrier(std::make_shared<Point>());
  barrier.set_curb_approach(Curb_approach::right_of_vehicle);
  // The refusal comes before the assignment, so the approach set earlier survives the failed call.
  EXPECT_EQ("Curb_approach::no_uturn is not supported for point barriers.",
            runtime_error_of([&] { barrier.set_curb_approach(Curb_approach::no_uturn); }));
  EXPECT_EQ(Curb_approach::right_of_vehicle, barrier.m_curb_approach);
}

TEST(Route_records, network_locations_and_overrides)
{
  Stop stop("a", std::make_shared<Point>());
  stop.m_network_location = {2, 17, 0.5, true};
  stop.m_location_status = Location_status::located;
  stop.m_located_source_name = "Streets";
  std::string name;
  std::int64_t object_id = 0;
  double position = 0.0;
  bool right_side = false;
  // The four arguments are outputs. The name comes from m_located_source_name, not from the source
  // index 2.
  stop.get_network_location(name, object_id, position, right_side);
  EXPECT_EQ("Streets", name);

  // The override replaces name, id, position and side and puts the status back to not_located, but
  // leaves the old source index in place. Until the stop is located again, that index of 2 does
  // not belong to the name "Avenues".
  stop.override_network_location("Avenues", 9, 0.25, false);
  EXPECT_EQ(Location_status::not_located, stop.m_location_status);
  EXPECT_EQ(2, stop.m_network_location.source_index);
  stop.get_network_location(name, object_id, position, right_side);
  EXPECT_EQ("Avenues", name);
  EXPECT_EQ(9, object_id);
  EXPECT_EQ(0.25, position);
  EXPECT_FALSE(right_side);

  // No source yet: no name, but the stored id and position.
  stop.m_network_location.source_index = -1;
  stop.get_network_location(name, object_id, position, right_side);
  EXPECT_EQ("", name);
  EXPECT_EQ(9, object_id);
  EXPECT_EQ(0.25, position);
}

TEST(Route_records, where_clauses_relocate_barriers_only_when_they_change)
{
  Route_settings settings;
  settings.set_search_where_clause("Streets", "LANES > 1");
  EXPECT_TRUE(settings.m_relocate_barriers);
  // Cleared by hand so that the next check shows what the next call alone does. Setting the same
  // clause again must leave the flag down.
  settings.m_relocate_barriers = false;
  settings.set_search_where_clause("Streets", "LANES > 1");
  EXPECT_FALSE(settings.m_relocate_barriers);
  settings.set_search_where_clause("Streets", "LANES > 2");
  EXPECT_TRUE(settings.m_relocate_barriers);
  settings.m_relocate_barriers = false;
  // An empty clause for a source that had none still counts as a change: it raises the flag and is
  // stored as an entry.
  settings.set_search_where_clause("Avenues", "");
  EXPECT_TRUE(settings.m_relocate_barriers);
  EXPECT_EQ("LANES > 2", settings.get_search_where_clause("Streets"));
  EXPECT_EQ("", settings.get_search_where_clause("streets"));
  // The two entries are Streets and Avenues. The lookup of "streets" just before must not insert
  // one, or the count would be 3.
  EXPECT_EQ(2u, settings.m_search_where_clauses.size());
}

TEST(Route_records, attribute_parameter_values_from_text)
{
  // The usage names match with case and map to fixed numbers. Other text is read as a leading
  // number with the rest ignored: " -3e2xyz" gives -3 x 100 = -300. Text that starts with no
  // number gives 0.0, which is why "avoid_high" does not give 5.0.
  const struct {
    const char* text;
    double value;
  } cases[] = {{"Prohibited", -1.0}, {"Avoid_High", 5.0},  {"Avoid_Medium", 2.0},
               {"Avoid_Low", 1.3},   {"Prefer_Low", 0.8},  {"Prefer_Medium", 0.5},
               {"Prefer_High", 0.2}, {"avoid_high", 0.0},  {"AVOID_HIGH", 0.0},
               {"2.5", 2.5},         {" -3e2xyz", -300.0}, {"", 0.0}};
  for (const auto& c : cases) {
    // Fresh settings for each row, so a value left by the row before cannot make a row pass.
    Route_settings settings;
    settings.set_attribute_parameter_value("Oneway", "Restriction Usage", c.text);
    const Attribute_value value =
        settings.get_attribute_parameter_value("Oneway", "Restriction Usage");
    EXPECT_EQ(Value_type::float64, value.type) << c.text;
    // The comparison is exact, so 1.3 must be held as a double throughout; a trip through float
    // would change it.
    EXPECT_EQ(c.value, value.value.float64) << c.text;
  }
  // The order of the names is checked too. The extra parentheses keep the macro from splitting its
  // arguments at the commas inside the braces.
  EXPECT_EQ((std::vector<std::string>{"Prohibited", "Avoid_High", "Avoid_Medium", "Avoid_Low",
                                      "Prefer_Low", "Prefer_Medium", "Prefer_High"}),
            Route_task_network_description::get_restriction_usage_parameter_values());
}

TEST(Route_records, attribute_parameter_values_replace_by_both_names)
{
  Route_settings settings;
  // A parameter that was never set is reported by the type none, not by an exception, so callers
  // must look at the type before the value.
  EXPECT_EQ(Value_type::none, settings.get_attribute_parameter_value("A", "p").type);
  settings.set_attribute_parameter_value("A", "p", Attribute_value::of_int32(1));
  settings.set_attribute_parameter_value("A", "q", Attribute_value::of_int32(2));
  // Attribute and parameter name together form the key: this call turns the 1 under A and p into
  // 3, leaves A and q at 2, and adds no third entry.
  settings.set_attribute_parameter_value("A", "p", Attribute_value::of_int32(3));
  ASSERT_EQ(2u, settings.m_attribute_parameter_values.size());
  EXPECT_EQ(3, settings.get_attribute_parameter_value("A", "p").value.integer);
  EXPECT_EQ(2, settings.get_attribute_parameter_value("A", "q").value.integer);
  EXPECT_EQ(Value_type::none, settings.get_attribute_parameter_value("a", "p").type);
}

} // namespace
