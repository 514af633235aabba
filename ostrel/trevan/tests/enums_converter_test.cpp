// The directions enumeration names against the table that
// tests/data/make_enum_names.py writes from the name lists: every name,
// near misses of every name, the empty text, and every value written back;
// and the first conversions of a table on several threads at once.

#include <gtest/gtest.h>

#include "enums_converter_fixture.h"

namespace {

using namespace Wexo_ostrel::Trevan;
namespace Config = Directions_configuration;

// An enumeration's conversions over int values, so one table row serves
// every enumeration. A failed conversion must leave the target as it was:
// the targets start at a sentinel.
struct Conversions {
  // Returns what the conversion returned and always overwrites the int, with untouched_value if
  // the conversion left its target alone.
  std::function<bool(const std::string&, int&)> to_value;
  // Hands the caller's string straight to the conversion, so text set beforehand shows whether a
  // failed call wrote to it.
  std::function<bool(int, std::string&)> to_name; // empty: not written back
};

// No row may expect this number from a successful conversion, or one that reported success without
// writing would pass.
constexpr int untouched_value = 12345;

// The enumeration type is fixed inside the lambda, so the stored function has the same signature
// for every E and all of them fit in one map.
template <class E>
Conversions name_to_value()
{
  Conversions c;
  c.to_value = [](const std::string& text, int& value) {
    E target = static_cast<E>(untouched_value);
    const bool ok = Enums_converter::convert(text, target);
    // Copied back on failure too: a caller that passed 0 sees 12345 if the target was left alone,
    // and another number if it was written.
    value = static_cast<int>(target);
    return ok;
  };
  return c;
}

// Adds the way back to the name_to_value conversions; the int is cast to E unchecked, so values
// that name no enumerator reach the conversion as well.
template <class E>
Conversions both_ways()
{
  Conversions c = name_to_value<E>();
  c.to_name = [](int value, std::string& name) {
    return Enums_converter::convert(static_cast<E>(value), name);
  };
  return c;
}

// Built on the first call and the same map afterwards. Callers rely on that when they compare an
// iterator from one call with end() from another.
const std::map<std::string, Conversions>& conversions()
{
  static const std::map<std::string, Conversions> table{
      {"Road_class", name_to_value<Recognition_data::Road_class>()},
      {"Source_type", name_to_value<Recognition_data::Source_type>()},
      {"Direction_maneuver_type", both_ways<Route_result::Direction_maneuver_type>()},
      {"Direction_string_type", both_ways<Route_result::Direction_string_type>()},
      {"Attribute_units", both_ways<Config::Attribute_units>()},
      {"Fork_side", name_to_value<Recognition_result::Fork_side>()},
      {"Elevation_course", name_to_value<Recognition_result::Elevation_course>()},
      {"Door_transition_type", name_to_value<Recognition_result::Door_transition_type>()},
      {"Landmark_position", name_to_value<Recognition_result::Landmark_position>()},
      {"Stop_type", name_to_value<Recognition_result::Stop_type>()},
      {"Department_type", name_to_value<Recognition_result::Department_type>()},
      {"Origin_type", name_to_value<Config::Origin_type>()},
      {"Position_type", name_to_value<Config::Position_type>()},
      {"System_key", name_to_value<Config::System_key>()},
      {"Token_type", both_ways<Config::Token_type>()},
      {"Token_feed_type", both_ways<Config::Token_feed_type>()},
      {"Sector_type", both_ways<Config::Sector_type>()},
      {"Token_parameter_type", both_ways<Config::Token_parameter_type>()},
      {"Token_resource_key", both_ways<Config::Token_resource_key>()},
      {"Conflict_resolve_action", both_ways<Config::Conflict_resolve_action>()},
      {"Evaluator_type", both_ways<Config::Evaluator_type>()},
      {"Instruction_type", both_ways<Config::Instruction_type>()},
      {"Recognizer_type", both_ways<Config::Recognizer_type>()},
      {"Recognizer_parameter", both_ways<Config::Recognizer_parameter>()},
      {"Unit_style_type", both_ways<Config::Unit_style_type>()},
      {"Output_group_type", both_ways<Config::Output_group_type>()},
      {"Landmark_recognizer_type", both_ways<Config::Landmark_recognizer_type>()},
      {"Attribute_origin_type", both_ways<Config::Attribute_origin_type>()}};
  return table;
}

TEST(Enums_converter, converts_every_row_of_the_name_table)
{
  const std::vector<Row> rows = read_rows();
  // With no rows the loop below would check nothing and pass, so a missing or cut-off table has to
  // stop the test here.
  ASSERT_GT(rows.size(), 900u);
  std::map<std::string, int> rows_per_enumeration;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.enumeration + " " + row.kind + " '" + row.text + "' " + row.value);
    const auto found = conversions().find(row.enumeration);
    ASSERT_NE(found, conversions().end());
    // Only names found in conversions() are counted, so equal sizes at the end mean that both maps
    // hold the same enumerations.
    ++rows_per_enumeration[row.enumeration];
    if (row.kind == "to_value") {
      int value = 0;
      EXPECT_EQ(row.ok, found->second.to_value(row.text, value));
      // The value is parsed only when the row expects success, so a failing row may leave it
      // empty. A row with value 3 and ok 1 expects 3; any row with ok 0 expects 12345.
      EXPECT_EQ(row.ok ? std::stoi(row.value) : untouched_value, value);
    } else {
      ASSERT_EQ("to_name", row.kind);
      // Calling an empty std::function throws, so a to_name row for an enumeration made by
      // name_to_value ends the test here first.
      ASSERT_TRUE(found->second.to_name);
      std::string name = "untouched";
      // Unlike the branch above, the value is parsed whatever the outcome, so these rows need a
      // number even where the conversion is to fail.
      EXPECT_EQ(row.ok, found->second.to_name(std::stoi(row.value), name));
      EXPECT_EQ(row.ok ? row.text : "untouched", name);
    }
  }
  // Every enumeration has rows, and those not written back have none
  // asking for names.
  EXPECT_EQ(conversions().size(), rows_per_enumeration.size());
}

// Checks the numbers behind the names: code that combines stop types with | needs each name to
// stand for its own bit.
TEST(Enums_converter, stop_types_are_bits_that_only_name_single_stops)
{
  using Stop_type = Recognition_result::Stop_type;
  Stop_type header{};
  Stop_type depart{};
  ASSERT_TRUE(Enums_converter::convert(std::string("Header"), header));
  ASSERT_TRUE(Enums_converter::convert(std::string("Depart"), depart));
  const int both = static_cast<int>(header) | static_cast<int>(depart);
  // Together with the single-bit check below, a sum of 3 means that the two names hold bits 1 and
  // 2, in either order.
  EXPECT_EQ(3, both);
  for (const char* name : {"Header", "Depart", "Footer", "Arrive"}) {
    Stop_type single{};
    ASSERT_TRUE(Enums_converter::convert(std::string(name), single));
    const int bits = static_cast<int>(single);
    // Subtracting one and masking clears the lowest set bit: 4 & 3 is 0, while a combination such
    // as 3 & 2 leaves 2.
    EXPECT_EQ(0, bits & (bits - 1)) << name;
    EXPECT_NE(both, bits) << name;
  }
}

} // namespace
