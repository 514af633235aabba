// The measure shapes against the trees they stand for: every template is
// built by the factory and worded both ways (the shape's text appended
// and laid out in room), over values around each
// decision (a count of none, a minute rounding into the hour, a number
// that rounds its decimal away) and every output unit, and the two texts
// and successes must agree. A shape that words one case differently from
// its tree changes a maneuver's text.
#include "text_measure_shape.h"

#include "text_generator_factory.h"
#include "text_generator_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace text_generator_test;

class Measure_shapes : public ::testing::Test, protected Route_data {
protected:
  // The template's tree, over a language whose strings extra overrides.
  Text_generator_ptr build(const std::string& rule,
                           std::vector<std::pair<std::string, std::string>> extra = {})
  {
    extra.emplace_back("T", rule);
    // The factory reads its language where it stands.
    languages.push_back(
        std::make_unique<Directions_resources::Language>(make_english(std::move(extra))));
    factories.push_back(std::make_unique<Text_generator_factory>(style, *languages.back()));
    return factories.back()->create("T", set.data());
  }

  // Both ways over every value and output unit, in miles and in metres.
  void expect_alike(const Text_generator_ptr& tree, const Measure_shape& shape,
                    const std::string& rule)
  {
    const Distance_units outputs[] = {Distance_units::miles, Distance_units::kilometers,
                                      Distance_units::meters, Distance_units::feet};
    for (const Attribute_units length : {Attribute_units::miles, Attribute_units::meters})
      for (const Distance_units output : outputs)
        for (const double value : values) {
          Units units;
          units.distance = output;
          units.length = length;
          auto result = make_result(0, 0.0, 0, 1.0);
          const Generated expected = generate(*tree, result, set.data(), units, {value});
          Text_generator::Context context(result, set.data(), units.distance, units.time,
                                          units.length, false, false);
          std::string text = "before ";
          const bool ok = shape.append(value, context, text);
          EXPECT_EQ(text, "before " + expected.text)
              << rule << " at " << value << ", unit " << static_cast<int>(output);
          EXPECT_EQ(ok, expected.ok)
              << rule << " at " << value << ", unit " << static_cast<int>(output);
          // Laid out in room, as the summary's steps and the measure
          // tokens write it, where the shape does not turn it away.
          char room[Measure_shape::s_room];
          const std::size_t size = shape.write(value, context, room);
          if (size == Measure_shape::s_not_written)
            continue;
          ++written;
          EXPECT_TRUE(expected.ok) << rule << " at " << value;
          EXPECT_EQ(std::string(room, size), expected.text)
              << rule << " at " << value << ", unit " << static_cast<int>(output);
        }
  }

  // How many texts write laid out in room.
  std::size_t written = 0;

  static constexpr double values[] = {
      0.0,    0.04,  0.05,    0.0999, 0.1,    2.94,   2.96, 29.999,  30.0,  59.4, 59.6, 60.0, 89.0,
      569.99, 570.0, 3499.99, 3500.0, 3599.0, 3600.0, 5400, 86399.0, -90.0, 1e9,  1e15, -0.0, NAN};
  Directions_configuration::Style style = make_style();
  std::vector<std::unique_ptr<Directions_resources::Language>> languages;
  std::vector<std::unique_ptr<Text_generator_factory>> factories;
};

TEST_F(Measure_shapes, word_every_measure_template_as_its_tree_does)
{
  const char* const rules[] = {
      // The built-in lengths and times.
      "#Distance(1) ({ } #DistanceUnits)",
      "{< } #MinDistance(1) ({ } #DistanceUnits)",
      "#Select(#Distance(1), {0}) ({ } #DistanceUnits)",
      "(#TotalHours(0) { hr }) (#RoundedMinutesOfHour(0) { min})",
      "{< 1 min}",
      // Groups that may fall silent or fail, and selections that may not
      // take their first text.
      "#TotalHours(0)",
      "{about } #RoundedMinutesOfHour(0) { min}",
      "({at } #TotalHours(0) {:} #RoundedMinutesOfHour(0))",
      "@@Hours {and} (#RoundedMinutesOfHour(0))",
      "(@@Hours) {!}",
      "#Select(#TotalHours(0), {no hours})",
      "#Select(#TotalHours(0), (#RoundedMinutesOfHour(0)))",
      "#Select(#RoundedMinutesOfHour(0), #Distance(1))",
      "(({ } #DistanceUnits) { per hour})",
      // Texts laid out in room of their own: constants at and past the
      // length copied whole, and more pieces than the room holds.
      "{sixteen letters!} #Distance(1) {sixteen letters!}",
      "{seventeen letters} #Distance(1) ({ } #DistanceUnits) {seventeen letters}",
      "(#TotalHours(0) { hours, and more }) (#RoundedMinutesOfHour(0) {sixteen letters!})",
      "({seventeen letters} #TotalHours(0)) {:} #RoundedMinutesOfHour(0)",
      "#Distance(1) {, } #Distance(1) {, } #Distance(1) {, } #Distance(1) {, } #Distance(1) {, }",
  };
  for (const char* rule : rules) {
    const Text_generator_ptr tree = build(rule, {{"Hours", "#TotalHours(0) { hr }"}});
    const auto shape = Measure_shape::compile(tree);
    ASSERT_NE(shape, nullptr) << rule;
    written = 0;
    expect_alike(tree, *shape, rule);
    // The built-in lengths and times are written in room for every value
    // and unit, but a length too large for the quick arithmetic (1e15 in
    // most units) and NaN, which take the general path.
    if (rule == rules[0] || rule == rules[1]) {
      EXPECT_GE(written, 2 * 4 * (std::size(values) - 2)) << rule;
    } else if (rule == rules[3]) {
      EXPECT_EQ(written, 2 * 4 * std::size(values)) << rule;
    }
  }
}

TEST_F(Measure_shapes, unit_names_that_are_missing_or_read_more_than_constants)
{
  // An output unit the style does not name leaves the unit token silent,
  // which fails it, and with it its group.
  ASSERT_EQ(style.formatting.units.back().id, Attribute_units::feet);
  style.formatting.units.pop_back();
  for (const char* rule : {"#Distance(1) ({ } #DistanceUnits) {.}", "#Distance(1) #DistanceUnits",
                           "#Select(#DistanceUnits, {no unit})"}) {
    const auto tree = build(rule);
    const auto shape = Measure_shape::compile(tree);
    ASSERT_NE(shape, nullptr) << rule;
    expect_alike(tree, *shape, rule);
  }
  // A unit named by a number is no constant name: the tree words it.
  EXPECT_EQ(Measure_shape::compile(build("#Distance(1) ({ } #DistanceUnits)",
                                         {{"UnitKilometerNeutral", "#Distance(1)"}})),
            nullptr);
}

TEST_F(Measure_shapes, templates_with_other_tokens_have_no_shape)
{
  for (const char* rule : {"#Days(0) { d}", "#Sign", "{on } @@Names", "#ItemLength"})
    EXPECT_EQ(Measure_shape::compile(build(rule)), nullptr) << rule;
  EXPECT_EQ(Measure_shape::compile(nullptr), nullptr);
}

} // namespace
