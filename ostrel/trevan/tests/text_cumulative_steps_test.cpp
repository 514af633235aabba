// The cumulative length's steps against the token they stand for: which
// templates they take, and for those, over lengths around the rounding,
// positions within a record, the route's start less its first stop, every
// output unit and both kinds of global locale, the same text as the token.
// A step that writes one case differently changes a maneuver's cumulative
// length, and one that writes where the token must word it a number's
// point or its digits.
#include "text_cumulative_steps.h"

#include "directions_configuration.h"
#include "directions_resources.h"
#include "embedded_resources.h"
#include "text_generator_factory.h"
#include "text_generator_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace text_generator_test;
using Result_type = Recognition_result::Result_type;

class Cumulative_steps_test : public ::testing::Test,
                              protected Route_data,
                              protected Kept_factories {
protected:
  // What a runner runs of the template: its innermost single item.
  static const Text_generator& item_of(const Text_generator& tree)
  {
    const Text_generator* item = &tree;
    while (const Text_generator* inner = single_item_of(*item))
      item = inner;
    return *item;
  }

  // The steps against the token over the grid below. Where the steps
  // write nothing the token words the text; they must write whenever the
  // number takes the quick path.
  void expect_alike(const Text_generator& token, const Cumulative_steps& steps,
                    const std::string& rule)
  {
    // Around the decimal's rounding, past a thousand, below zero (the
    // first stop's length taken off), and past the quick arithmetic.
    const double lengths[] = {0.0, 0.04, 0.05, 0.95, 0.96, 12.34, 1234.5, -0.025, -3.2, 1e10, NAN};
    struct Position {
      int record;
      double feature;
      Result_type type;
    };
    // A fraction that truncates to the record before, a whole one, and
    // the route's start.
    const Position positions[] = {{2, 0.0, Result_type::maneuver},
                                  {1, 0.999, Result_type::maneuver},
                                  {1, 1.0, Result_type::maneuver},
                                  {0, 0.5, Result_type::route_start}};
    const Distance_units outputs[] = {Distance_units::miles, Distance_units::kilometers,
                                      Distance_units::meters, Distance_units::feet};
    stops.int_lists = {{0, {1}}};
    length.stop_doubles = {{1, 0.25}};
    Text_generator::Context::Result_room room;
    for (const double value : lengths)
      for (const Position& position : positions)
        for (const Attribute_units length_unit : {Attribute_units::miles, Attribute_units::meters})
          for (const Distance_units output : outputs)
            for (const bool classic : {true, false}) {
              cumulative.doubles = {{0, value}, {1, value * 0.5}, {2, value}};
              auto result = make_result(position.record, position.feature, 3, 0.0, position.type);
              Units units;
              units.distance = output;
              units.length = length_unit;
              const std::string where =
                  rule + " at " + std::to_string(value) + ", record " +
                  std::to_string(position.record) + '+' + std::to_string(position.feature) +
                  ", units " + std::to_string(static_cast<int>(output)) + '/' +
                  std::to_string(static_cast<int>(length_unit)) + (classic ? "" : ", comma");
              Text_generator::Context context(result, set.data(), units.distance, units.time,
                                              units.length, false, false, room, classic);
              std::string expected;
              ASSERT_TRUE(token.generate(context, expected)) << where;
              char written[Cumulative_steps::s_room];
              const std::size_t size = steps.write(context, written);
              if (classic && std::isfinite(value) && std::fabs(value) < 1e6) {
                EXPECT_EQ(std::string(written, size), expected) << where;
              } else if (size != 0) {
                EXPECT_EQ(std::string(written, size), expected) << where;
              }
              if (!classic) {
                EXPECT_EQ(size, 0u) << where << ": another locale's numbers";
              }
            }
  }

  // The template "#CumulativeDistance" over the cumulative length's own
  // text, and its steps.
  std::pair<const Text_generator*, std::unique_ptr<Cumulative_steps>>
  stepped(const std::string& text)
  {
    Text_generator_factory& made =
        factory({{"T", "#CumulativeDistance"}, {"CumulativeDistanceLong", text}});
    trees.push_back(made.create("T", set.data()));
    const Text_generator& item = item_of(*trees.back());
    return {&item, Cumulative_steps::of(item)};
  }

  std::vector<Text_generator_ptr> trees;
};

TEST_F(Cumulative_steps_test, texts_of_one_length_between_constants_write_what_the_token_words)
{
  const char* const texts[] = {
      "#Select(#Distance(1), {0}) ({ } #DistanceUnits)",
      // Constants on both sides, a constant joined to the unit's name, the
      // number alone, and the number as given.
      "{at } #Distance(1) { } #DistanceUnits {.}",
      "{km } (#Distance(1) {/} #DistanceUnits)",
      "#Distance(1)",
      "{~} #MinDistance(1)",
  };
  for (const char* text : texts) {
    const auto [token, steps] = stepped(text);
    ASSERT_NE(steps, nullptr) << text;
    expect_alike(*token, *steps, text);
  }
}

TEST_F(Cumulative_steps_test, templates_of_any_other_form_are_left_to_the_token)
{
  const char* const texts[] = {
      // Two numbers, a count that may be none, a constant too long for the
      // room, a token that is no number.
      "#Distance(1) { / } #Distance(1)",
      "(#TotalHours(0) { hr })",
      "{from the very start of this long route, as the road signs count it: } #Distance(1)",
      "#Distance(1) { } NAME",
  };
  for (const char* text : texts)
    EXPECT_EQ(stepped(text).second, nullptr) << text;
  // Only the token itself: a template around it, or another measure.
  Text_generator_factory& made =
      factory({{"T", "{at } #CumulativeDistance"}, {"L", "#ItemLength"}});
  for (const char* id : {"T", "L"}) {
    trees.push_back(made.create(id, set.data()));
    EXPECT_EQ(Cumulative_steps::of(item_of(*trees.back())), nullptr) << id;
  }
}

TEST_F(Cumulative_steps_test, every_built_in_cumulative_length_is_stepped_and_writes_as_its_token)
{
  // Each style's maneuver cumulative length in each of its languages: its
  // unit names and forms.
  for (const auto& [style_id, folder] : built_in_styles) {
    const auto built_in = Directions_configuration::create_by_id(style_id);
    ASSERT_NE(built_in, nullptr) << style_id;
    const std::string cumulative_id =
        maneuver_string_id(*built_in, Route_result::Direction_string_type::cumulative_length);
    ASSERT_FALSE(cumulative_id.empty()) << style_id;
    const int languages_seen =
        for_each_language_of(folder, [&](const std::string& path, const std::string& words) {
          Text_generator_factory& made =
              factory(std::move(*Directions_resources::load_from_string(words)), *built_in);
          trees.push_back(made.create(cumulative_id, set.data()));
          const Text_generator& token = item_of(*trees.back());
          const auto steps = Cumulative_steps::of(token);
          ASSERT_NE(steps, nullptr) << path;
          expect_alike(token, *steps, path);
        });
    EXPECT_EQ(languages_seen, 17) << style_id;
  }
}

} // namespace
