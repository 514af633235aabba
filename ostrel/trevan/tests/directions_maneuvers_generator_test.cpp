// The maneuver geometry builder and the maneuvers generator over a drawn
// route: record r's shape runs east from (100 r, 0) over a bump at
// (100 r + 50, 10) to (100 r + 100, 0), so a straight line and the true
// shape differ and every join of two records is one shared vertex. The
// test style words every text with a constant ("turn", "sum", ...), so a
// maneuver's strings read back as "type:text" words.
#include "directions_maneuvers_generator.h"
#include "attribute_units_converter.h"
#include "directions_angle_evaluators.h"
#include "drawn_route_fixture.h"
#include "recognition_stages_fixture.h"
#include "text_generator_fixture.h"

#include "geometry/operators/operator_wkt.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace Config = Wexo_ostrel::Trevan::Directions_configuration;
namespace Geometry = Wexo_ostrel::Geometry;
using namespace drawn_route;
using recognition_stages::Names;
using recognition_stages::result_of;
using String_type = Route_result::Direction_string_type;
using Maneuver_type = Route_result::Direction_maneuver_type;
using Units = Text_generator::Attribute_units;

constexpr int record_count = 8;
constexpr double metres_per_mile = 1609.344;

std::string wkt(const std::shared_ptr<Geometry::Geometry>& geometry)
{
  if (geometry == nullptr)
    return "none";
  const int flags = geometry->get_geometry_type() == Geometry::Geometry::enum_point
                        ? 0
                        : Geometry::export_as_line_string;
  return Geometry::Operator_export_to_WKT::local()->execute(flags, *geometry, nullptr);
}

std::string type_word(String_type type)
{
  static const char* const words[] = {"general", "depart",      "arrive",    "length", "time",
                                      "summary", "time_window", "violation", "wait",   "service",
                                      "eta",     "cumulative",  "street",    "alt",    "branch",
                                      "toward",  "cross",       "exit"};
  return words[static_cast<int>(type)];
}

std::string strings_text(const Route_result::Direction_strings& strings)
{
  std::string text;
  for (const auto& [value, type] : strings)
    text += (text.empty() ? "" : " ") + type_word(type) + ':' + value;
  return text;
}

// The resources of a group, by string type.
Config::Group group(Config::Output_group_type type,
                    std::vector<std::pair<String_type, std::string>> resources)
{
  Config::Group made;
  made.type = type;
  made.resources = std::move(resources);
  return made;
}

Config::Style test_style(bool with_street = true)
{
  Config::Style style = text_generator_test::make_style();
  style.formatting.groups.clear();
  std::vector<std::pair<String_type, std::string>> maneuver = {
      {String_type::summary, "Sum"},
      {String_type::length, "Len"},
      {String_type::time, "Tim"},
      {String_type::estimated_arrival_time, "Eta"}};
  if (with_street)
    maneuver.emplace_back(String_type::street_name, "Street");
  style.formatting.groups.push_back(
      std::make_unique<Config::Group>(group(Config::Output_group_type::Maneuver, maneuver)));
  style.formatting.groups.push_back(std::make_unique<Config::Group>(
      group(Config::Output_group_type::Stop, {{String_type::summary, "StopSum"},
                                              {String_type::length, "StopLen"},
                                              {String_type::time, "StopTim"},
                                              {String_type::service_time, "Service"}})));
  return style;
}

Directions_resources::Language test_language()
{
  return text_generator_test::make_language({{"Turn", "{turn}"},
                                             {"Depart", "{depart}"},
                                             {"Arrive", "{arrive}"},
                                             {"Event", "{event}"},
                                             {"Keyed", "{keyed}"},
                                             {"Sum", "{sum}"},
                                             {"Len", "{len}"},
                                             {"Tim", "{tim}"},
                                             {"Eta", "{eta}"},
                                             {"Street", "{street}"},
                                             {"StopSum", "{stop sum}"},
                                             {"StopLen", "{stop len}"},
                                             {"StopTim", "{stop tim}"},
                                             {"Service", "{service}"}});
}

std::shared_ptr<Geometry::Polyline> bump(int record)
{
  auto line = std::make_shared<Geometry::Polyline>();
  const double x = 100.0 * record;
  line->start_path(x, 0.0);
  line->line_to(x + 50.0, 10.0);
  line->line_to(x + 100.0, 0.0);
  return line;
}

// Roads of bumps named "Road <record>", 30 s each, with the ways at the
// junctions of the first and third maneuvers the cross street tests word
// (records 1 and 4); the first way of the first junction is the road left
// on.
void draw_named_roads_with_junctions(Drawn_route& drawn)
{
  for (int r = 0; r < record_count; ++r) {
    drawn.key("SHAPE").shapes[r] = bump(r);
    drawn.key("TIME").doubles[r] = 30.0;
    drawn.key("NAME").texts[r] = "Road " + std::to_string(r);
  }
  drawn.key("ADJACENCIES").int_lists = {{1, {0, 1}}, {4, {0}}};
}

// The style with a cross street text in its maneuver group.
Config::Style cross_street_style()
{
  Config::Style style = test_style();
  for (const auto& group : style.formatting.groups)
    if (group->type == Config::Output_group_type::Maneuver)
      group->resources.emplace_back(String_type::cross_street, "Cross");
  return style;
}

class Maneuvers_generator_test : public ::testing::Test {
protected:
  Maneuvers_generator_test()
  {
    for (int r = 0; r < record_count; ++r) {
      route.key("SHAPE").shapes[r] = bump(r);
      route.key("TIME").doubles[r] = 30.0;
    }
    generator.set_style(style, language);
  }

  std::unique_ptr<Recognition_result> result(const std::string& text, const std::string& string_id)
  {
    auto made = result_of(text, names);
    made->string_id = string_id;
    return made;
  }

  Recognition_results one(std::unique_ptr<Recognition_result> made)
  {
    Recognition_results lists(record_count);
    lists[static_cast<std::size_t>(made->from.record_index)].push_back(std::move(made));
    return lists;
  }

  std::vector<Route_result::Direction_maneuver>
  run(Recognition_results& lists, Units time_units = Units::unknown,
      Units length_units = Units::meters, Distance_units distance = Distance_units::miles,
      Route_shape_type shape = Route_shape_type::true_shape, bool arrival = false)
  {
    const Recognition_data& data = route.data();
    const Maneuver_geometry_builder builder(data, shape, nullptr, nullptr);
    return generator.generate(data, distance, time_units, length_units, arrival, false, builder,
                              lists);
  }

  // The maneuvers a generator words of results given as texts (each with
  // the main text of that id), over the data, in miles and minutes with
  // the true shape; and their strings.
  std::vector<Route_result::Direction_maneuver>
  maneuvers_of(Directions_maneuvers_generator& worder, const Recognition_data& data,
               std::initializer_list<const char*> results, const char* string_id = "Plain")
  {
    Recognition_results lists(record_count);
    for (const char* text : results) {
      auto made = result(text, string_id);
      lists[static_cast<std::size_t>(made->from.record_index)].push_back(std::move(made));
    }
    const Maneuver_geometry_builder builder(data, Route_shape_type::true_shape, nullptr, nullptr);
    return worder.generate(data, Distance_units::miles, Units::minutes, Units::meters, false, false,
                           builder, lists);
  }
  static std::vector<std::string>
  texts_of(const std::vector<Route_result::Direction_maneuver>& maneuvers)
  {
    std::vector<std::string> texts;
    for (const auto& maneuver : maneuvers)
      texts.push_back(strings_text(maneuver.m_strings));
    return texts;
  }

  Drawn_route route{record_count, {"STOP_STAY_TIME"}};
  Names names;
  Config::Style style = test_style();
  Directions_resources::Language language = test_language();
  Directions_maneuvers_generator generator;
};

TEST_F(Maneuvers_generator_test, types_numbers_and_strings_follow_the_result)
{
  struct Case {
    const char* name;
    const char* result;
    const char* string_id;
    Units time_units, length_units;
    Distance_units distance;
    // Per record, and the stops' values.
    double record_time, record_length, stop_time, stop_length, stay;
    Maneuver_type type;
    double turn_angle, time, length;
    const char* strings;
  };
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const double ten_metres_in_miles = 10.0 / metres_per_mile;
  const Case cases[] = {
      {"bear right", "T maneuver 1:0-2:0 turn=30", "Turn", Units::unknown, Units::meters,
       Distance_units::miles, 30.0, 10.0, 0.0, 0.0, 0.0, Maneuver_type::bear_right, 30.0, 30.0,
       ten_metres_in_miles, "general:turn summary:sum length:len time:tim street:street"},
      {"straight at 15", "T maneuver 1:0-2:0 turn=15", "Turn", Units::unknown, Units::meters,
       Distance_units::miles, 30.0, 10.0, 0.0, 0.0, 0.0, Maneuver_type::straight, 15.0, 30.0,
       ten_metres_in_miles, "general:turn summary:sum length:len time:tim street:street"},
      {"straight at 345", "T maneuver 1:0-2:0 turn=345", "Turn", Units::unknown, Units::meters,
       Distance_units::miles, 30.0, 10.0, 0.0, 0.0, 0.0, Maneuver_type::straight, 345.0, 30.0,
       ten_metres_in_miles, "general:turn summary:sum length:len time:tim street:street"},
      {"turn right at 110", "T maneuver 1:0-2:0 turn=110", "Turn", Units::unknown, Units::meters,
       Distance_units::miles, 30.0, 10.0, 0.0, 0.0, 0.0, Maneuver_type::turn_right, 110.0, 30.0,
       ten_metres_in_miles, "general:turn summary:sum length:len time:tim street:street"},
      {"sharp left", "T maneuver 1:0-2:0 turn=200", "Turn", Units::unknown, Units::meters,
       Distance_units::miles, 30.0, 10.0, 0.0, 0.0, 0.0, Maneuver_type::sharp_left, 200.0, 30.0,
       ten_metres_in_miles, "general:turn summary:sum length:len time:tim street:street"},
      {"u-turn at 180", "T maneuver 1:0-2:0 turn=180", "Turn", Units::unknown, Units::meters,
       Distance_units::miles, 30.0, 10.0, 0.0, 0.0, 0.0, Maneuver_type::uturn, 180.0, 30.0,
       ten_metres_in_miles, "general:turn summary:sum length:len time:tim street:street"},
      {"u-turn type", "T maneuver 1:0-2:0 mt=9 turn=90", "Turn", Units::unknown, Units::meters,
       Distance_units::miles, 30.0, 10.0, 0.0, 0.0, 0.0, Maneuver_type::uturn, 180.0, 30.0,
       ten_metres_in_miles, "general:turn summary:sum length:len time:tim street:street"},
      {"the result's own type", "T maneuver 1:0-2:0 mt=10 turn=90", "Turn", Units::unknown,
       Units::meters, Distance_units::miles, 30.0, 10.0, 0.0, 0.0, 0.0, Maneuver_type::ferry, 90.0,
       30.0, ten_metres_in_miles, "general:turn summary:sum length:len time:tim street:street"},
      {"no length, no time", "T maneuver 1:0-2:0 turn=90", "Turn", Units::unknown, Units::meters,
       Distance_units::miles, 0.0, 0.0, 0.0, 0.0, 0.0, Maneuver_type::turn_right, 90.0, 0.0, 0.0,
       "general:turn street:street"},
      {"a hair of length", "T maneuver 1:0-2:0 turn=90", "Turn", Units::unknown, Units::miles,
       Distance_units::miles, 0.0, 1e-7, 0.0, 0.0, 0.0, Maneuver_type::turn_right, 90.0, 0.0, 1e-7,
       "general:turn street:street"},
      {"time alone", "T maneuver 1:0-2:0 turn=90", "Turn", Units::unknown, Units::meters,
       Distance_units::miles, 5.0, 0.0, 0.0, 0.0, 0.0, Maneuver_type::turn_right, 90.0, 5.0, 0.0,
       "general:turn summary:sum time:tim street:street"},
      {"minutes over three records", "T maneuver 1:0-4:0 turn=90", "Turn", Units::minutes,
       Units::meters, Distance_units::meters, 30.0, 10.0, 0.0, 0.0, 0.0, Maneuver_type::turn_right,
       90.0, 1.5, 30.0, "general:turn summary:sum length:len time:tim street:street"},
      {"ends at a record's end", "T maneuver 1:0-3:1 turn=90", "Turn", Units::unknown,
       Units::meters, Distance_units::meters, 30.0, 10.0, 0.0, 0.0, 0.0, Maneuver_type::turn_right,
       90.0, 90.0, 30.0, "general:turn summary:sum length:len time:tim street:street"},
      {"kilometres out", "T maneuver 1:0-2:0 turn=90", "Turn", Units::unknown, Units::feet,
       Distance_units::kilometers, 30.0, 5280.0, 0.0, 0.0, 0.0, Maneuver_type::turn_right, 90.0,
       30.0, metres_per_mile / 1000.0,
       "general:turn summary:sum length:len time:tim street:street"},
      {"keyed summary", "T maneuver 1:0-2:0 turn=90 keyed_string_id=Keyed", "Turn", Units::unknown,
       Units::meters, Distance_units::miles, 30.0, 10.0, 0.0, 0.0, 0.0, Maneuver_type::turn_right,
       90.0, 30.0, ten_metres_in_miles,
       "general:turn summary:keyed length:len time:tim street:street"},
      {"no angle", "T maneuver 1:0-2:0", "Turn", Units::unknown, Units::meters,
       Distance_units::miles, 30.0, 10.0, 0.0, 0.0, 0.0, Maneuver_type::unknown, nan, 30.0,
       ten_metres_in_miles, "general:turn summary:sum length:len time:tim street:street"},
      {"departure from a stop", "S stop_depart 0:0-0:0 mt=18 stop_index=0", "Depart",
       Units::unknown, Units::meters, Distance_units::meters, 30.0, 10.0, 60.0, 20.0, 60.0,
       Maneuver_type::depart, 0.0, 0.0, 0.0, "depart:depart"},
      {"arrival without a stay", "S stop_arrive 2:0-2:0 mt=1 stop_index=0", "Arrive",
       Units::unknown, Units::meters, Distance_units::meters, 30.0, 10.0, 0.0, 0.0, 0.0,
       Maneuver_type::stop, 0.0, 0.0, 0.0, "arrive:arrive"},
      {"arrival with a stay", "S stop_arrive 2:0-2:0 mt=1 stop_index=0", "Arrive", Units::minutes,
       Units::meters, Distance_units::meters, 30.0, 10.0, 120.0, 20.0, 60.0, Maneuver_type::stop,
       0.0, 2.0, 20.0,
       "arrive:arrive summary:stop sum length:stop len time:stop tim service:service"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int r = 0; r < record_count; ++r) {
      route.key("TIME").doubles[r] = c.record_time;
      route.key("LENGTH").doubles[r] = c.record_length;
    }
    route.key("TIME").stop_doubles[0] = c.stop_time;
    route.key("LENGTH").stop_doubles[0] = c.stop_length;
    route.key("STOP_STAY_TIME").stop_doubles[0] = c.stay;
    auto made = result(c.result, c.string_id);
    if (std::string(c.name) == "no angle")
      made->turn_angle = nan;
    made->depart_bearing_angle = 33.0;
    Recognition_results lists = one(std::move(made));
    const auto maneuvers = run(lists, c.time_units, c.length_units, c.distance);
    ASSERT_EQ(1u, maneuvers.size());
    const auto& maneuver = maneuvers[0];
    EXPECT_EQ(c.type, maneuver.m_maneuver_type);
    if (std::isnan(c.turn_angle)) {
      EXPECT_TRUE(std::isnan(maneuver.m_turn_angle));
    } else {
      EXPECT_EQ(c.turn_angle, maneuver.m_turn_angle);
    }
    EXPECT_DOUBLE_EQ(c.time, maneuver.m_time);
    EXPECT_DOUBLE_EQ(c.length, maneuver.m_length);
    EXPECT_EQ(33.0, maneuver.m_bearing);
    EXPECT_EQ(c.strings, strings_text(maneuver.m_strings));
  }
}

TEST_F(Maneuvers_generator_test, a_maneuver_group_without_a_street_gives_no_street_name)
{
  const Config::Style without = test_style(false);
  generator.set_style(without, language);
  Recognition_results lists = one(result("T maneuver 1:0-2:0 turn=90", "Turn"));
  const auto maneuvers = run(lists);
  ASSERT_EQ(1u, maneuvers.size());
  EXPECT_EQ("general:turn summary:sum length:len time:tim", strings_text(maneuvers[0].m_strings));
}

TEST_F(Maneuvers_generator_test, a_new_style_words_the_same_results_in_its_own_language)
{
  Recognition_results first = one(result("T maneuver 1:0-2:0 turn=90", "Turn"));
  ASSERT_EQ("general:turn summary:sum length:len time:tim street:street",
            strings_text(run(first)[0].m_strings));
  // The same string ids, worded again by another language's templates.
  Directions_resources::Language other = test_language();
  for (auto& entry : other.strings)
    if (entry.first == "Turn" || entry.first == "Sum")
      entry.second = "{" + entry.first + " again}";
  generator.set_style(style, other);
  Recognition_results second = one(result("T maneuver 1:0-2:0 turn=90", "Turn"));
  EXPECT_EQ("general:Turn again summary:Sum again length:len time:tim street:street",
            strings_text(run(second)[0].m_strings));
}

TEST_F(Maneuvers_generator_test, templates_of_one_item_word_as_their_item_under_the_templates_rule)
{
  // The main text joins the maneuver whenever its template succeeds, even
  // empty; the street name only when it says something. Each template is
  // worded as the main text ("Turn") and as the street name ("Street").
  // The route has no NAME and the result no stop: both tokens fail.
  struct Case {
    const char* name;
    const char* rule;
    const char* strings;
  };
  const Case cases[] = {
      {"a constant", "{word}", "general:word street:word"},
      {"a failing token", "NAME", "general:"},
      {"a failing token of another kind", "#StopName", "general:"},
      {"a group of a failing token", "(NAME)", "general:"},
      {"groups within groups", "((({word})))", "general:word street:word"},
      {"groups within groups around a failure", "((({word} NAME)))", "general:"},
      {"a restricted reference that fails", "@@Failing", "general:"},
      {"a restricted reference that words", "@@Worded", "general:worded street:worded"},
      {"a plain reference that fails", "@Failing", "general:"},
      {"two items", "{word} ({ and} NAME)", "general:word street:word"},
      {"two items, one failing", "{word} NAME", "general:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Directions_resources::Language words =
        text_generator_test::make_language({{"Turn", c.rule},
                                            {"Street", c.rule},
                                            {"Failing", "NAME"},
                                            {"Worded", "{worded}"},
                                            {"Sum", "{sum}"},
                                            {"Len", "{len}"},
                                            {"Tim", "{tim}"},
                                            {"Eta", "{eta}"}});
    generator.set_style(style, words);
    route.key("LENGTH").doubles[1] = 0.0;
    route.key("TIME").doubles[1] = 0.0;
    // Twice: the generators kept from the first result word the second.
    for (int pass = 0; pass < 2; ++pass) {
      Recognition_results lists = one(result("T maneuver 1:0-2:0 turn=90", "Turn"));
      const auto maneuvers = run(lists);
      ASSERT_EQ(1u, maneuvers.size());
      EXPECT_EQ(c.strings, strings_text(maneuvers[0].m_strings));
    }
  }
}

TEST_F(Maneuvers_generator_test, each_result_is_worded_from_its_own_values_only)
{
  // Lengths, times and names that differ from record to record, worded by
  // templates that read each value more than once (the summary states the
  // length and time again): the maneuvers of a route, with an event among
  // them, and of the same route renamed right after, must word as each
  // result does alone in a generator of its own.
  Drawn_route named{record_count, {"STOP_STAY_TIME", "NAME"}};
  for (int r = 0; r < record_count; ++r) {
    named.key("SHAPE").shapes[r] = bump(r);
    named.key("LENGTH").doubles[r] = 400.0 * (r + 1);
    named.key("TIME").doubles[r] = 45.0 * (r + 1);
  }
  const Directions_resources::Language words = text_generator_test::make_english(
      {{"Turn", "{turn} ({ on } NAME)"},
       {"Event", "{event} ({ at } NAME)"},
       {"Sum", "{drive} ({ } #ItemLength) ({ ~ } #ItemTime) ({ on } NAME)"},
       {"Len", "#ItemLength"},
       {"Tim", "#ItemTime"},
       {"Eta", "{eta}"},
       {"Street", "NAME"}});
  const auto word = [&](Directions_maneuvers_generator& generator, Recognition_results& lists) {
    const Recognition_data& data = named.data();
    const Maneuver_geometry_builder builder(data, Route_shape_type::true_shape, nullptr, nullptr);
    return generator.generate(data, Distance_units::miles, Units::minutes, Units::meters, false,
                              false, builder, lists);
  };
  const char* const texts[] = {"T maneuver 1:0-2:0 turn=90", "T maneuver 2:0-5:0 turn=270",
                               "T maneuver 5:0-6:0 turn=30", "T maneuver 6:0-7:1 turn=90"};
  generator.set_style(style, words);
  for (const char letter : {'x', 'y'}) {
    SCOPED_TRACE(letter);
    // Longer than a string holds in itself.
    for (int r = 0; r < record_count; ++r)
      named.key("NAME").texts[r] = "Road " + std::string(static_cast<std::size_t>(r + 12), letter);
    Recognition_results lists(record_count);
    for (const char* text : texts) {
      auto made = result(text, "Turn");
      lists[static_cast<std::size_t>(made->from.record_index)].push_back(std::move(made));
    }
    auto event = result("E event 1:0.5-1:0.5", "Event");
    event->instruction_type = Config::Instruction_type::eITEvent;
    lists[1].push_back(std::move(event));
    const auto together = word(generator, lists);
    ASSERT_EQ(4u, together.size());
    for (std::size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(texts[i]);
      Directions_maneuvers_generator alone;
      alone.set_style(style, words);
      Recognition_results own_lists = one(result(texts[i], "Turn"));
      const auto own = word(alone, own_lists);
      ASSERT_EQ(1u, own.size());
      EXPECT_EQ(strings_text(own[0].m_strings), strings_text(together[i].m_strings));
    }
    // The texts do differ from result to result and from route to route.
    EXPECT_EQ("general:turn on Road " + std::string(14, letter),
              strings_text({together[1].m_strings.front()}));
    ASSERT_EQ(1u, together[0].m_events.size());
    EXPECT_EQ("general:event at Road " + std::string(13, letter),
              strings_text(together[0].m_events[0].m_strings));
  }
}

TEST_F(Maneuvers_generator_test, sign_and_name_texts_say_the_same_whether_the_main_text_read_them)
{
  // A main text that reads the exit, the toward sign and the other name
  // first, and one that reads none of them: each maneuver's texts of those
  // kinds must come out the same. The signs differ from maneuver to
  // maneuver and from route to route (none on the first, then some), and
  // the cross-street text sets the maneuver's type (turn right for 150
  // degrees, where the angle alone says sharp right) before its name
  // fails.
  Drawn_route signs{record_count,
                    {"STOP_STAY_TIME", "NAME", "ALT_NAME", "EXIT_NAME", "DESTINATION"}};
  for (int r = 0; r < record_count; ++r) {
    signs.key("SHAPE").shapes[r] = bump(r);
    signs.key("TIME").doubles[r] = 30.0;
    signs.key("NAME").texts[r] = "Road " + std::to_string(r);
  }
  Config::Style with_signs = test_style();
  for (const auto& group : with_signs.formatting.groups)
    if (group->type == Config::Output_group_type::Maneuver)
      for (const auto& [type, id] :
           std::vector<std::pair<String_type, std::string>>{{String_type::alternative_name, "Alt"},
                                                            {String_type::cross_street, "Cross"},
                                                            {String_type::exit, "Exit"},
                                                            {String_type::toward, "Toward"}})
        group->resources.emplace_back(type, id);
  const Directions_resources::Language words = text_generator_test::make_english(
      {{"Signs",
        "{turn} ({ at exit } #SignpostExit) ({ toward } #Destination) ({ (} ALT_NAME {)})"},
       {"Plain", "{turn}"},
       {"Sum", "{sum}"},
       {"Len", "{len}"},
       {"Tim", "{tim}"},
       {"Eta", "{eta}"},
       {"Street", "NAME"},
       {"Alt", "ALT_NAME ({ / } NAME)"},
       {"Cross", "#TurnAction { } ALT_NAME"},
       {"Exit", "#SignpostExit"},
       {"Toward", "{toward } #Destination"}});
  generator.set_style(with_signs, words);
  const auto word = [&](const char* main) {
    Recognition_results lists(record_count);
    for (const char* text : {"T maneuver 1:0-2:0 turn=150", "T maneuver 2:0-4:0 turn=150",
                             "T maneuver 4:0-5:0 turn=150", "T maneuver 5:0-7:1 turn=150"}) {
      auto made = result(text, main);
      lists[static_cast<std::size_t>(made->from.record_index)].push_back(std::move(made));
    }
    const Recognition_data& data = signs.data();
    const Maneuver_geometry_builder builder(data, Route_shape_type::true_shape, nullptr, nullptr);
    const auto maneuvers = generator.generate(data, Distance_units::miles, Units::minutes,
                                              Units::meters, false, false, builder, lists);
    std::vector<std::string> texts;
    for (const auto& maneuver : maneuvers) {
      EXPECT_EQ(Maneuver_type::turn_right, maneuver.m_maneuver_type) << main;
      Route_result::Direction_strings kinds = maneuver.m_strings;
      kinds.erase(kinds.begin());
      texts.push_back(strings_text(kinds));
    }
    return texts;
  };
  for (int route = 0; route < 2; ++route) {
    SCOPED_TRACE(route);
    if (route == 1) {
      signs.key("EXIT_NAME").texts = {{1, " 12B "}, {4, "7"}};
      signs.key("DESTINATION").text_lists = {{1, {"Seattle"}}, {4, {}}, {5, {"Portland", "Salem"}}};
      signs.key("ALT_NAME").texts = {{1, "US-1"}, {5, "  "}};
    }
    const std::vector<std::string> read_first = word("Signs");
    const std::vector<std::string> not_read = word("Plain");
    ASSERT_EQ(4u, read_first.size());
    EXPECT_EQ(not_read, read_first);
    if (route == 1) {
      EXPECT_EQ("summary:sum length:len time:tim street:Road 1 alt:US-1 / Road 1 "
                "cross:turn right US-1 exit:12B toward:toward Seattle",
                read_first[0]);
      EXPECT_EQ("summary:sum length:len time:tim street:Road 2", read_first[1]);
      EXPECT_EQ("summary:sum length:len time:tim street:Road 4 exit:7", read_first[2]);
      EXPECT_EQ("summary:sum length:len time:tim street:Road 5 toward:toward Portland / Salem",
                read_first[3]);
    }
  }
}

TEST_F(Maneuvers_generator_test, a_street_name_joins_as_its_record_holds_it_trimmed_or_not_at_all)
{
  // The street kind is the road's name alone: a name joins as it is, one
  // with white space at its ends trimmed, and an empty one or one of
  // white space alone gives no street text. The main text reads the name
  // first in one wording and not in the other; the alternate name kind
  // names the road after it, and fails with it.
  Drawn_route roads{record_count, {"STOP_STAY_TIME", "NAME"}};
  for (int r = 0; r < record_count; ++r) {
    roads.key("SHAPE").shapes[r] = bump(r);
    roads.key("TIME").doubles[r] = 30.0;
  }
  roads.key("NAME").texts = {{1, "Road 1"}, {2, "  Elm St \t"}, {4, ""}, {5, "   "}};
  Config::Style with_alt = test_style();
  for (const auto& group : with_alt.formatting.groups)
    if (group->type == Config::Output_group_type::Maneuver)
      group->resources.emplace_back(String_type::alternative_name, "Alt");
  const Directions_resources::Language words =
      text_generator_test::make_english({{"Named", "{turn} ({ on } NAME)"},
                                         {"Plain", "{turn}"},
                                         {"Sum", "{sum}"},
                                         {"Len", "{len}"},
                                         {"Tim", "{tim}"},
                                         {"Eta", "{eta}"},
                                         {"Street", "NAME"},
                                         {"Alt", "{also } NAME"}});
  generator.set_style(with_alt, words);
  for (const char* main : {"Named", "Plain"}) {
    SCOPED_TRACE(main);
    const auto maneuvers =
        maneuvers_of(generator, roads.data(),
                     {"T maneuver 1:0-2:0 turn=90", "T maneuver 2:0-4:0 turn=90",
                      "T maneuver 4:0-5:0 turn=90", "T maneuver 5:0-7:1 turn=90"},
                     main);
    const std::string named = std::string(main) == "Named" ? "turn on " : "turn";
    const std::string measures = " summary:sum length:len time:tim";
    ASSERT_EQ(4u, maneuvers.size());
    EXPECT_EQ("general:" + named + (named == "turn" ? "" : "Road 1") + measures +
                  " street:Road 1 alt:also Road 1",
              strings_text(maneuvers[0].m_strings));
    EXPECT_EQ("general:" + named + (named == "turn" ? "" : "Elm St") + measures +
                  " street:Elm St alt:also Elm St",
              strings_text(maneuvers[1].m_strings));
    EXPECT_EQ("general:turn" + measures, strings_text(maneuvers[2].m_strings));
    EXPECT_EQ("general:turn" + measures, strings_text(maneuvers[3].m_strings));
  }
}

TEST_F(Maneuvers_generator_test, main_texts_longer_than_their_room_word_whole_among_short_ones)
{
  // Road names of hundreds of bytes make main texts past the room they
  // are laid out in; the maneuvers around them word short texts, and each
  // text, long or short, capitalised or not, joins whole. The second set
  // makes texts of 255 to 258 bytes ("turn on " and "." round the name),
  // the last with a two-byte letter across the room's 256th byte.
  const std::string long_name = "k" + std::string(298, 'x') + "!";
  const std::string longer_name = std::string(700, 'y') + "z";
  const std::vector<std::vector<std::string>> name_sets = {
      {long_name, "Elm St", longer_name, "Oak"},
      {std::string(246, 'a'), std::string(247, 'b'), std::string(248, 'c'),
       std::string(247, 'q') + "\xC3\xA9"}};
  for (const auto& names : name_sets) {
    Drawn_route roads{record_count, {"STOP_STAY_TIME", "NAME"}};
    for (int r = 0; r < record_count; ++r) {
      roads.key("SHAPE").shapes[r] = bump(r);
      roads.key("TIME").doubles[r] = 30.0;
    }
    roads.key("NAME").texts = {{1, names[0]}, {2, names[1]}, {4, names[2]}, {5, names[3]}};
    const Directions_resources::Language words =
        text_generator_test::make_english({{"Named", "{turn} ({ on } NAME) {.}"},
                                           {"Upper", "#FirstUpper(({turn} ({ on } NAME) {.}))"},
                                           {"Sum", "{sum}"},
                                           {"Len", "{len}"},
                                           {"Tim", "{tim}"},
                                           {"Eta", "{eta}"},
                                           {"Street", "NAME"}});
    generator.set_style(test_style(), words);
    for (const char* main : {"Named", "Upper"}) {
      SCOPED_TRACE(main);
      const auto maneuvers =
          maneuvers_of(generator, roads.data(),
                       {"T maneuver 1:0-2:0 turn=90", "T maneuver 2:0-4:0 turn=90",
                        "T maneuver 4:0-5:0 turn=90", "T maneuver 5:0-7:1 turn=90"},
                       main);
      const std::string turn = std::string(main) == "Upper" ? "Turn on " : "turn on ";
      ASSERT_EQ(4u, maneuvers.size());
      for (std::size_t m = 0; m < 4; ++m) {
        ASSERT_FALSE(maneuvers[m].m_strings.empty()) << m;
        EXPECT_EQ(String_type::general, maneuvers[m].m_strings[0].second) << m;
        EXPECT_EQ(turn + names[m] + ".", maneuvers[m].m_strings[0].first) << m;
      }
    }
  }
}

TEST_F(Maneuvers_generator_test, a_kind_left_out_for_a_route_without_its_field_speaks_on_the_next)
{
  // The other name's field is missing from one route's data and present
  // in the next's: the kind is left out for the whole first route only.
  // The routes are worded in turn on one generator, whose templates were
  // built on the first, and each must say what a generator new to it
  // says. The cross-street text's first token sets the maneuver's type
  // (turn right for 150 degrees) before the missing name cuts its text.
  Drawn_route without{record_count, {"STOP_STAY_TIME", "NAME"}};
  Drawn_route with{record_count, {"STOP_STAY_TIME", "NAME", "ALT_NAME"}};
  for (Drawn_route* drawn : {&without, &with})
    for (int r = 0; r < record_count; ++r) {
      drawn->key("SHAPE").shapes[r] = bump(r);
      drawn->key("TIME").doubles[r] = 30.0;
      drawn->key("NAME").texts[r] = "Road " + std::to_string(r);
    }
  with.key("ALT_NAME").texts = {{1, "US-1"}, {4, "  "}, {5, "Old Road"}};
  Config::Style names_style = test_style();
  for (const auto& group : names_style.formatting.groups)
    if (group->type == Config::Output_group_type::Maneuver) {
      group->resources.emplace_back(String_type::alternative_name, "Alt");
      group->resources.emplace_back(String_type::cross_street, "Cross");
    }
  const Directions_resources::Language words =
      text_generator_test::make_english({{"Plain", "{turn}"},
                                         {"Sum", "{sum}"},
                                         {"Len", "{len}"},
                                         {"Tim", "{tim}"},
                                         {"Eta", "{eta}"},
                                         {"Street", "NAME"},
                                         {"Alt", "ALT_NAME ({ / } NAME)"},
                                         {"Cross", "#TurnAction { } ALT_NAME"}});
  const auto word = [&](Directions_maneuvers_generator& worder, Drawn_route& drawn) {
    const auto maneuvers =
        maneuvers_of(worder, drawn.data(),
                     {"T maneuver 1:0-2:0 turn=150", "T maneuver 2:0-4:0 turn=150",
                      "T maneuver 4:0-5:0 turn=150", "T maneuver 5:0-7:1 turn=150"});
    for (const auto& maneuver : maneuvers)
      EXPECT_EQ(Maneuver_type::turn_right, maneuver.m_maneuver_type);
    return texts_of(maneuvers);
  };
  generator.set_style(names_style, words);
  for (Drawn_route* drawn : {&without, &with, &without, &with}) {
    const bool has_field = drawn == &with;
    SCOPED_TRACE(has_field);
    Directions_maneuvers_generator fresh;
    fresh.set_style(names_style, words);
    const std::vector<std::string> texts = word(generator, *drawn);
    EXPECT_EQ(word(fresh, *drawn), texts);
    ASSERT_EQ(4u, texts.size());
    EXPECT_EQ(has_field ? "general:turn summary:sum length:len time:tim street:Road 1 "
                          "alt:US-1 / Road 1 cross:turn right US-1"
                        : "general:turn summary:sum length:len time:tim street:Road 1",
              texts[0]);
    EXPECT_EQ("general:turn summary:sum length:len time:tim street:Road 4", texts[2]);
  }
}

TEST_F(Maneuvers_generator_test,
       a_cross_street_text_is_left_out_only_where_no_adjacent_name_is_read)
{
  // Routes whose names evaluator names some adjacent edges, knows it names
  // none, or does not say, worded in turn on one generator with each
  // template of the cross names: each says what a generator new to it
  // says. A template that words text of its own without names still
  // words it where no adjacent edge has a name.
  struct Case {
    const char* cross_names;
    bool named;
    bool known;
    // The cross street texts of the first and third maneuvers.
    const char* first;
    const char* third;
  };
  const Case cases[] = {
      {"#String(0) ({ / } #String(1))", true, true, " cross:Elm St", " cross:Bay Rd"},
      {"#String(0) ({ / } #String(1))", false, true, "", ""},
      {"#String(0) ({ / } #String(1))", false, false, "", ""},
      {"#String(0) ({ / } #String(1))", true, false, " cross:Elm St", " cross:Bay Rd"},
      {"{none} ({ } #String(0))", false, true, " cross:none", " cross:none"},
      {"{none} ({ } #String(0))", true, true, " cross:none Elm St", " cross:none Bay Rd"},
  };
  const std::string texts_before = "general:turn summary:sum length:len time:tim street:Road ";
  Drawn_route drawn{record_count, {"STOP_STAY_TIME", "NAME", "ALT", "ADJACENCIES"}};
  draw_named_roads_with_junctions(drawn);
  Config::Style cross_style = cross_street_style();
  const auto word = [&](Directions_maneuvers_generator& worder,
                        const std::vector<std::string>& name_keys = {"NAME"}) {
    return texts_of(maneuvers_of(
        worder, drawn.data(name_keys),
        {"T maneuver 1:0-2:0 turn=150 junction_record=2", "T maneuver 2:0-4:0 turn=150",
         "T maneuver 4:0-5:0 turn=150 junction_record=5", "T maneuver 5:0-7:1 turn=150"}));
  };
  const auto cross_words = [](const char* cross_names) {
    return text_generator_test::make_english({{"Plain", "{turn}"},
                                              {"Sum", "{sum}"},
                                              {"Len", "{len}"},
                                              {"Tim", "{tim}"},
                                              {"Eta", "{eta}"},
                                              {"Street", "NAME"},
                                              {"Cross", "#CrossNames"},
                                              {"CrossNames", cross_names}});
  };
  std::string last_template;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cross_names) + (c.named ? ", named" : "") +
                 (c.known ? ", known" : ""));
    const Directions_resources::Language words = cross_words(c.cross_names);
    // One style a template: the routes of its cases follow one another.
    if (last_template != c.cross_names)
      generator.set_style(cross_style, words);
    last_template = c.cross_names;
    Drawn_key& names = drawn.key("NAME");
    names.adjacent_texts.clear();
    if (c.named)
      names.adjacent_texts = {{{1, 0}, "Road 2"}, {{1, 1}, "Elm St"}, {{4, 0}, "Bay Rd"}};
    names.adjacent_texts_known = c.known;
    Directions_maneuvers_generator fresh;
    fresh.set_style(cross_style, words);
    const std::vector<std::string> texts = word(generator);
    EXPECT_EQ(word(fresh), texts);
    ASSERT_EQ(4u, texts.size());
    EXPECT_EQ(texts_before + '1' + c.first, texts[0]);
    EXPECT_EQ(texts_before + "2", texts[1]);
    EXPECT_EQ(texts_before + '4' + c.third, texts[2]);
  }
  // A junction reads the first name key's names only: a second key that
  // names no adjacent edge leaves the text to the first, and a first that
  // names none leaves it out whatever the second names.
  const char* cross_names = "#String(0) ({ / } #String(1))";
  const Directions_resources::Language words = cross_words(cross_names);
  generator.set_style(cross_style, words);
  drawn.key("NAME").adjacent_texts = {{{1, 0}, "Road 2"}, {{1, 1}, "Elm St"}, {{4, 0}, "Bay Rd"}};
  drawn.key("NAME").adjacent_texts_known = true;
  drawn.key("ALT").adjacent_texts_known = true;
  for (const bool alt_first : {false, true}) {
    SCOPED_TRACE(alt_first ? "ALT, NAME" : "NAME, ALT");
    const std::vector<std::string> keys = alt_first ? std::vector<std::string>{"ALT", "NAME"}
                                                    : std::vector<std::string>{"NAME", "ALT"};
    Directions_maneuvers_generator fresh;
    fresh.set_style(cross_style, words);
    const std::vector<std::string> texts = word(generator, keys);
    EXPECT_EQ(word(fresh, keys), texts);
    ASSERT_EQ(4u, texts.size());
    EXPECT_EQ(!alt_first, texts[0].find(" cross:Elm St") != std::string::npos) << texts[0];
    EXPECT_EQ(!alt_first, texts[2].find(" cross:Bay Rd") != std::string::npos) << texts[2];
    EXPECT_EQ(std::string::npos, texts[1].find(" cross:")) << texts[1];
  }
}

TEST_F(Maneuvers_generator_test, a_kind_silent_on_one_route_speaks_on_the_next_of_the_same_data)
{
  // Routes over the same evaluators whose names evaluator knows it names
  // no adjacent edge on some and names them on others, worded in turn on
  // one generator: the cross street texts are left out for the silent
  // routes only, and each route says what a generator new to it says.
  Drawn_route drawn{record_count, {"STOP_STAY_TIME", "NAME", "ADJACENCIES"}};
  draw_named_roads_with_junctions(drawn);
  Config::Style cross_style = cross_street_style();
  const Directions_resources::Language words =
      text_generator_test::make_english({{"Plain", "{turn}"},
                                         {"Sum", "{sum}"},
                                         {"Len", "{len}"},
                                         {"Tim", "{tim}"},
                                         {"Street", "NAME"},
                                         {"Cross", "#CrossNames"},
                                         {"CrossNames", "#String(0) ({ / } #String(1))"}});
  generator.set_style(cross_style, words);
  const std::string before = "general:turn summary:sum length:len time:tim street:Road ";
  for (const bool named : {false, true, false, true, true, false}) {
    SCOPED_TRACE(named ? "named" : "none named");
    Drawn_key& names = drawn.key("NAME");
    names.adjacent_texts.clear();
    if (named)
      names.adjacent_texts = {{{1, 0}, "Road 2"}, {{1, 1}, "Elm St"}, {{4, 0}, "Bay Rd"}};
    names.adjacent_texts_known = true;
    const auto word = [&](Directions_maneuvers_generator& worder) {
      return texts_of(maneuvers_of(
          worder, drawn.data({"NAME"}),
          {"T maneuver 1:0-2:0 turn=150 junction_record=2", "T maneuver 2:0-4:0 turn=150",
           "T maneuver 4:0-5:0 turn=150 junction_record=5", "T maneuver 5:0-7:1 turn=150"}));
    };
    Directions_maneuvers_generator fresh;
    fresh.set_style(cross_style, words);
    const std::vector<std::string> texts = word(generator);
    EXPECT_EQ(word(fresh), texts);
    ASSERT_EQ(4u, texts.size());
    EXPECT_EQ(before + (named ? "1 cross:Elm St" : "1"), texts[0]);
    EXPECT_EQ(before + "2", texts[1]);
    EXPECT_EQ(before + (named ? "4 cross:Bay Rd" : "4"), texts[2]);
  }
}

TEST_F(Maneuvers_generator_test, one_generator_words_routes_of_other_data_as_a_new_one)
{
  // Routes whose data hold other evaluators (the exit and sign ones on
  // some, another name where they sit on others, in both orders) worded in
  // turn on one generator: each says what a generator new to it says.
  Drawn_route signs{record_count, {"STOP_STAY_TIME", "NAME", "EXIT_NAME", "DESTINATION"}};
  Drawn_route names{record_count, {"STOP_STAY_TIME", "NAME", "ALT_NAME"}};
  for (Drawn_route* drawn : {&signs, &names})
    for (int r = 0; r < record_count; ++r) {
      drawn->key("SHAPE").shapes[r] = bump(r);
      drawn->key("TIME").doubles[r] = 30.0;
      drawn->key("NAME").texts[r] = "Road " + std::to_string(r);
    }
  signs.key("EXIT_NAME").texts = {{1, " 12B "}, {4, "7"}};
  signs.key("DESTINATION").text_lists = {{1, {"Seattle"}}, {5, {"Portland", "Salem"}}};
  names.key("ALT_NAME").texts = {{1, "US-1"}, {4, "Old Road"}};
  Config::Style with_signs = test_style();
  for (const auto& group : with_signs.formatting.groups)
    if (group->type == Config::Output_group_type::Maneuver)
      for (const auto& [type, id] :
           std::vector<std::pair<String_type, std::string>>{{String_type::alternative_name, "Alt"},
                                                            {String_type::exit, "Exit"},
                                                            {String_type::toward, "Toward"}})
        group->resources.emplace_back(type, id);
  const Directions_resources::Language words =
      text_generator_test::make_english({{"Plain", "{turn} ({ at exit } #SignpostExit)"},
                                         {"Sum", "{sum}"},
                                         {"Len", "{len}"},
                                         {"Tim", "{tim}"},
                                         {"Eta", "{eta}"},
                                         {"Street", "NAME"},
                                         {"Alt", "ALT_NAME ({ / } NAME)"},
                                         {"Exit", "#SignpostExit"},
                                         {"Toward", "{toward } #Destination"}});
  const auto word = [&](Directions_maneuvers_generator& worder, Drawn_route& drawn) {
    return texts_of(maneuvers_of(worder, drawn.data(),
                                 {"T maneuver 1:0-2:0 turn=150", "T maneuver 2:0-4:0 turn=150",
                                  "T maneuver 4:0-5:0 turn=150", "T maneuver 5:0-7:1 turn=150"}));
  };
  for (const bool signs_first : {true, false}) {
    SCOPED_TRACE(signs_first);
    generator.set_style(with_signs, words);
    for (Drawn_route* drawn : signs_first ? std::vector<Drawn_route*>{&signs, &names, &signs}
                                          : std::vector<Drawn_route*>{&names, &signs, &names}) {
      SCOPED_TRACE(drawn == &signs ? "signs" : "names");
      Directions_maneuvers_generator fresh;
      fresh.set_style(with_signs, words);
      const std::vector<std::string> expected = word(fresh, *drawn);
      ASSERT_EQ(4u, expected.size());
      EXPECT_EQ(expected, word(generator, *drawn));
    }
  }
}

TEST_F(Maneuvers_generator_test, length_and_time_texts_state_what_the_summary_stated)
{
  // A maneuver's length and time texts, worded after its summary, say
  // what the summary's tokens said of them, each its own (a length and a
  // time that differ), or nothing where that was nothing; templates that
  // word more than the token, and summaries that state neither, word
  // the measures themselves.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> strings;
    const char* texts;
  };
  const std::vector<std::pair<std::string, std::string>> measures = {
      {"Sum", "{drive} ({ } #ItemLength) ({ ~ } #ItemTime)"},
      {"Len", "#ItemLength"},
      {"Tim", "#ItemTime"}};
  const auto with = [&](std::vector<std::pair<std::string, std::string>> strings) {
    strings.insert(strings.end(), measures.begin(), measures.end());
    return strings;
  };
  const Case cases[] = {
      {"the summary's texts", with({}),
       "general:turn summary:drive 2.5 mi ~ 3 min length:2.5 mi time:3 min street:street"},
      {"a summary that states neither",
       {{"Sum", "{sum}"}, {"Len", "#ItemLength"}, {"Tim", "#ItemTime"}},
       "general:turn summary:sum length:2.5 mi time:3 min street:street"},
      {"templates around the tokens", with({{"Len", "{len } #ItemLength"}, {"Tim", "(#ItemTime)"}}),
       "general:turn summary:drive 2.5 mi ~ 3 min length:len 2.5 mi time:3 min street:street"},
      {"a length that says nothing", with({{"DistanceLong", "#StopName"}}),
       "general:turn summary:drive ~ 3 min time:3 min street:street"}};
  route.key("LENGTH").doubles[1] = 2.5 * 1609.344;
  route.key("TIME").doubles[1] = 180.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, std::string>> strings = c.strings;
    strings.insert(strings.end(), {{"Turn", "{turn}"}, {"Street", "{street}"}});
    const Directions_resources::Language words = text_generator_test::make_english(strings);
    generator.set_style(style, words);
    Recognition_results lists = one(result("T maneuver 1:0-2:0 turn=90", "Turn"));
    const auto maneuvers = run(lists, Units::minutes);
    ASSERT_EQ(1u, maneuvers.size());
    EXPECT_EQ(c.texts, strings_text(maneuvers[0].m_strings));
  }
}

TEST_F(Maneuvers_generator_test, length_and_time_texts_follow_any_summary_form_and_units)
{
  // Summaries of the common form (constants, and groups of one measure)
  // and summaries of other forms, which the generator words as trees:
  // either way the summary, length and time texts say what the templates
  // say, under miles and minutes and under kilometres with no time units.
  struct Case {
    const char* name;
    const char* summary;
    const char* in_miles;
    const char* in_kilometres;
  };
  const Case cases[] = {
      {"the common form", "{drive} ({ } #ItemLength) ({ ~ } #ItemTime)",
       "summary:drive 2.5 mi ~ 3 min length:2.5 mi time:3 min", "summary:drive 4 km length:4 km"},
      {"the time first", "({for } #ItemTime) ({, over } #ItemLength {.})",
       "summary:for 3 min, over 2.5 mi. length:2.5 mi time:3 min",
       "summary:, over 4 km. length:4 km"},
      {"a bare measure", "{drive } #ItemLength ({ ~ } #ItemTime)",
       "summary:drive 2.5 mi ~ 3 min length:2.5 mi time:3 min", "summary:drive 4 km length:4 km"},
      {"a restricted group", "{drive} @@Around ({ ~ } #ItemTime)",
       "summary:drive 2.5 mi ~ 3 min length:2.5 mi time:3 min", "summary:drive 4 km length:4 km"},
      {"both measures in one group", "{drive} ({ } #ItemLength { ~ } #ItemTime)",
       "summary:drive 2.5 mi ~ 3 min length:2.5 mi time:3 min", "summary:drive length:4 km"},
      {"a nested group", "({drive} ({ } #ItemLength)) ({ ~ } #ItemTime)",
       "summary:drive 2.5 mi ~ 3 min length:2.5 mi time:3 min", "summary:drive 4 km length:4 km"},
      // With no time units nothing of it speaks: no summary at all, not an
      // empty one.
      {"the time alone", "({for } #ItemTime)", "summary:for 3 min length:2.5 mi time:3 min",
       "length:4 km"},
  };
  route.key("LENGTH").doubles[1] = 4000.0;
  route.key("TIME").doubles[1] = 180.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Directions_resources::Language words =
        text_generator_test::make_english({{"Turn", "{turn}"},
                                           {"Sum", c.summary},
                                           {"Around", "{ } #ItemLength"},
                                           {"Len", "#ItemLength"},
                                           {"Tim", "#ItemTime"},
                                           {"Street", "{street}"}});
    generator.set_style(style, words);
    Recognition_results lists = one(result("T maneuver 1:0-2:0 turn=90", "Turn"));
    const auto miles = run(lists, Units::minutes);
    ASSERT_EQ(1u, miles.size());
    EXPECT_EQ(std::string("general:turn ") + c.in_miles + " street:street",
              strings_text(miles[0].m_strings));
    lists = one(result("T maneuver 1:0-2:0 turn=90", "Turn"));
    const auto kilometres = run(lists, Units::unknown, Units::meters, Distance_units::kilometers);
    ASSERT_EQ(1u, kilometres.size());
    EXPECT_EQ(std::string("general:turn ") + c.in_kilometres + " street:street",
              strings_text(kilometres[0].m_strings));
  }
}

TEST_F(Maneuvers_generator_test, summaries_state_their_sums_as_their_trees_at_any_sum)
{
  // A maneuver's summary and its length and time texts state the sums of
  // its records as the templates' trees do over the same result: sums of
  // zeros of either sign, NaN and infinite sums, negative ones, and sums
  // about the thresholds and roundings; with the threshold's text below
  // it, and without one, where a sum of zeros is stated as it stands.
  // The summary is there where the maneuver's length or time is worth a
  // text, as its place says.
  namespace Config = Directions_configuration;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Sum {
    double first, second;
  };
  const Sum lengths[] = {{-0.0, -0.0}, {0.0, -0.0},   {-0.0, 0.0},        {nan, 1.0},
                         {inf, 1.0},   {-inf, 1.0},   {1e-9, 0.0},        {80.0, 0.0},
                         {-5.0, 0.0},  {160.9, 0.05}, {4023.36, 4023.36}, {1e300, 1e300},
                         {3e9, 1.0}};
  const Sum times[] = {{-0.0, -0.0}, {30.0, 29.999}, {59.0, 0.999}, {3569.0, 1.0}, {nan, 1.0}};
  const Directions_resources::Language words =
      text_generator_test::make_english({{"Turn", "{turn}"},
                                         {"Sum", "{drive} ({ } #ItemLength) ({ ~ } #ItemTime)"},
                                         {"Len", "#ItemLength"},
                                         {"Tim", "#ItemTime"},
                                         {"Street", "{street}"}});
  for (const bool below_text : {true, false}) {
    Config::Style measured = test_style();
    if (!below_text)
      for (auto& token : measured.system_tokens)
        if (token.id == "ItemLength")
          token = text_generator_test::system_token(
              "ItemLength", {}, {{Config::Token_resource_key::Standard, "DistanceLong"}});
    generator.set_style(measured, words);
    for (const Sum& length : lengths)
      for (const Sum& time : times) {
        route.key("LENGTH").doubles[1] = length.first;
        route.key("LENGTH").doubles[2] = length.second;
        route.key("TIME").doubles[1] = time.first;
        route.key("TIME").doubles[2] = time.second;
        SCOPED_TRACE(std::to_string(length.first) + " + " + std::to_string(length.second) + " m, " +
                     std::to_string(time.first) + " + " + std::to_string(time.second) + " s" +
                     (below_text ? "" : ", no text below the threshold"));
        Recognition_results lists = one(result("T maneuver 1:0-3:0 turn=90", "Turn"));
        const auto maneuvers = run(lists, Units::minutes);
        ASSERT_EQ(1u, maneuvers.size());
        const Route_result::Direction_maneuver& maneuver = maneuvers[0];
        std::string measures;
        for (const auto& [text, type] : maneuver.m_strings)
          if (type == String_type::summary || type == String_type::length ||
              type == String_type::time)
            measures += type_word(type) + ':' + text + ' ';
        // The trees over data of their own (a run makes new data).
        Text_generator_factory trees(measured, words);
        const Recognition_data& data = route.data();
        auto alone = result("T maneuver 1:0-3:0 turn=90", "Turn");
        Text_generator::Context context(alone, data, Distance_units::miles, Units::minutes,
                                        Units::meters, false, false);
        const bool has_length = maneuver.m_length > 6.215040397762585e-7;
        const bool has_time = maneuver.m_time > 0.0;
        std::string expected;
        const auto add = [&](bool place, const char* kind, const Text_generator& tree) {
          std::string text;
          if (place && tree.generate(context, text) && !text.empty())
            expected += std::string(kind) + ':' + text + ' ';
        };
        add(has_length || has_time, "summary", *trees.create("Sum", data));
        add(has_length, "length", *trees.create("Len", data));
        add(has_time, "time", *trees.create("Tim", data));
        EXPECT_EQ(measures, expected);
      }
  }
}

TEST_F(Maneuvers_generator_test, measures_follow_each_routes_units_through_one_generator)
{
  // One generator words route after route, each in units of its own:
  // lengths kept in the unit they are stated in (miles in miles) or not,
  // times in minutes, in hours or in no unit. A turn's and a stop's
  // lengths and times are their sums taken into the route's units as the
  // converter takes them, to the bit (a signalling NaN comes out as the
  // conversion gives it); the turn's cumulative length and summary are
  // their trees' texts over the same result and units.
  namespace Config = Directions_configuration;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double snan = std::numeric_limits<double>::signaling_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Route_units {
    const char* name;
    Units length;
    Distance_units distance;
    Units time;
  };
  const Route_units routes[] = {
      {"miles in miles, minutes", Units::miles, Distance_units::miles, Units::minutes},
      {"metres in kilometres, minutes", Units::meters, Distance_units::kilometers, Units::minutes},
      {"miles in kilometres, hours", Units::miles, Distance_units::kilometers, Units::hours},
      {"miles in miles, hours", Units::miles, Distance_units::miles, Units::hours},
      {"feet in feet, minutes", Units::feet, Distance_units::feet, Units::minutes},
      {"miles in feet, no time unit", Units::miles, Distance_units::feet, Units::unknown},
      {"miles in miles, minutes again", Units::miles, Distance_units::miles, Units::minutes}};
  // A record's length, cumulative length and time (seconds), about the
  // roundings of tenths and of minutes.
  struct Measures {
    double length, cumulative, time;
  };
  const Measures measures[] = {{2.5, 2.5, 90.0},
                               {0.04999, 0.05, 89.999},
                               {12.34, 9.95, 29.999},
                               {1e-310, 0.0, 59.5},
                               {snan, snan, 3569.0},
                               {nan, nan, nan},
                               {inf, -inf, 0.0},
                               {1609.344, 1609.344, 3600.0},
                               // A time an ulp under two and a half minutes
                               // states two of them.
                               {1.0, 1.0, std::nextafter(150.0, 0.0)}};
  Config::Style style = test_style();
  for (const auto& group : style.formatting.groups)
    if (group->type == Config::Output_group_type::Maneuver)
      group->resources.emplace_back(String_type::cumulative_length, "Cum");
  const Directions_resources::Language words =
      text_generator_test::make_english({{"Turn", "{turn}"},
                                         {"Arrive", "{arrive}"},
                                         {"Sum", "{drive} ({ } #ItemLength) ({ ~ } #ItemTime)"},
                                         {"Len", "#ItemLength"},
                                         {"Tim", "#ItemTime"},
                                         {"Street", "{street}"},
                                         {"Cum", "#CumulativeDistance"},
                                         {"StopSum", "{drive} ({ } #ItemLength)"},
                                         {"StopLen", "#ItemLength"},
                                         {"StopTim", "#ItemTime"},
                                         {"Service", "{service}"}});
  generator.set_style(style, words);
  const auto bits = [](double value) {
    std::uint64_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
  };
  const char* const turn = "T maneuver 1:0-2:0 turn=90";
  const char* const arrival = "S stop_arrive 2:0-2:0 mt=1 stop_index=0";
  for (const Measures& measure : measures)
    for (const Route_units& units : routes) {
      route.key("LENGTH").doubles[1] = measure.length;
      route.key("CUMULATIVE_LENGTH").doubles[1] = measure.cumulative;
      route.key("TIME").doubles[1] = measure.time;
      route.stops(0, {0});
      route.key("LENGTH").stop_doubles[0] = measure.length;
      route.key("TIME").stop_doubles[0] = measure.time;
      SCOPED_TRACE(std::string(units.name) + ": " + std::to_string(measure.length) + ", " +
                   std::to_string(measure.cumulative) + ", " + std::to_string(measure.time) + " s");
      Recognition_results lists(record_count);
      lists[1].push_back(result(turn, "Turn"));
      lists[2].push_back(result(arrival, "Arrive"));
      const auto maneuvers = run(lists, units.time, units.length, units.distance);
      ASSERT_EQ(2u, maneuvers.size());
      // The turn's sums start from 0, the stop's stand as they are.
      const auto converted = [&](double length, double time) {
        const double into_length =
            Attribute_units_converter(units.length, length).to(units.distance);
        const double into_time = units.time == Units::unknown
                                     ? time
                                     : Attribute_units_converter(false, time).to(units.time);
        return std::make_pair(bits(into_length), bits(into_time));
      };
      EXPECT_EQ(converted(0.0 + measure.length, 0.0 + measure.time),
                std::make_pair(bits(maneuvers[0].m_length), bits(maneuvers[0].m_time)));
      EXPECT_EQ(converted(measure.length, measure.time),
                std::make_pair(bits(maneuvers[1].m_length), bits(maneuvers[1].m_time)));

      Text_generator_factory trees(style, words);
      const Recognition_data& data = route.data();
      auto alone = result(turn, "Turn");
      Text_generator::Context context(alone, data, units.distance, units.time, units.length, false,
                                      false);
      const bool has_length = maneuvers[0].m_length > 6.215040397762585e-7;
      const bool has_time = maneuvers[0].m_time > 0.0;
      std::string expected;
      const auto add = [&](bool place, String_type type, const char* id) {
        std::string text;
        if (place && trees.create(id, data)->generate(context, text) && !text.empty())
          expected += type_word(type) + ':' + text + ' ';
      };
      add(true, String_type::cumulative_length, "Cum");
      add(has_length || has_time, String_type::summary, "Sum");
      add(has_length, String_type::length, "Len");
      add(has_time, String_type::time, "Tim");
      std::string worded;
      for (const auto& [text, type] : maneuvers[0].m_strings)
        if (type != String_type::general && type != String_type::street_name)
          worded += type_word(type) + ':' + text + ' ';
      EXPECT_EQ(worded, expected);
    }
}

TEST_F(Maneuvers_generator_test, a_stops_summary_in_the_common_form_states_the_stops_own_sums)
{
  // A stop keeps no sums of records: its summary, worded in the form the
  // maneuvers' summaries take, states the stop's own length and time as
  // its tree does, in feet and in kilometres, after a turn whose sums the
  // generator kept and alone.
  const Directions_resources::Language words =
      text_generator_test::make_english({{"Turn", "{turn}"},
                                         {"Arrive", "{arrive}"},
                                         {"Sum", "{drive} ({ } #ItemLength) ({ ~ } #ItemTime)"},
                                         {"Len", "#ItemLength"},
                                         {"Tim", "#ItemTime"},
                                         {"Street", "{street}"},
                                         {"StopSum", "{drive} ({ } #ItemLength) ({ ~ } #ItemTime)"},
                                         {"StopLen", "#ItemLength"},
                                         {"StopTim", "#ItemTime"},
                                         {"Service", "{service}"}});
  const Config::Style style = test_style();
  generator.set_style(style, words);
  for (int r = 0; r < record_count; ++r) {
    route.key("TIME").doubles[r] = 40.0;
    route.key("LENGTH").doubles[r] = 300.0;
  }
  const char* const arrival = "S stop_arrive 2:0-2:0 mt=1 stop_index=0";
  struct Stop {
    double time, length, stay;
  };
  const Stop stops[] = {
      {180.0, 16093.44, 120.0}, {59.5, 16093.44, 0.0}, {7200.0, 0.0, 60.0}, {0.0, 804.672, 60.0}};
  const std::pair<const char*, Distance_units> units[] = {
      {"in feet", Distance_units::feet}, {"in kilometres", Distance_units::kilometers}};
  for (const Stop& stop : stops)
    for (const auto& [name, distance] : units)
      for (const bool after_a_turn : {false, true}) {
        route.key("TIME").stop_doubles[0] = stop.time;
        route.key("LENGTH").stop_doubles[0] = stop.length;
        route.key("STOP_STAY_TIME").stop_doubles[0] = stop.stay;
        SCOPED_TRACE(std::to_string(stop.time) + " s, " + std::to_string(stop.length) + " m, " +
                     name + (after_a_turn ? ", after a turn" : ", alone"));
        Recognition_results lists(record_count);
        if (after_a_turn)
          lists[1].push_back(result("T maneuver 1:0-2:0 turn=90", "Turn"));
        lists[2].push_back(result(arrival, "Arrive"));
        const auto maneuvers = run(lists, Units::minutes, Units::meters, distance);
        ASSERT_EQ(after_a_turn ? 2u : 1u, maneuvers.size());
        std::string summary;
        for (const auto& [text, type] : maneuvers.back().m_strings)
          if (type == String_type::summary)
            summary = text;
        Text_generator_factory trees(style, words);
        const Recognition_data& data = route.data();
        auto alone = result(arrival, "Arrive");
        Text_generator::Context context(alone, data, distance, Units::minutes, Units::meters, false,
                                        false);
        std::string expected;
        ASSERT_TRUE(trees.create("StopSum", data)->generate(context, expected));
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(summary, expected);
      }
}

TEST_F(Maneuvers_generator_test, a_long_route_words_each_maneuver_as_it_words_alone)
{
  // Many more maneuvers than the generator words at a time, of every sort
  // side by side: turns over one or two records with their own names,
  // lengths and times, summaries of their own, a departure, an arrival
  // with a stay and events between them. Each must come out as it does
  // alone in a generator of its own: numbers, type and strings. A
  // maneuver follows one that is worded at the same place of the batch
  // before: one on the unnamed road, or with a summary of its own, is
  // followed there by one on a named road, or by another summary of its
  // own of another time.
  Drawn_route named{record_count, {"STOP_STAY_TIME", "NAME"}};
  for (int r = 0; r < record_count; ++r) {
    named.key("SHAPE").shapes[r] = bump(r);
    named.key("LENGTH").doubles[r] = 300.0 * (r + 1);
    named.key("TIME").doubles[r] = 40.0 * (r + 1);
    named.key("NAME").texts[r] =
        r == 4 ? std::string() : "Road " + std::string(static_cast<std::size_t>(r + 12), 'q');
  }
  named.key("TIME").stop_doubles[0] = 120.0;
  named.key("LENGTH").stop_doubles[0] = 20.0;
  named.key("STOP_STAY_TIME").stop_doubles[0] = 60.0;
  const Directions_resources::Language words =
      text_generator_test::make_english({{"Turn", "{turn} ({ on } NAME)"},
                                         {"Depart", "{depart} ({ from } NAME)"},
                                         {"Arrive", "{arrive} ({ } #ItemLength)"},
                                         {"Event", "{event} ({ at } NAME)"},
                                         {"Keyed", "{keyed} #ItemTime"},
                                         {"Sum", "{drive} ({ } #ItemLength) ({ ~ } #ItemTime)"},
                                         {"Len", "#ItemLength"},
                                         {"Tim", "#ItemTime"},
                                         {"Eta", "{eta}"},
                                         {"Street", "NAME"},
                                         {"StopSum", "{stop sum}"},
                                         {"StopLen", "{stop len}"},
                                         {"StopTim", "{stop tim}"},
                                         {"Service", "{service}"}});
  const auto word = [&](Directions_maneuvers_generator& generator, Recognition_results& lists) {
    const Recognition_data& data = named.data();
    const Maneuver_geometry_builder builder(data, Route_shape_type::true_shape, nullptr, nullptr);
    return generator.generate(data, Distance_units::miles, Units::minutes, Units::meters, true,
                              false, builder, lists);
  };
  // Result i as text and string id.
  std::vector<std::pair<std::string, std::string>> made;
  for (int i = 0; i < 40; ++i) {
    if (i == 0) {
      made.emplace_back("S stop_depart 0:0-0:0 mt=18 stop_index=0", "Depart");
    } else if (i == 17) {
      made.emplace_back("S stop_arrive 3:0-3:0 mt=1 stop_index=0", "Arrive");
    } else {
      const int from = i % 6;
      std::string text = "T maneuver " + std::to_string(from) + ":0-" +
                         std::to_string(from + 1 + i % 2) +
                         ":0 turn=" + std::to_string(i * 47 % 360);
      if (i % 9 == 4 || i % 16 == 4)
        text += " keyed_string_id=Keyed";
      made.emplace_back(text, "Turn");
    }
  }
  generator.set_style(style, words);
  Recognition_results lists(1);
  for (std::size_t i = 0; i < made.size(); ++i) {
    lists[0].push_back(result(made[i].first, made[i].second));
    // Events after the 16th and the 17th maneuver.
    if (i == 15 || i == 16) {
      auto event = result("E event 2:0.5-2:0.5", "Event");
      event->instruction_type = Config::Instruction_type::eITEvent;
      lists[0].push_back(std::move(event));
    }
  }
  const auto together = word(generator, lists);
  ASSERT_EQ(made.size(), together.size());
  for (std::size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(made[i].first);
    Directions_maneuvers_generator alone;
    alone.set_style(style, words);
    Recognition_results own_lists = one(result(made[i].first, made[i].second));
    const auto own = word(alone, own_lists);
    ASSERT_EQ(1u, own.size());
    EXPECT_EQ(strings_text(own[0].m_strings), strings_text(together[i].m_strings));
    EXPECT_EQ(own[0].m_maneuver_type, together[i].m_maneuver_type);
    EXPECT_EQ(own[0].m_time, together[i].m_time);
    EXPECT_EQ(own[0].m_length, together[i].m_length);
    EXPECT_EQ(own[0].m_turn_angle, together[i].m_turn_angle);
    EXPECT_EQ(own[0].m_azimuth, together[i].m_azimuth);
    EXPECT_EQ(wkt(own[0].m_geometry), wkt(together[i].m_geometry));
    EXPECT_EQ(i == 15 || i == 16 ? 1u : 0u, together[i].m_events.size());
  }
  // The sorts do differ.
  EXPECT_EQ("depart:depart from Road " + std::string(12, 'q'),
            strings_text({together[0].m_strings.front()}));
  EXPECT_NE(std::string::npos, strings_text(together[4].m_strings).find("summary:keyed"));
  EXPECT_NE(strings_text(together[4].m_strings), strings_text(together[20].m_strings));
  EXPECT_EQ(std::string::npos, strings_text(together[4].m_strings).find("street:"));
  EXPECT_NE(std::string::npos, strings_text(together[20].m_strings).find("street:"));
  EXPECT_NE(std::string::npos, strings_text(together[17].m_strings).find("service:service"));
  EXPECT_NE(together[1].m_maneuver_type, together[3].m_maneuver_type);
  ASSERT_EQ(1u, together[16].m_events.size());
  EXPECT_EQ("general:event at Road " + std::string(14, 'q') + " eta:eta",
            strings_text(together[16].m_events[0].m_strings));
}

TEST_F(Maneuvers_generator_test, numbers_follow_the_global_locale_of_each_generate_call)
{
  // The generator asks once per call whether the global locale is the
  // classic one: one generator words the same route with a decimal point,
  // then a decimal comma once the global locale has one, then the point
  // again.
  const std::optional<std::locale> comma = text_generator_test::decimal_comma_locale();
  if (!comma)
    GTEST_SKIP() << "no decimal-comma locale";
  for (int r = 0; r < record_count; ++r)
    route.key("LENGTH").doubles[r] = 250.0;
  const Directions_resources::Language words =
      text_generator_test::make_english({{"Turn", "{turn}"},
                                         {"Sum", "{drive} ({ } #ItemLength)"},
                                         {"Len", "#ItemLength"},
                                         {"Tim", "{tim}"},
                                         {"Eta", "{eta}"},
                                         {"Street", "{street}"}});
  generator.set_style(style, words);
  const auto word = [&] {
    Recognition_results lists = one(result("T maneuver 1:0-3:0 turn=90", "Turn"));
    const auto maneuvers = run(lists);
    EXPECT_EQ(1u, maneuvers.size());
    return maneuvers.empty() ? std::string() : strings_text(maneuvers[0].m_strings);
  };
  const text_generator_test::Classic_global_locale_again classic_again;
  const std::string with_point = word();
  ASSERT_NE(std::string::npos, with_point.find('.')) << with_point;
  std::string with_comma = with_point;
  std::replace(with_comma.begin(), with_comma.end(), '.', ',');
  std::locale::global(*comma);
  EXPECT_EQ(with_comma, word());
  std::locale::global(std::locale::classic());
  EXPECT_EQ(with_point, word());
}

TEST_F(Maneuvers_generator_test, arrival_times_are_worded_when_asked)
{
  Recognition_results lists = one(result("T maneuver 1:0-2:0 turn=90", "Turn"));
  lists[1].push_back(result("E event 1:0.5-1:0.5", "Event"));
  lists[1].back()->instruction_type = Config::Instruction_type::eITEvent;
  const auto maneuvers = run(lists, Units::unknown, Units::meters, Distance_units::miles,
                             Route_shape_type::true_shape, true);
  ASSERT_EQ(1u, maneuvers.size());
  EXPECT_EQ("general:turn eta:eta summary:sum length:len time:tim street:street",
            strings_text(maneuvers[0].m_strings));
  ASSERT_EQ(1u, maneuvers[0].m_events.size());
  EXPECT_EQ("general:event eta:eta", strings_text(maneuvers[0].m_events[0].m_strings));
}

TEST_F(Maneuvers_generator_test,
       an_arrival_time_speaks_from_a_whole_second_either_side_of_the_epoch)
{
  // A route without times leaves every result at the epoch, where the
  // arrival time says nothing; a whole second before or after it, it
  // speaks. The arrival kind is the time alone, in a group, after a
  // constant, beside a constant that speaks without it, and another token
  // alone, which speaks at the epoch too. Where the kind is the time
  // alone, the maneuver's list is made at the size of its texts, with no
  // room for a time left out and none grown for one that speaks.
  struct Case {
    const char* rule;
    long long ms;
    const char* eta;
    bool alone;
  };
  const Case cases[] = {
      {"#ArriveTime", -1001, "23:59", true},
      {"#ArriveTime", -1000, "23:59", true},
      {"#ArriveTime", -999, nullptr, true},
      {"#ArriveTime", 0, nullptr, true},
      {"#ArriveTime", 999, nullptr, true},
      {"#ArriveTime", 1000, "00:00", true},
      {"(#ArriveTime)", -1000, "23:59", true},
      {"(#ArriveTime)", 999, nullptr, true},
      {"(#ArriveTime)", 1000, "00:00", true},
      {"{at } #ArriveTime", 999, nullptr, false},
      {"{at } #ArriveTime", 1000, "at 00:00", false},
      {"{at} ({ } #ArriveTime)", 0, "at", false},
      {"{at} ({ } #ArriveTime)", -1000, "at 23:59", false},
      {"@@Worded", 0, "worded", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " at " + std::to_string(c.ms) + " ms");
    const Directions_resources::Language words =
        text_generator_test::make_language({{"Turn", "{turn}"},
                                            {"Worded", "{worded}"},
                                            {"Sum", "{sum}"},
                                            {"Len", "{len}"},
                                            {"Tim", "{tim}"},
                                            {"Eta", c.rule},
                                            {"Street", "{street}"}});
    generator.set_style(style, words);
    // Twice: the kinds found for the first route word the second.
    for (int pass = 0; pass < 2; ++pass) {
      Recognition_results lists = one(result("T maneuver 1:0-2:0 turn=90", "Turn"));
      lists[1].back()->local_arrive_time =
          Wexo_ostrel::Common::Date_time::from_unix_milliseconds(c.ms);
      const auto maneuvers = run(lists, Units::unknown, Units::meters, Distance_units::miles,
                                 Route_shape_type::true_shape, true);
      ASSERT_EQ(1u, maneuvers.size());
      const std::string expected = std::string("general:turn ") +
                                   (c.eta != nullptr ? std::string("eta:") + c.eta + ' ' : "") +
                                   "summary:sum length:len time:tim street:street";
      EXPECT_EQ(expected, strings_text(maneuvers[0].m_strings));
      if (c.alone) {
        EXPECT_EQ(maneuvers[0].m_strings.size(), maneuvers[0].m_strings.capacity());
      }
    }
  }
}

TEST_F(Maneuvers_generator_test, each_maneuver_of_a_long_route_has_a_list_the_size_of_its_texts)
{
  // Over more maneuvers than are worded at a time, some arrive at the
  // epoch, where the arrival time alone says nothing, and some a minute
  // later, where it speaks; a departure and an arrival word fewer places.
  // Each list is made at the size of its own maneuver's texts, whatever
  // its neighbours word.
  const Directions_resources::Language words =
      text_generator_test::make_language({{"Turn", "{turn}"},
                                          {"Depart", "{depart}"},
                                          {"Arrive", "{arrive}"},
                                          {"Sum", "{sum}"},
                                          {"Len", "{len}"},
                                          {"Tim", "{tim}"},
                                          {"Eta", "#ArriveTime"},
                                          {"Street", "{street}"},
                                          {"StopSum", "{stop sum}"},
                                          {"StopLen", "{stop len}"},
                                          {"StopTim", "{stop tim}"},
                                          {"Service", "{service}"}});
  generator.set_style(style, words);
  Recognition_results lists(1);
  std::vector<bool> arrives;
  for (int i = 0; i < 37; ++i) {
    if (i == 0)
      lists[0].push_back(result("S stop_depart 0:0-0:0 mt=18 stop_index=0", "Depart"));
    else if (i == 20)
      lists[0].push_back(result("S stop_arrive 3:0-3:0 mt=1 stop_index=0", "Arrive"));
    else
      lists[0].push_back(result("T maneuver " + std::to_string(i % 6) + ":0-" +
                                    std::to_string(i % 6 + 1) + ":0 turn=90",
                                "Turn"));
    // Runs of each, of other lengths than a batch's.
    arrives.push_back(i * 7 % 11 < 5);
    lists[0].back()->local_arrive_time =
        Wexo_ostrel::Common::Date_time::from_unix_milliseconds(arrives.back() ? 60000 : 0);
  }
  const auto maneuvers = run(lists, Units::minutes, Units::meters, Distance_units::miles,
                             Route_shape_type::true_shape, true);
  ASSERT_EQ(arrives.size(), maneuvers.size());
  for (std::size_t i = 0; i < maneuvers.size(); ++i) {
    SCOPED_TRACE("maneuver " + std::to_string(i));
    const auto& strings = maneuvers[i].m_strings;
    EXPECT_EQ(arrives[i], strings_text(strings).find("eta:") != std::string::npos);
    EXPECT_EQ(strings.size(), strings.capacity());
  }
}

TEST_F(Maneuvers_generator_test, unit_mismatches_are_unsupported_conversions)
{
  const std::pair<Units, Units> cases[] = {{Units::meters, Units::meters},
                                           {Units::unknown, Units::minutes}};
  for (const auto& [time_units, length_units] : cases) {
    Recognition_results lists = one(result("T maneuver 1:0-2:0 turn=90", "Turn"));
    try {
      run(lists, time_units, length_units);
      ADD_FAILURE() << "converted";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ("Unsupported conversion", error.what());
    }
  }
}

TEST_F(Maneuvers_generator_test, the_azimuth_runs_from_the_first_vertex_to_the_last)
{
  struct Case {
    const char* result;
    Route_shape_type shape;
    double azimuth;
  };
  const Case cases[] = {
      // Due east along the records' ends.
      {"T maneuver 1:0-3:0 turn=90", Route_shape_type::true_shape, 90.0},
      {"T maneuver 1:0-3:0 turn=90", Route_shape_type::straight_line, 90.0},
      // Without geometry the records' shapes give it.
      {"T maneuver 1:0-3:0 turn=90", Route_shape_type::none, 90.0},
      // From record 1's start up to the bump of record 1: 50 east, 10 north.
      {"T maneuver 1:0-1:0 turn=90", Route_shape_type::true_shape, 0.0},
      {"T maneuver 1:0-1:0 turn=90", Route_shape_type::none, 0.0},
      // A stop keeps none.
      {"S stop_arrive 1:0-3:0 mt=1 stop_index=0", Route_shape_type::true_shape, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    Recognition_results lists = one(result(c.result, "Turn"));
    const auto maneuvers =
        run(lists, Units::unknown, Units::meters, Distance_units::miles, c.shape);
    ASSERT_EQ(1u, maneuvers.size());
    EXPECT_NEAR(c.azimuth, maneuvers[0].m_azimuth, 1e-12);
    double extra = -1.0;
    const bool written = lists[1][0]->get_extra(Extra::azimuth, extra);
    EXPECT_EQ(maneuvers[0].m_maneuver_type != Maneuver_type::stop, written);
    if (written) {
      EXPECT_EQ(maneuvers[0].m_azimuth, extra);
    }
  }
}

// Each maneuver's azimuth is its own line's: a joined line followed by a
// maneuver of one point (bearing 0) keeps nothing of the line before.
TEST_F(Maneuvers_generator_test, each_maneuver_takes_the_azimuth_of_its_own_line)
{
  Recognition_results lists(record_count);
  lists[1].push_back(result("T maneuver 1:0-3:0 turn=90", "Turn"));
  lists[4].push_back(result("U maneuver 4:0-4:0 turn=90", "Turn"));
  const auto maneuvers = run(lists);
  ASSERT_EQ(2u, maneuvers.size());
  EXPECT_EQ(90.0, maneuvers[0].m_azimuth);
  EXPECT_EQ(0.0, maneuvers[1].m_azimuth);
}

// A projected maneuver's azimuth is its projected line's: far from the
// equator the projection bends the bearing of the record's own vertices by
// degrees, so the record's ends cannot stand in for the line's.
TEST_F(Maneuvers_generator_test, a_projected_maneuver_takes_its_azimuth_from_its_projected_line)
{
  auto northward = std::make_shared<Geometry::Polyline>();
  northward->start_path(0.0, 0.0);
  northward->line_to(1e6, 0.0);
  northward->line_to(2e6, 5e6);
  route.key("SHAPE").shapes[2] = northward;
  const Recognition_data& data = route.data();
  const Maneuver_geometry_builder plain(data, Route_shape_type::true_shape, nullptr, nullptr);
  const Maneuver_geometry_builder projected(data, Route_shape_type::true_shape,
                                            Geometry::Spatial_reference::create(3857),
                                            Geometry::Spatial_reference::create(4326));
  std::vector<double> azimuths;
  for (const Maneuver_geometry_builder* builder : {&plain, &projected}) {
    Recognition_results lists = one(result("T maneuver 2:0-2:1 turn=90", "Turn"));
    const auto maneuvers = generator.generate(data, Distance_units::miles, Units::unknown,
                                              Units::meters, false, false, *builder, lists);
    ASSERT_EQ(1u, maneuvers.size());
    const auto* line = dynamic_cast<const Geometry::Polyline*>(maneuvers[0].m_geometry.get());
    ASSERT_NE(nullptr, line);
    ASSERT_EQ(3, line->get_point_count());
    EXPECT_EQ(Azimuth_calculator::calculate_azimuth(line->get_xy(0), line->get_xy(2)),
              maneuvers[0].m_azimuth);
    azimuths.push_back(maneuvers[0].m_azimuth);
  }
  EXPECT_GT(std::fabs(azimuths[0] - azimuths[1]), 1.0);
}

TEST_F(Maneuvers_generator_test, events_join_the_maneuver_before_them)
{
  Recognition_results lists(record_count);
  const auto event = [&](const char* text) {
    auto made = result(text, "Event");
    made->instruction_type = Config::Instruction_type::eITEvent;
    return made;
  };
  lists[0].push_back(result("S route_start 0:0-0:0 mt=18 stop_index=0", "Depart"));
  lists[0].push_back(result("T maneuver 0:0-2:0 turn=90", "Turn"));
  lists[1].push_back(event("E event 1:0-1:0"));
  lists[1].push_back(event("E event 1:0.5-1:0.5"));
  lists[2].push_back(result("T maneuver 2:0-4:0 turn=270", "Turn"));
  lists[3].push_back(event("E event 3:0-3:0"));
  const auto maneuvers = run(lists);
  ASSERT_EQ(3u, maneuvers.size());
  EXPECT_TRUE(maneuvers[0].m_events.empty());
  ASSERT_EQ(2u, maneuvers[1].m_events.size());
  ASSERT_EQ(1u, maneuvers[2].m_events.size());
  EXPECT_EQ("general:event", strings_text(maneuvers[1].m_events[0].m_strings));
  // An event stands at its record's first vertex.
  EXPECT_EQ("POINT (100 0)", wkt(maneuvers[1].m_events[0].m_geometry));
  EXPECT_EQ("POINT (300 0)", wkt(maneuvers[2].m_events[0].m_geometry));
}

TEST_F(Maneuvers_generator_test, events_before_the_first_maneuver_join_it_or_are_dropped)
{
  const auto event = [&](const char* text) {
    auto made = result(text, "Event");
    made->instruction_type = Config::Instruction_type::eITEvent;
    return made;
  };
  Recognition_results lists(record_count);
  lists[0].push_back(event("E event 0:0-0:0"));
  lists[1].push_back(event("E event 1:0-1:0"));
  lists[2].push_back(result("T maneuver 2:0-3:0 turn=90", "Turn"));
  lists[3].push_back(event("E event 3:0-3:0"));
  const auto maneuvers = run(lists);
  ASSERT_EQ(1u, maneuvers.size());
  ASSERT_EQ(3u, maneuvers[0].m_events.size());
  EXPECT_EQ("POINT (0 0)", wkt(maneuvers[0].m_events[0].m_geometry));
  EXPECT_EQ("POINT (100 0)", wkt(maneuvers[0].m_events[1].m_geometry));
  EXPECT_EQ("POINT (300 0)", wkt(maneuvers[0].m_events[2].m_geometry));

  Recognition_results only_events(record_count);
  only_events[1].push_back(event("E event 1:0-1:0"));
  EXPECT_TRUE(run(only_events).empty());
}

TEST_F(Maneuvers_generator_test, results_dropped_from_their_lists_are_passed_over)
{
  // A list may keep the place of a result a conflict dropped. More
  // results than the generator reads ahead, with dropped places first,
  // last, between maneuvers and around events: the maneuvers are those of
  // the same lists without them, in order, each with its events.
  const auto event = [&](const char* text) {
    auto made = result(text, "Event");
    made->instruction_type = Config::Instruction_type::eITEvent;
    return made;
  };
  const auto fill = [&](bool with_dropped) {
    Recognition_results lists(record_count);
    const auto dropped = [&](int record) {
      if (with_dropped)
        lists[static_cast<std::size_t>(record)].push_back(nullptr);
    };
    dropped(0);
    lists[0].push_back(event("E event 0:0-0:0"));
    dropped(0);
    for (int r = 0; r < record_count - 1; ++r) {
      const std::string from = std::to_string(r);
      const std::string to = std::to_string(r + 1);
      lists[static_cast<std::size_t>(r)].push_back(
          result("T maneuver " + from + ":0-" + to + ":0 turn=" + std::to_string(r * 50), "Turn"));
      dropped(r);
      lists[static_cast<std::size_t>(r)].push_back(
          result("T maneuver " + from + ":0.5-" + to + ":0 turn=270", "Turn"));
      if (r % 3 == 1) {
        dropped(r);
        lists[static_cast<std::size_t>(r)].push_back(
            event(("E event " + from + ":0.5-" + from + ":0.5").c_str()));
      }
    }
    dropped(record_count - 1);
    lists[static_cast<std::size_t>(record_count - 1)].push_back(event("E event 7:0-7:0"));
    dropped(record_count - 1);
    return lists;
  };
  Recognition_results plain_lists = fill(false);
  Recognition_results dropped_lists = fill(true);
  const auto plain = run(plain_lists);
  const auto passed = run(dropped_lists);
  ASSERT_EQ(2u * (record_count - 1), plain.size());
  ASSERT_EQ(plain.size(), passed.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(strings_text(plain[i].m_strings), strings_text(passed[i].m_strings));
    EXPECT_EQ(plain[i].m_turn_angle, passed[i].m_turn_angle);
    EXPECT_EQ(wkt(plain[i].m_geometry), wkt(passed[i].m_geometry));
    ASSERT_EQ(plain[i].m_events.size(), passed[i].m_events.size());
    for (std::size_t e = 0; e < plain[i].m_events.size(); ++e)
      EXPECT_EQ(wkt(plain[i].m_events[e].m_geometry), wkt(passed[i].m_events[e].m_geometry));
  }
  // The early event joined the first maneuver, the last one the last.
  EXPECT_EQ("POINT (0 0)", wkt(passed.front().m_events.at(0).m_geometry));
  EXPECT_EQ("POINT (700 0)", wkt(passed.back().m_events.at(0).m_geometry));
}

TEST(Maneuvers_generator, generating_before_a_style_is_set_is_refused)
{
  Drawn_route route(2);
  const Recognition_data& data = route.data();
  const Maneuver_geometry_builder builder(data, Route_shape_type::none, nullptr, nullptr);
  Directions_maneuvers_generator generator;
  Recognition_results lists(2);
  try {
    generator.generate(data, Distance_units::miles, Units::unknown, Units::meters, false, false,
                       builder, lists);
    ADD_FAILURE() << "generated";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ("Maneuvers generator has no style.", error.what());
  }
}

TEST_F(Maneuvers_generator_test, a_failing_template_leaves_generate_with_nothing)
{
  language.strings.emplace(language.strings.begin(), "Broken", "{unclosed");
  generator.set_style(style, language);
  Recognition_results lists(record_count);
  lists[1].push_back(result("T maneuver 1:0-2:0 turn=90", "Turn"));
  lists[2].push_back(result("T maneuver 2:0-3:0 turn=90", "Broken"));
  EXPECT_THROW(run(lists), std::runtime_error);
}

TEST_F(Maneuvers_generator_test, a_failing_template_no_result_words_is_never_built)
{
  // A kind of text the style words from a broken template, next to results
  // none of which words that kind: they come out as though it were sound.
  struct Case {
    const char* name;
    Config::Output_group_type group;
    String_type type;
    std::vector<std::pair<const char*, const char*>> results;
    const char* strings;
  };
  const Case cases[] = {
      {"the group's summary, beside turns with summaries of their own",
       Config::Output_group_type::Maneuver,
       String_type::summary,
       {{"T maneuver 1:0-2:0 turn=90 keyed_string_id=Keyed", "Turn"},
        {"T maneuver 2:0-3:0 turn=270 keyed_string_id=Keyed", "Turn"}},
       "general:turn summary:keyed length:len time:tim street:street"},
      {"the street name, on a route of stops",
       Config::Output_group_type::Maneuver,
       String_type::street_name,
       {{"S stop_depart 0:0-0:0 mt=18 stop_index=0", "Depart"},
        {"S stop_arrive 2:0-2:0 mt=1 stop_index=0", "Arrive"}},
       "depart:depart"},
      {"a stop's service time, at stops without a stay",
       Config::Output_group_type::Stop,
       String_type::service_time,
       {{"S stop_arrive 2:0-2:0 mt=1 stop_index=0", "Arrive"},
        {"S stop_arrive 3:0-3:0 mt=1 stop_index=0", "Arrive"}},
       "arrive:arrive"},
  };
  language.strings.emplace(language.strings.begin(), "Broken", "{unclosed");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Config::Style broken = test_style();
    for (auto& group : broken.formatting.groups)
      if (group->type == c.group)
        for (auto& [type, string_id] : group->resources)
          if (type == c.type)
            string_id = "Broken";
    generator.set_style(broken, language);
    Recognition_results lists(record_count);
    for (const auto& [text, string_id] : c.results) {
      auto made = result(text, string_id);
      lists[static_cast<std::size_t>(made->from.record_index)].push_back(std::move(made));
    }
    std::vector<Route_result::Direction_maneuver> maneuvers;
    ASSERT_NO_THROW(maneuvers = run(lists));
    ASSERT_EQ(c.results.size(), maneuvers.size());
    EXPECT_EQ(c.strings, strings_text(maneuvers[0].m_strings));
  }
}

class Maneuver_geometry_test : public Maneuvers_generator_test {
protected:
  std::string geometry(const std::string& text, Route_shape_type shape)
  {
    const Recognition_data& data = route.data();
    const Maneuver_geometry_builder builder(data, shape, nullptr, nullptr);
    return wkt(builder.get_maneuver_geometry(result_of("T maneuver " + text, names)));
  }
  std::string event_geometry(const std::string& text, Route_shape_type shape)
  {
    const Recognition_data& data = route.data();
    const Maneuver_geometry_builder builder(data, shape, nullptr, nullptr);
    return wkt(builder.get_event_geometry(result_of("E event " + text, names)));
  }
};

TEST_F(Maneuver_geometry_test, results_cut_their_records_shapes)
{
  using Shape = Route_shape_type;
  struct Case {
    const char* span;
    Shape shape;
    const char* wkt;
  };
  const Case cases[] = {
      {"2:0-5:1", Shape::none, "none"},
      {"2:0-2:0", Shape::true_shape, "POINT (200 0)"},
      {"2:1-2:1", Shape::true_shape, "POINT (300 0)"},
      {"2:1-2:1", Shape::straight_line, "POINT (300 0)"},
      {"2:0-5:1", Shape::straight_line, "LINESTRING (200 0, 600 0)"},
      {"2:0-5:0", Shape::straight_line, "LINESTRING (200 0, 500 0)"},
      {"2:0-5:1", Shape::true_shape,
       "LINESTRING (200 0, 250 10, 300 0, 350 10, 400 0, 450 10, 500 0, 550 10, 600 0)"},
      {"2:0-5:0", Shape::true_shape,
       "LINESTRING (200 0, 250 10, 300 0, 350 10, 400 0, 450 10, 500 0)"},
      // A part of a record counts the whole record, as its shape is cut.
      {"2:0-2:0.5", Shape::true_shape, "LINESTRING (200 0, 250 10, 300 0)"},
      // Shape types other than none and a straight line give the shape.
      {"2:0-3:0", static_cast<Shape>(7), "LINESTRING (200 0, 250 10, 300 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    EXPECT_EQ(c.wkt, geometry(c.span, c.shape));
  }
}

// Plain records are joined from their coordinates alone; a record shape
// with heights makes the whole line keep the first shape's attributes,
// and a one-vertex record between two others adds nothing either way.
TEST_F(Maneuver_geometry_test, the_true_shape_keeps_heights_and_skips_single_vertices)
{
  auto single = std::make_shared<Geometry::Polyline>();
  single->start_path(400.0, 0.0);
  route.key("SHAPE").shapes[3] = single;
  EXPECT_EQ("LINESTRING (200 0, 250 10, 300 0, 450 10, 500 0)",
            geometry("2:0-4:1", Route_shape_type::true_shape));

  auto climbing = std::make_shared<Geometry::Polyline>();
  climbing->start_path(Geometry::Point_3D{200, 0, 5});
  climbing->line_to(Geometry::Point_3D{250, 10, 6});
  climbing->line_to(Geometry::Point_3D{300, 0, 7});
  route.key("SHAPE").shapes[2] = climbing;
  EXPECT_EQ("LINESTRING Z (200 0 5, 250 10 6, 300 0 7, 450 10 0, 500 0 0)",
            geometry("2:0-4:1", Route_shape_type::true_shape));
}

// Plain records met before one with heights are not joined twice nor lost:
// the whole line is made the other way, from the first record on.
TEST_F(Maneuver_geometry_test,
       a_record_with_heights_after_plain_ones_makes_the_whole_line_keep_them)
{
  auto climbing = std::make_shared<Geometry::Polyline>();
  climbing->start_path(Geometry::Point_3D{400, 0, 5});
  climbing->line_to(Geometry::Point_3D{450, 10, 6});
  climbing->line_to(Geometry::Point_3D{500, 0, 7});
  route.key("SHAPE").shapes[4] = climbing;
  // Record 4's first vertex is record 3's last, which the line keeps.
  EXPECT_EQ("LINESTRING Z (200 0 0, 250 10 0, 300 0 0, 350 10 0, 400 0 0, 450 10 6, 500 0 7, "
            "550 10 0, 600 0 0)",
            geometry("2:0-5:1", Route_shape_type::true_shape));
  // Up to the record before it, the line is plain.
  EXPECT_EQ("LINESTRING (200 0, 250 10, 300 0, 350 10, 400 0)",
            geometry("2:0-3:1", Route_shape_type::true_shape));
}

// However the shape key hands out its shapes, the builder makes the same
// geometries: shapes lent, shares of the drawn ones, or shares of copies
// made per read, which are gone once the builder lets go of them. Plain
// records, one with heights among them, a single vertex, a point.
TEST_F(Maneuver_geometry_test, shapes_lent_shared_or_copied_per_read_make_the_same_geometry)
{
  auto single = std::make_shared<Geometry::Polyline>();
  single->start_path(300.0, 0.0);
  route.key("SHAPE").shapes[3] = single;
  auto climbing = std::make_shared<Geometry::Polyline>();
  climbing->start_path(Geometry::Point_3D{500, 0, 5});
  climbing->line_to(Geometry::Point_3D{550, 10, 6});
  climbing->line_to(Geometry::Point_3D{600, 0, 7});
  route.key("SHAPE").shapes[5] = climbing;
  using Shape = Route_shape_type;
  const struct {
    const char* span;
    Shape shape;
    // An event at the span's start: its record's first vertex.
    const char* event;
  } spans[] = {
      {"1:0-3:1", Shape::true_shape, "POINT (100 0)"},
      {"2:0-6:1", Shape::true_shape, "POINT (200 0)"},
      {"6:0-7:1", Shape::true_shape, "POINT (600 0)"},
      {"2:0-2:0.5", Shape::true_shape, "POINT (200 0)"},
      {"5:1-5:1", Shape::true_shape, "POINT (500 0)"},
      {"2:0-5:1", Shape::straight_line, "POINT (200 0)"},
      {"4:0-5:1", Shape::straight_line, "POINT (400 0)"},
  };
  Drawn_key& key = route.key("SHAPE");
  for (const auto& s : spans) {
    SCOPED_TRACE(s.span);
    key.shapes_lent = false;
    key.shapes_copied = false;
    const std::string shared = geometry(s.span, s.shape);
    EXPECT_NE("none", shared);
    EXPECT_EQ(s.event, event_geometry(s.span, s.shape));
    key.shapes_lent = true;
    EXPECT_EQ(shared, geometry(s.span, s.shape));
    EXPECT_EQ(s.event, event_geometry(s.span, s.shape));
    key.shapes_lent = false;
    key.shapes_copied = true;
    EXPECT_EQ(shared, geometry(s.span, s.shape));
    EXPECT_EQ(s.event, event_geometry(s.span, s.shape));
  }
  key.shapes_copied = false;
}

TEST_F(Maneuver_geometry_test, records_without_edges_are_passed_over)
{
  // Records 2 and 3 are junctions: a result there starts on record 4.
  route.no_edge(2);
  route.no_edge(3);
  route.key("SHAPE").shapes.erase(2);
  route.key("SHAPE").shapes.erase(3);
  EXPECT_EQ("LINESTRING (400 0, 450 10, 500 0, 550 10, 600 0)",
            geometry("2:0-5:1", Route_shape_type::true_shape));
  EXPECT_EQ("POINT (400 0)", geometry("2:0-2:0", Route_shape_type::true_shape));
  // Junctions inside a result add no vertex.
  EXPECT_EQ("LINESTRING (100 0, 150 10, 200 0, 450 10, 500 0)",
            geometry("1:0-4:1", Route_shape_type::true_shape));

  // No edge record at or after the start: no geometry.
  for (int r = 5; r < record_count; ++r)
    route.no_edge(r);
  route.no_edge(4);
  EXPECT_EQ("none", geometry("4:0-6:1", Route_shape_type::true_shape));
  EXPECT_EQ("none", geometry("5:0-5:0", Route_shape_type::straight_line));
}

TEST_F(Maneuver_geometry_test, a_shape_without_vertices_gives_no_geometry)
{
  route.key("SHAPE").shapes[2] = std::make_shared<Geometry::Polyline>();
  route.key("SHAPE").shapes[5] = std::make_shared<Geometry::Polyline>();
  const std::pair<const char*, Route_shape_type> cases[] = {
      {"2:0-2:0", Route_shape_type::true_shape},
      {"2:1-2:1", Route_shape_type::true_shape},
      {"2:0-4:1", Route_shape_type::true_shape},
      {"2:0-4:1", Route_shape_type::straight_line},
      // Its last record has no vertex to end on.
      {"3:0-5:1", Route_shape_type::straight_line},
  };
  for (const auto& [span, shape] : cases) {
    SCOPED_TRACE(span);
    EXPECT_EQ("none", geometry(span, shape));
  }
  EXPECT_EQ("none", event_geometry("2:0-2:0", Route_shape_type::true_shape));
  EXPECT_EQ("POINT (300 0)", event_geometry("3:0.5-3:0.5", Route_shape_type::true_shape));
  EXPECT_EQ("none", event_geometry("3:0-3:0", Route_shape_type::none));
}

} // namespace

TEST_F(Maneuvers_generator_test, cumulative_lengths_stand_at_each_start_in_any_unit_and_locale)
{
  // Half a mile a record, in metres; the route's start less its first
  // stop's mile. Stops word the maneuvers' cumulative length.
  Drawn_route along{record_count, {"STOP_STAY_TIME"}};
  for (int r = 0; r < record_count; ++r) {
    along.key("SHAPE").shapes[r] = bump(r);
    along.key("CUMULATIVE_LENGTH").doubles[r] = metres_per_mile / 2.0 * r;
  }
  along.stops(0, {0, 1});
  along.key("LENGTH").stop_doubles[0] = metres_per_mile;
  Config::Style with = text_generator_test::make_style();
  with.formatting.groups.clear();
  with.formatting.groups.push_back(std::make_unique<Config::Group>(
      group(Config::Output_group_type::Maneuver, {{String_type::cumulative_length, "Cum"}})));
  const Directions_resources::Language words =
      text_generator_test::make_english({{"Turn", "{turn}"},
                                         {"Depart", "{depart}"},
                                         {"Arrive", "{arrive}"},
                                         {"Cum", "#CumulativeDistance"}});
  // A generator of its own: a style without a stop group keeps the stop
  // texts of the style before.
  Directions_maneuvers_generator worder;
  worder.set_style(with, words);
  const auto word = [&](Distance_units distance) {
    Recognition_results lists(record_count);
    lists[0].push_back(result("S route_start 0:0-0:0 mt=18 stop_index=0", "Depart"));
    lists[1].push_back(result("T maneuver 1:0-3:0 turn=90", "Turn"));
    // Within record 3: its start's cumulative length.
    lists[3].push_back(result("T maneuver 3:0.5-5:0 turn=270", "Turn"));
    lists[5].push_back(result("S stop_arrive 5:0-5:0 mt=1 stop_index=1", "Arrive"));
    const Recognition_data& data = along.data();
    const Maneuver_geometry_builder builder(data, Route_shape_type::true_shape, nullptr, nullptr);
    const auto maneuvers = worder.generate(data, distance, Units::unknown, Units::meters, false,
                                           false, builder, lists);
    std::vector<std::string> texts;
    for (const auto& maneuver : maneuvers)
      texts.push_back(strings_text(maneuver.m_strings));
    return texts;
  };
  using Texts = std::vector<std::string>;
  EXPECT_EQ((Texts{"depart:depart cumulative:-1.0 mi", "general:turn cumulative:0.5 mi",
                   "general:turn cumulative:1.5 mi", "arrive:arrive cumulative:2.5 mi"}),
            word(Distance_units::miles));
  EXPECT_EQ((Texts{"depart:depart cumulative:-1.6 km", "general:turn cumulative:0.8 km",
                   "general:turn cumulative:2.4 km", "arrive:arrive cumulative:4 km"}),
            word(Distance_units::kilometers));
  // Under a global locale of its own, the token words the numbers.
  const std::optional<std::locale> comma = text_generator_test::decimal_comma_locale();
  if (!comma)
    GTEST_SKIP() << "no decimal-comma locale";
  const text_generator_test::Classic_global_locale_again classic_again;
  std::locale::global(*comma);
  EXPECT_EQ((Texts{"depart:depart cumulative:-1,0 mi", "general:turn cumulative:0,5 mi",
                   "general:turn cumulative:1,5 mi", "arrive:arrive cumulative:2,5 mi"}),
            word(Distance_units::miles));
}
