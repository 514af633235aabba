// Reading and writing property sets as JSON: the fixture cases (what is
// stored, what is written back), members of the wrong form, numbers in
// their written form against printf's, a walk over every definition, and
// a fuzz loop over damaged input.
#include "property_set_fixture.h"

#include "cim_rasterizer/enum_tables.h"
#include "cim_rasterizer/property_set_json.h"

#include "common/json_exception.h"
#include "common/json_parser.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel::Cim_rasterizer;
using cim_test::dump;
using cim_test::read_rows;
using cim_test::table_named;
using Wexo_ostrel::Common::JSON_parser;

// Drives the JSON reader and writer of property sets from both ends: text is imported into a set
// through a definition table, the set is inspected, and it is exported again for comparison with
// the expected text. The two helpers here wrap that round trip for whole texts, while tests that
// care where reading stops drive a parser themselves. The importer expects the parser to stand on
// the value's first token already, so one next_token call comes before it. Expected results come
// from fixture rows, from literals or from the definition tables.
void read_set(const std::string& json, const cim_test::Table& table, Property_set& target)
{
  JSON_parser parser(json);
  parser.next_token();
  import_property_set(parser, table.defs, table.count, target);
}

std::string write_set(const Property_set& set, const cim_test::Table& table)
{
  std::string out;
  export_property_set(set, table.defs, table.count, out);
  return out;
}

TEST(Property_set_json, fixture_cases_read_and_write_back)
{
  const auto rows = read_rows("property_set_cases.tsv");
  // A lower limit on the rows, since a fixture that lost its content would otherwise pass with a
  // loop that checks nothing.
  ASSERT_GE(rows.size(), 20u);
  for (const auto& row : rows) {
    // The columns are label, table name, input JSON, expected type, expected dump and expected
    // output. The count is asserted before row[1] to row[5] are indexed; row[0] is there even in a
    // short row, because splitting yields at least one field.
    ASSERT_EQ(row.size(), 6u) << row[0];
    SCOPED_TRACE(row[0]);
    const auto table = table_named(row[1]);
    Property_set set;
    read_set(row[2], table, set);
    EXPECT_EQ(set.get_type(), std::stoi(row[3]));
    EXPECT_EQ(dump(set), row[4]);
    // The last column has two short forms: = expects the input text back unchanged, and - expects
    // nothing to be written. Other content is the expected text itself.
    const std::string expected = row[5] == "=" ? row[2] : row[5] == "-" ? "" : row[5];
    EXPECT_EQ(write_set(set, table), expected);
  }
}

TEST(Property_set_json, reader_stops_on_the_value_end)
{
  // The caller reads on after the set: the parser must stand on the set's
  // last token whether the type was known or not.
  for (const char* json : {R"([{"type":"CIMGeometricEffectBuffer","size":3},7])",
                           R"([{"type":"nothing","size":{"a":[1]}},7])", R"([[1,[2]],7])"}) {
    SCOPED_TRACE(json);
    JSON_parser parser{std::string(json)};
    parser.next_token();
    // The first next_token reaches the outer array and the second its first element, which is
    // where the import has to begin.
    parser.next_token();
    Property_set set;
    import_property_set(parser, s_CIM_geometric_effects, s_CIM_geometric_effect_count, set);
    // The 7 is the next token only if the import used up exactly the first element. Stopping
    // inside {"a":[1]} or [1,[2]] would leave a closing bracket or an inner value here instead.
    ASSERT_EQ(parser.next_token(), JSON_parser::value_int32);
    EXPECT_EQ(parser.current_int32_value(), 7);
  }
}

// The type is looked for wherever it stands; when it comes first the
// members are read on from there, otherwise from the object's start. Either
// way every member is kept and the parser ends on the object's last token.
TEST(Property_set_json, type_is_found_wherever_it_stands)
{
  // A type of -1 stands for a set that stays empty. Its size is then 0, because reading an absent
  // key as a double answers 0.
  struct Case {
    const char* json;
    int type;
    double size;
  } cases[] = {
      {R"([{"type":"CIMGeometricEffectBuffer","size":3},7])", 12, 3},
      {R"([{"size":4,"type":"CIMGeometricEffectBuffer"},7])", 12, 4},
      {R"([{"type":null,"size":5,"type":"CIMGeometricEffectBuffer"},7])", 12, 5},
      {R"([{"t\u0079pe":"CIMGeometricEffectBuffer","size":6},7])", 12, 6},
      {R"([{"type":"CIMGeometricEffect\u0042uffer","size":8},7])", 12, 8},
      {R"([{"type":12,"size":9},7])", -1, 0},
      {R"([{"type":"nothing","size":10,"type":"CIMGeometricEffectBuffer"},7])", -1, 0},
      {R"([{},7])", -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    JSON_parser parser{std::string(c.json)};
    parser.next_token();
    parser.next_token();
    Property_set set;
    import_property_set(parser, s_CIM_geometric_effects, s_CIM_geometric_effect_count, set);
    EXPECT_EQ(set.get_type(), c.type);
    EXPECT_EQ(set.get_as_double(0), c.size);
    // Just size is counted: the type goes into the set's type and is not stored as a property.
    EXPECT_EQ(set.get_property_count(), c.type == -1 ? 0u : 1u);
    ASSERT_EQ(parser.next_token(), JSON_parser::value_int32);
    EXPECT_EQ(parser.current_int32_value(), 7);
  }
}

TEST(Property_set_json, members_of_the_wrong_form_throw)
{
  for (const auto& row : read_rows("property_set_errors.tsv")) {
    // The columns are label, table name, input JSON and the kind of failure. A last field of
    // invalid_token expects the parser's own exception, for text that is not well formed; other
    // words expect std::invalid_argument, for JSON that parses but does not suit the member.
    ASSERT_EQ(row.size(), 4u) << row[0];
    SCOPED_TRACE(row[0]);
    Property_set set;
    const auto table = table_named(row[1]);
    if (row[3] == "invalid_token")
      EXPECT_THROW(read_set(row[2], table, set),
                   Wexo_ostrel::Common::JSON_parser_invalid_token_exception);
    else
      EXPECT_THROW(read_set(row[2], table, set), std::invalid_argument);
  }
}

TEST(Property_set_json, unknown_value_type_throws_on_read_and_writes_nothing)
{
  // The first member has 9 as its value type, which the importer refuses. The second is an
  // ordinary length and shows that the writer carries on after skipping the first.
  const Property_def odd[] = {{0, "odd", 9, nullptr}, {1, "size", value_length, nullptr}};
  Property_set set;
  JSON_parser parser{std::string(R"({"odd":1})")};
  parser.next_token();
  // Caught by hand rather than with EXPECT_THROW, because the message is checked as well as the
  // class.
  try {
    import_property_set(parser, odd, 2, set);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalid JSON. Unknown property type");
  }
  set.set_as_integer(0, 1);
  set.set_as_double(1, 2);
  std::string out;
  // This overload writes members alone, without braces. Each written member brings its leading
  // comma, to follow a type written before it, so skipping key 0 leaves no stray comma behind.
  export_property_set(set, odd, 2, out);
  EXPECT_EQ(out, R"(,"size":2)");
}

TEST(Property_set_json, numbers_are_written_as_printf_g_with_15_digits)
{
  const auto rows = read_rows("number_texts.tsv");
  ASSERT_GE(rows.size(), 30u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 2u);
    const double value = std::strtod(row[0].c_str(), nullptr);
    SCOPED_TRACE(row[0]);
    Property_set set;
    // Type 12 is CIMGeometricEffectBuffer, which keeps size under key 0. Further down the same set
    // becomes type 14, whose key 0 is dashTemplate, and storing the list there replaces the
    // number, so no value of the earlier type is left over.
    set.set_type(12);
    set.set_as_double(0, value);
    EXPECT_EQ(write_set(set, table_named("effects")),
              R"({"type":"CIMGeometricEffectBuffer","size":)" + row[1] + "}");
    set.set_type(14);
    set.set_as_double_array(0, {value, -value});
    // The sign is changed in the text, so the expected side does not depend on the number
    // formatting under test: "-0.5" becomes "0.5" and "3" becomes "-3". For "0" it would expect
    // "-0", as printf writes negative zero.
    const std::string negated = row[1][0] == '-' ? row[1].substr(1) : "-" + row[1];
    EXPECT_EQ(write_set(set, table_named("effects")),
              R"({"type":"CIMGeometricEffectDashes","dashTemplate":[)" + row[1] + "," + negated +
                  "]}");
  }
}

// A host application may run under a locale with a decimal comma: the
// numbers of a property set are written and read as under the C locale.
TEST(Property_set_json, numbers_are_written_and_read_alike_under_a_decimal_comma_locale)
{
  const double largest = std::numeric_limits<double>::max();
  // The first three values lie at the edge of the double range. With 15 digits the largest double
  // would round up to 1.79769313486232e+308, which is more than a double can hold, so the expected
  // text below gives these values 17 digits. 1.5 and -0.25 show that ordinary numbers stay short.
  const std::vector<double> written{largest, -largest, std::nextafter(largest, 0.0), 1.5, -0.25};
  // Most of these texts lie beyond the largest double. No fixed result is stated for them; the
  // test asks that reading and writing them gives the same text under both locales.
  const char* read[] = {"1.79769313486232e+308",
                        "-1.79769313486232e308",
                        "1.5e999",
                        "-2.5e400",
                        "1.79769313486233e308",
                        "0.5"};
  const auto table = table_named("effects");
  // Does all the writing and reading under whatever locale is in force when it is called, so that
  // two calls can be compared. Entry 0 is the written list, and entry i + 1 belongs to read[i].
  const auto texts = [&] {
    std::vector<std::string> out;
    Property_set set;
    set.set_type(14);
    set.set_as_double_array(0, written);
    out.push_back(write_set(set, table));
    for (const char* text : read) {
      Property_set size;
      read_set(std::string(R"({"type":"CIMGeometricEffectBuffer","size":)") + text + "}", table,
               size);
      out.push_back(write_set(size, table));
    }
    return out;
  };
  const std::vector<std::string> in_c = texts();
  EXPECT_EQ(in_c[0], R"({"type":"CIMGeometricEffectDashes","dashTemplate":[)"
                     "1.7976931348623157e+308,-1.7976931348623157e+308,1.7976931348623155e+308,"
                     "1.5,-0.25]}");
  // Copied into a string because a later setlocale call may overwrite the text that the returned
  // pointer refers to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
    GTEST_SKIP() << "no de_DE.UTF-8 locale";
  // Under a decimal comma strtod stops at the dot and returns 1. Without this check a locale that
  // had no effect would make the comparison pass for nothing.
  ASSERT_EQ(std::strtod("1.5", nullptr), 1.0); // the comma locale is in force
  const std::vector<std::string> in_comma = texts();
  std::setlocale(LC_ALL, previous.c_str());
  ASSERT_EQ(in_comma.size(), in_c.size());
  for (std::size_t i = 0; i < in_c.size(); ++i)
    EXPECT_EQ(in_comma[i], in_c[i]) << (i == 0 ? "written" : read[i - 1]);
}

// A value of the member's kind that differs from the defaults, so that a
// member stored under another key or kind shows.
std::string sample_value(const Property_def& def, unsigned serial)
{
  switch (def.value_type) {
  case value_boolean:
    return "true";
  case value_integer:
    // The serial is the member's index in its table, so neighbours get different values: member 2
    // gets 5 as an integer, "layer 2" as a text and 2.125 as a number. A mix-up between two
    // members therefore shows.
    return std::to_string(3 + serial);
  case value_enumeration: {
    // The last name that the writer gives back for its value.
    const char* chosen = def.enum_table->name;
    // Several names may stand for one value, and the writer gives back one of them. Taking a name
    // that survives the trip from value to name lets the test compare the written JSON with its
    // input exactly. The row with a null name ends the table.
    for (const Property_enum_def* row = def.enum_table; row->name; ++row)
      if (std::string(enum_name_of(def.enum_table, row->value)) == row->name)
        chosen = row->name;
    return std::string("\"") + chosen + "\"";
  }
  case value_string:
    return "\"layer " + std::to_string(serial) + "\"";
  case value_double_array:
    return "[1.5," + std::to_string(serial) + ",0.25]";
  default:
    // The fraction .125 is exact in binary, as are 1.5 and 0.25 in the list, so these numbers come
    // back with the same digits.
    return std::to_string(serial) + ".125";
  }
}

TEST(Property_set_json, every_definition_reads_and_writes_all_its_members)
{
  for (const char* name : {"effects", "marker_placements", "text_placements", "alignments"}) {
    const auto table = table_named(name);
    for (unsigned d = 0; d < table.count; ++d) {
      const Property_set_def& def = table.defs[d];
      SCOPED_TRACE(def.name);
      std::string json = R"({"type":")" + std::string(def.name) + '"';
      unsigned stored = 0;
      for (unsigned m = 0; m < def.count; ++m) {
        // Members with key -1 have no place in the set, so they are left out of the input and
        // skipped again when the keys are checked.
        if (def.table[m].key == -1)
          continue;
        json += ",\"" + std::string(def.table[m].name) + "\":" + sample_value(def.table[m], m);
        ++stored;
      }
      json += '}';
      Property_set set;
      read_set(json, table, set);
      EXPECT_EQ(set.get_type(), def.type);
      // Asserted rather than expected, since get_property throws for an index past the end and the
      // loop below steps through stored entries.
      ASSERT_EQ(set.get_property_count(), stored);
      // Each member landed under its own key.
      unsigned next = 0;
      // The members were put into the JSON in table order and a set keeps its storage order, so
      // the entry at next belongs to the next member that has a key.
      for (unsigned m = 0; m < def.count; ++m) {
        if (def.table[m].key != -1) {
          EXPECT_EQ(set.get_property(next++).first, def.table[m].key) << def.table[m].name;
        }
      }
      EXPECT_EQ(write_set(set, table), json);
    }
  }
}

TEST(Property_set_json, enumeration_integers_are_kept_and_read_through_the_table)
{
  Property_set set;
  read_set(
      R"({"type":"CIMPointSymbolPlacementAlongLineSameSize","endings":42,"controlPointPlacement":2})",
      table_named("marker_placements"), set);
  // The reader keeps 42 although the table has no such value. The replacement by the table's
  // unknown value, here 3, happens on reading through get_as_enumeration and leaves the stored
  // integer alone, so writing does not lose it.
  EXPECT_EQ(set.get_as_integer(1), 42);
  EXPECT_EQ(get_as_enumeration(set, 1, s_along_line_endings), 3);
  EXPECT_EQ(get_as_enumeration(set, 2, s_along_line_endings), 2);
  // Read again from what was written, the integer is the same.
  Property_set again;
  read_set(write_set(set, table_named("marker_placements")), table_named("marker_placements"),
           again);
  EXPECT_EQ(dump(again), dump(set));
}

TEST(Property_set_json, damaged_input_is_read_or_refused_cleanly)
{
  std::vector<std::string> inputs;
  for (const auto& row : read_rows("property_set_cases.tsv"))
    inputs.push_back(row[2]);
  // The seed is fixed and the output of mt19937 is laid down by the standard, so a failing text
  // turns up again on the next run.
  std::mt19937 random(74);
  // Inputs made for other tables are read against the effects as well. Their types are unknown
  // here, which sends damaged text through the path that skips a value.
  const auto table = table_named("effects");
  for (const std::string& input : inputs) {
    std::vector<std::string> damaged;
    // Takes every proper prefix, from the empty text up to the input without its last character.
    for (std::size_t n = 0; n < input.size(); ++n)
      damaged.push_back(input.substr(0, n));
    for (int k = 0; k < 40; ++k) {
      std::string s = input;
      // The literal has 14 characters, so index 14 picks its terminating null and a null byte is
      // among the replacements. The size is a divisor, so the inputs must not be empty. Since
      // C++17 the right side of an assignment is evaluated first: the character is drawn before
      // the position, and swapping the draws would change the sequence.
      s[random() % s.size()] = "{}[]\",:0a-.\\ne"[random() % 15];
      damaged.push_back(s);
    }
    for (const std::string& text : damaged) {
      Property_set set;
      try {
        read_set(text, table, set);
        std::string out;
        export_property_set(set, table.defs, table.count, out);
        // Nothing is written for a set that got no known type, and then there is no text to read
        // again.
        if (!out.empty()) {
          // What is written is JSON, and writing what it reads gives it again.
          Property_set again;
          read_set(out, table, again);
          EXPECT_EQ(write_set(again, table), out) << text;
        }
      } catch (const Wexo_ostrel::Common::JSON_exception&) {
      } catch (const std::invalid_argument&) {
      }
    }
  }
}

} // namespace
