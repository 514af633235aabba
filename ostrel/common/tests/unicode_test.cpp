/*
 * Checks conversions between UTF-8, UTF-16 and wide strings, first on single code points and then
 * on whole strings. Inputs sit at the edges of the encodings or break their rules, and the
 * expected values pin down whether a function stops at a bad value or skips it. Return values
 * matter as much as the text, because several report how much input was consumed.
 */
#include "common/string_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Wexo_ostrel::Common;

namespace {

// Takes ints so that values above 0x7F need no casts at the call. Appending one by one keeps zero
// bytes, which a C string would end at.
std::string bytes(std::initializer_list<int> values)
{
  std::string s;
  for (int v : values)
    s.push_back(static_cast<char>(v));
  return s;
}

} // namespace

TEST(Unicode, code_points_encode_and_decode)
{
  struct Case {
    std::uint32_t code_point;
    std::string utf8;
  };
  // The values lie on both sides of each change in length: 0x7F takes one byte and 0x80 two, 0x7FF
  // two and 0x800 three. 0x10FFFF is the last valid code point.
  const Case cases[] = {{0x41, "A"},
                        {0x7F, bytes({0x7F})},
                        {0x80, bytes({0xC2, 0x80})},
                        {0x7FF, bytes({0xDF, 0xBF})},
                        {0x800, bytes({0xE0, 0xA0, 0x80})},
                        {0xFFFF, bytes({0xEF, 0xBF, 0xBF})},
                        {0x1F600, bytes({0xF0, 0x9F, 0x98, 0x80})},
                        {0x10FFFF, bytes({0xF4, 0x8F, 0xBF, 0xBF})}};
  for (const auto& c : cases) {
    std::string out;
    EXPECT_TRUE(append_C32_to_UTF8(c.code_point, out));
    EXPECT_EQ(c.utf8, out) << std::hex << c.code_point;
    std::uint32_t read = 0;
    EXPECT_EQ(static_cast<int>(c.utf8.size()),
              read_C32_from_UTF8(c.utf8.data(), c.utf8.size(), read));
    EXPECT_EQ(c.code_point, read);
  }
  std::string out;
  EXPECT_FALSE(append_C32_to_UTF8(0x110000, out));
  EXPECT_TRUE(out.empty());

  std::uint32_t cp = 1;
  // 0xE2 announces three bytes but only two are there, so nothing is read and 0 comes back.
  const std::string cut = bytes({0xE2, 0x82});
  EXPECT_EQ(0, read_C32_from_UTF8(cut.data(), cut.size(), cp));
  const std::string bad_continuation = bytes({0xC3, 0x41});
  EXPECT_EQ(0, read_C32_from_UTF8(bad_continuation.data(), 2, cp));
  const std::string lone_continuation = bytes({0x80});
  EXPECT_EQ(0, read_C32_from_UTF8(lone_continuation.data(), 1, cp));
  // The top bits decide: 0x41 starts with 01, while 0xBF starts with the 10 of a continuation
  // byte.
  EXPECT_TRUE(invalid_UTF8_point(0x41));
  EXPECT_FALSE(invalid_UTF8_point(0xBF));
}

TEST(Unicode, utf16_conversions_stop_where_they_must)
{
  std::vector<std::uint16_t> units;
  // The result counts the 4 bytes read, not the 2 units written. 0x1F600 less 0x10000 is 0xF600;
  // its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
  EXPECT_EQ(4u, String_utils::UTF8_to_UTF16(bytes({0xF0, 0x9F, 0x98, 0x80}), units));
  EXPECT_EQ((std::vector<std::uint16_t>{0xD83D, 0xDE00}), units);

  std::string out;
  EXPECT_EQ(3u, String_utils::UTF16_to_UTF8({0x41, 0xD83D, 0xDE00}, out));
  EXPECT_EQ("A" + bytes({0xF0, 0x9F, 0x98, 0x80}), out);

  struct Stop_case {
    std::vector<std::uint16_t> units;
    std::size_t stopped_at;
    std::string converted;
  };
  const Stop_case stops[] = {
      {{0x41, 0xD83D}, 1, "A"},                       // high surrogate at the end
      {{0xD83D, 0x41}, 0, ""},                        // high surrogate without its low half
      {{0x41, 0xDE00, 0x42}, 1, "A"},                 // lone low surrogate
      {{0x41, 0x0000, 0x42}, 1, bytes({0x41, 0x00})}, // a 0 unit is appended, then stops
  };
  for (const auto& c : stops) {
    // Starts with text in it to show that this conversion replaces its output, unlike the append
    // variant below.
    std::string text = "previous";
    EXPECT_EQ(c.stopped_at, String_utils::UTF16_to_UTF8(c.units, text));
    EXPECT_EQ(c.converted, text);
  }
  std::string appended = "x";
  String_utils::append_UTF16_to_UTF8(std::vector<std::uint16_t>{0xE9}, appended);
  EXPECT_EQ("x" + bytes({0xC3, 0xA9}), appended);

  // Stops at index 1, before the 0xC3 whose continuation is wrong, and replaces the units of the
  // earlier call.
  EXPECT_EQ(1u, String_utils::UTF8_to_UTF16(bytes({0x41, 0xC3, 0x41}), units));
  EXPECT_EQ((std::vector<std::uint16_t>{0x41}), units);
}

TEST(Unicode, wide_strings_skip_or_stop_on_invalid_values)
{
  std::wstring wide;
  // The lead 0xC3 takes the byte after it along, so the second 0x41 is lost too. Dropping the lead
  // alone would give AAB.
  EXPECT_EQ(8u, String_utils::string_to_wstring(bytes({0x41, 0xC3, 0x41, 0x42}), wide));
  EXPECT_EQ(std::wstring(L"AB"), wide);

  struct Skip_case {
    const char* what;
    std::string in;
    std::wstring out;
  };
  // Most bad sequences are followed by a valid letter, which shows that conversion resumes after
  // them. Decoded naively, the overlong one would be 0x2F, the surrogate 0xD800 and the one above
  // the limit 0x110000.
  const Skip_case skips[] = {
      {"valid", bytes({0x61, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}), {L'a', 0xE9, 0x1F600}},
      {"stray continuation", bytes({0x61, 0x80, 0x62}), L"ab"},
      {"C0 and C1 leads", bytes({0xC0, 0x80, 0x61, 0xC1, 0xBF}), L"a"},
      {"overlong three bytes", bytes({0xE0, 0x80, 0xAF, 0x61}), L"a"},
      {"surrogate", bytes({0xED, 0xA0, 0x80, 0x61}), L"a"},
      {"above U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80, 0x61}), L"a"},
      {"F5 and above", bytes({0xF5, 0xFF, 0x61}), L"a"},
      {"cut off at the end", bytes({0x61, 0xE2, 0x82}), L"a"},
  };
  for (const auto& c : skips) {
    std::wstring w;
    String_utils::string_to_wstring(c.in, w);
    EXPECT_EQ(c.out, w) << c.what;
  }

  std::string narrow = "old";
  const std::wstring mixed = {L'a', 0xD800, 0xE9, 0x110000, L'b'};
  // The surrogate and the value above the limit are skipped; one byte for a, two for 0xE9 and one
  // for b make 4.
  EXPECT_EQ(4u, String_utils::wstring_to_string(mixed, narrow));
  EXPECT_EQ("a" + bytes({0xC3, 0xA9}) + "b", narrow);

  std::string appended = ">";
  // Here the result is the index of the stop: three values were converted and 0x110000 sits at
  // index 3.
  EXPECT_EQ(3u, String_utils::append_wstring_to_string(mixed, appended));
  // Surrogates are not skipped here; the value above U+10FFFF stops.
  EXPECT_EQ(">a" + bytes({0xED, 0xA0, 0x80, 0xC3, 0xA9}), appended);
  appended.clear();
  // A zero is appended and then ends the conversion, so the b is not reached.
  EXPECT_EQ(1u, String_utils::append_wstring_to_string(std::wstring{L'a', 0, L'b'}, appended));
  EXPECT_EQ(bytes({0x61, 0x00}), appended);
}

TEST(Unicode, ascii_check_and_code_point_walk)
{
  EXPECT_TRUE(String_utils::UTF8_is_ASCII("plain text"));
  EXPECT_FALSE(String_utils::UTF8_is_ASCII(bytes({0x61, 0xC3, 0xA9}).c_str()));
  const std::string after_nul = bytes({0x61, 0x00, 0xC3, 0xA9});
  // The check ends at the zero byte even though the given size reaches past it to 0xC3.
  EXPECT_TRUE(String_utils::UTF8_is_ASCII(after_nul.data(), after_nul.size()));
  EXPECT_TRUE(String_utils::UTF8_is_ASCII(bytes({0x61, 0xC3}).data(), 1));

  const std::string text = "a" + bytes({0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80});
  std::vector<std::uint32_t> points;
  std::uint32_t cp = 0;
  // Each call returns the position after the code point it read, and null at the end of the text.
  // The pointers lead into text, which must stay unchanged during the walk.
  for (const char* p = String_utils::next_utf8(text.c_str(), cp); p != nullptr;
       p = String_utils::next_utf8(p, cp))
    points.push_back(cp);
  EXPECT_EQ((std::vector<std::uint32_t>{0x61, 0xE9, 0x1F600}), points);
  // A sequence cut off by the end of the string also yields null, with cp at 0.
  EXPECT_EQ(nullptr, String_utils::next_utf8(bytes({0xC3}).c_str(), cp));
  EXPECT_EQ(0u, cp);
}
