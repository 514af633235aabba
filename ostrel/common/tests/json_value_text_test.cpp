// Trees read from in-memory text against trees read through the parser
// from the same text: the same values of the same kinds in the same order,
// the same documents accepted, and the same errors for the rest.
#include "common/json_exception.h"
#include "common/json_parser.h"
#include "common/json_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Wexo_ostrel::Common;

namespace {

// The tree as text that tells every value's kind and exact value: doubles
// by their bits, strings by their bytes.
void describe(const JSON_value& value, std::string& out)
{
  char buffer[40];
  switch (value.get_value_type()) {
  case JSON_value::value_object: {
    const auto& object = static_cast<const JSON_object&>(value);
    out += '{';
    for (auto it = object.get_iterator(); it.next();) {
      out += '<' + it.get_current_key() + ">:";
      describe(*it.get_current_value(), out);
      out += ',';
    }
    out += '}';
    return;
  }
  case JSON_value::value_array: {
    const auto& array = static_cast<const JSON_array&>(value);
    out += '[';
    for (auto it = array.get_iterator(); it.next();) {
      describe(*it.get_current_value(), out);
      out += ',';
    }
    out += ']';
    return;
  }
  case JSON_value::value_string:
    out += "s<" + static_cast<const JSON_string&>(value).get_string() + ">";
    return;
  case JSON_value::value_int32:
    std::snprintf(buffer, sizeof buffer, "i%d", static_cast<const JSON_number&>(value).get_int32());
    break;
  case JSON_value::value_int64:
    std::snprintf(buffer, sizeof buffer, "l%lld",
                  static_cast<long long>(static_cast<const JSON_number&>(value).get_int64()));
    break;
  case JSON_value::value_double: {
    const double d = static_cast<const JSON_number&>(value).get_double();
    unsigned long long bits;
    std::memcpy(&bits, &d, sizeof bits);
    std::snprintf(buffer, sizeof buffer, "d%016llx", bits);
    break;
  }
  case JSON_value::value_bool:
    std::snprintf(buffer, sizeof buffer, "%s",
                  static_cast<const JSON_bool&>(value).get_bool() ? "true" : "false");
    break;
  default:
    std::snprintf(buffer, sizeof buffer, "null");
    break;
  }
  out += buffer;
}

// Every coordinate-like read of the tree in document order: arrays read by
// index before anything is unpacked, objects by name.
void typed_doubles(const JSON_value& value, std::string& out)
{
  if (value.get_value_type() == JSON_value::value_object) {
    const auto& object = static_cast<const JSON_object&>(value);
    for (const auto& member : object.members()) {
      if (member.second->get_value_type() & JSON_value::number_types)
        out += std::to_string(object.get_double(member.first)) + ",";
    }
    for (const auto& member : object.members())
      typed_doubles(*member.second, out);
    return;
  }
  if (value.get_value_type() != JSON_value::value_array)
    return;
  const auto& array = static_cast<const JSON_array&>(value);
  char buffer[24];
  for (std::size_t i = 0; i < array.size(); ++i) {
    try {
      const double d = array.get_double(i);
      unsigned long long bits;
      std::memcpy(&bits, &d, sizeof bits);
      std::snprintf(buffer, sizeof buffer, "%016llx,", bits);
      out += buffer;
    } catch (const JSON_exception&) {
      out += "-,";
    }
  }
  for (std::size_t i = 0; i < array.size(); ++i)
    typed_doubles(*array[i], out);
}

template <class Tree>
std::string described(const Tree& tree)
{
  std::string typed;
  typed_doubles(tree, typed);
  std::string out;
  describe(tree, out);
  return typed + "\n" + out;
}

// What reading the text gives, as text: the tree, or the exception's class
// and message.
template <class Tree>
std::string outcome_from_text(const std::string& text)
{
  try {
    return described(Tree(text));
  } catch (const std::exception& e) {
    return std::string(typeid(e).name()) + ": " + e.what();
  }
}

template <class Tree>
std::string outcome_from_parser(const std::string& text)
{
  try {
    JSON_parser parser(text);
    return described(Tree(parser));
  } catch (const std::exception& e) {
    return std::string(typeid(e).name()) + ": " + e.what();
  }
}

std::string many_members(int count, const std::string& last)
{
  std::string text = "{";
  for (int i = 0; i < count; ++i)
    text += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  return text + last + "}";
}

// Whether the tree's own reader of in-memory text takes the document
// rather than leaving it to the parser: a reader that gives up on plain
// JSON still yields the right tree, only read twice.
struct Own_reader : JSON_object {
  static bool takes(const std::string& text)
  {
    const std::size_t first = text.find_first_not_of(" \t\r\n\v\f");
    if (first != std::string::npos && text[first] == '[') {
      JSON_array root;
      return construct_dom_from_text_(text, root);
    }
    JSON_object root;
    return construct_dom_from_text_(text, root);
  }
};

// A document whose tokens, rows of a ring among them, stand apart by runs
// of every length up to past twice the reader's widest step, of blanks of
// every kind: longer from one member to the next, then shorter again.
std::string blank_runs()
{
  const char kinds[] = " \t\n\r\v\f";
  auto run = [&kinds](std::size_t length) {
    std::string blanks;
    for (std::size_t i = 0; i < length; ++i)
      blanks.push_back(kinds[(i * 7 + length) % 6]);
    return blanks;
  };
  std::string text = "{";
  for (std::size_t step = 0; step <= 140; ++step) {
    const std::size_t n = step <= 70 ? step : 140 - step;
    const std::string b = run(n);
    text += b + "\"k" + std::to_string(step) + "\"" + b + ":" + b + "[" + b + "[" + b + "-1" +
            std::to_string(n) + ".25" + b + "," + b + std::to_string(n) + ".5" + b + "]" + b + "," +
            b + "[" + b + "7" + b + "]" + b + "]" + b + ",";
  }
  return text + "\"end\":" + run(31) + "true" + run(33) + "}";
}

} // namespace

TEST(JSON_value_text, documents_read_as_the_parser_reads_them)
{
  const std::string documents[] = {
      // Blanks of every kind, and none.
      "{}",
      " \t\r\n\v\f{ \"a\" \t:\n[ 1 ,\r\n2 ] , \"b\" : { } , \"c\" : [ ] }",
      "{\n  \"features\": [\n    {\n      \"x\": [\n        -116.951234567,\n        34.5\n      "
      "]\n    }\n  ]\n}",
      // Runs of blanks longer than sixteen bytes, inside rows too.
      blank_runs(),
      "{\"rings\":[[[1.5,2.5]," + std::string(20, ' ') + "[" + std::string(33, ' ') + "-3.5 ,\t\n" +
          std::string(17, '\n') + "4.5" + std::string(40, ' ') + "]" + std::string(16, '\t') +
          "]]}",
      // Blanks after a name's colon: one space before every kind of value,
      // and other blanks and runs.
      R"({"s": "x","t": true,"n": null,"i": 7,"d": -0.5,"a": [1.5, 2.5],"o": {"r": [[1.5,2.5]]}})",
      "{\"a\":  1,\"b\":\t2,\"c\": \n3,\"d\":\n 4,\"e\":" + std::string(20, ' ') + "5}",
      // Every kind of scalar, in objects, arrays and rows.
      R"({"s":"text","t":true,"f":false,"n":null,"i":7,"l":9007199254740993,"d":0.5,"e":1E+5,"z":-0})",
      R"({"a":["x",true,false,null,1,-2.5,[3,4],{"k":[5]}]})",
      // Integers at the edges of their kinds.
      R"({"v":[2147483647,2147483648,-2147483648,-2147483649,9223372036854775807,9223372036854775808,-9223372036854775808,-9223372036854775809,123456789012345678901234]})",
      R"({"v":[0,-0,0.0,-0.0,0.25,-0.0125,1e0,1e-0,1.5e+3,2E-3,00000000]})",
      // Rows of a ring in every variation: ints, empty rows, long numbers,
      // blanks inside, a row that turns out to hold something else, a ring
      // that turns out to hold a number, nested rows.
      R"({"padding_padding_padding":0,"rings":[[[-116.951234567,34.000000001],[-116.951234567,-34.000000001],[1,2],[],[3.5],[-1234567.1234567,-0.0],[-1234567.12345678,0.000000000000001],[ 1 , 2 ],[1e5,2]]]})",
      R"({"padding_padding_padding":0,"rings":[[[1.5,2.5],[3.5,"x"],[4.5,5.5]],[[1.5,2.5],7,[8.5]],[[1.5],[[2.5]],[3.5]]]})",
      R"({"padding_padding_padding":0,"rows":[[1.5,2.5],{"a":1},[3.5]],"more":[[0.5,1.5],null]})",
      // Escapes, raw control bytes and a NUL inside strings.
      R"({"e":"q\"b\\s\/b\bf\fn\nr\rt\t","u":"\u00fc\u20ac\ud83d\ude00","z":"a\u0000b"})",
      std::string("{\"raw\":\"tab\tline\nnul") + '\0' + "end\",\"\u00fcml\":\"M\u00fcller\"}",
      R"({"long string that runs past sixteen bytes":"and a value that does as well, with \"quotes\" inside"})",
      // Duplicate names: the later value replaces the earlier in place.
      R"({"a":1,"b":2,"a":[3],"b":{"c":4},"a":"five"})",
      many_members(40, "\"m3\":\"again\",\"m39\":[1.5,2.5]"),
      // Deep nesting.
      std::string(200, '[') + "1.5" + std::string(200, ']'),
      // Numbers at the very end of the text, and a text of a few bytes.
      "[1]",
      "[-0.5]",
      "[123456789.125]",
      "[[1.25,2.5]]",
      R"({"a":[[0.1,0.2]],"b":1.75e-3})",
  };
  // Each also followed by blanks, so that its numbers are read as in the
  // middle of a longer text too.
  for (const std::string& document : documents) {
    for (const std::string& text : {document, document + std::string(40, ' ')}) {
      SCOPED_TRACE(text);
      if (text[text.find_first_not_of(" \t\r\n\v\f")] == '{')
        EXPECT_EQ(outcome_from_parser<JSON_object>(text), outcome_from_text<JSON_object>(text));
      else
        EXPECT_EQ(outcome_from_parser<JSON_array>(text), outcome_from_text<JSON_array>(text));
    }
  }
}

// Plain JSON, however it is laid out, is read in one pass without the
// parser, and reads as the parser reads it.
TEST(JSON_value_text, plain_documents_are_read_without_the_parser)
{
  const std::string documents[] = {
      blank_runs(),
      "{\n  \"features\": [\n    {\n      \"attributes\": {\n        \"id\": 1,\n        \"name\": "
      "\"a\"\n"
      "      },\n      \"rings\": [\n        [\n          [\n            -116.951234567,\n         "
      "   "
      "34.5\n          ],\n          [\n            1,\n            2\n          ]\n        ]\n    "
      "  ]\n    }\n  ]\n}",
      R"({"rings":[[[-116.951234567,34.000000001],[1,2],[],[3.5]]],"s":"q\"b","t":[true,false,null]})",
      "[[1.25,2.5]," + std::string(64, ' ') + "[3.5,4.5]" + std::string(32, '\n') + "]",
  };
  for (const std::string& document : documents) {
    for (const std::string& text : {document, document + std::string(40, ' ')}) {
      SCOPED_TRACE(text);
      EXPECT_TRUE(Own_reader::takes(text));
      if (text[0] == '[')
        EXPECT_EQ(outcome_from_parser<JSON_array>(text), outcome_from_text<JSON_array>(text));
      else
        EXPECT_EQ(outcome_from_parser<JSON_object>(text), outcome_from_text<JSON_object>(text));
    }
  }
}

TEST(JSON_value_text, unusual_and_malformed_documents_read_or_fail_as_through_the_parser)
{
  // Accepted by the parser though not plain JSON, and errors anywhere in
  // the document, late ones after much has been read included.
  const std::string documents[] = {
      "/* comment */ {\"a\":1}",
      "{\"a\":1 // line\n,\"b\":[1,/**/2]}",
      "{\"a\":NaN,\"b\":[1.5,NaN],\"c\":[[NaN,1.5]]}",
      "{\"a\":1} trailing text is not read",
      "{\"a\":[1,2]}]",
      many_members(40, "\"last\":1 /* late */"),
      many_members(40, "\"last\":[[1.5,2.5],[3.5,4.5]] //"),
      // Errors.
      "",
      "   ",
      "\xEF\xBB\xBF{}",
      "[1]",
      "{\"a\":}",
      "{\"a\": }",
      "{\"a\": ,\"b\":1}",
      // Control bytes beside a name's colon are not blanks.
      "{\"a\":\0011}",
      "{\"a\": \0011}",
      "{\"a\":\001 1}",
      std::string("{\"a\": ") + '\0' + "1}",
      "{\"a\" 1}",
      "{\"a\":1,}",
      "{\"a\":1 \"b\":2}",
      "{a:1}",
      "{\"a\":[1,]}",
      "{\"a\":[1 2]}",
      "{\"a\":[[1.5,2.5],[3.5,]]}",
      "{\"a\":[[1.5,2.5],[3.5 4.5]]}",
      "{\"a\":[[1.5,2.5],[3.5,4.5}]}",
      "{\"a\":01}",
      "{\"a\":[[01,1]]}",
      "{\"a\":-}",
      "{\"a\":1.}",
      "{\"a\":[[1.,2]]}",
      "{\"a\":1e}",
      "{\"a\":.5}",
      "{\"a\":-.5}",
      "{\"a\":[[1.5,-.5]]}",
      "{\"a\":1.2.3}",
      "{\"a\":[[1.2.3]]}",
      "{\"a\":tru}",
      "{\"a\":nul",
      "{\"a\":falsey}",
      "{\"a\":\"\\x\"}",
      "{\"a\":\"\\u12G4\"}",
      "{\"a\":\"\\ud800\"}",
      "{\"a\":\"\\ude00\\ud83d\"}",
      "{\"a\":\"unterminated",
      "{\"a\":[1,2",
      "{\"a\":[[1.5,2.5],[3.5",
      many_members(40, "\"last\":[1,2,]"),
      std::string("{\"a\":1") + '\0' + "}",
  };
  // Each also inside an array, and each followed by blanks, so that every
  // byte of it is read as in the middle of a longer text too.
  const std::string blanks(40, ' ');
  for (const std::string& document : documents) {
    for (const std::string& text : {document, document + blanks}) {
      SCOPED_TRACE(text);
      EXPECT_EQ(outcome_from_parser<JSON_object>(text), outcome_from_text<JSON_object>(text));
      const std::string as_array = "[" + text + "]";
      EXPECT_EQ(outcome_from_parser<JSON_array>(as_array), outcome_from_text<JSON_array>(as_array));
    }
  }
}

// String values are copied straight from the text when they hold no
// escapes, and decoded otherwise: strings of every length around the
// reader's sixteen-byte steps and the in-place capacity of a string, with
// an escape at every position, as members of an object and of the root,
// and as array elements, read as the parser reads them.
TEST(JSON_value_text, strings_of_every_length_with_escapes_anywhere_read_as_through_the_parser)
{
  const char* const escapes[] = {"", "\\\"", "\\\\", "\\n", "\\u00fc", "\\ud83d\\ude00"};
  for (std::size_t length = 0; length <= 40; ++length) {
    for (const char* escape : escapes) {
      for (std::size_t at = 0; at <= length; at += (*escape == '\0' ? length + 1 : 1)) {
        std::string body;
        for (std::size_t i = 0; i < length; ++i)
          body.push_back(static_cast<char>('a' + i % 26));
        body.insert(at, escape);
        const std::string s = "\"" + body + "\"";
        const std::string text = "{\"root\":" + s + ",\"o\":{\"a\":" + s + ",\"b\":1},\"e\":[" + s +
                                 "," + s + "],\"" + body + "\":" + s + "}";
        SCOPED_TRACE(text);
        EXPECT_EQ(outcome_from_parser<JSON_object>(text), outcome_from_text<JSON_object>(text));
        EXPECT_TRUE(Own_reader::takes(text));
        const std::string as_array = "[" + s + "," + text + "]";
        EXPECT_EQ(outcome_from_parser<JSON_array>(as_array),
                  outcome_from_text<JSON_array>(as_array));
      }
    }
  }
}

// Member names are made once the object is complete, from views of the
// text or, for names with escapes and names read from a stream, from the
// names kept aside meanwhile: objects small and large (indexed), nested
// between their members, with escaped names and duplicates, read from text,
// through the parser and from a stream give the same tree.
TEST(JSON_value_text, member_names_read_from_text_parser_and_stream_alike)
{
  auto object = [](int count, const std::string& inner) {
    std::string text = "{";
    for (int i = 0; i < count; ++i) {
      const std::string name =
          i % 3 == 0 ? "e\\u00fc" + std::to_string(i) : "n" + std::to_string(i);
      text += "\"" + name + "\":" + (i == count / 2 ? inner : std::to_string(i)) + ",";
      if (i % 5 == 4)
        text += "\"" + name + "\":\"again\","; // a duplicate
    }
    return text + "\"a name longer than sixteen bytes\\t\":true}";
  };
  for (const int outer : {1, 4, 16, 17, 40}) {
    for (const int inner : {0, 3, 17, 30}) {
      const std::string text = object(outer, object(inner, "[[1.5,2.5]]"));
      SCOPED_TRACE(text);
      const std::string from_text = outcome_from_text<JSON_object>(text);
      EXPECT_EQ(outcome_from_parser<JSON_object>(text), from_text);
      std::istringstream stream(text);
      EXPECT_EQ(described(JSON_object(stream)), from_text);
    }
  }
}

// A ring's rows are read one after another until an element is no row of
// numbers: such an element at every position of the ring, of every kind,
// compact and indented, is read by the tokens from its start, after the
// rows before it, and the ring reads as through the parser.
TEST(JSON_value_text, rings_broken_off_at_any_row_read_as_through_the_parser)
{
  const std::string others[] = {"[1.5,\"x\"]", "[[2.5]]", "{\"a\":1}", "[]",      "7.25",
                                "\"s\"",       "null",    "[1.5,{}]",  "[3,4,5]", "[-0.5,1e3]"};
  for (const std::string& other : others) {
    for (std::size_t at = 0; at <= 4; ++at) {
      for (const bool indent : {false, true}) {
        std::string ring;
        for (std::size_t row = 0; row <= 4; ++row) {
          if (row != 0)
            ring += indent ? ",\n      " : ",";
          ring += row == at ? other
                            : "[" + std::to_string(row) + ".125,-3" + std::to_string(row) + ".5]";
        }
        const std::string text = "{\"padding_padding_padding\":0,\"rings\":[[" + ring + "],[" +
                                 ring + "]],\"after\":[[1.5,2.5]]}";
        SCOPED_TRACE(text);
        EXPECT_EQ(outcome_from_parser<JSON_object>(text), outcome_from_text<JSON_object>(text));
        EXPECT_TRUE(Own_reader::takes(text));
      }
    }
  }
}
