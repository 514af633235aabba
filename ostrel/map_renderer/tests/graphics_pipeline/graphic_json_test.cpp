// Graphic attributes read from JSON against readings made independently
// from the same texts (tests/data/graphic_attributes.txt, see the generator
// named there), and written back and read again without loss.
#include "map_renderer/graphics_pipeline/graphic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/uuid/string_generator.hpp>

#include "map_renderer/graphics_layer.h"

#include "common/json_writer.h"
#include "test_data_dir.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using V = mr::Variant;

// One member the reading must produce. The kind is the number of a Variant kind, and the value is
// its text form, which expect_value turns back into that kind.
struct Expected {
  std::string name;
  int kind;
  std::string value;
};

// One block of the data file. A non-empty raises means the reading must throw with exactly that
// text, and then the members are not looked at.
struct Read_case {
  std::string name;
  std::string input;
  mr::Attribute_types types;
  std::vector<Expected> members;
  std::string raises;
};

// Splits at each tab and keeps empty parts: "a<tab><tab>b" gives "a", "" and "b". An empty line
// gives one empty part, so the result has at least one element and the caller may read p[0]
// unchecked.
std::vector<std::string> split_tabs(const std::string& line)
{
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos)
      return parts;
    start = tab + 1;
  }
}

// Reads the file line by line, the first column saying what the line is. Lines other than "case"
// add to the newest case, so a "case" line has to come before them. Lines with another first
// column are skipped, and a missing column throws from at(). A file that cannot be opened gives an
// empty list, which the test's size check turns into a failure.
std::vector<Read_case> load_cases()
{
  std::ifstream in(GAVLIN_MAP_RENDERER_TEST_DATA "/graphic_attributes.txt");
  std::vector<Read_case> cases;
  std::string line;
  while (std::getline(in, line)) {
    const auto p = split_tabs(line);
    if (p[0] == "case") {
      cases.emplace_back();
      cases.back().name = p.at(1);
    } else if (p[0] == "input") {
      cases.back().input = p.at(1);
    } else if (p[0] == "field") {
      // The number is cast straight to the enum, so the file has to use the enum's own numbering.
      cases.back().types[p.at(1)] = static_cast<mr::Attribute_type>(std::stoi(p.at(2)));
    } else if (p[0] == "expect") {
      cases.back().members.push_back({p.at(1), std::stoi(p.at(2)), p.at(3)});
    } else if (p[0] == "raises") {
      cases.back().raises = p.at(1);
    }
  }
  return cases;
}

// Compares through the accessor that fits the kind. The kind is asserted first, because the
// accessors below are chosen by it. A failed assertion leaves just this function, and the caller
// goes on with the next member.
void expect_value(const V& got, const Expected& e)
{
  SCOPED_TRACE(e.name);
  ASSERT_EQ(got.type(), e.kind);
  switch (e.kind) {
  case V::kind_string:
  case V::kind_uuid:
    EXPECT_EQ(got.value_as_string(), e.value);
    break;
  case V::kind_uint32:
  case V::kind_uint64:
    EXPECT_EQ(got.value_as_uint64(), std::stoull(e.value));
    break;
  case V::kind_int16:
  case V::kind_uint16:
  case V::kind_int32:
  case V::kind_int64:
    EXPECT_EQ(got.value_as_int64(), std::stoll(e.value));
    break;
  case V::kind_double:
  case V::kind_float:
  case V::kind_date: {
    // strtod also accepts "nan" and "inf", so the file can hold those values as text.
    const double want = std::strtod(e.value.c_str(), nullptr);
    const double have = e.kind == V::kind_date ? got.value_as_date().value : got.value_as_double();
    // NaN compares unequal to itself, so it needs a test of its own.
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(have));
    } else {
      EXPECT_EQ(have, want);
    }
    // -0.0 equals 0.0 in the comparison above, so a lost minus sign shows up here alone.
    if (e.kind == V::kind_double) {
      EXPECT_EQ(std::signbit(have), std::signbit(want));
    }
    break;
  }
  case V::kind_bool:
    EXPECT_EQ(got.value_as_bool(), e.value == "1");
    break;
  default:
    break; // null, unknown and empty hold no value
  }
}

TEST(Graphic_attribute_json, ReadsAsTheIndependentReadingDoes)
{
  const auto cases = load_cases();
  // Without this a missing or empty data file would let the test pass with nothing compared.
  ASSERT_GE(cases.size(), 10u);
  for (const Read_case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.raises.empty()) {
      try {
        mr::Graphic::attributes_from_JSON(c.input, c.types);
        ADD_FAILURE() << "no error";
      } catch (const std::runtime_error& error) {
        // The whole message is compared, not just the fact that something was thrown.
        EXPECT_EQ(std::string(error.what()), c.raises);
      }
      continue;
    }
    const mr::Graphic_attributes got = mr::Graphic::attributes_from_JSON(c.input, c.types);
    // Equal sizes together with finding each expected name rule out surplus members as well as
    // missing ones.
    ASSERT_EQ(got.size(), c.members.size());
    for (const Expected& e : c.members) {
      auto it = got.find(e.name);
      ASSERT_NE(it, got.end()) << e.name;
      expect_value(it->second, e);
    }
  }
}

TEST(Graphic_attribute_json, ParserIsLeftOnTheObjectsEnd)
{
  // Three tokens bring the parser to the inner object's opening brace, where the reading takes
  // over. It has to stop on the matching end brace, so that the caller's next token is the field
  // "next". The inner object holds a number and an array, yet a single attribute is expected.
  Wexo_ostrel::Common::JSON_parser parser(R"({"outer": {"a": 1, "b": [2]}, "next": 3})");
  parser.next_token(); // {
  parser.next_token(); // "outer"
  parser.next_token(); // {
  const auto got = mr::Graphic::attributes_from_JSON(parser, {});
  EXPECT_EQ(got.size(), 1u);
  EXPECT_EQ(parser.current_token(), Wexo_ostrel::Common::JSON_iterator::end_object);
  EXPECT_EQ(parser.next_token(), Wexo_ostrel::Common::JSON_iterator::field_name);
  EXPECT_EQ(parser.current_string(), "next");
}

TEST(Graphic_attribute_json, FailedReadsLeaveTheAttributes)
{
  auto g = mr::Graphic_2D::create(nullptr, nullptr);
  g->set_attribute("keep", V(1));
  // The first text is no JSON, and the second breaks off after a comma. The third is well formed
  // and fails just because "a" is declared an int32, which 1.5 does not fit.
  const char* bad[] = {"not json", R"({"a": 1,)", R"({"a": 1.5})"};
  const mr::Attribute_types i32{{"a", V::kind_int32}};
  EXPECT_ANY_THROW(g->from_JSON(std::string(bad[0]), {}));
  EXPECT_ANY_THROW(g->from_JSON(std::string(bad[1]), {}));
  EXPECT_ANY_THROW(g->from_JSON(std::string(bad[2]), i32));
  EXPECT_ANY_THROW(g->from_JSON(std::string(R"({"u": ""})"), {{"u", V::kind_uuid}}));
  // After four failed reads the one attribute left is "keep", so a read must not clear or fill the
  // graphic before it has succeeded.
  EXPECT_EQ(g->get_attributes_const_ref().size(), 1u);

  // A successful read replaces the attributes and does not merge: "keep" goes, "a" comes, and the
  // size stays 1.
  g->from_JSON(std::string(R"({"a": 2})"), {});
  EXPECT_EQ(g->get_attributes_const_ref().size(), 1u);
  EXPECT_EQ(g->get_attribute("a").value_as_int32(), 2);
  // An array is valid JSON but no object. It does not throw and leaves the graphic without
  // attributes.
  g->from_JSON(std::string("[1]"), {});
  EXPECT_TRUE(g->get_attributes_const_ref().empty());
}

TEST(Graphic_attribute_json, WritesTheSmallCasesExactly)
{
  auto g = mr::Graphic_2D::create(nullptr, nullptr);
  EXPECT_EQ(g->to_JSON(), "{}");
  // Empty and unknown values are written as empty strings, null and NaN as null. The names are set
  // in alphabetical order, as the text lists them.
  g->set_attribute("e", V());
  g->set_attribute("n", V(V::Null{}));
  g->set_attribute("nan", V(std::numeric_limits<double>::quiet_NaN()));
  g->set_attribute("u", V(V::Unknown{}));
  EXPECT_EQ(g->to_JSON(), R"({"e":"","n":null,"nan":null,"u":""})");
  // NaN does not survive the trip: having been written as null, it is read as null.
  const auto back = mr::Graphic::attributes_from_JSON(g->to_JSON(), {});
  EXPECT_EQ(back.at("nan").type(), V::kind_null);
}

TEST(Graphic_attribute_json, UnsignedValuesAreWrittenUnsigned)
{
  auto g = mr::Graphic_2D::create(nullptr, nullptr);
  // 3000000000 is above the int32 maximum of 2147483647, and the second number is 2^64 - 1.
  // Written through a signed type of the same width, both would come out negative.
  g->set_attribute("u32", V(3000000000u));
  g->set_attribute("u64", V(18446744073709551615ull));
  EXPECT_EQ(g->to_JSON(), R"({"u32":3000000000,"u64":18446744073709551615})");
}

// The text is put together in a fixed buffer: objects and values larger
// than it (a long text full of escapes, a long name, many members) must
// come out whole and in order, as the checked writer writes them.
TEST(Graphic_attribute_json, LargeObjectsAreWrittenWhole)
{
  std::string quotes_and_breaks;
  // One line break, then two quotes, over and over: 900 characters that must each be escaped, so
  // at least 1800 in the output.
  for (int i = 0; i < 900; ++i)
    quotes_and_breaks += i % 3 ? "\"" : "\n";
  mr::Graphic_attributes attributes{{"escaped", V(quotes_and_breaks)},
                                    {std::string(300, 'N'), V(1)},
                                    {"plain", V(std::string(5000, 'p'))}};
  for (int i = 0; i < 200; ++i)
    attributes.emplace("m" + std::to_string(1000 + i), V(0.1 * i));
  // The expected text comes from the general writer, walking the same container in the same order.
  // The final branch may assume a double, since the attributes above are strings, one int and
  // doubles.
  Wexo_ostrel::Common::JSON_string_writer expected;
  expected.start_object();
  for (const auto& [name, value] : attributes) {
    if (value.type() == V::kind_string)
      expected.add_pair(name, value.value_as_const_string_ref());
    else if (value.type() == V::kind_int32)
      expected.add_pair(name, value.value_as_int32());
    else
      expected.add_pair(name, value.value_as_double());
  }
  expected.end_object();
  EXPECT_EQ(mr::Graphic::attributes_to_JSON(attributes), expected.get_JSON_string());
}

// Every kind written and read back with its own type declared.
TEST(Graphic_attribute_json, EveryKindRoundTrips)
{
  const auto id = boost::uuids::string_generator()("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  // The numbers sit at the edges of their types. 9223372036854775808 is 2^63, one more than a
  // signed 64-bit integer holds, and 0.1 + 0.2 differs from 0.3 in its last digits, so rounding
  // while writing would show.
  const mr::Graphic_attributes original{
      {"text", V("line \"one\"\n\ttwo \xc3\xa9")},
      {"i16", V(static_cast<short>(-32768))},
      {"u16", V(static_cast<unsigned short>(65535))},
      {"i32", V(std::numeric_limits<int>::min())},
      {"u32", V(std::numeric_limits<unsigned int>::max())},
      {"dbl", V(0.1 + 0.2)},
      {"i64", V(std::numeric_limits<long long>::min())},
      {"u64", V(9223372036854775808ull)},
      {"yes", V(true)},
      {"no", V(false)},
      {"flt", V(3.14159f)},
      {"date", V(V::Date_wrapper{1700000000123.0})},
      {"uuid", V(id)},
      {"nil", V(V::Null{})},
  };
  // JSON has one number type, so without a declared type a short or a float could not be told from
  // another number. Null needs no declaration, as it has its own literal.
  mr::Attribute_types types;
  for (const auto& [name, value] : original)
    if (value.type() != V::kind_null)
      types[name] = static_cast<mr::Attribute_type>(value.type());

  const std::string text = mr::Graphic::attributes_to_JSON(original);
  const auto back = mr::Graphic::attributes_from_JSON(text, types);
  ASSERT_EQ(back.size(), original.size()) << text;
  for (const auto& [name, value] : original) {
    SCOPED_TRACE(name);
    const V& got = back.at(name);
    ASSERT_EQ(got.type(), value.type());
    if (value.type() == V::kind_null)
      continue;
    // With the kinds known to be equal, comparing the text forms covers all the remaining kinds in
    // one line.
    EXPECT_EQ(got.value_as_string(), value.value_as_string());
  }
}

} // namespace
