// The checked writer: compact text, quoting that reads back byte for byte,
// calls refused in the wrong state, and raw JSON validation.
#include "common/json_exception.h"
#include "common/json_parser.h"
#include "common/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Common;

namespace {

// The single string value of a one-element array.
std::string read_back(const std::string& json)
{
  // The first token is the opening bracket and the second is the string, so two advances are
  // needed before the value can be fetched. The input must be an array that starts with a string.
  JSON_parser parser(json);
  parser.next_token();
  parser.next_token();
  return parser.current_string();
}

// The string is wrapped in an array because a fresh writer refuses a bare string with 6035. The
// result has the shape that read_back expects.
std::string written_string(const std::string& value)
{
  JSON_string_writer writer;
  writer.start_array();
  writer.add_string(value);
  writer.end_array();
  return writer.get_JSON_string();
}

} // namespace

TEST(JSON_writer, writes_compact_text)
{
  JSON_string_writer writer;
  writer.start_object();
  writer.add_pair("a", 1);
  writer.add_field_name("b");
  writer.start_array();
  writer.add_null();
  writer.add_bool(false);
  writer.end_array();
  writer.end_object();
  EXPECT_EQ(R"({"a":1,"b":[null,false]})", writer.get_JSON_string());

  // A finished document refuses further calls with 6033, so the writer has to be reset before it
  // can start a second one.
  writer.reset();
  writer.start_object();
  // This is 2^53 + 1, which no double can hold. Passing it through a double would change the last
  // digit, so the expected text shows that 64-bit integers are written as integers.
  writer.add_pair("i64", std::int64_t(9007199254740993));
  writer.add_pair("d", 2.5);
  // The float is widened to a double before it is written. Its nearest value to 0.1 shows as
  // 0.10000000149011612 at 17 digits, not as 0.1.
  writer.add_pair("f", 0.1f);
  writer.add_pair("t", true);
  writer.add_pair("s", std::string("x"));
  writer.add_pair("c", "y");
  // The cast gives the null a character-pointer type, so that the overload for text is chosen. A
  // null text becomes the JSON value null, not an empty string.
  writer.add_pair("nothing", static_cast<const char*>(nullptr));
  writer.add_pair_null("n");
  writer.add_field_name("o");
  writer.start_object();
  writer.end_object();
  writer.end_object();
  EXPECT_EQ(
      R"({"i64":9007199254740993,"d":2.5,"f":0.10000000149011612,"t":true,"s":"x","c":"y","nothing":null,"n":null,"o":{}})",
      writer.get_JSON_string());
}

TEST(JSON_writer, doubles_round_trip_and_non_finite_values_become_null)
{
  struct Case {
    double value;
    int precision;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Precision counts significant digits. Out-of-range requests still give a usable number: 99
  // yields the same text as 17, and -1 reduces 0.123 to the single digit of 0.1. Trailing zeros
  // are dropped, so 1.0 is written as 1.
  const Case cases[] = {{0.1, 17, "0.10000000000000001"},
                        {0.1, 3, "0.1"},
                        {0.1, 99, "0.10000000000000001"},
                        {0.123, -1, "0.1"},
                        {1.0, 17, "1"},
                        {-2.5e-300, 17, "-2.5e-300"},
                        {-117.123456789, 17, "-117.123456789"},
                        {1e-7, 17, "9.9999999999999995e-08"},
                        {std::nan(""), 17, "null"},
                        {inf, 17, "null"},
                        {-inf, 3, "null"}};
  for (const auto& c : cases) {
    JSON_string_writer writer;
    writer.start_array();
    writer.add_double(c.value, c.precision);
    writer.end_array();
    const std::string text = writer.get_JSON_string();
    EXPECT_EQ(std::string("[") + c.text + "]", text) << c.value;
    // Whatever is written, the parser reads back.
    JSON_parser parser(text);
    EXPECT_NO_THROW(while (parser.next_token() != JSON_parser::no_token){}) << text;
  }
  JSON_string_writer writer;
  writer.start_array();
  // Without a precision argument the text has 17 significant digits, as the expected
  // 0.10000000000000001 shows. The infinity after it still takes up an element, so the array keeps
  // its length.
  writer.add_double(0.1);
  writer.add_double(inf);
  writer.end_array();
  EXPECT_EQ("[0.10000000000000001,null]", writer.get_JSON_string());

  // The fixed seed gives the same values on every run. Drawing whole 64-bit patterns spreads the
  // doubles over all exponents and both signs, which drawing from a numeric range would not.
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t b = bits(random);
    double value;
    std::memcpy(&value, &b, sizeof value);
    // Patterns that form NaN or an infinity are skipped, because they are written as null and have
    // no number to read back.
    if (!std::isfinite(value))
      continue;
    JSON_string_writer w;
    w.start_array();
    w.add_double(value);
    w.end_array();
    JSON_parser parser(w.get_JSON_string());
    parser.next_token();
    parser.next_token();
    // Exact comparison is intended: 17 significant digits are enough to identify any finite
    // double, so no tolerance is needed.
    EXPECT_EQ(value, parser.current_double_value()) << w.get_JSON_string();
  }
}

TEST(JSON_writer, a_call_in_the_wrong_state_raises_and_changes_nothing)
{
  using Op = std::function<void(JSON_string_writer&)>;
  // One refused call: prepare brings a new writer into the state, wrong must raise code, and
  // finish then completes the document, which must equal text. Finishing from the same writer
  // shows that its state survived the refusal, not just its characters.
  struct Case {
    const char* what;
    Op prepare;
    Op wrong;
    std::int32_t code;
    Op finish;
    const char* text;
  };
  const Op nothing = [](JSON_string_writer&) {};
  // The code follows the writer's state, not the call made: 6035 before anything is open, 6036
  // where an object expects a name, 6038 where a name awaits its value, 6037 inside an open array
  // and 6033 once the root is closed. Only 6002 differs, as it comes from checking the raw text.
  const Case cases[] = {
      {"value on a fresh writer", nothing, [](auto& w) { w.add_string("x"); }, 6035,
       [](auto& w) {
         w.start_array();
         w.end_array();
       },
       "[]"},
      {"number on a fresh writer", nothing, [](auto& w) { w.add_int32(1); }, 6035,
       [](auto& w) {
         w.start_object();
         w.end_object();
       },
       "{}"},
      {"value without a name", [](auto& w) { w.start_object(); },
       [](auto& w) { w.add_string("x"); }, 6036,
       [](auto& w) {
         // The object still expects a name here, so a whole pair is added. A bare value would be
         // refused again.
         w.add_pair("k", 1);
         w.end_object();
       },
       R"({"k":1})"},
      {"end array in an object",
       [](auto& w) {
         w.start_object();
         w.add_pair("k", 1);
       },
       [](auto& w) { w.end_array(); }, 6036, [](auto& w) { w.end_object(); }, R"({"k":1})"},
      {"end object after a name",
       [](auto& w) {
         w.start_object();
         w.add_field_name("k");
       },
       [](auto& w) { w.end_object(); }, 6038,
       [](auto& w) {
         // The name written during preparation is still pending, so only its value is supplied.
         w.add_null();
         w.end_object();
       },
       R"({"k":null})"},
      {"name after a name",
       [](auto& w) {
         w.start_object();
         w.add_field_name("k");
       },
       [](auto& w) { w.add_field_name("j"); }, 6038,
       [](auto& w) {
         w.add_int32(2);
         w.end_object();
       },
       R"({"k":2})"},
      {"name in an array", [](auto& w) { w.start_array(); }, [](auto& w) { w.add_field_name("k"); },
       6037,
       [](auto& w) {
         // The refused name must leave neither text nor a separator behind, or the result would
         // not be exactly [1].
         w.add_int32(1);
         w.end_array();
       },
       "[1]"},
      {"end object in an array",
       [](auto& w) {
         w.start_array();
         w.add_int32(1);
       },
       [](auto& w) { w.end_object(); }, 6037, [](auto& w) { w.end_array(); }, "[1]"},
      {"anything after the end",
       [](auto& w) {
         w.start_array();
         w.end_array();
       },
       [](auto& w) { w.start_object(); }, 6033, nothing, "[]"},
      {"raw JSON after the end",
       [](auto& w) {
         // Raw text obeys the same state rules as other values: a valid [] is refused too once the
         // document is complete.
         w.start_array();
         w.end_array();
       },
       [](auto& w) { w.add_JSON("[]"); }, 6033, nothing, "[]"},
      {"finish while open",
       [](auto& w) {
         // Fetching the text is itself a checked call and is refused while a container is open.
         w.start_array();
         w.add_int32(1);
       },
       [](auto& w) { w.get_JSON_string(); }, 6037, [](auto& w) { w.end_array(); }, "[1]"},
      {"finish on a fresh writer", nothing, [](auto& w) { w.get_JSON_string(); }, 6035,
       [](auto& w) {
         w.start_array();
         w.end_array();
       },
       "[]"},
      {"invalid raw JSON", [](auto& w) { w.start_array(); }, [](auto& w) { w.add_JSON("[1,]"); },
       6002, [](auto& w) { w.end_array(); }, "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    JSON_string_writer writer;
    c.prepare(writer);
    const std::size_t size_before = writer.size();
    try {
      c.wrong(writer);
      // Reached only if the call returned normally. Without it, a call that wrongly succeeds would
      // go unreported here.
      ADD_FAILURE() << "no exception";
    } catch (const JSON_exception& e) {
      EXPECT_EQ(c.code, e.code());
      // The message must be empty for the writer's own state errors, which start at 6033. For
      // lower codes an empty text is compared with itself, so the parser's message is left
      // unchecked.
      EXPECT_STREQ("", c.code < 6033 ? "" : e.message());
    }
    // An unchanged size shows that no characters were added. The full comparison after finish also
    // covers what size cannot show, such as a separator or a pending name.
    EXPECT_EQ(size_before, writer.size());
    c.finish(writer);
    EXPECT_EQ(c.text, writer.get_JSON_string());
  }
}

TEST(JSON_writer, quoting_escapes_every_control_character)
{
  EXPECT_EQ(R"(["a<\/b","a/b","\t","\u0001","\u001f","\"\\","\b\f\n\r"])", [] {
    JSON_string_writer w;
    w.start_array();
    for (const char* s : {"a</b", "a/b", "\t", "\x01", "\x1f", "\"\\", "\b\f\n\r"})
      w.add_string(s);
    w.end_array();
    return w.get_JSON_string();
  }());
  std::string quoted;
  // DEL and bytes from 0x80 up are copied unescaped, and the slash stays plain because here it
  // comes before the less-than sign, not after it.
  JSON_string_writer::append_quote(std::string("caf\xC3\xA9\x7F/<"), quoted);
  EXPECT_EQ("\"caf\xC3\xA9\x7F/<\"", quoted);

  // Every byte value survives writing and reading back, and the text holds
  // no raw control character.
  std::string all;
  for (int i = 1; i < 256; ++i)
    all.push_back(static_cast<char>(i));
  all.push_back('\0');
  const std::string json = written_string(all);
  // The cast matters where char is signed: bytes from 0x80 up would be negative and fail the
  // comparison.
  for (const char c : json)
    EXPECT_GE(static_cast<unsigned char>(c), 0x20u);
  EXPECT_EQ(std::string::npos, json.find("</"));
  // The NUL byte is written as \u0000 and reads back, wherever it stands.
  EXPECT_NE(std::string::npos, json.find("\\u0000"));
  EXPECT_EQ(all, read_back(json));
  const std::string nul_first = std::string(1, '\0') + all;
  EXPECT_EQ(nul_first, read_back(written_string(nul_first)));

  std::mt19937 random(11);
  // The distribution produces int because the standard does not allow character types there. About
  // a quarter of the values from 1 to 127 are control characters, so most strings mix escaped and
  // plain bytes.
  std::uniform_int_distribution<int> byte(1, 127);
  for (int i = 0; i < 200; ++i) {
    std::string s;
    for (int n = 0; n < 20; ++n)
      s.push_back(static_cast<char>(byte(random)));
    EXPECT_EQ(s, read_back(written_string(s)));
  }
}

// Texts are scanned several bytes at a time: a byte that needs an escape
// is found wherever it stands, also straddling the scanned blocks ("</"
// split across them), and both quoting entry points give the same text.
TEST(JSON_writer, escapes_are_found_at_every_position)
{
  const auto reference = [](const std::string& s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c == '"')
        out += "\\\"";
      else if (c == '\\')
        out += "\\\\";
      else if (c == '/' && i > 0 && s[i - 1] == '<')
        out += "\\/";
      else if (c == '\n')
        out += "\\n";
      else if (c < 0x20) {
        char u[8];
        std::snprintf(u, sizeof u, "\\u%04x", c);
        out += u;
      } else
        out += static_cast<char>(c);
    }
    return out + "\"";
  };
  for (std::size_t length : {1u, 7u, 8u, 9u, 16u, 17u, 23u}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const char* insert : {"\"", "\\", "\n", "\x01", "\x1f", "</", "/", "\xC3\xA9"}) {
        std::string s(length, 'a');
        // The count replaced is cut to what remains, but the insert goes in whole, so the string
        // can grow. With length 8 and position 7, "</" replaces one character and gives 9 bytes,
        // with the pair across the eight-byte boundary.
        s.replace(at, std::strlen(insert) > length - at ? length - at : std::strlen(insert),
                  insert);
        // Starting from a non-empty string shows that append_quote adds to its target and does not
        // overwrite it.
        std::string appended = "x";
        JSON_string_writer::append_quote(s, appended);
        EXPECT_EQ("x" + reference(s), appended) << "length " << length << " at " << at;
        std::vector<char> room(6 * s.size() + 2);
        char* end = JSON_string_writer::write_quote(s.data(), s.size(), room.data());
        EXPECT_EQ(reference(s),
                  std::string(room.data(), static_cast<std::size_t>(end - room.data())))
            << "length " << length << " at " << at;
      }
    }
  }
  // An empty text, also one given without characters at all.
  char two[2];
  // Both constructor arguments are evaluated before the characters are read, so the array is
  // already filled by then. Its two bytes hold just the quotes, which leaves no place for a
  // terminator; the length comes from the returned end pointer.
  EXPECT_EQ("\"\"", std::string(two, static_cast<std::size_t>(
                                         JSON_string_writer::write_quote(nullptr, 0, two) - two)));
  // A long text full of escapes, past any buffer of the writer's own.
  const std::string long_text(1000, '"');
  std::string quoted;
  JSON_string_writer::append_quote(long_text, quoted);
  EXPECT_EQ(reference(long_text), quoted);
}

TEST(JSON_writer, raw_JSON_is_validated_unless_the_caller_declines)
{
  struct Case {
    const char* text;
    std::int32_t code; // 0: accepted
  };
  // Raw text must be one object or array. Blanks may follow it and a comment may stand inside it,
  // but a comment or other text after it gives 6034, and a lone number gives 6004.
  const Case cases[] = {{"[1, 2] \n\t", 0}, {"{\"a\": /* c */ 1}", 0},
                        {"[1] x", 6034},    {"[1] /* comment */", 6034},
                        {"42", 6004},       {"", 6019},
                        {"{\"a\":}", 6002}, {"[\"\\x\"]", 6007}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    JSON_string_writer writer;
    writer.start_object();
    writer.add_field_name("raw");
    try {
      writer.add_JSON(c.text);
      // Fails when a text listed with an error code is accepted. The catch branch covers the
      // reverse, since an accepted case carries code 0.
      EXPECT_EQ(0, c.code);
      writer.end_object();
      // The text is inserted verbatim, with its inner comment and trailing blanks, not reformatted
      // to compact form.
      EXPECT_EQ(std::string("{\"raw\":") + c.text + "}", writer.get_JSON_string());
    } catch (const JSON_exception& e) {
      EXPECT_EQ(c.code, e.code());
      // Nothing was added: the member still waits for its value.
      writer.add_null();
      writer.end_object();
      EXPECT_EQ(R"({"raw":null})", writer.get_JSON_string());
    }
  }
  JSON_string_writer unchecked;
  unchecked.start_array();
  // With checking declined the text goes in as given, so the caller alone answers for the document
  // being valid JSON.
  unchecked.add_JSON("not json", false);
  unchecked.end_array();
  EXPECT_EQ("[not json]", unchecked.get_JSON_string());

  // Raw text or a single value may form the whole document.
  JSON_string_writer whole;
  // Unlike a string or number, a raw object is accepted on a fresh writer. It then counts as the
  // finished root, so the next value is refused.
  whole.add_JSON("{\"a\":1}");
  EXPECT_EQ("{\"a\":1}", whole.get_JSON_string());
  EXPECT_THROW(whole.add_null(), JSON_string_writer_json_is_complete_exception);
}

TEST(JSON_writer, buffers_are_reused_and_handed_over)
{
  std::string buffer;
  // The capacity must exceed what a string stores within itself. Moving a short string copies its
  // characters to another address, and the pointer comparison below would then fail.
  buffer.reserve(4096);
  const char* storage = buffer.data();
  JSON_string_writer writer(std::move(buffer));
  writer.start_array();
  writer.add_int32(1);
  writer.end_array();
  std::string out = "previous";
  // The earlier content of the target is replaced, not appended to.
  writer.move_JSON_to_string(out);
  EXPECT_EQ("[1]", out);
  EXPECT_EQ(storage, out.data()); // handed over, not copied

  std::string old;
  // The buffer goes back to the writer still holding [1]. The size of 0 shows that only its
  // storage is reused and its text is discarded.
  writer.reset(std::move(out));
  EXPECT_EQ(0u, writer.size());
  writer.reserve(10000);
  writer.start_array();
  writer.end_array();
  EXPECT_EQ("[]", writer.get_JSON_string());
  writer.reset();
  EXPECT_EQ(0u, writer.size());
  // After a reset the writer is in the state of a new one, so asking for the text fails as it does
  // before any container is opened.
  EXPECT_THROW(writer.get_JSON_string(), JSON_string_writer_expecting_container_exception);
}
