// The codes and texts users see for every outcome and condition kind, and
// the rule that the first condition decides them.
#include "trevan/trevan_exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Wexo_ostrel::Trevan;

// One row of expected results. The first number is cast to Solve_code in the table test and to
// Exception_value in the test without conditions, which lets rows hold numbers that no enumerator
// needs to name.
struct Kind {
  int condition;
  int code;
  const char* text;
};

// Rows run from 0 to 33 without a gap. Kinds 3, 4, 7, 9, 19 and 20 have no text of their own and
// share 5002. A row added for kind 34 also breaks the check further down that takes 34 as the
// first unknown kind.
const Kind kinds[] = {
    {0, 5006, "Insufficient number of stops."},
    {1, 5007, "Stop unlocated."},
    {2, 5008, "Stop located on non-traversable element."},
    {3, 5002, "No solution."},
    {4, 5002, "No solution."},
    {5, 5009, "Point barrier with invalid added cost attribute name."},
    {6, 5010, "Line barrier with invalid scaled cost attribute name."},
    {7, 5002, "No solution."},
    {8, 5011, "Polygon barrier with invalid scaled cost attribute name."},
    {9, 5002, "No solution."},
    {10, 5012, "Invalid impedance attribute."},
    {11, 5013, "Invalid restriction attribute."},
    {12, 5014, "Invalid accumulate attribute."},
    {13, 5015, "Invalid directions time attribute."},
    {14, 5016, "Invalid directions distance attribute."},
    {15, 5017, "Invalid attribute parameter attribute name."},
    {16, 5018, "Invalid attribute parameter parameter name."},
    {17, 5019, "Invalid attribute parameter parameter value type."},
    {18, 5020, "Invalid attribute parameter restriction usage value."},
    {19, 5002, "No solution."},
    {20, 5002, "No solution."},
    {21, 5021, "Network has no hierarchy attribute."},
    {22, 5022, "No path found between stops."},
    {23, 5023, "Undefined input spatial reference."},
    {24, 5024, "Undefined output spatial reference."},
    {25, 5025, "Invalid directions style."},
    {26, 5026, "Invalid directions language."},
    {27, 5027, "Directions time and impedance attribute mismatch."},
    {28, 5028, "Invalid directions road class attribute."},
    {29, 5029, "Route local start time before 1970-01-01T00:00:00Z."},
    {30, 5030, "Route UTC start time at stop before 1970-01-01T00:00:00Z."},
    {31, 5031, "Stop local time window before 1970-01-01T00:00:00Z."},
    {32, 5032, "Stop UTC time window before 1970-01-01T00:00:00Z."},
    {33, 5033, "Stop time window inverted."},
};

TEST(Trevan_exception, every_condition_kind_gives_its_code_and_text_whatever_the_value)
{
  // Each kind is crossed with the values 0 to 5, 204 constructions in all, because one condition
  // must be enough to make the value irrelevant. Kind 0 gives 5006 under value 2, for example, not
  // the 5003 that value 2 gives alone.
  for (const Kind& kind : kinds) {
    for (int value = 0; value <= 5; ++value) {
      const Trevan_exception e(static_cast<Exception_value>(value),
                               {{static_cast<Solve_code>(kind.condition), {0, 1}}});
      EXPECT_EQ(kind.code, e.code()) << kind.condition << " " << value;
      EXPECT_STREQ(kind.text, e.what()) << kind.condition << " " << value;
    }
  }
}

TEST(Trevan_exception, without_conditions_the_value_decides)
{
  // Values 0 to 4 have a code of their own, 5001 plus the value. The rows for 5, 7 and -1 pin the
  // fallback to 5002 for numbers above and below that range.
  const Kind values[] = {{0, 5001, "Invalid route settings."},
                         {1, 5002, "No solution."},
                         {2, 5003, "Task canceled."},
                         {3, 5004, "Invalid network."},
                         {4, 5005, "Directions error."},
                         {5, 5002, "No solution."},
                         {7, 5002, "No solution."},
                         {-1, 5002, "No solution."}};
  for (const Kind& value : values) {
    const Trevan_exception e(static_cast<Exception_value>(value.condition), {});
    EXPECT_EQ(value.code, e.code()) << value.condition;
    EXPECT_STREQ(value.text, e.what()) << value.condition;
  }
}

TEST(Trevan_exception, the_first_condition_wins_even_a_warning_kind)
{
  // The three candidates differ, so the code shows which one was used: the value alone gives 5001,
  // the second condition 5006, and the first condition 5002.
  const Trevan_exception mixed(Exception_value::invalid_route_settings,
                               {{Solve_code::stop_on_soft_restricted_element, {2}},
                                {Solve_code::insufficient_number_of_stops, {}}});
  EXPECT_EQ(5002, mixed.code());
  EXPECT_STREQ("No solution.", mixed.what());

  // The value alone would give 5002 here, so 5022 can only come from the condition.
  const Trevan_exception no_path(Exception_value::no_solution,
                                 {{Solve_code::no_path_found_between_stops, {0, 1}}});
  EXPECT_EQ(5022, no_path.code());
  EXPECT_STREQ("No path found between stops.", no_path.what());

  // A kind beyond the table counts as "no solution".
  const Trevan_exception unknown(Exception_value::invalid_route_settings,
                                 {{static_cast<Solve_code>(34), {}}});
  // The value alone would give 5001, so an unknown kind still takes the decision away from the
  // value and does not fall back to it.
  EXPECT_EQ(5002, unknown.code());
  EXPECT_STREQ("No solution.", unknown.what());
}

TEST(Trevan_exception, a_given_message_wins_over_the_table)
{
  // Only the text is replaced. The code is still taken from the condition, 5026, and not from the
  // value, which would give 5001.
  const Trevan_exception e(Exception_value::invalid_route_settings, "JSON-content is empty.",
                           {{Solve_code::invalid_directions_language, {}}});
  EXPECT_EQ(5026, e.code());
  EXPECT_STREQ("JSON-content is empty.", e.what());
}

TEST(Trevan_exception, is_a_common_exception_of_component_12_and_copies_whole)
{
  const std::vector<Solve_condition> conditions = {{Solve_code::stop_unlocated, {0, 3}},
                                                   {Solve_code::stop_time_window_inverted, {1}}};
  const Trevan_exception original(Exception_value::invalid_route_settings, conditions);
  try {
    // A copy is thrown and caught by reference to the base class, so the object keeps its full
    // type. Catching by value would slice off the conditions and the value checked below.
    throw Trevan_exception(original);
  } catch (const Wexo_ostrel::Common::Exception& e) {
    EXPECT_EQ(12u, e.component());
    EXPECT_EQ(5007, e.code());
    EXPECT_STREQ("Stop unlocated.", e.what());
    EXPECT_STREQ("", e.message());
    // The cast to a reference throws std::bad_cast if the caught object is not a Trevan_exception,
    // which fails the test instead of reading a wrong type.
    const auto& copy = dynamic_cast<const Trevan_exception&>(e);
    EXPECT_EQ(conditions, copy.m_conditions);
    EXPECT_EQ(Exception_value::invalid_route_settings, copy.m_value);
  }
}

} // namespace
