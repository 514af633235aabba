// The English texts of the three built-in styles as a route prints them:
// each string of the carried English document, built over its own style,
// run for a constructed result (stops, turns, forks, roundabouts,
// signposts, a time-zone change, landmarks) with the text expected written
// by hand from the document's templates. The small test style of the token
// tests cannot show a sector range, a threshold or a resource id that the
// real documents get wrong.
#include "directions_configuration.h"
#include "directions_resources.h"
#include "embedded_resources.h"
#include "text_generator_factory.h"

#include "text_generator_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace text_generator_test;
using Extra = Recognition_result::Extra_data_type;
using Kind = Recognition_result::Result_type;
using Maneuver = Route_result::Direction_maneuver_type;

// The English document and the style of one folder, with strings a test
// may add in front (so that they win over the document's).
struct Built_in {
  Built_in(const std::string& folder, const std::string& style_id)
      : style(Directions_configuration::create_by_id(style_id)),
        language(Directions_resources::load_from_string(
            std::string(*find_embedded_resource(":/routing/res/tn/" + folder + "/en.json"))))
  {
  }

  std::unique_ptr<Directions_configuration::Style> style;
  std::unique_ptr<Directions_resources::Language> language;
};

class Built_in_english : public ::testing::Test, protected Route_data {
protected:
  Built_in_english() : floor(set.add("TO_FLOOR_NAME")) {}

  // The text of the string with the id for the result; a failing
  // generation is an empty text.
  std::string text(const Built_in& built_in, const std::string& string_id,
                   std::unique_ptr<Recognition_result>& result)
  {
    Text_generator_factory factory(*built_in.style, *built_in.language);
    const Generated out = generate(*factory.create(string_id, set.data()), result, set.data());
    return out.ok ? out.text : std::string();
  }

  const Built_in desktop{"desktop", "TN Desktop"};
  const Built_in navigation{"navigation", "TN Navigation"};
  Built_in campus{"campus", "TN Campus"};
  Table_evaluator& floor;
};

TEST_F(Built_in_english, stops_start_finish_and_arrive_with_name_and_side)
{
  stop_name.stop_texts = {{1, "Depot"}};
  auto start = make_result(0, 0.0, 0, 0.0, Kind::stop_depart);
  EXPECT_EQ(text(desktop, "ManeuverHeader", start), "Start");
  start->set_extra(Extra::stop_index, 1);
  EXPECT_EQ(text(desktop, "ManeuverHeader", start), "Start at Depot");
  EXPECT_EQ(text(desktop, "ManeuverDepart", start), "Depart Depot");
  EXPECT_EQ(text(campus, "campusManeuverHeader", start), "Start at Depot");

  auto arrive = make_result(3, 1.0, 3, 1.0, Kind::stop_arrive);
  arrive->set_extra(Extra::stop_index, 1);
  EXPECT_EQ(text(desktop, "ManeuverArrive", arrive), "Arrive at Depot");
  arrive->set_extra(Extra::stop_side, 3);
  EXPECT_EQ(text(desktop, "ManeuverFooter", arrive), "Finish at Depot, on the right");
  // The navigation wording names the side after its own words.
  EXPECT_EQ(text(navigation, "mobManeuverArrive", arrive), "Arrive at destination, on the right");
}

TEST_F(Built_in_english, drive_lengths_and_times_below_and_above_their_thresholds)
{
  // Navigation spells its units out where desktop abbreviates them.
  struct Case {
    double miles;
    double seconds;
    const char* desktop;
    const char* navigation;
  };
  const Case cases[] = {
      {0.05, 30, "Drive < 0.1 mi ~ < 1 min", "Drive < 0.1 mile(s) ~ < 1 min"},
      {0.1, 60, "Drive 0.1 mi ~ 1 min", "Drive 0.1 mile(s) ~ 1 minute(s)"},
      {2.96, 5400, "Drive 3 mi ~ 1 hr 30 min", "Drive 3 mile(s) ~ 1 hour(s) 30 minute(s)"},
      {12.04, 3599, "Drive 12 mi ~ 1 hr ", "Drive 12 mile(s) ~ 1 hour(s) "},
  };
  for (const Case& c : cases) {
    length.doubles = {{0, c.miles}};
    time.doubles = {{0, c.seconds}};
    auto result = make_result(0, 0.0, 0, 1.0);
    EXPECT_EQ(text(desktop, "DirectionDrive", result), c.desktop) << c.miles;
    EXPECT_EQ(text(navigation, "mobDirectionDrive", result), c.navigation) << c.miles;
  }
}

TEST_F(Built_in_english, one_drive_text_worded_under_one_pair_of_units_after_another)
{
  // The tree is built once and worded under each pair of output and
  // network units in turn: the 0.1 of the output unit below which a
  // length is "< 0.1" is taken into each pair's network unit anew.
  Text_generator_factory factory(*desktop.style, *desktop.language);
  const Text_generator_ptr drive = factory.create("DirectionDrive", set.data());
  ASSERT_NE(drive, nullptr);
  struct Case {
    double length;
    Units units;
    const char* text;
  };
  const Case cases[] = {
      {100.0,
       {Distance_units::miles, Attribute_units::minutes, Attribute_units::meters},
       "Drive < 0.1 mi ~ < 1 min"},
      {100.0,
       {Distance_units::kilometers, Attribute_units::minutes, Attribute_units::meters},
       "Drive 0.1 km ~ < 1 min"},
      {90.0,
       {Distance_units::kilometers, Attribute_units::minutes, Attribute_units::meters},
       "Drive < 0.1 km ~ < 1 min"},
      {0.09,
       {Distance_units::kilometers, Attribute_units::minutes, Attribute_units::kilometers},
       "Drive < 0.1 km ~ < 1 min"},
      {0.11,
       {Distance_units::kilometers, Attribute_units::minutes, Attribute_units::kilometers},
       "Drive 0.1 km ~ < 1 min"},
      {100.0,
       {Distance_units::miles, Attribute_units::minutes, Attribute_units::meters},
       "Drive < 0.1 mi ~ < 1 min"},
  };
  time.doubles = {{0, 30}};
  for (const Case& c : cases) {
    length.doubles = {{0, c.length}};
    auto result = make_result(0, 0.0, 0, 1.0);
    EXPECT_EQ(generate(*drive, result, set.data(), c.units).text, c.text)
        << c.length << " under " << static_cast<int>(c.units.distance) << '/'
        << static_cast<int>(c.units.length);
  }
}

TEST_F(Built_in_english, stop_service_time_of_each_style)
{
  stops.int_lists = {{0, {0}}};
  stay.stop_doubles = {{1, 30}};
  auto arrive = make_result(2, 1.0, 2, 1.0, Kind::stop_arrive);
  arrive->set_extra(Extra::stop_index, 1);
  // Desktop words a short stay by its threshold of 60 s; navigation has
  // no threshold and rounds the half minute up.
  EXPECT_EQ(text(desktop, "StopStayTime", arrive), "Service Time: < 1 min");
  EXPECT_EQ(text(navigation, "StopStayTime", arrive), "Service Time: 1 min");
  stay.stop_doubles = {{1, 5400}};
  EXPECT_EQ(text(desktop, "StopStayTime", arrive), "Service Time: 1 hr 30 min");
  EXPECT_EQ(text(navigation, "StopStayTime", arrive), "Service Time: 1 hr 30 min");
  // A stay of nothing says nothing in navigation, and so fails the text.
  stay.stop_doubles = {{1, 0.0}};
  EXPECT_EQ(text(navigation, "StopStayTime", arrive), "");
}

TEST_F(Built_in_english, turns_by_sector_of_the_turn_angle)
{
  name.texts = {{2, "Main St"}};
  alt_name.texts = {{2, "US-1"}};
  struct Case {
    double angle;
    const char* text;
    Maneuver maneuver;
  };
  const Case cases[] = {
      {5, "Continue on Main St (US-1)", Maneuver::straight},
      {30, "Bear right on Main St (US-1)", Maneuver::bear_right},
      {90, "Turn right on Main St (US-1)", Maneuver::turn_right},
      {200, "Make sharp left on Main St (US-1)", Maneuver::sharp_left},
      {270, "Turn left on Main St (US-1)", Maneuver::turn_left},
      {330, "Bear left on Main St (US-1)", Maneuver::bear_left},
  };
  for (const Case& c : cases) {
    auto turn = make_result(1, 0.0, 2, 1.0);
    turn->set_extra(Extra::road_record, 2);
    turn->turn_angle = c.angle;
    EXPECT_EQ(text(desktop, "ManeuverTurnOntoLocalRoad", turn), c.text) << c.angle;
    EXPECT_EQ(turn->maneuver_type, c.maneuver) << c.angle;
  }
}

TEST_F(Built_in_english, double_turns_word_both_turns)
{
  // The first turn is worded on the record before the second turn's, the
  // second on the record the result ends in.
  name.texts = {{3, "Elm St"}, {7, "Oak Ave"}};
  auto turn = make_result(2, 0.0, 6, 1.0);
  turn->turn_angle = 90.0;
  turn->set_extra(Extra::second_turn_record, 4);
  turn->set_extra(Extra::second_turn_angle, 270.0);
  EXPECT_EQ(text(desktop, "ManeuverDoubleTurn", turn),
            "Turn right on Elm St and immediately turn left on Oak Ave");
  EXPECT_EQ(turn->maneuver_type, Maneuver::turn_right_left);
}

TEST_F(Built_in_english, forks_name_their_side)
{
  name.texts = {{2, "Main St"}};
  auto fork = make_result(2, 0.0, 2, 1.0);
  fork->set_extra(Extra::road_record, 2);
  fork->set_extra(Extra::fork_side, 1);
  EXPECT_EQ(text(desktop, "ManeuverFork", fork), "At fork keep left on Main St");
  EXPECT_EQ(fork->maneuver_type, Maneuver::fork_left);
  fork->set_extra(Extra::fork_side, 2);
  EXPECT_EQ(text(navigation, "mobManeuverFork", fork), "At fork keep right on Main St");
}

TEST_F(Built_in_english, roundabouts_count_their_exits)
{
  name.texts = {{5, "Ring Rd"}};
  auto roundabout = make_result(2, 0.0, 5, 1.0);
  roundabout->set_extra(Extra::road_record, 5);
  EXPECT_EQ(text(desktop, "ManeuverSkipRoundabout", roundabout),
            "At roundabout, take the first exit to proceed on Ring Rd");
  adjacencies.outgoing = {{2, {1, 2}}, {3, {1}}, {4, {0, 3}}};
  EXPECT_EQ(text(desktop, "ManeuverSkipRoundabout", roundabout),
            "At roundabout, take the third exit to proceed on Ring Rd");
  EXPECT_EQ(text(navigation, "mobManeuverUTurnViaRoundabout", roundabout),
            "At roundabout, take the third exit and go back on Ring Rd");
}

TEST_F(Built_in_english, ramps_and_signposts_name_exit_branch_and_destination)
{
  exit_name.texts = {{2, "12B"}};
  branch.text_lists = {{2, {"I-5"}}};
  destination.text_lists = {{2, {"Seattle", "Portland"}}};
  auto ramp = make_result(2, 0.0, 2, 1.0);
  ramp->turn_angle = 30.0;
  EXPECT_EQ(text(desktop, "ManeuverSkipHighwayRamps", ramp),
            "At exit 12B bear right onto ramp to I-5 toward Seattle / Portland");
  EXPECT_EQ(text(desktop, "DirectionExitName", ramp), "12B");
  EXPECT_EQ(text(desktop, "DirectionBranch", ramp), "I-5");
  EXPECT_EQ(text(desktop, "DirectionToward", ramp), "Seattle / Portland");
}

TEST_F(Built_in_english, time_zone_changes)
{
  auto event = make_result(5, 0.0, 5, 0.0, Kind::event);
  const std::pair<int, const char*> cases[] = {
      {-3600, "Entering a new time zone. Time change: -1 hr "},
      {5400, "Entering a new time zone. Time change: +1 hr 30 min"}};
  for (const auto& c : cases) {
    utc_shift.ints = {{5, c.first}};
    EXPECT_EQ(text(desktop, "EventTimeChanged", event), c.second) << c.first;
  }
}

TEST_F(Built_in_english, campus_landmarks_levels_and_where_a_stretch_leads)
{
  auto event = make_result(4, 0.0, 4, 0.0, Kind::event);
  event->set_extra(Extra::landmark_name, std::string("the fountain"));
  EXPECT_EQ(text(campus, "campusEventLandmarkPassageVerification", event), "Pass by the fountain");

  // #To words the record the result leads to with either name.
  name.texts = {{6, "Hall B"}};
  alt_name.texts = {{6, "East Wing"}};
  campus.language->strings.insert(campus.language->strings.begin(),
                                  {"T", "#To(NAME) ({ (} #To(ALT_NAME) {)})"});
  auto leads = make_result(2, 0.0, 6, 0.0);
  EXPECT_EQ(text(campus, "T", leads), "Hall B (East Wing)");
  alt_name.texts.clear();
  EXPECT_EQ(text(campus, "T", leads), "Hall B");

  // A lift up to the floor of the record it leads to.
  floor.texts = {{6, "2"}};
  auto lift = make_result(2, 0.0, 5, 1.0);
  lift->turn_angle = 90.0;
  lift->set_extra(Extra::road_class, 14);
  lift->set_extra(Extra::elevation_course, 1);
  lift->set_extra(Extra::destination_record, 6);
  EXPECT_EQ(text(campus, "campusManeuverElevation", lift),
            "Turn right and take elevator up to level 2");
  EXPECT_EQ(lift->maneuver_type, Maneuver::elevator);
}

} // namespace
