// The directions generator over legs solved on Walks_ND: what each
// execute loads and rebuilds (counted through the generator's build
// counts), the errors it reports and the state it keeps after them, and
// the heading it carries from one leg to the next.
#include "support/generated_networks.h"

#include "directions_generator.h"
#include "embedded_resources.h"

#include "trevan/trevan_exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace generated_networks;
namespace trevan = Wexo_ostrel::Trevan;
using trevan::Directions_generator;
using trevan::Exception_value;
using trevan::Solve_code;
using trevan::Trevan_exception;
using Counts = Directions_generator::Build_counts;

std::string language_text(const std::string& folder)
{
  return std::string(*trevan::find_embedded_resource(":/routing/res/tn/" + folder + "/en.json"));
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
  const auto at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

void expect_counts(const Counts& expected, const Counts& counts)
{
  EXPECT_EQ(expected.languages_parsed, counts.languages_parsed);
  EXPECT_EQ(expected.styles_created, counts.styles_created);
  EXPECT_EQ(expected.maneuvers_set_style, counts.maneuvers_set_style);
  EXPECT_EQ(expected.launcher_set_style, counts.launcher_set_style);
}

// The exception an execute ends with, or none.
std::optional<Trevan_exception> failure_of(const std::function<void()>& run)
{
  try {
    run();
  } catch (const Trevan_exception& error) {
    return error;
  }
  return std::nullopt;
}

class Directions_generator_test : public Generated_networks_test {
protected:
  void SetUp() override
  {
    Generated_networks_test::SetUp();
    leg_ = solve(directions_settings());
  }

  static trevan::Route_settings directions_settings()
  {
    trevan::Route_settings settings = leg_settings(on_edge(1, 0.5), on_edge(5, 0.5));
    settings.m_return_directions = true;
    return settings;
  }

  std::vector<trevan::Route_result::Direction_maneuver>
  execute(Directions_generator& generator, const trevan::Route_settings& settings) const
  {
    return generator.execute(*leg_.traversal, 0, 1, {0, 1}, settings);
  }

  Solved_leg leg_;
};

TEST_F(Directions_generator_test, directions_off_touch_nothing)
{
  Directions_generator generator(walks_, "");
  trevan::Route_settings settings = directions_settings();
  settings.m_return_directions = false;
  EXPECT_TRUE(execute(generator, settings).empty());
  expect_counts({}, generator.get_build_counts());
}

TEST_F(Directions_generator_test, no_language_is_an_empty_content)
{
  const auto expect_empty_content = [](const std::optional<Trevan_exception>& error) {
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(Exception_value::invalid_route_settings, error->m_value);
    EXPECT_STREQ("JSON-content is empty.", error->what());
    EXPECT_EQ((std::vector<trevan::Solve_condition>{{Solve_code::invalid_directions_language, {}}}),
              error->m_conditions);
  };
  Directions_generator generator(walks_, "");
  expect_empty_content(failure_of([&] { execute(generator, directions_settings()); }));
  expect_empty_content(failure_of([&] { generator.set_directions_json_content(""); }));
  // A text without any language, with none loaded before.
  Directions_generator empty(walks_, R"({"directions": {"settings": []}})");
  expect_empty_content(failure_of([&] { execute(empty, directions_settings()); }));
}

TEST_F(Directions_generator_test, rebuilds_only_what_a_change_needs)
{
  Directions_generator generator(walks_, language_text("desktop"));
  const trevan::Route_settings settings = directions_settings();
  EXPECT_FALSE(execute(generator, settings).empty());
  expect_counts({1, 1, 1, 1}, generator.get_build_counts());
  EXPECT_EQ("en", generator.get_directions_language());
  EXPECT_EQ("TN Desktop", generator.get_directions_style());

  // Nothing new: nothing parsed, nothing rebuilt.
  const auto first = execute(generator, settings);
  expect_counts({1, 1, 1, 1}, generator.get_build_counts());

  // The same text again is parsed again, and nothing is rebuilt.
  generator.set_directions_json_content(language_text("desktop"));
  EXPECT_EQ(first.size(), execute(generator, settings).size());
  expect_counts({2, 1, 1, 1}, generator.get_build_counts());

  // A language of another style: style, evaluators, landmarks and both
  // set_style calls again.
  generator.set_directions_json_content(language_text("navigation"));
  EXPECT_FALSE(execute(generator, settings).empty());
  expect_counts({3, 2, 2, 2}, generator.get_build_counts());
  EXPECT_EQ("TN Navigation", generator.get_directions_style());

  // Another directions time attribute only: the style is built again.
  trevan::Route_settings untimed = settings;
  untimed.m_directions_time_attribute_name.clear();
  execute(generator, untimed);
  expect_counts({3, 3, 3, 3}, generator.get_build_counts());
  execute(generator, untimed);
  expect_counts({3, 3, 3, 3}, generator.get_build_counts());

  // Accepted and ignored.
  generator.set_external_tables({"Marks"}, {nullptr});
  execute(generator, untimed);
  expect_counts({3, 3, 3, 3}, generator.get_build_counts());
}

// A language of a style that is not built in, or a text without a
// language, is refused and the language and style in force stay.
TEST_F(Directions_generator_test, a_refused_language_keeps_the_one_in_force)
{
  Directions_generator generator(walks_, language_text("desktop"));
  const trevan::Route_settings settings = directions_settings();
  const auto before = execute(generator, settings);
  const struct {
    const char* what;
    std::string text;
    const char* message;
    Solve_code code;
  } cases[] = {
      {"a style that is not built in",
       replaced(language_text("desktop"), "\"TN Desktop\"", "\"TN Elsewhere\""),
       "Invalid directions style.", Solve_code::invalid_directions_style},
      {"no language in the text", R"({"directions": {"settings": []}})", "JSON-content is empty.",
       Solve_code::invalid_directions_language},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    generator.set_directions_json_content(c.text);
    const auto error = failure_of([&] { execute(generator, settings); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(Exception_value::invalid_route_settings, error->m_value);
    EXPECT_STREQ(c.message, error->what());
    EXPECT_EQ((std::vector<trevan::Solve_condition>{{c.code, {}}}), error->m_conditions);
    EXPECT_EQ("TN Desktop", generator.get_directions_style());
    EXPECT_EQ("en", generator.get_directions_language());
    // The next leg is worded as before.
    const auto after = execute(generator, settings);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(before[i].m_strings, after[i].m_strings);
  }
  EXPECT_EQ(5025, failure_of([&] {
                    generator.set_directions_json_content(
                        replaced(language_text("desktop"), "\"TN Desktop\"", "\"TN Elsewhere\""));
                    execute(generator, settings);
                  })->code());
}

// Failures that are no Trevan_exception come out as directions errors
// with their own message.
TEST_F(Directions_generator_test, other_failures_become_directions_errors)
{
  const struct {
    const char* what;
    std::string text;
    std::function<void(trevan::Route_settings&)> change;
  } cases[] = {
      {"a text that is no resource document", "[1, 2]", [](trevan::Route_settings&) {}},
      {"a time attribute the network lacks", language_text("desktop"),
       [](trevan::Route_settings& s) { s.m_directions_time_attribute_name = "Hours"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Directions_generator generator(walks_, c.text);
    trevan::Route_settings settings = directions_settings();
    c.change(settings);
    const auto error = failure_of([&] { execute(generator, settings); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(Exception_value::directions_error, error->m_value);
    EXPECT_TRUE(error->m_conditions.empty());
    EXPECT_FALSE(std::string(error->what()).empty());
  }
}

// The first leg keeps the to-azimuth of its last edge (east along I 5); a
// continuing leg that ends on a zero-length piece keeps it.
TEST_F(Directions_generator_test, carries_the_heading_of_the_last_edge)
{
  Directions_generator generator(walks_, language_text("desktop"));
  execute(generator, directions_settings());
  const double east = generator.get_last_heading();
  EXPECT_NEAR(90.0, east, 1.40625);

  trevan::Route_settings north = leg_settings(on_edge(6, 0.2), on_edge(6, 0.8));
  north.m_return_directions = true;
  const Solved_leg up = solve(north);
  generator.execute(*up.traversal, 0, 1, {0, 1}, north);
  EXPECT_NEAR(0.0, std::fmod(generator.get_last_heading() + 360.0, 360.0), 1.40625);

  // The same stop twice: the leg is one zero-length piece.
  trevan::Route_settings still = leg_settings(on_edge(5, 0.5), on_edge(5, 0.5));
  still.m_return_directions = true;
  const Solved_leg stay = solve(still);
  const auto& records = *stay.traversal;
  ASSERT_GT(records.get_record_count(), 0);
  const auto& last = records.get_record(records.get_record_count() - 1).edge;
  ASSERT_EQ(last.from_position, last.to_position);
  const double before = generator.get_last_heading();
  generator.execute(*stay.traversal, 1, 0, {0, 1}, still);
  EXPECT_EQ(before, generator.get_last_heading());
  // Not continuing: the zero-length piece's own heading is taken.
  generator.execute(*stay.traversal, 0, 1, {0, 1}, still);
  EXPECT_NEAR(90.0, generator.get_last_heading(), 1.40625);
}

} // namespace
