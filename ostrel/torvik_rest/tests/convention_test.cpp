// The reading and writing convention shared by every placement class:
// empty documents, unknown members kept byte for byte and sorted, the
// handler's arguments, nulls and wrong kinds, and the check of a caller's
// unknown text.
#include "test_support.h"
#include "torvik_rest/quorin_label_placement_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Torvik_rest;
using namespace Wexo_ostrel::Torvik_rest::CIM;
using torvik_rest_test::read;
using torvik_rest_test::Recording_handler;
using torvik_rest_test::write;

// Reading {} must give the same object as default construction, and writing that object must give
// expected to the character, so the order of the members is tested as well.
template <class T>
void expect_empty_document_reads_as_default(const std::string& expected)
{
  const T object = read<T>("{}");
  EXPECT_TRUE(object == T());
  EXPECT_FALSE(object != T());
  EXPECT_EQ(write(object), expected);
}

// The type and the enumeration members are written even at their defaults, while write_field
// leaves out numbers and flags equal to their defaults, and empty texts whose default is empty.
TEST(Torvik_rest_convention, empty_document_reads_as_default_and_writes_only_always_written_members)
{
  expect_empty_document_reads_as_default<Quorin_external_zone_priorities>(
      R"({"type":"CIMQuorinExternalZonePriorities"})");
  expect_empty_document_reads_as_default<Quorin_internal_zone_priorities>(
      R"({"type":"CIMQuorinInternalZonePriorities"})");
  expect_empty_document_reads_as_default<Quorin_strategy_priorities>(
      R"({"type":"CIMQuorinStrategyPriorities"})");
  expect_empty_document_reads_as_default<Quorin_stacking_separator>(
      R"({"type":"CIMQuorinStackingSeparator"})");
  // distance and tolerance at 0.0 and useLineDirection at true are left out; the three enumeration
  // members stay, in member-list order.
  expect_empty_document_reads_as_default<Quorin_offset_along_line_properties>(
      R"({"type":"CIMQuorinOffsetAlongLineProperties","placementMethod":"BestPositionAlongLine",)"
      R"("labelAnchorPoint":"CenterOfLabel","distanceUnit":"Percentage"})");
  expect_empty_document_reads_as_default<Quorin_rotation_properties>(
      R"({"type":"CIMQuorinRotationProperties","rotationType":"Arithmetic","alignmentType":"Straight"})");
  expect_empty_document_reads_as_default<Quorin_label_stacking_properties>(
      R"({"type":"CIMQuorinLabelStackingProperties","stackAlignment":"ChooseBest"})");
}

TEST(Torvik_rest_convention, unknown_members_are_kept_verbatim_and_written_sorted_after_known_ones)
{
  // The keys are out of order, and the values carry inner blanks, escapes and numbers such as 2.50
  // whose spelling could change if they were parsed and written again. overrun is 7, not its
  // default 2, so that it is written.
  const std::string document =
      R"({"c" : { "x" : [1, 2.50, "\u00e9"] }, "overrun": 7, "b":"a\"b\\n", "a":-0.0e0})";
  const auto object = read<Quorin_strategy_priorities>(document);
  // The stored text is the value as it stood in the document: strings keep their quotes and
  // escapes undecoded, and blanks inside a container stay. The blanks around the colon after c
  // belong to no value and are lost.
  const Unknown_JSON_map expected{
      {"a", "-0.0e0"}, {"b", R"("a\"b\\n")"}, {"c", R"({ "x" : [1, 2.50, "\u00e9"] })"}};
  EXPECT_EQ(object.get_unknown_JSON(), expected);
  EXPECT_EQ(object.get_overrun(), 7);
  EXPECT_EQ(write(object), R"({"type":"CIMQuorinStrategyPriorities","overrun":7,"a":-0.0e0,)"
                           R"("b":"a\"b\\n","c":{ "x" : [1, 2.50, "\u00e9"] }})");
}

TEST(Torvik_rest_convention, handler_hears_every_occurrence_and_the_last_text_is_kept)
{
  Recording_handler recording;
  const auto object = read<Quorin_stacking_separator>(
      R"({"z":1,"visible":true,"z":{"k":null},"y":"s","z":[true]})");
  // The handler receives the typeid name, not the CIM type text. That name differs between
  // compilers, so it is computed here.
  const std::string type_name = typeid(Quorin_stacking_separator).name();
  // Calls come in document order, one for each occurrence of z. visible is absent because it is a
  // known member.
  const std::vector<std::tuple<std::string, std::string, std::string>> expected{
      {type_name, "z", "1"},
      {type_name, "z", R"({"k":null})"},
      {type_name, "y", R"("s")"},
      {type_name, "z", "[true]"}};
  EXPECT_EQ(recording.calls(), expected);
  EXPECT_EQ(object.get_unknown_JSON(), (Unknown_JSON_map{{"y", R"("s")"}, {"z", "[true]"}}));
  EXPECT_TRUE(object.get_visible());
}

TEST(Torvik_rest_convention, without_a_handler_unknown_members_are_still_kept)
{
  // The slot is shared by the whole process, so the test empties it itself instead of relying on
  // what ran before. report_unknown then skips the call.
  set_unknown_JSON_handler(nullptr);
  EXPECT_FALSE(get_unknown_JSON_handler());
  const auto object = read<Quorin_strategy_priorities>(R"({"extra":false})");
  EXPECT_EQ(object.get_unknown_JSON(), (Unknown_JSON_map{{"extra", "false"}}));
}

TEST(Torvik_rest_convention, null_keeps_a_default_and_wrong_kinds_fail)
{
  // splitAfter is the telling member: its default is true, so a null read as false would break the
  // equality. visible defaults to false and could not show that.
  const auto object = read<Quorin_stacking_separator>(R"({"splitAfter":null,"visible":null})");
  EXPECT_TRUE(object == Quorin_stacking_separator());

  EXPECT_THROW(read<Quorin_stacking_separator>(R"({"visible":1})"),
               Common::JSON_parser_invalid_token_exception);
  EXPECT_THROW(read<Quorin_stacking_separator>(R"({"visible":"true"})"),
               Common::JSON_parser_invalid_token_exception);
  // A fraction is refused, not cut to 1.
  EXPECT_THROW(read<Quorin_strategy_priorities>(R"({"overrun":1.5})"),
               Common::JSON_parser_invalid_token_exception);
  EXPECT_THROW(read<Quorin_strategy_priorities>(R"({"overrun":true})"),
               Common::JSON_parser_invalid_token_exception);
  EXPECT_THROW(read<Quorin_offset_along_line_properties>(R"({"distance":[1]})"),
               Common::JSON_parser_invalid_token_exception);
  EXPECT_THROW(read<Quorin_offset_along_line_properties>(R"({"distanceUnit":{}})"),
               Common::JSON_parser_invalid_token_exception);
  EXPECT_THROW(read<Quorin_rotation_properties>(R"({"rotationField":["a"]})"),
               Common::JSON_parser_invalid_token_exception);
}

TEST(Torvik_rest_convention, a_document_that_is_not_an_object_fails_with_start_object)
{
  try {
    // The two leading blanks put the bracket at index 2, the number that follows the token text in
    // the message.
    read<Quorin_strategy_priorities>("  [1]");
    FAIL() << "an array was read as an object";
  } catch (const Common::JSON_object_expecting_start_object_exception& e) {
    EXPECT_EQ(e.code(), 6020);
    EXPECT_STREQ(e.message(), "[ : 2");
  }
}

TEST(Torvik_rest_convention, reading_starts_on_a_parser_already_standing_on_the_object)
{
  Common::JSON_parser parser(std::string(R"({"inner":{"overrun":9},"after":1})"));
  parser.next_token(); // {
  parser.next_token(); // "inner"
  parser.next_token(); // {
  // Three tokens have brought the parser to the inner brace. from_JSON starts from that token and
  // stops on the matching closing brace without passing it, so the caller's next token is the
  // field name after.
  const auto inner = from_JSON<Quorin_strategy_priorities>(parser);
  EXPECT_EQ(inner.get_overrun(), 9);
  EXPECT_EQ(parser.current_token(), Common::JSON_parser::end_object);
  EXPECT_EQ(parser.next_token(), Common::JSON_parser::field_name);
  EXPECT_EQ(parser.current_string(), "after");
}

// Quoted integers are taken although quoted flags are not; a quoted fraction fails like a bare
// one.
TEST(Torvik_rest_convention, integer_members_accept_whole_numbers_in_strings)
{
  EXPECT_EQ(read<Quorin_strategy_priorities>(R"({"stacking":"12"})").get_stacking(), 12);
  EXPECT_THROW(read<Quorin_strategy_priorities>(R"({"stacking":"1.5"})"),
               Common::JSON_parser_invalid_token_exception);
}

TEST(Torvik_rest_convention, insert_unknown_JSON_takes_exactly_one_complete_value)
{
  const std::vector<std::string> accepted{"1",     "-0.5e+3", R"("a\u0041\n")",
                                          "true",  "false",   "null",
                                          "[]",    "{}",      R"( {"a":[1,{"b":null}],"c":""} )",
                                          "[[[]]]"};
  for (const std::string& text : accepted) {
    Quorin_strategy_priorities object;
    EXPECT_NO_THROW(object.insert_unknown_JSON("x", text)) << text;
    // The text is kept as given, including the blanks around the object in the list above.
    EXPECT_EQ(object.get_unknown_JSON().at("x"), text);
    const std::string written = write(object);
    EXPECT_TRUE(torvik_rest_test::is_valid_JSON(written)) << written;
  }
  // The text with y and the one with injected would each add a second member to the written
  // object. 01 is refused because a number ends after a leading 0, which leaves the 1 over.
  const std::vector<std::string> refused{"",
                                         "1,\"y\":2",
                                         "1 2",
                                         "}",
                                         "{",
                                         "[1,]",
                                         R"({"a":1,})",
                                         "NaN",
                                         "01",
                                         "1.",
                                         "/*c*/1",
                                         "tru",
                                         "\"a",
                                         "\"\x01\"",
                                         R"("\x")",
                                         R"({"a" 1})",
                                         "[1]]",
                                         "{} {}",
                                         R"({"a":1},"injected":{"b":2})"};
  for (const std::string& text : refused) {
    Quorin_strategy_priorities object;
    EXPECT_THROW(object.insert_unknown_JSON("x", text), Common::Invalid_argument_exception) << text;
    EXPECT_TRUE(object.get_unknown_JSON().empty());
  }
  Quorin_strategy_priorities object;
  object.insert_unknown_JSON("x", "1");
  // A second insert under the same key replaces the first text.
  object.insert_unknown_JSON("x", "[2]");
  EXPECT_EQ(object.get_unknown_JSON(), (Unknown_JSON_map{{"x", "[2]"}}));
}

TEST(Torvik_rest_convention, equality_compares_unknown_members_byte_for_byte)
{
  Quorin_strategy_priorities a;
  Quorin_strategy_priorities b;
  a.insert_unknown_JSON("x", "1.0");
  b.insert_unknown_JSON("x", "1");
  // 1.0 and 1 are the same number, but the texts differ, and the texts are what is compared.
  EXPECT_TRUE(a != b);
  b.insert_unknown_JSON("x", "1.0");
  EXPECT_TRUE(a == b);
  b.insert_unknown_JSON("y", "1.0");
  EXPECT_TRUE(a != b);
}

} // namespace
