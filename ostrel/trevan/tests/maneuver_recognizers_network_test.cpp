// The recognizers over the evaluators manager's data for a leg on the
// generated town, as directions generation runs them: the stops, the
// departure and a violated restriction of a two-record leg, with the
// angles and sides taken from the manager's own evaluators.
#include "directions_evaluators_fixture.h"
#include "drawn_route_fixture.h"

#include "maneuver_recognizers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace evaluators_test;
namespace recognizers = Wexo_ostrel::Trevan;

class Recognizers_over_the_town : public Directions_evaluators_test {};

// The result texts without their angles, which the town's geometry sets.
std::vector<std::string> without_angles(const std::vector<std::string>& texts)
{
  return drawn_route::without(texts, {"turn=", "bearing="});
}

TEST_F(Recognizers_over_the_town, stops_departure_and_restrictions_of_a_leg)
{
  open(length_directions());
  trevan::Route_settings settings = two_stops();
  Style style = plain_style();
  style.facts = {Fact("Intersection", "")};
  manager_ = Evaluators_manager::create(style, network_, settings);
  Record second = leg_street(4, 2.0, 40.0);
  second.edge_restrictions = {"Oneway"};
  edit({leg_street(3, 1.0, 30.0), second});
  manager_->update(*traversal_, settings, 0, 1, {0, 1}, 0.0, 0.0, false);
  const Recognition_data data(manager_->get_evaluators(), manager_->get_road_names(), {});

  const std::string first_side = std::to_string(stop<std::int32_t>("STOP_SIDE", 0));
  const std::string last_side = std::to_string(stop<std::int32_t>("STOP_SIDE", 1));
  recognizers::Stop_recognizer stops(1);
  EXPECT_EQ(
      (std::vector<std::string>{
          "route_start 0:0-0:0 road_record=0 stop_index=0 stop_info=3 stop_side=" + first_side,
          "route_end 1:1-1:1 road_record=1 stop_index=1 stop_info=12 stop_side=" + last_side}),
      drawn_route::run(stops, data));

  recognizers::Depart_recognizer depart(2, "", 0.0);
  EXPECT_EQ(std::vector<std::string>{"depart_start 0:0-0:0 mt=2 road_record=0 department_type=1"},
            without_angles(drawn_route::run(depart, data)));

  // The departure's angles are record 0's, as the manager's evaluators
  // give them.
  ASSERT_TRUE(depart.start(data));
  recognizers::Maneuver_recognizer::Result_list results;
  ASSERT_TRUE(depart.recognize_at(0, data, results));
  depart.stop();
  EXPECT_EQ(edge<double>("TURNANGLE", 0), results.front()->turn_angle);
  EXPECT_EQ(edge<double>("FROMAZIMUTH", 0), results.front()->depart_bearing_angle);

  recognizers::Restriction_recognizer restrictions(3);
  EXPECT_EQ(std::vector<std::string>{"event 1:0-1:0 road_record=1 restriction_name=Oneway"},
            without_angles(drawn_route::run(restrictions, data)));

  // One time zone: no change of UTC shift anywhere.
  recognizers::Time_zone_recognizer zones(4);
  EXPECT_TRUE(drawn_route::run(zones, data).empty());
}

} // namespace
