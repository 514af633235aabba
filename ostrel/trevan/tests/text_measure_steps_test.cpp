// The summary's steps against the trees they stand for: which templates
// they take, and for those, over lengths and times around the thresholds
// and under every output unit, the same text and success as the tree, with
// each measure's place in it being that measure's own text. A step that
// words one case differently changes a maneuver's summary, and a wrong
// place its length or time text.
#include "text_measure_steps.h"

#include "directions_configuration.h"
#include "directions_resources.h"
#include "embedded_resources.h"
#include "text_generator_factory.h"
#include "text_generator_fixture.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace text_generator_test;

class Measure_steps_test : public ::testing::Test, protected Route_data, protected Kept_factories {
protected:
  // The steps against the tree over every unit and measure below; length
  // and time give each measure's own text.
  void expect_alike(const Text_generator& tree, const Measure_steps& steps,
                    const Text_generator& length, const Text_generator& time,
                    const std::string& rule)
  {
    struct Measure {
      double length, time;
    };
    // Nothing, below the length threshold and under a minute, around a
    // rounding, and past an hour and a day.
    const Measure measures[] = {{0.0, 0.0},   {0.04, 0.2},   {0.0999, 0.5},     {2.94, 59.6},
                                {2.96, 90.0}, {30.0, 3599.}, {1234.5, 86399.0}, {1e7, 1e6}};
    const Attribute_units times[] = {Attribute_units::minutes, Attribute_units::hours,
                                     Attribute_units::unknown};
    const Distance_units outputs[] = {Distance_units::miles, Distance_units::kilometers,
                                      Distance_units::meters, Distance_units::feet};
    for (const Attribute_units length_unit : {Attribute_units::miles, Attribute_units::meters})
      for (const Attribute_units time_unit : times)
        for (const Distance_units output : outputs)
          for (const Measure& measure : measures) {
            this->length.doubles = {{0, measure.length}};
            this->time.doubles = {{0, measure.time}};
            Units units;
            units.distance = output;
            units.time = time_unit;
            units.length = length_unit;
            const std::string where = rule + " at " + std::to_string(measure.length) + ", " +
                                      std::to_string(measure.time) + " in units " +
                                      std::to_string(static_cast<int>(output)) + '/' +
                                      std::to_string(static_cast<int>(time_unit)) + '/' +
                                      std::to_string(static_cast<int>(length_unit));
            auto result = make_result(0, 0.0, 0, 1.0);
            const Generated expected = generate(tree, result, set.data(), units);
            const Generated length_text = generate(length, result, set.data(), units);
            const Generated time_text = generate(time, result, set.data(), units);
            Text_generator::Context context(result, set.data(), units.distance, units.time,
                                            units.length, false, false);
            std::string text;
            Measure_steps::Spans spans;
            const bool ok = steps.run(context, text, spans);
            EXPECT_EQ(text, expected.text) << where;
            EXPECT_EQ(ok, expected.ok) << where;
            if (steps.length_token() != nullptr) {
              EXPECT_EQ(text.substr(spans.length.start, spans.length.size), length_text.text)
                  << where;
            }
            if (steps.time_token() != nullptr) {
              EXPECT_EQ(text.substr(spans.time.start, spans.time.size), time_text.text) << where;
            }
          }
  }
};

TEST_F(Measure_steps_test, templates_of_constants_and_measure_groups_word_as_their_trees)
{
  const char* const rules[] = {
      "{Drive} ({ } #ItemLength) ({ ~ } #ItemTime)",
      // The time first, constants after a measure and between the groups,
      // a group's constants by reference.
      "({about } #ItemTime { in all}) {, } ({over } #ItemLength {.}) {!}",
      "(#ItemLength) @Time",
      // One measure, or none.
      "{walk } (#ItemTime)",
      "{go}",
  };
  for (const char* rule : rules) {
    Text_generator_factory& made = factory(
        {{"T", rule}, {"L", "#ItemLength"}, {"M", "#ItemTime"}, {"Time", "{ ~ } #ItemTime"}});
    const Text_generator_ptr tree = made.create("T", set.data());
    const auto steps = Measure_steps::of(*tree);
    ASSERT_NE(steps, nullptr) << rule;
    expect_alike(*tree, *steps, *made.create("L", set.data()), *made.create("M", set.data()), rule);
  }
  // A summary that restricts empty text fails where both measures are
  // silent, as its tree does: with the fixture's words a length of nothing
  // still says "< 0.1 mi", so a short length that says nothing is given
  // too, and at no length without time units both are silent.
  for (const bool quiet_short_length : {false, true}) {
    std::vector<std::pair<std::string, std::string>> words = {
        {"T", "@@Both"},
        {"Both", "({ } #ItemLength) ({ ~ } #ItemTime)"},
        {"L", "#ItemLength"},
        {"M", "#ItemTime"}};
    if (quiet_short_length)
      words.emplace_back("DistanceShort", "#TotalTimeStart");
    Text_generator_factory& made = factory(words);
    const Text_generator_ptr whole = made.create("T", set.data());
    const Text_generator* restricted = single_item_of(*whole);
    ASSERT_NE(restricted, nullptr);
    const auto steps = Measure_steps::of(*restricted);
    ASSERT_NE(steps, nullptr);
    if (quiet_short_length) {
      length.doubles = {{0, 0.0}};
      time.doubles = {{0, 0.0}};
      Units units;
      units.distance = Distance_units::miles;
      units.time = Attribute_units::unknown;
      units.length = Attribute_units::miles;
      auto result = make_result(0, 0.0, 0, 1.0);
      ASSERT_FALSE(generate(*restricted, result, set.data(), units).ok)
          << "the grid below reaches a silent summary";
    }
    expect_alike(*restricted, *steps, *made.create("L", set.data()), *made.create("M", set.data()),
                 quiet_short_length ? "@@Both, short length silent" : "@@Both");
  }
}

TEST_F(Measure_steps_test, long_constants_text_before_and_other_locales_word_as_the_tree)
{
  // Constants longer than the short copies, constants too long for the
  // room the text is laid out in, and numbers of a global locale other
  // than the classic one (which leave the text to the tokens after a
  // measure was written): each summary is appended after the text there,
  // as the tree words it, and its measures stand where it says.
  const std::string endless(600, 'x');
  const std::string rules[] = {
      "({The drive is about } #ItemLength { long, more or less}) ({, taking } #ItemTime { all in "
      "all})",
      "{Drive} ({ } #ItemLength) ({ ~ } #ItemTime)",
      "({" + endless + "} #ItemLength) ({ ~ } #ItemTime {" + endless + "})",
      // The time first: under the other locale the length leaves the text
      // to the tokens after the time was written into the room.
      "({About } #ItemTime) ({ over } #ItemLength)",
  };
  const std::string before = "Earlier text. ";
  Text_generator::Context::Result_room room;
  // How often the text was laid out in the caller's room, and how often
  // it was turned away to the appending way.
  int laid_out = 0;
  int turned_away = 0;
  for (const std::string& rule : rules) {
    Text_generator_factory& made = factory({{"T", rule}, {"L", "#ItemLength"}, {"M", "#ItemTime"}});
    const Text_generator_ptr tree = made.create("T", set.data());
    const auto steps = Measure_steps::of(*tree);
    ASSERT_NE(steps, nullptr) << rule;
    for (const double metres : {0.0, 12.5, 4000.0})
      for (const double seconds : {0.0, 30.0, 5000.0})
        for (const bool classic : {true, false}) {
          length.doubles = {{0, metres}};
          time.doubles = {{0, seconds}};
          Units units;
          units.distance = Distance_units::kilometers;
          units.time = Attribute_units::minutes;
          units.length = Attribute_units::meters;
          const std::string where = rule.substr(0, 40) + " at " + std::to_string(metres) + ", " +
                                    std::to_string(seconds) + (classic ? "" : ", other locale");
          auto result = make_result(0, 0.0, 0, 1.0);
          const Generated expected = generate(*tree, result, set.data(), units);
          const Generated length_text =
              generate(*made.create("L", set.data()), result, set.data(), units);
          const Generated time_text =
              generate(*made.create("M", set.data()), result, set.data(), units);
          // The machine's global locale is the classic one: the tokens'
          // other path words the same numbers.
          Text_generator::Context context(result, set.data(), units.distance, units.time,
                                          units.length, false, false, room, classic);
          std::string text = before;
          Measure_steps::Spans spans;
          const bool ok = steps->run(context, text, spans);
          EXPECT_EQ(text, before + expected.text) << where;
          EXPECT_EQ(ok, expected.ok) << where;
          EXPECT_EQ(text.substr(before.size() + spans.length.start, spans.length.size),
                    length_text.text)
              << where;
          EXPECT_EQ(text.substr(before.size() + spans.time.start, spans.time.size), time_text.text)
              << where;
          // The same text laid out in a room of the caller's, or turned
          // away to the appending way, which then words it.
          Text_generator::Context again(result, set.data(), units.distance, units.time,
                                        units.length, false, false, room, classic);
          char laid[Measure_steps::s_room];
          Measure_steps::Spans laid_spans;
          const std::size_t size = steps->write(again, laid, laid_spans);
          std::string written;
          if (size == Measure_steps::s_not_written) {
            ++turned_away;
            EXPECT_EQ(steps->append_text(again, written, laid_spans), expected.ok) << where;
          } else {
            ++laid_out;
            written.assign(laid, size);
          }
          EXPECT_EQ(written, expected.text) << where;
          EXPECT_EQ(written.substr(laid_spans.length.start, laid_spans.length.size),
                    length_text.text)
              << where;
          EXPECT_EQ(written.substr(laid_spans.time.start, laid_spans.time.size), time_text.text)
              << where;
        }
  }
  EXPECT_GT(laid_out, 0);
  EXPECT_GT(turned_away, 0);
}

TEST_F(Measure_steps_test, one_steps_object_words_and_throws_as_the_tree_as_its_units_change)
{
  // The steps find their measures' forms once for a set of units and keep
  // them while the units stay: here each run changes one unit of the last
  // (the length units, the time units or the output unit), among them
  // units a length cannot be taken into or out of. Each run's text and
  // measures' places, or the message thrown, are the tree's. The common
  // summary, a summary of another form, and one whose standard length is
  // a constant (so that only the threshold's conversion can throw).
  struct Run {
    Distance_units distance;
    Attribute_units length;
    Attribute_units time;
  };
  const auto no_unit = static_cast<Distance_units>(7);
  const Run runs[] = {
      {Distance_units::miles, Attribute_units::miles, Attribute_units::minutes},
      {Distance_units::miles, Attribute_units::meters, Attribute_units::minutes},
      {Distance_units::miles, Attribute_units::meters, Attribute_units::hours},
      {Distance_units::kilometers, Attribute_units::meters, Attribute_units::hours},
      {Distance_units::kilometers, Attribute_units::meters, Attribute_units::unknown},
      {Distance_units::kilometers, Attribute_units::feet, Attribute_units::unknown},
      {Distance_units::kilometers, Attribute_units::minutes, Attribute_units::unknown},
      {Distance_units::kilometers, Attribute_units::feet, Attribute_units::unknown},
      {Distance_units::kilometers, Attribute_units::decimal_degrees, Attribute_units::unknown},
      {Distance_units::kilometers, Attribute_units::decimal_degrees, Attribute_units::minutes},
      {Distance_units::kilometers, Attribute_units::unknown, Attribute_units::minutes},
      {Distance_units::kilometers, Attribute_units::feet, Attribute_units::minutes},
      {no_unit, Attribute_units::feet, Attribute_units::minutes},
      {Distance_units::meters, Attribute_units::feet, Attribute_units::minutes},
      {Distance_units::meters, Attribute_units::miles, Attribute_units::minutes},
      {Distance_units::miles, Attribute_units::miles, Attribute_units::minutes},
  };
  // And the common summary of a length with no text below its threshold
  // (as the navigation style's), whose conversion alone can throw.
  struct Form {
    const char* summary;
    const char* standard_length;
    bool below_text;
  };
  const Form forms[] = {
      {"{Drive} ({ } #ItemLength) ({ ~ } #ItemTime)", nullptr, true},
      {"({ } #ItemLength) {x} ({ ~ } #ItemTime) {end}", nullptr, true},
      {"{Drive} ({ } #ItemLength) ({ ~ } #ItemTime)", "{far}", true},
      {"{Drive} ({ } #ItemLength) ({ ~ } #ItemTime)", nullptr, false},
  };
  Directions_configuration::Style without_below = make_style();
  for (auto& token : without_below.system_tokens)
    if (token.id == "ItemLength")
      token =
          system_token("ItemLength", {},
                       {{Directions_configuration::Token_resource_key::Standard, "DistanceLong"}});
  // Lengths and times below and above their thresholds, one just inside
  // the length threshold's margin (0.1 mi less 0.00001), and past an hour.
  const double lengths[] = {0.0, 0.099995, 20.0, 30000.0};
  const double times[] = {0.0, 100.0, 4000.0};
  const auto outcome = [](const std::function<std::string()>& word) {
    try {
      return word();
    } catch (const std::exception& error) {
      return std::string("threw ") + error.what();
    }
  };
  for (const Form& form : forms) {
    std::vector<std::pair<std::string, std::string>> words = {
        {"T", form.summary}, {"L", "#ItemLength"}, {"M", "#ItemTime"}};
    if (form.standard_length != nullptr)
      words.emplace_back("DistanceLong", form.standard_length);
    Text_generator_factory& made =
        form.below_text ? factory(words) : factory(make_english(words), without_below);
    const Text_generator_ptr tree = made.create("T", set.data());
    const Text_generator_ptr length_tree = made.create("L", set.data());
    const Text_generator_ptr time_tree = made.create("M", set.data());
    const auto steps = Measure_steps::of(*tree);
    ASSERT_NE(steps, nullptr) << form.summary;
    for (const Run& run : runs)
      for (const double length_value : lengths)
        for (const double time_value : times) {
          length.doubles = {{0, length_value}};
          time.doubles = {{0, time_value}};
          Units units;
          units.distance = run.distance;
          units.length = run.length;
          units.time = run.time;
          const std::string where = std::string(form.summary) + " at " +
                                    std::to_string(length_value) + ", " +
                                    std::to_string(time_value) + " in units " +
                                    std::to_string(static_cast<int>(run.distance)) + '/' +
                                    std::to_string(static_cast<int>(run.time)) + '/' +
                                    std::to_string(static_cast<int>(run.length));
          auto result = make_result(0, 0.0, 0, 1.0);
          const std::string expected = outcome([&] {
            const Generated whole = generate(*tree, result, set.data(), units);
            return (whole.ok ? "ok " : "failed ") + whole.text + " [" +
                   generate(*length_tree, result, set.data(), units).text + "] [" +
                   generate(*time_tree, result, set.data(), units).text + "]";
          });
          const std::string stepped = outcome([&] {
            Text_generator::Context context(result, set.data(), units.distance, units.time,
                                            units.length, false, false);
            std::string text;
            Measure_steps::Spans spans;
            const bool ok = steps->run(context, text, spans);
            return (ok ? "ok " : "failed ") + text + " [" +
                   text.substr(spans.length.start, spans.length.size) + "] [" +
                   text.substr(spans.time.start, spans.time.size) + "]";
          });
          EXPECT_EQ(stepped, expected) << where;
        }
  }
}

TEST_F(Measure_steps_test, templates_holding_anything_else_are_left_to_their_trees)
{
  const char* const rules[] = {
      // A measure outside a group counts for the template's silence.
      "{Drive } #ItemLength ({ ~ } #ItemTime)",
      // A group that fails on a silent measure wipes the whole text.
      "{Drive} @@Length ({ ~ } #ItemTime)",
      // Two measures in a group, one measure twice.
      "{Drive} ({ } #ItemLength { ~ } #ItemTime)",
      "({ } #ItemLength) ({ } #ItemLength)",
      // Other tokens, alone or beside a measure, and nested groups.
      "{at } ({ } #CumulativeDistance)",
      "({ } #ItemLength) ({ on } NAME)",
      "(({ } #ItemLength)) ({ ~ } #ItemTime)",
      "({Drive} ({ } #ItemLength) ({ ~ } #ItemTime))",
  };
  for (const char* rule : rules) {
    Text_generator_factory& made = factory({{"T", rule}, {"Length", "{ } #ItemLength"}});
    const Text_generator_ptr tree = made.create("T", set.data());
    EXPECT_EQ(Measure_steps::of(*tree), nullptr) << rule;
  }
}

TEST_F(Measure_steps_test, every_built_in_summary_is_stepped_and_words_as_its_tree)
{
  // Each style's maneuver summary in each of its languages: their own
  // thresholds ("< 0.1 km"), unit names and hour and minute forms.
  for (const auto& [style_id, folder] : built_in_styles) {
    const auto built_in = Directions_configuration::create_by_id(style_id);
    ASSERT_NE(built_in, nullptr) << style_id;
    const std::string summary =
        maneuver_string_id(*built_in, Route_result::Direction_string_type::summary);
    ASSERT_FALSE(summary.empty()) << style_id;
    const int languages_seen =
        for_each_language_of(folder, [&](const std::string& path, const std::string& words) {
          Directions_resources::Language language =
              std::move(*Directions_resources::load_from_string(words));
          language.strings.insert(language.strings.begin(),
                                  {{"LengthAlone", "#ItemLength"}, {"TimeAlone", "#ItemTime"}});
          Text_generator_factory& made = factory(std::move(language), *built_in);
          const Text_generator_ptr tree = made.create(summary, set.data());
          const auto steps = Measure_steps::of(*tree);
          ASSERT_NE(steps, nullptr) << path;
          EXPECT_NE(steps->length_token(), nullptr) << path;
          EXPECT_NE(steps->time_token(), nullptr) << path;
          expect_alike(*tree, *steps, *made.create("LengthAlone", set.data()),
                       *made.create("TimeAlone", set.data()), path);
        });
    EXPECT_EQ(languages_seen, 17) << style_id;
  }
}

} // namespace
