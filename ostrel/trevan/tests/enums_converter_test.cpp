// The directions enumeration names against the table that
// tests/data/make_enum_names.py writes from the name lists: every name,
// near misses of every name, the empty text, and every value written back;
// and the first conversions of a table on several threads at once.
#include "directions_configuration.h"
#include "enums_converter.h"
#include "recognition_data.h"
#include "recognition_result.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Wexo_ostrel::Trevan;
namespace Config = Directions_configuration;

// An enumeration's conversions over int values, so one table row serves
// every enumeration. A failed conversion must leave the target as it was:
// the targets start at a sentinel.
struct Conversions {
  std::function<bool(const std::string&, int&)> to_value;
  std::function<bool(int, std::string&)> to_name; // empty: not written back
};

constexpr int untouched_value = 12345;

template <class E>
Conversions name_to_value()
{
  Conversions c;
  c.to_value = [](const std::string& text, int& value) {
    E target = static_cast<E>(untouched_value);
    const bool ok = Enums_converter::convert(text, target);
    value = static_cast<int>(target);
    return ok;
  };
  return c;
}

template <class E>
Conversions both_ways()
{
  Conversions c = name_to_value<E>();
  c.to_name = [](int value, std::string& name) {
    return Enums_converter::convert(static_cast<E>(value), name);
  };
  return c;
}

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

struct Row {
  std::string enumeration;
  std::string kind;
  std::string text;
  std::string value;
  bool ok;
};

// The rows of enum_names.csv; its texts hold no comma or quote.
std::vector<Row> read_rows()
{
  std::ifstream in(GAVLIN_TEST_DATA_DIR "/enum_names.csv");
  std::vector<Row> rows;
  std::string line;
  std::getline(in, line); // header
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, ','))
      fields.push_back(field);
    if (!line.empty() && line.back() == ',')
      fields.emplace_back();
    if (fields.size() != 5) {
      ADD_FAILURE() << "malformed row: " << line;
      continue;
    }
    rows.push_back({fields[0], fields[1], fields[2], fields[3], fields[4] == "1"});
  }
  return rows;
}

TEST(Enums_converter, converts_every_row_of_the_name_table)
{
  const std::vector<Row> rows = read_rows();
  ASSERT_GT(rows.size(), 900u);
  std::map<std::string, int> rows_per_enumeration;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.enumeration + " " + row.kind + " '" + row.text + "' " + row.value);
    const auto found = conversions().find(row.enumeration);
    ASSERT_NE(found, conversions().end());
    ++rows_per_enumeration[row.enumeration];
    if (row.kind == "to_value") {
      int value = 0;
      EXPECT_EQ(row.ok, found->second.to_value(row.text, value));
      EXPECT_EQ(row.ok ? std::stoi(row.value) : untouched_value, value);
    } else {
      ASSERT_EQ("to_name", row.kind);
      ASSERT_TRUE(found->second.to_name);
      std::string name = "untouched";
      EXPECT_EQ(row.ok, found->second.to_name(std::stoi(row.value), name));
      EXPECT_EQ(row.ok ? row.text : "untouched", name);
    }
  }
  // Every enumeration has rows, and those not written back have none
  // asking for names.
  EXPECT_EQ(conversions().size(), rows_per_enumeration.size());
}

TEST(Enums_converter, stop_types_are_bits_that_only_name_single_stops)
{
  using Stop_type = Recognition_result::Stop_type;
  Stop_type header{};
  Stop_type depart{};
  ASSERT_TRUE(Enums_converter::convert(std::string("Header"), header));
  ASSERT_TRUE(Enums_converter::convert(std::string("Depart"), depart));
  const int both = static_cast<int>(header) | static_cast<int>(depart);
  EXPECT_EQ(3, both);
  for (const char* name : {"Header", "Depart", "Footer", "Arrive"}) {
    Stop_type single{};
    ASSERT_TRUE(Enums_converter::convert(std::string(name), single));
    const int bits = static_cast<int>(single);
    EXPECT_EQ(0, bits & (bits - 1)) << name;
    EXPECT_NE(both, bits) << name;
  }
}

// The first callers of a conversion wait for its table, so every thread
// sees it whole. Each thread converts every name of the largest table
// first and checks each against a single-threaded pass made afterwards.
TEST(Enums_converter_concurrency, first_conversions_on_many_threads_see_the_whole_table)
{
  using Maneuver = Route_result::Direction_maneuver_type;
  std::vector<std::string> names;
  for (const Row& row : read_rows())
    if (row.enumeration == "Direction_maneuver_type" && row.kind == "to_value")
      names.push_back(row.text);
  constexpr int thread_count = 8;
  std::vector<std::vector<int>> seen(thread_count, std::vector<int>(names.size(), -1));
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t i = 0; i < names.size(); ++i) {
        Maneuver value = static_cast<Maneuver>(-1);
        Enums_converter::convert(names[i], value);
        seen[t][i] = static_cast<int>(value);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  for (std::size_t i = 0; i < names.size(); ++i) {
    Maneuver value = static_cast<Maneuver>(-1);
    Enums_converter::convert(names[i], value);
    for (int t = 0; t < thread_count; ++t)
      EXPECT_EQ(static_cast<int>(value), seen[t][i]) << names[i];
  }
}

} // namespace
