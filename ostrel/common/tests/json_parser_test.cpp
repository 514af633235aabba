// The pull parser against hand-made and random documents: tokens, number
// classes, decoding, errors with their positions, and the stream path
// agreeing with the in-memory one.
#include "common/json_exception.h"
#include "common/json_parser.h"
#include "common/string_utils.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace Wexo_ostrel::Common;
using Token = JSON_parser::JSON_token;

namespace {

std::vector<Token> tokens_of(JSON_parser& parser)
{
  std::vector<Token> tokens;
  for (Token t = parser.next_token(); t != JSON_parser::no_token; t = parser.next_token())
    tokens.push_back(t);
  return tokens;
}

std::vector<Token> tokens_of(const std::string& text)
{
  JSON_parser parser(text);
  return tokens_of(parser);
}

struct Failure {
  std::int32_t code;
  std::string message;
};

// Reads the whole text and reports the exception it raises.
Failure failure_of(JSON_parser& parser)
{
  try {
    while (parser.next_token() != JSON_parser::no_token) {
    }
  } catch (const JSON_exception& e) {
    EXPECT_EQ(4u, e.component());
    return {e.code(), e.message()};
  }
  return {0, "no exception"};
}

// The token the parser stands on after reading up to the first value
// inside the document.
std::unique_ptr<JSON_parser> on_first_value(const std::string& text)
{
  auto parser = std::make_unique<JSON_parser>(text);
  parser->next_token();
  Token t = parser->next_token();
  if (t == JSON_parser::field_name)
    parser->next_token();
  return parser;
}

std::shared_ptr<std::istream> stream_of(const std::string& text)
{
  return std::make_shared<std::istringstream>(text);
}

} // namespace

TEST(JSON_parser_errors, every_malformed_input_raises_its_class_with_the_position)
{
  struct Case {
    std::string text;
    std::int32_t code;
    std::string message;
  };
  const Case cases[] = {
      {"", 6019, " : 0"},
      {"  \n\t", 6019, " : 4"},
      {"42", 6004, "4 : 0"},
      {"  \"s\"", 6004, "\" : 2"},
      {"[1,]", 6002, "] : 3"},
      {"[.5]", 6002, ". : 1"},
      {"[+1]", 6002, "+ : 1"},
      {"[x]", 6002, "x : 1"},
      {"{\"a\":1,}", 6009, "} : 7"},
      {"{a:1}", 6009, "a : 1"},
      {"{\"a\" 1}", 6008, "1 : 5"},
      {"{\"a\":1 \"b\":2}", 6005, "\" : 7"},
      {"[1 2]", 6006, "2 : 3"},
      {"[01]", 6006, "1 : 2"},
      {"[-01]", 6006, "1 : 3"},
      {"[nullx]", 6006, "x : 5"},
      {"[1.]", 6011, "] : 3"},
      {"[1e]", 6011, "] : 3"},
      {"[1e+]", 6011, "] : 4"},
      {"[-]", 6011, "] : 2"},
      {"[-a]", 6011, "a : 2"},
      {"[\"a\\x\"]", 6007, "x : 4"},
      {"[\"\\u12G4\"]", 6012, "G : 6"},
      {"[nan] ", 6013, "nan] : 1"},
      {"[nan]", 6019, "nan] : 1"}, // the read itself reaches the end
      {"[nul] ", 6013, "nul] : 1"},
      {"[tru] ", 6014, "tru] : 1"},
      {"[fals] ", 6015, "fals] : 1"},
      {"[Nan]", 6017, "Nan : 1"},
      {"[1 /x]", 6010, "/x : 3"},
      // The text ends inside a token: the token's characters and its start.
      {"[\"abc", 6019, "\"abc : 1"},
      {"[\"ab\\", 6019, "\"ab\\ : 1"},
      {"[\"\\u12", 6019, "\"\\u12 : 1"},
      {"[12", 6019, "12 : 1"},
      {"[1.5", 6019, "1.5 : 1"},
      {"[1e", 6019, "1e : 1"},
      {"[-", 6019, "- : 1"},
      {"[nul", 6019, "nul : 1"},
      {"[null", 6019, "null : 1"},
      {"[1 // line", 6019, "// line : 3"},
      {"[1 /* block *", 6019, "/* block * : 3"},
      {"[1 /", 6019, "/ : 3"},
      // The text ends where blanks are skipped: no token text.
      {"[0", 6019, " : 2"},
      {"[1, ", 6019, " : 4"},
      {"{\"a\":", 6019, " : 5"},
      {"{\"a\":1}", 0, "no exception"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    JSON_parser text_parser(c.text);
    const Failure from_text = failure_of(text_parser);
    EXPECT_EQ(c.code, from_text.code);
    EXPECT_EQ(c.message, from_text.message);
    // A stream reports the same condition at the same place.
    JSON_parser stream_parser(stream_of(c.text));
    const Failure from_stream = failure_of(stream_parser);
    EXPECT_EQ(c.code, from_stream.code);
    EXPECT_EQ(c.message, from_stream.message);
  }
}

TEST(JSON_parser_tokens, document_structure_and_the_end)
{
  using P = JSON_parser;
  EXPECT_EQ((std::vector<Token>{P::start_object, P::end_object}), tokens_of("{}"));
  EXPECT_EQ((std::vector<Token>{P::start_array, P::end_array}), tokens_of(" [ ] "));
  EXPECT_EQ((std::vector<Token>{P::start_object, P::field_name, P::start_array, P::value_null,
                                P::value_true, P::value_false, P::value_string, P::start_object,
                                P::end_object, P::end_array, P::field_name, P::value_double,
                                P::end_object}),
            tokens_of(R"({"a":[null,true,false,"s",{}],"b":NaN})"));

  // Nothing after the closing bracket is read, and no_token comes for ever.
  JSON_parser parser(std::string("{} this is not JSON"));
  EXPECT_EQ(P::start_object, parser.next_token());
  EXPECT_EQ(P::end_object, parser.next_token());
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(P::no_token, parser.next_token());
  EXPECT_EQ(2u, parser.current_token_end_index());

  auto stream = std::make_shared<std::istringstream>("[1] tail");
  JSON_parser stream_parser(stream);
  EXPECT_EQ(3u, tokens_of(stream_parser).size());
  std::string rest;
  std::getline(*stream, rest);
  EXPECT_EQ(" tail", rest);

  JSON_parser no_source;
  EXPECT_EQ(P::no_token, no_source.next_token());
  EXPECT_FALSE(no_source.push_position());
  EXPECT_FALSE(no_source.reset_to_position(0));
}

TEST(JSON_parser_tokens, numbers_are_classified_by_magnitude)
{
  using P = JSON_parser;
  struct Case {
    const char* number;
    Token token;
  };
  const Case cases[] = {
      {"0", P::value_int32},
      {"-0", P::value_int32},
      {"123456789", P::value_int32},
      {"2147483647", P::value_int32},
      {"2147483648", P::value_int64},
      {"-2147483648", P::value_int32},
      {"-2147483649", P::value_int64},
      {"3000000000", P::value_int64},
      {"9999999999", P::value_int64},
      {"1000000000", P::value_int32},
      {"99999999999", P::value_int64},
      {"9223372036854775807", P::value_int64},
      {"9223372036854775808", P::value_double},
      {"-9223372036854775808", P::value_int64},
      {"-9223372036854775809", P::value_double},
      {"12345678901234567890", P::value_double},
      {"1.0", P::value_double},
      {"1e5", P::value_double},
      {"1E+5", P::value_double},
      {"-0.5e-3", P::value_double},
      {"NaN", P::value_double},
  };
  // Near the end of the text, and far from it, where a short number is
  // measured by another path.
  for (const auto& c : cases) {
    for (const char* after : {"]", ",0]                                "}) {
      SCOPED_TRACE(c.number + std::string(after));
      const auto parser = on_first_value(std::string("[") + c.number + after);
      EXPECT_EQ(c.token, parser->current_token());
      EXPECT_EQ(c.number, parser->current_string());
      EXPECT_EQ(c.number, parser->current_text());
    }
  }

  auto p = on_first_value("[2147483647]");
  EXPECT_EQ(2147483647, p->current_int32_value());
  p = on_first_value("[2147483648]");
  EXPECT_EQ(2147483648LL, p->current_int64_value());
  EXPECT_THROW(p->current_int32_value(), JSON_parser_invalid_token_exception);
  p = on_first_value("[9223372036854775808]");
  EXPECT_EQ(9223372036854775808.0, p->current_double_value());
  EXPECT_THROW(p->current_int64_value(), JSON_parser_invalid_token_exception);
  p = on_first_value("[-9223372036854775808]");
  EXPECT_EQ(std::numeric_limits<std::int64_t>::min(), p->current_int64_value());
  p = on_first_value("[1.5e3]");
  EXPECT_EQ(1500.0, p->current_double_value());
  EXPECT_THROW(p->current_int32_value(), JSON_parser_invalid_token_exception);
  EXPECT_THROW(p->current_int64_value(), JSON_parser_invalid_token_exception);
  p = on_first_value("[7]");
  EXPECT_EQ(7, p->current_int64_value());
  EXPECT_EQ(7.0, p->current_double_value());
  // A number longer than any fixed buffer is read whole.
  const std::string long_number = "1" + std::string(150, '0');
  p = on_first_value("[" + long_number + "]");
  EXPECT_EQ(1e150, p->current_double_value());
}

TEST(JSON_parser_accessors, typed_reads_accept_only_their_tokens)
{
  auto p = on_first_value(R"(["42"])");
  EXPECT_EQ(42, p->current_int32_value());
  EXPECT_EQ(42, p->current_int64_value());
  EXPECT_EQ(42.0, p->current_double_value());
  for (const char* bad : {R"([""])", R"(["4x"])", R"(["x4"])"}) {
    SCOPED_TRACE(bad);
    p = on_first_value(bad);
    EXPECT_THROW(p->current_int32_value(), JSON_parser_invalid_token_exception);
    EXPECT_THROW(p->current_int64_value(), JSON_parser_invalid_token_exception);
    EXPECT_THROW(p->current_double_value(), JSON_parser_invalid_token_exception);
  }
  for (const char* nan : {"[null]", "[NaN]", R"(["NaN"])", R"(["\u004EaN"])"}) {
    p = on_first_value(nan);
    EXPECT_TRUE(std::isnan(p->current_double_value())) << nan;
  }

  p = on_first_value("[true]");
  EXPECT_TRUE(p->current_bool_value());
  EXPECT_EQ("true", p->current_string());
  EXPECT_THROW(p->current_double_value(), JSON_parser_invalid_token_exception);
  p = on_first_value("[false]");
  EXPECT_FALSE(p->current_bool_value());
  p = on_first_value("[null]");
  EXPECT_EQ("null", p->current_string());
  EXPECT_THROW(p->current_bool_value(), JSON_parser_invalid_token_exception);
  EXPECT_THROW(p->current_int32_value(), JSON_parser_invalid_token_exception);

  JSON_parser parser(std::string("{}"));
  parser.next_token();
  EXPECT_THROW(parser.current_string(), JSON_parser_invalid_token_exception);
  EXPECT_THROW(parser.current_bool_value(), JSON_parser_invalid_token_exception);
  EXPECT_EQ("{", parser.current_text());
  parser.next_token();
  EXPECT_EQ("}", parser.current_text());
  parser.next_token();
  EXPECT_EQ("", parser.current_text());
}

TEST(JSON_parser_strings, escapes_are_decoded_on_request)
{
  auto p = on_first_value(R"({"k\"ey":"a\"b\\c\/d\b\f\n\r\t"})");
  JSON_parser parser(std::string(R"({"k\"ey":"a\"b\\c\/d\b\f\n\r\t"})"));
  parser.next_token();
  parser.next_token();
  EXPECT_EQ("k\"ey", parser.current_string());
  EXPECT_EQ(R"("k\"ey")", parser.current_text());
  parser.next_token();
  EXPECT_EQ("a\"b\\c/d\b\f\n\r\t", parser.current_string());

  p = on_first_value(R"(["\uD83D\uDE00"])");
  EXPECT_EQ("\xF0\x9F\x98\x80", p->current_string());
  p = on_first_value(R"(["x\u00e9\u20ACy"])");
  EXPECT_EQ("x\xC3\xA9\xE2\x82\xACy", p->current_string());
  p = on_first_value("[\"raw\ttab\nand line\"]");
  EXPECT_EQ("raw\ttab\nand line", p->current_string());
  p = on_first_value("[\"caf\xC3\xA9\"]");
  EXPECT_EQ("caf\xC3\xA9", p->current_string());

  // U+0000 is a character like any other: the string keeps its length, in
  // values and in names, alone or inside a run of escapes.
  struct Decoded {
    const char* text;
    std::string value;
  };
  const Decoded with_nul[] = {
      {R"(["\u0000"])", std::string(1, '\0')},
      {R"(["a\u0000b"])", std::string("a\0b", 3)},
      {R"(["\u0000\u0000"])", std::string(2, '\0')},
      {R"(["\u0041\u0000\uD83D\uDE00\u0000x"])", std::string("A\0\xF0\x9F\x98\x80\0x", 8)}};
  for (const auto& c : with_nul) {
    SCOPED_TRACE(c.text);
    p = on_first_value(c.text);
    EXPECT_EQ(c.value, p->current_string());
  }
  JSON_parser name_with_nul(std::string(R"({"a\u0000b":1})"));
  name_with_nul.next_token();
  ASSERT_EQ(JSON_parser::field_name, name_with_nul.next_token());
  EXPECT_EQ(std::string("a\0b", 3), name_with_nul.current_string());

  // Invalid UTF-16 is found only when the value is asked for.
  struct Case {
    const char* text;
    const char* message;
  };
  const Case bad_units[] = {
      {R"(["\uD83D"])", "D83D : 4"},        {R"(["ab\uD83Dx"])", "D83D : 6"},
      {R"(["\uDE00"])", "DE00 : 4"},        {R"(["\u0041\uDe00"])", "De00 : 10"},
      {R"(["\u0000\uD83D"])", "D83D : 10"}, {R"(["\uD83D\u0041"])", "D83D : 4"}};
  for (const auto& c : bad_units) {
    SCOPED_TRACE(c.text);
    JSON_parser bad(c.text);
    EXPECT_NO_THROW(tokens_of(bad));
    p = on_first_value(c.text);
    try {
      p->current_string();
      ADD_FAILURE() << "no exception";
    } catch (const JSON_parser_invalid_unicode_exception& e) {
      EXPECT_EQ(std::string(c.message), e.message());
    }
  }
}

TEST(JSON_parser_comments, are_skipped_where_blanks_may_stand)
{
  using P = JSON_parser;
  const std::string text =
      "// leading\n/* block */ { /**/ \"a\" /***/ : // after colon\n [ 1 /* x */, 2 ] } ";
  EXPECT_EQ((std::vector<Token>{P::start_object, P::field_name, P::start_array, P::value_int32,
                                P::value_int32, P::end_array, P::end_object}),
            tokens_of(text));
  JSON_parser from_stream(stream_of(text));
  EXPECT_EQ(tokens_of(text), tokens_of(from_stream));
  // "/*/" is not a complete comment.
  JSON_parser open_comment(std::string("[1 /*/ 2]"));
  EXPECT_EQ(6019, failure_of(open_comment).code);
}

TEST(JSON_parser_sources, text_and_stream_read_alike)
{
  const std::string text =
      R"({"id":9007199254740993,"name":"A \"q\" \u00e9","v":[1.5,-2,true,null,{"x":[]}]})";
  JSON_parser from_text(text);
  JSON_parser from_shared(std::make_shared<const std::string>(text));
  JSON_parser from_stream(stream_of(text));
  for (;;) {
    const Token t = from_text.next_token();
    ASSERT_EQ(t, from_shared.next_token());
    ASSERT_EQ(t, from_stream.next_token());
    if (t == JSON_parser::no_token)
      break;
    EXPECT_EQ(from_text.current_text(), from_stream.current_text());
    EXPECT_EQ(from_text.current_token_start_index(), from_stream.current_token_start_index());
    EXPECT_EQ(from_text.current_token_end_index(), from_stream.current_token_end_index());
    if (t == JSON_parser::field_name || t == JSON_parser::value_string) {
      EXPECT_EQ(from_text.current_string(), from_stream.current_string());
    }
    if (t == JSON_parser::value_int64) {
      EXPECT_EQ(9007199254740993LL, from_stream.current_int64_value());
    }
  }
  EXPECT_EQ(text, from_text.JSON_string());
  EXPECT_EQ("", from_stream.JSON_string());

  // A stream is read from its current offset; positions count from there.
  auto stream = std::make_shared<std::istringstream>("xxx[5]");
  stream->seekg(3);
  JSON_parser offset(stream);
  EXPECT_EQ(JSON_parser::start_array, offset.next_token());
  EXPECT_EQ(3u, offset.current_token_start_index());
  EXPECT_EQ(JSON_parser::value_int32, offset.next_token());
  EXPECT_EQ(5, offset.current_int32_value());
}

TEST(JSON_parser_sources, reset_takes_a_moved_buffer_over)
{
  JSON_parser parser(std::string("[1]"));
  std::string second = "[2]";
  parser.reset_parser(std::move(second));
  EXPECT_EQ("[1]", second); // the caller receives the previous owned text
  parser.next_token();
  parser.next_token();
  EXPECT_EQ(2, parser.current_int32_value());
  EXPECT_EQ(JSON_parser::no_position, JSON_parser(std::string("[]")).current_token_start_index());
}

// One parser reset from text to stream and back reads each source as a
// parser made for it does.
TEST(JSON_parser_sources, reset_between_text_and_stream)
{
  const std::string text = R"({"a":[1,"x",2.5,true],"b":{"c":null}})" + std::string(64, ' ');
  const std::string other = "[[3],[4,5],\"y\"]";
  JSON_parser parser(text);
  EXPECT_EQ(tokens_of(text), tokens_of(parser));
  parser.reset_parser(stream_of(other));
  EXPECT_EQ(tokens_of(other), tokens_of(parser));
  parser.reset_parser(text);
  EXPECT_EQ(tokens_of(text), tokens_of(parser));
  // No stream reads as an empty text.
  parser.reset_parser(std::shared_ptr<std::istream>());
  JSON_parser empty(std::string{});
  EXPECT_EQ(failure_of(empty).code, failure_of(parser).code);
  parser.reset_parser(std::make_shared<const std::string>(other));
  EXPECT_EQ(tokens_of(other), tokens_of(parser));
}

TEST(JSON_parser_navigation, skip_children_and_children_as_string)
{
  const std::string text = R"({ "a" : [ 1 , { "b" : [ ] } ] , "c" : { "d" : "x\ty" } , "e":1 })";
  JSON_parser parser(text);
  parser.next_token();
  parser.next_token(); // "a"
  parser.next_token(); // [
  parser.skip_children();
  EXPECT_EQ(JSON_parser::end_array, parser.current_token());
  parser.next_token(); // "c"
  EXPECT_EQ("c", parser.current_string());
  parser.next_token();
  EXPECT_EQ(R"({ "d" : "x\ty" })", parser.children_as_string());
  EXPECT_EQ(JSON_parser::end_object, parser.current_token());
  parser.next_token();
  EXPECT_EQ("e", parser.current_string());
  parser.next_token();
  EXPECT_EQ("", parser.children_as_string()); // not a container
  parser.skip_children();                     // no effect
  EXPECT_EQ(JSON_parser::value_int32, parser.current_token());

  JSON_parser whole(text);
  whole.next_token();
  EXPECT_EQ(text, whole.children_as_string());

  JSON_parser from_stream(stream_of(text));
  from_stream.next_token();
  EXPECT_EQ(R"({"a":[1,{"b":[]}],"c":{"d":"x\ty"},"e":1})", from_stream.children_as_string());
  EXPECT_EQ(JSON_parser::no_token, from_stream.next_token());
}

TEST(JSON_parser_navigation, saved_positions_give_back_the_token)
{
  for (const bool use_stream : {false, true}) {
    SCOPED_TRACE(use_stream ? "stream" : "text");
    const std::string text = R"({"type":"point","x":1,"y":2})";
    auto parser = use_stream ? std::make_unique<JSON_parser>(stream_of(text))
                             : std::make_unique<JSON_parser>(text);
    EXPECT_FALSE(parser->pop_position());
    parser->next_token();
    parser->next_token();
    EXPECT_TRUE(parser->push_position());
    parser->next_token();
    EXPECT_EQ("point", parser->current_string());
    EXPECT_TRUE(parser->push_position());
    parser->next_token();
    parser->next_token();
    EXPECT_TRUE(parser->pop_position()); // newest first
    EXPECT_EQ(JSON_parser::value_string, parser->current_token());
    EXPECT_EQ("point", parser->current_string());
    EXPECT_TRUE(parser->pop_position());
    EXPECT_EQ(JSON_parser::field_name, parser->current_token());
    EXPECT_EQ("type", parser->current_string());
    EXPECT_FALSE(parser->pop_position());
    std::vector<std::string> names;
    for (Token t = parser->next_token(); t != JSON_parser::no_token; t = parser->next_token()) {
      if (t == JSON_parser::field_name)
        names.push_back(parser->current_string());
    }
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), names);

    // Restart inside the text as at the start of a document.
    EXPECT_TRUE(parser->reset_to_position(5));
    EXPECT_EQ(JSON_parser::no_position, parser->current_token_start_index());
    EXPECT_EQ(JSON_parser::no_token, parser->current_token());
    JSON_parser::JSON_token t = JSON_parser::no_token;
    EXPECT_THROW(t = parser->next_token(), JSON_parser_invalid_json_start_exception);
    EXPECT_TRUE(parser->reset_to_position(0));
    EXPECT_EQ(JSON_parser::start_object, parser->next_token());
    (void)t;
  }
  JSON_parser parser(std::string("[1]"));
  EXPECT_FALSE(parser.reset_to_position(3));
  EXPECT_EQ(JSON_parser::no_token, parser.next_token());
}

// A state saved on the document's last token, where the text may end
// with no blank after it, is given back as any other: the reader peeking
// past the end goes on from that token, from memory as from a stream.
TEST(JSON_parser_navigation, state_saved_at_the_end_of_the_text_is_given_back)
{
  for (const std::string text : {"[1]", "{\"a\":[true]}", "[1] "}) {
    for (const bool use_stream : {false, true}) {
      SCOPED_TRACE(text + (use_stream ? " stream" : " text"));
      auto parser = use_stream ? std::make_unique<JSON_parser>(stream_of(text))
                               : std::make_unique<JSON_parser>(text);
      Token last = JSON_parser::no_token;
      for (Token t = parser->next_token(); t != JSON_parser::no_token; t = parser->next_token())
        last = t;
      parser->reset_to_position(0);
      parser->next_token();
      parser->skip_children();
      ASSERT_EQ(last, parser->current_token());
      ASSERT_TRUE(parser->push_position());
      EXPECT_EQ(JSON_parser::no_token, parser->next_token());
      ASSERT_TRUE(parser->pop_position());
      EXPECT_EQ(last, parser->current_token());
      EXPECT_EQ(JSON_parser::no_token, parser->next_token());
      EXPECT_FALSE(parser->pop_position());
    }
  }
}

// Readers look ahead at each object of an array: saved states are taken
// and given back many times, at several depths, and reading on after each
// return must see exactly the tokens of a reader that never looked ahead,
// also past the depth the parser keeps room for.
TEST(JSON_parser_navigation, repeated_look_ahead_reads_on_unchanged)
{
  std::string text = "[";
  for (int i = 0; i < 50; ++i)
    text += std::string(i ? "," : "") + R"({"type":"a","n":)" + std::to_string(i) + R"(,"deep":)" +
            std::string(static_cast<std::size_t>(i % 30), '[') + "1" +
            std::string(static_cast<std::size_t>(i % 30), ']') + "}";
  text += "]";
  for (const bool use_stream : {false, true}) {
    SCOPED_TRACE(use_stream ? "stream" : "text");
    auto plain = use_stream ? std::make_unique<JSON_parser>(stream_of(text))
                            : std::make_unique<JSON_parser>(text);
    auto looking = use_stream ? std::make_unique<JSON_parser>(stream_of(text))
                              : std::make_unique<JSON_parser>(text);
    for (Token t = plain->next_token(); t != JSON_parser::no_token; t = plain->next_token()) {
      if (t == JSON_parser::start_object) {
        ASSERT_EQ(JSON_parser::start_object, looking->next_token());
        // Look ahead through the whole object, twice, the second nested
        // inside the first.
        ASSERT_TRUE(looking->push_position());
        looking->next_token();
        ASSERT_TRUE(looking->push_position());
        looking->skip_children();
        ASSERT_TRUE(looking->pop_position());
        ASSERT_EQ(JSON_parser::field_name, looking->current_token());
        while (looking->next_token() != JSON_parser::end_object) {
        }
        ASSERT_TRUE(looking->pop_position());
        ASSERT_EQ(JSON_parser::start_object, looking->current_token());
        // A look-ahead that is kept: the state saved at the first name is
        // dropped and reading goes on from the name.
        ASSERT_TRUE(looking->push_position());
        ASSERT_EQ(JSON_parser::field_name, looking->next_token());
        ASSERT_EQ(JSON_parser::field_name, plain->next_token());
        ASSERT_TRUE(looking->drop_position());
        continue;
      }
      ASSERT_EQ(t, looking->next_token());
      ASSERT_EQ(plain->current_text(), looking->current_text());
    }
    EXPECT_EQ(JSON_parser::no_token, looking->next_token());
    EXPECT_FALSE(looking->pop_position());
    EXPECT_FALSE(looking->drop_position());
  }
}

// A view is given for names and strings without escapes only; it holds the
// same characters current_string gives.
TEST(JSON_parser_strings, views_of_plain_strings)
{
  const std::string text = R"({"name":"plain","esc\"aped":"a\nb","n":12,"t":true,"":""})";
  for (const bool use_stream : {false, true}) {
    SCOPED_TRACE(use_stream ? "stream" : "text");
    auto parser = use_stream ? std::make_unique<JSON_parser>(stream_of(text))
                             : std::make_unique<JSON_parser>(text);
    std::vector<std::string> views;
    for (Token t = parser->next_token(); t != JSON_parser::no_token; t = parser->next_token()) {
      std::string_view view;
      if (parser->current_string_view(view)) {
        EXPECT_EQ(parser->current_string(), view);
        views.emplace_back(view);
      } else {
        views.emplace_back("-");
      }
    }
    EXPECT_EQ(
        (std::vector<std::string>{"-", "name", "plain", "-", "-", "n", "-", "t", "-", "", "", "-"}),
        views);
  }
}

TEST(JSON_parser_limits, deep_nesting_needs_no_call_stack)
{
  const std::size_t depth = 200000;
  const std::string text = std::string(depth, '[') + std::string(depth, ']');
  JSON_parser parser(text);
  EXPECT_EQ(2 * depth, tokens_of(parser).size());
}

namespace {

// Everything a reader can observe while reading the text to its end or to
// its first error: each token with its positions and source text and the
// values its accessors give (or the error they raise), then the error.
std::string trace_of(JSON_parser& parser)
{
  std::ostringstream trace;
  auto accessor = [&trace](const char* name, auto read) {
    trace << ' ' << name << '=';
    try {
      read();
    } catch (const JSON_exception& e) {
      trace << "!" << e.code() << ":" << e.message();
    }
  };
  try {
    for (Token t = parser.next_token(); t != JSON_parser::no_token; t = parser.next_token()) {
      trace << t << " [" << parser.current_token_start_index() << ','
            << parser.current_token_end_index() << "] " << parser.current_text();
      accessor("s", [&] { trace << parser.current_string(); });
      accessor("d", [&] {
        const double d = parser.current_double_value();
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        trace << std::hex << bits << std::dec;
      });
      accessor("i", [&] { trace << parser.current_int32_value(); });
      accessor("l", [&] { trace << parser.current_int64_value(); });
      trace << '\n';
    }
    trace << "end " << parser.current_token_end_index();
  } catch (const JSON_exception& e) {
    trace << "error " << e.code() << ": " << e.message();
  }
  return trace.str();
}

// In-memory text takes a fast path for well-formed compact text and leaves
// everything else to the engine that streams use; the two must agree on
// every text, whatever the path.
void expect_text_reads_as_stream(const std::string& text)
{
  JSON_parser from_text(std::make_shared<const std::string>(text));
  JSON_parser from_stream(stream_of(text));
  ASSERT_EQ(trace_of(from_stream), trace_of(from_text)) << text;
}

std::string random_number(std::mt19937_64& random)
{
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto digits = [&](int count, bool leading_nonzero) {
    std::string s;
    for (int i = 0; i < count; ++i)
      s += static_cast<char>('0' + (i == 0 && leading_nonzero ? 1 + pick(9) : pick(10)));
    return s;
  };
  std::string text = pick(3) == 0 ? "-" : "";
  const int integer_digits = pick(4) == 0 ? 1 + pick(20) : 1 + pick(4);
  text += pick(6) == 0 ? std::string("0") : digits(integer_digits, true);
  if (pick(3) != 0)
    text += "." + digits(pick(5) == 0 ? 1 + pick(24) : 1 + pick(9), false);
  if (pick(5) == 0)
    text += std::string(pick(2) ? "e" : "E") +
            (pick(3) == 0 ? "-"
             : pick(2)    ? "+"
                          : "") +
            digits(1 + pick(3), false);
  return text;
}

std::string random_string(std::mt19937_64& random)
{
  static const char* const pieces[] = {
      "a",       "Z",       " ",        "\\\"",    "\\\\",           "\\/",
      "\\b",     "\\n",     "\\t",      "\\u00e9", "\\uD83D\\uDE00", "\\uD83D",
      "\\uDE00", "\\u0000", "\xC3\xA9", "\t",      "\x01",           "/",
      "x"};
  std::string text = "\"";
  const int count = static_cast<int>(random() % 4 == 0 ? random() % 40 : random() % 8);
  for (int i = 0; i < count; ++i)
    text += random() % 3 == 0 ? pieces[random() % (sizeof pieces / sizeof *pieces)] : "p";
  return text + "\"";
}

std::string random_blanks(std::mt19937_64& random)
{
  switch (random() % 12) {
  case 0:
    return " ";
  case 1:
    return "\n  ";
  case 2:
    return "/* c */";
  case 3:
    return " // c\n";
  default:
    return "";
  }
}

void append_random_value(std::mt19937_64& random, int depth, std::string& text)
{
  const unsigned kind =
      depth > 3 ? 2 + static_cast<unsigned>(random() % 6) : static_cast<unsigned>(random() % 8);
  if (kind < 2) {
    const bool object = kind == 0;
    text += object ? '{' : '[';
    const int count = static_cast<int>(random() % 5);
    for (int i = 0; i < count; ++i) {
      text += random_blanks(random);
      if (i > 0)
        text += ',' + random_blanks(random);
      if (object)
        text += random_string(random) + random_blanks(random) + ':' + random_blanks(random);
      append_random_value(random, depth + 1, text);
    }
    text += random_blanks(random) + (object ? '}' : ']');
    return;
  }
  switch (kind) {
  case 2:
  case 3:
    text += random_number(random);
    return;
  case 4:
    text += random_string(random);
    return;
  case 5:
    text += random() % 2 ? "true" : "false";
    return;
  case 6:
    text += "null";
    return;
  default:
    text += random() % 4 == 0 ? "NaN" : random_number(random);
    return;
  }
}

} // namespace

TEST(JSON_parser_sources, text_and_stream_agree_on_random_and_damaged_documents)
{
  std::mt19937_64 random(7);
  static const char replacements[] = "]}[{,:\"\\0-.eE+ x/*\n";
  for (int i = 0; i < 1500; ++i) {
    std::string text;
    append_random_value(random, random() % 2 == 0 ? 0 : 3, text);
    if (text[0] != '{' && text[0] != '[')
      text = "[" + text + "]";
    text = random_blanks(random) + text + random_blanks(random);
    expect_text_reads_as_stream(text);
    // Cut at every place, so that each token also meets the end of the text.
    if (i % 10 == 0) {
      for (std::size_t cut = 0; cut < text.size(); ++cut)
        expect_text_reads_as_stream(text.substr(0, cut));
    }
    std::string damaged = text;
    damaged[random() % damaged.size()] = replacements[random() % (sizeof replacements - 1)];
    expect_text_reads_as_stream(damaged);
    damaged = text;
    damaged[random() % damaged.size()] = '\0';
    expect_text_reads_as_stream(damaged);
    damaged = text;
    damaged.erase(random() % damaged.size(), 1);
    expect_text_reads_as_stream(damaged);
  }
}

TEST(JSON_parser_strings, escapes_anywhere_in_and_around_sixteen_byte_blocks)
{
  // Blocks start after the opening quote and after each escape.
  for (std::size_t length = 0; length <= 36; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (const char* escape : {"\\n", "\\uD83D\\uDE00", "\\x", "\\u12G4", "\\"}) {
        const std::string body = std::string(at, 'a') + escape + std::string(length - at, 'b');
        SCOPED_TRACE(body);
        for (const std::string& text :
             {"[\"" + body + "\", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]",
              "{\"" + body + "\":\"" + body + "\"}", "[\"" + body + "\"]"})
          expect_text_reads_as_stream(text);
      }
      const std::string plain = std::string(at, 'a') + "\\n" + std::string(length - at, 'b');
      const auto p = on_first_value("[\"" + plain + "\", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]");
      EXPECT_EQ(std::string(at, 'a') + "\n" + std::string(length - at, 'b'), p->current_string());
    }
  }
}

namespace {

// The text laid out with a line break and indentation after every opening
// bracket, comma and colon, as services write readable answers: mostly
// the same run at the same depth (which the fast path learns to expect),
// sometimes another length, other blank characters, a run longer than
// sixteen bytes, or a control character or NUL inside the run.
std::string indented_randomly(const std::string& compact, std::mt19937_64& random)
{
  std::string out;
  int depth = 0;
  bool in_string = false;
  auto run = [&] {
    std::string blanks = "\n" + std::string(static_cast<std::size_t>(2 * depth), ' ');
    switch (random() % 16) {
    case 0:
      blanks += std::string(random() % 40, ' ');
      break;
    case 1:
      blanks.pop_back();
      break;
    case 2:
      blanks[random() % blanks.size()] = "\t\r\v\f"[random() % 4];
      break;
    case 3:
      blanks[random() % blanks.size()] = random() % 2 ? '\x01' : '\0';
      break;
    default:
      break;
    }
    return blanks;
  };
  for (std::size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    out.push_back(c);
    if (in_string) {
      if (c == '\\' && i + 1 < compact.size())
        out.push_back(compact[++i]);
      else if (c == '"')
        in_string = false;
      continue;
    }
    switch (c) {
    case '"':
      in_string = true;
      break;
    case '[':
    case '{':
      ++depth;
      out += run();
      break;
    case ']':
    case '}':
      --depth;
      break;
    case ',':
      out += run();
      break;
    case ':':
      out += random() % 8 ? " " : run();
      break;
    default:
      break;
    }
  }
  return out;
}

} // namespace

// Indented text far from its end is read sixteen bytes at a time, with the
// length of each run guessed from the run before it at the same depth; a
// wrong guess, a long run or a stray character must read as the stream does.
TEST(JSON_parser_sources, text_and_stream_agree_on_indented_documents)
{
  std::mt19937_64 random(11);
  for (int i = 0; i < 300; ++i) {
    std::string compact = "[";
    for (int v = 0; v < 20; ++v) {
      if (v > 0)
        compact += ',';
      append_random_value(random, 0, compact);
    }
    compact += "]";
    const std::string text = indented_randomly(compact, random);
    expect_text_reads_as_stream(text);
    std::string damaged = text;
    damaged[random() % damaged.size()] = "]}[{,:\" x\n\0."[random() % 12];
    expect_text_reads_as_stream(damaged);
  }
}

// Far from the end of the text a number is measured from one sixteen-byte
// load; malformed numbers and numbers of every length around that block
// must still read (or fail) as the stream reads them.
TEST(JSON_parser_tokens, numbers_of_every_form_read_as_the_stream_reads_them)
{
  std::vector<std::string> forms = {"1.2.3",
                                    "1.",
                                    "1..2",
                                    "-",
                                    "-.5",
                                    "--1",
                                    "01",
                                    "00.5",
                                    "-01",
                                    "0",
                                    "-0",
                                    "-0.0",
                                    "0.5e3",
                                    "1.e5",
                                    "1e",
                                    "1e+",
                                    "1E-07",
                                    "1.5e5.5",
                                    "1.5e",
                                    "2147483648",
                                    "-2147483649",
                                    "2147483647",
                                    "-2147483648",
                                    "9223372036854775808",
                                    "12345678901234567890",
                                    "9007199254740993"};
  // Digit runs around sixteen bytes, with a sign or not and the point
  // anywhere.
  for (std::size_t length = 1; length <= 20; ++length) {
    for (std::size_t point = 0; point <= length; ++point) {
      std::string digits;
      for (std::size_t i = 0; i < length; ++i)
        digits += static_cast<char>('1' + i % 9);
      const std::string number = point == length ? digits : digits.insert(point, ".");
      forms.push_back(number);
      forms.push_back("-" + number);
    }
  }
  // Numbers near the text's start, and past its first sixteen bytes (from
  // where a short number is read from the bytes that end with it).
  const std::string filler(60, ' ');
  for (const std::string& form : forms) {
    SCOPED_TRACE(form);
    expect_text_reads_as_stream("[" + form + ", 7" + filler + "]");
    expect_text_reads_as_stream("{\"a\":" + form + "}" + filler);
    expect_text_reads_as_stream("[" + form + "]" + filler);
    expect_text_reads_as_stream("[\"sixteen bytes before\"," + form + "," + form + "]" + filler);
    expect_text_reads_as_stream("{\"a\":[-0.5,12.25]," + filler + "\"b\":" + form + "}" + filler);
  }
}

// Number tokens are converted by a reader that relies on the tokenizer's
// checks; it must give exactly what the general reader gives for the same
// characters, and the integer accessors exactly the written integer.
TEST(JSON_parser_tokens, numbers_read_as_the_general_reader_reads_them)
{
  std::mt19937_64 random(2025);
  for (int i = 0; i < 10000; ++i) {
    std::vector<std::string> numbers;
    std::string text = "[";
    for (int n = 0; n < 8; ++n) {
      numbers.push_back(random_number(random));
      text += (n ? "," : "") + numbers.back();
    }
    text += "]";
    // The last numbers stand near the end of the text, where the reader
    // copies them first; streams always do.
    JSON_parser from_text(text);
    JSON_parser from_stream(stream_of(text));
    from_text.next_token();
    from_stream.next_token();
    for (const std::string& number : numbers) {
      SCOPED_TRACE(number);
      for (JSON_parser* parser : {&from_text, &from_stream}) {
        const Token t = parser->next_token();
        ASSERT_EQ(number, parser->current_text());
        double expected = 0;
        ASSERT_EQ(number.size(),
                  String_utils::str_to_double(number.c_str(), number.size(), expected));
        const double value = parser->current_double_value();
        EXPECT_EQ(expected, value);
        EXPECT_EQ(std::signbit(expected), std::signbit(value));
        double exact = 0;
        const auto parsed = std::from_chars(number.c_str(), number.c_str() + number.size(), exact);
        if (parsed.ec == std::errc()) {
          EXPECT_EQ(exact, value);
        }
        if (t == JSON_parser::value_int32) {
          std::int32_t integer = 0;
          std::from_chars(number.c_str(), number.c_str() + number.size(), integer);
          EXPECT_EQ(integer, parser->current_int32_value());
        }
        if (t == JSON_parser::value_int32 || t == JSON_parser::value_int64) {
          std::int64_t integer = 0;
          std::from_chars(number.c_str(), number.c_str() + number.size(), integer);
          EXPECT_EQ(integer, parser->current_int64_value());
        }
      }
    }
  }
  // A saved position brings a number back; it still reads the same.
  JSON_parser parser(std::string("[12.5, 7, 1e3, 3]"));
  parser.next_token();
  parser.next_token();
  EXPECT_TRUE(parser.push_position());
  parser.next_token();
  EXPECT_EQ(7.0, parser.current_double_value());
  EXPECT_TRUE(parser.pop_position());
  EXPECT_EQ(12.5, parser.current_double_value());
}
