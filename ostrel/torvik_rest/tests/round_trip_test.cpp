// Every placement class read and written over the committed cases of
// data/round_trip_cases.json (made by data/make_round_trip_cases.py from the
// member tables): members off their defaults, unknown members of every JSON
// kind, repeated members, nulls and wrong kinds. A case gives the error code
// reading must raise, or the written object expected and the unknown
// members with their exact texts.
#include "test_support.h"
#include "torvik_rest/quorin_label_placement_properties.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Torvik_rest;
using namespace Wexo_ostrel::Torvik_rest::CIM;
using Common::JSON_parser;

// One value from the parser's current token, with its member order, strings
// decoded and numbers as doubles, so that texts that differ only in number
// or escape spelling compare equal.
std::string canonical(JSON_parser& parser)
{
  // Expects the parser to stand on the first token of the value and leaves it on the last one, the
  // closing bracket for a container. The loops here and in load_cases rely on this, since each
  // starts with next_token.
  std::string out;
  switch (parser.current_token()) {
  case JSON_parser::start_object: {
    out += '{';
    bool first = true;
    // Each step lands on a member name or on the closing brace, so an empty object ends at once
    // and gives {}.
    while (parser.next_token() != JSON_parser::end_object) {
      if (!first)
        out += ',';
      first = false;
      Common::JSON_string_writer::append_quote(parser.current_string(), out);
      out += ':';
      // Moves from the name to its value, which the recursive call needs as the current token.
      parser.next_token();
      out += canonical(parser);
    }
    return out + '}';
  }
  case JSON_parser::start_array: {
    out += '[';
    bool first = true;
    // In an array the step already lands on the element, so no second step is needed as in an
    // object.
    while (parser.next_token() != JSON_parser::end_array) {
      if (!first)
        out += ',';
      first = false;
      out += canonical(parser);
    }
    return out + ']';
  }
  case JSON_parser::value_string:
    Common::JSON_string_writer::append_quote(parser.current_string(), out);
    return out;
  case JSON_parser::value_double:
  case JSON_parser::value_int32:
  case JSON_parser::value_int64: {
    // Seventeen significant digits tell any two doubles apart, and the longest such text fits well
    // within the buffer. 1, 1.0 and 1e0 all give "1". Integers above 2^53 can fall together:
    // 9007199254740993 becomes 9007199254740992.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", parser.current_double_value());
    return buffer;
  }
  default:
    return parser.current_string(); // true, false, null
  }
}

std::string canonical(const std::string& text)
{
  JSON_parser parser(text);
  parser.next_token();
  return canonical(parser);
}

struct Case {
  std::string name;
  std::string class_name;
  std::string input;
  // Zero means that reading must succeed; any other value is the code of the exception expected,
  // and the members below are then not looked at.
  int error = 0;
  std::string written; // canonical
  // Compared byte for byte with the texts the object kept, unlike written.
  Unknown_JSON_map unknown;
};

std::vector<Case> load_cases()
{
  std::ifstream file(std::string(GAVLIN_TEST_DATA_DIR) + "/round_trip_cases.json");
  std::stringstream content;
  content << file.rdbuf();
  JSON_parser parser(content.str());
  std::vector<Case> cases;
  parser.next_token();
  while (parser.next_token() != JSON_parser::end_object) {
    const std::string key = parser.current_string();
    parser.next_token();
    // Other members of the file are passed over. A container has to be skipped whole, or the outer
    // loop would take its contents for members of the file; a scalar is passed by the next step.
    if (key != "cases") {
      if (parser.current_token() == JSON_parser::start_object ||
          parser.current_token() == JSON_parser::start_array)
        parser.skip_children();
      continue;
    }
    while (parser.next_token() != JSON_parser::end_array) {
      Case c;
      while (parser.next_token() != JSON_parser::end_object) {
        const std::string member = parser.current_string();
        // Each branch has to leave the parser on the last token of the value. The string and
        // number branches stay where they are, while canonical and the loop over unknown go on to
        // the closing token. A new member that holds a container needs a branch that does the
        // same.
        parser.next_token();
        if (member == "name")
          c.name = parser.current_string();
        else if (member == "class")
          c.class_name = parser.current_string();
        else if (member == "input")
          c.input = parser.current_string();
        else if (member == "error")
          c.error = parser.current_int32_value();
        else if (member == "written")
          c.written = canonical(parser);
        else if (member == "unknown")
          while (parser.next_token() != JSON_parser::end_object) {
            const std::string name = parser.current_string();
            parser.next_token();
            // The file holds each unknown value as a JSON string containing its raw text, so
            // decoding that string gives the exact spelling expected.
            c.unknown[name] = parser.current_string();
          }
      }
      cases.push_back(std::move(c));
    }
  }
  return cases;
}

template <class T>
void run(const Case& c)
{
  SCOPED_TRACE(c.name);
  // A case that expects an error ends here, whether or not the read raised one.
  if (c.error != 0) {
    try {
      torvik_rest_test::read<T>(c.input);
      ADD_FAILURE() << "read without error: " << c.input;
    } catch (const Common::Exception& e) {
      EXPECT_EQ(e.code(), c.error) << c.input;
    }
    return;
  }
  const T object = torvik_rest_test::read<T>(c.input);
  EXPECT_EQ(object.get_unknown_JSON(), c.unknown);
  const std::string written = torvik_rest_test::write(object);
  ASSERT_TRUE(torvik_rest_test::is_valid_JSON(written)) << written;
  // Both sides are canonical, so number and escape spelling may differ, but the order of members
  // must agree.
  EXPECT_EQ(canonical(written), c.written) << c.input;
  // Unknown members come back byte for byte, after the known ones.
  for (const auto& member : c.unknown) {
    // The name is quoted and escaped, while the value is appended as it was kept, because it is
    // already JSON text.
    std::string pair;
    Common::JSON_string_writer::append_quote(member.first, pair);
    pair += ':' + member.second;
    EXPECT_NE(written.find(pair), std::string::npos) << pair;
  }
  const T again = torvik_rest_test::read<T>(written);
  EXPECT_TRUE(again == object) << written;
  // The first trip may change spelling against the input, but the second must give the very same
  // bytes.
  EXPECT_EQ(torvik_rest_test::write(again), written);
}

TEST(Torvik_rest_round_trip, committed_cases_read_and_write_as_the_model_says)
{
  // Maps the class name given in a case to the run instantiation for that type. A new class needs
  // an entry here and at least one case in the data.
  const std::map<std::string, std::function<void(const Case&)>> runners{
      {"CIMQuorinLabelPlacementProperties", run<Quorin_label_placement_properties>},
      {"CIMQuorinLabelStackingProperties", run<Quorin_label_stacking_properties>},
      {"CIMQuorinStackingSeparator", run<Quorin_stacking_separator>},
      {"CIMQuorinOffsetAlongLineProperties", run<Quorin_offset_along_line_properties>},
      {"CIMQuorinExternalZonePriorities", run<Quorin_external_zone_priorities>},
      {"CIMQuorinInternalZonePriorities", run<Quorin_internal_zone_priorities>},
      {"CIMQuorinRotationProperties", run<Quorin_rotation_properties>},
      {"CIMQuorinStrategyPriorities", run<Quorin_strategy_priorities>},
  };
  const std::vector<Case> cases = load_cases();
  // Without a minimum, a load that found few or no cases would pass with almost nothing checked.
  ASSERT_GT(cases.size(), 100u);
  std::map<std::string, int> per_class;
  for (const Case& c : cases) {
    const auto runner = runners.find(c.class_name);
    // Stops before the iterator is used, since an unknown class name leaves it at the end of the
    // map.
    ASSERT_NE(runner, runners.end()) << c.class_name;
    runner->second(c);
    ++per_class[c.class_name];
  }
  // Every name counted was found in runners, so equal sizes mean that each runner had at least one
  // case.
  EXPECT_EQ(per_class.size(), runners.size());
}

} // namespace
