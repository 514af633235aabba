/*
 * Pins the exact results of number formatting, number parsing, text comparison and highest_bit
 * with fixed inputs and expected values. The append functions add to a string the caller owns and
 * return how many characters they added; the field parsers return how many characters they
 * consumed and write the value through a reference. The parse checks reuse one output variable
 * from call to call, so their order matters: a value left by one call is what the next must
 * overwrite. Only the locale test changes process-wide state, and it puts that back itself.
 */
#include "common/bits.h"
#include "common/string_utils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <map>
#include <string>

using namespace Wexo_ostrel::Common;

TEST(String_utils_format, numbers_are_appended_in_their_formats)
{
  std::string out = ">";
  // The count returned is that of the characters added, not the new length of out. With ">" kept
  // in front, the three calls add 2, 19 and 20 characters; the 20 supposes a 64-bit size_t.
  EXPECT_EQ(2, String_utils::append_int32(-7, out));
  EXPECT_EQ(19, String_utils::append_int64(std::numeric_limits<std::int64_t>::max(), out));
  EXPECT_EQ(20, String_utils::append_size_t(std::numeric_limits<std::size_t>::max(), out));
  EXPECT_EQ(">-7922337203685477580718446744073709551615", out);

  struct Hex_case {
    std::int32_t value;
    int width;
    const char* text;
  };
  // The width is a minimum filled with zeros, never a cut: 255 at width 4 gives "00ff", while -1
  // shows its eight two's complement digits at width 0 and at -5 alike.
  for (const auto& c :
       {Hex_case{255, 4, "00ff"}, Hex_case{-1, 0, "ffffffff"}, Hex_case{-1, -5, "ffffffff"},
        Hex_case{0, 0, "0"}, Hex_case{0xABC, 8, "00000abc"}}) {
    std::string hex;
    String_utils::append_int_as_hex(c.value, c.width, hex);
    EXPECT_EQ(c.text, hex) << c.value << " width " << c.width;
  }

  struct Double_case {
    double value;
    int digits;
    const char* text;
  };
  // The digits count significant figures, not decimals: 123456.0 with 3 becomes "1.23e+05". A
  // request of 40 gives the same text as 17, and 0 or -3 acts as 1, so 2.7 rounds to "3".
  for (const auto& c :
       {Double_case{0.1, 17, "0.10000000000000001"}, Double_case{0.1, 3, "0.1"},
        Double_case{0.1, 40, "0.10000000000000001"}, Double_case{2.7, -3, "3"},
        Double_case{2.7, 0, "3"}, Double_case{1.0, 17, "1"}, Double_case{1e21, 17, "1e+21"},
        Double_case{-1.5e-7, 17, "-1.4999999999999999e-07"},
        Double_case{123456.0, 3, "1.23e+05"}}) {
    std::string text;
    String_utils::append_double(c.value, c.digits, text);
    EXPECT_EQ(c.text, text) << c.value << " digits " << c.digits;
  }
  std::string round_trip;
  // Without a digit count the text has 17 significant digits, enough for a double to be read back
  // unchanged.
  String_utils::append_double(0.1, round_trip);
  EXPECT_EQ("0.10000000000000001", round_trip);
}

TEST(String_utils_parse, to_number_reads_a_leading_integer_or_raises_with_the_text)
{
  EXPECT_EQ(32, to_number<int>("32"));
  EXPECT_EQ(32, to_number<int>("  32)")); // the width of "text(32)" after its bracket
  EXPECT_EQ(-5, to_number<int>("-5x"));
  for (const char* bad : {"", "   ", "x12", ")"}) {
    SCOPED_TRACE(bad);
    try {
      to_number<int>(bad);
      // Reached only when to_number returns instead of throwing. The text in the exception must be
      // the whole input, blanks included.
      ADD_FAILURE();
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(bad, e.what());
    }
  }
}

TEST(String_utils_parse, fields_are_read_with_blanks_sign_and_trailing_text)
{
  std::int32_t i32 = -1;
  // Skipped blanks count as consumed: two blanks and two digits make 4, and "abc" is left for the
  // caller.
  EXPECT_EQ(4u, String_utils::str_to_int32("  42abc", 7, i32));
  EXPECT_EQ(42, i32);
  EXPECT_EQ(3u, String_utils::str_to_int32("-17", 3, i32));
  EXPECT_EQ(-17, i32);
  EXPECT_EQ(2u, String_utils::str_to_int32("12345", 2, i32)); // the field is 2 long
  EXPECT_EQ(12, i32);
  // Nothing consumed still writes the output: the 12 from the call before must become 0. The
  // returned 0 is what tells this from a field that holds a zero.
  EXPECT_EQ(0u, String_utils::str_to_int32("abc", 3, i32));
  EXPECT_EQ(0, i32);
  EXPECT_EQ(0u, String_utils::str_to_int32("", 0, i32));
  // The string overload takes an offset and a length, and counts from the offset. A length of 10
  // runs past the end of the text and is harmless; "+9" gives 2.
  EXPECT_EQ(2u, String_utils::str_to_int32(std::string("xx+9yy"), 2, 10, i32));
  EXPECT_EQ(9, i32);
  EXPECT_EQ(0u, String_utils::str_to_int32(std::string("12"), 5, 3, i32)); // offset past the end
  // The field stops at a NUL even when the length says more.
  EXPECT_EQ(1u, String_utils::str_to_int32(std::string("1\0"
                                                       "2",
                                                       3),
                                           0, 3, i32));

  // Saturation at the 32-bit limits.
  EXPECT_EQ(11u, String_utils::str_to_int32("99999999999", 11, i32));
  // A value out of range is clamped, yet its digits are still consumed, here all 11, so a caller
  // can go on after the field.
  EXPECT_EQ(std::numeric_limits<std::int32_t>::max(), i32);
  String_utils::str_to_int32("-2147483648", 11, i32);
  EXPECT_EQ(std::numeric_limits<std::int32_t>::min(), i32);
  String_utils::str_to_int32("-2147483649", 11, i32);
  EXPECT_EQ(std::numeric_limits<std::int32_t>::min(), i32);

  std::int64_t i64 = 0;
  EXPECT_EQ(20u, String_utils::str_to_int64("-9223372036854775808", 20, i64));
  EXPECT_EQ(std::numeric_limits<std::int64_t>::min(), i64);
  String_utils::str_to_int64("9223372036854775808", 19, i64);
  EXPECT_EQ(std::numeric_limits<std::int64_t>::max(), i64);

  std::int32_t hex = 0;
  EXPECT_EQ(4u, String_utils::hex_str_to_int("0xff", 4, hex));
  EXPECT_EQ(255, hex);
  EXPECT_EQ(3u, String_utils::hex_str_to_int("AbCz", 4, hex));
  EXPECT_EQ(0xABC, hex);
  // Hex digits fill the 32 bits as a pattern instead of saturating, so eight f's read as -1.
  EXPECT_EQ(8u, String_utils::hex_str_to_int("ffffffff", 8, hex));
  EXPECT_EQ(-1, hex);
  // A "0x" with no hex digit after it is no prefix: only the "0" is taken, and parsing stops at
  // the x.
  EXPECT_EQ(1u, String_utils::hex_str_to_int("0xg", 3, hex));
  EXPECT_EQ(0, hex);

  double d = -1;
  EXPECT_EQ(4u, String_utils::str_to_double(" 1e5x", 5, d));
  EXPECT_EQ(1e5, d);
  EXPECT_EQ(19u, String_utils::str_to_double("0.10000000000000001", 19, d));
  EXPECT_EQ(0.1, d);
  EXPECT_EQ(4u, String_utils::str_to_double("+2.5", 4, d));
  EXPECT_EQ(2.5, d);
  EXPECT_EQ(3u, String_utils::str_to_double("NaN", 3, d));
  EXPECT_TRUE(std::isnan(d));
  EXPECT_EQ(4u, String_utils::str_to_double("-inf", 4, d));
  EXPECT_EQ(-std::numeric_limits<double>::infinity(), d);
  EXPECT_EQ(4u, String_utils::str_to_double("0x10", 4, d));
  EXPECT_EQ(16.0, d);
  // Overflow gives infinity and underflow zero, both with the number's full length consumed; the
  // blank after "1e999" is not counted. The zero check holds for -0.0 too.
  EXPECT_EQ(5u, String_utils::str_to_double("1e999 ", 6, d));
  EXPECT_EQ(std::numeric_limits<double>::infinity(), d);
  EXPECT_EQ(7u, String_utils::str_to_double("-1e-999", 7, d));
  EXPECT_EQ(0.0, d);
  EXPECT_EQ(0u, String_utils::str_to_double("--1", 3, d));
  EXPECT_EQ(0u, String_utils::str_to_double(".", 1, d));
  EXPECT_EQ(0.0, d);

  // A long field is read whole, not cut at a buffer size.
  const std::string long_number = "1" + std::string(120, '0');
  EXPECT_EQ(long_number.size(), String_utils::str_to_double(long_number, 0, long_number.size(), d));
  EXPECT_EQ(1e120, d);
}

TEST(String_utils_parse, numbers_do_not_depend_on_the_process_locale)
{
  const char* const decimal_comma_locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"};
  // Passing nullptr only queries the locale. The name is copied because a later setlocale call may
  // overwrite the buffer it points to.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  bool switched = false;
  for (const char* name : decimal_comma_locales) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      switched = true;
      break;
    }
  }
  double d = 0;
  const std::size_t consumed = String_utils::str_to_double("2.5", 3, d);
  std::string text;
  String_utils::append_double(2.5, text);
  // Both conversions have run under the switched locale by now; restoring it before the checks
  // keeps their reports and later tests out of it.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(3u, consumed);
  EXPECT_EQ(2.5, d);
  EXPECT_EQ("2.5", text);
  // The skip comes last, so the checks above still count on a machine without such a locale,
  // though there they prove nothing about the comma.
  if (!switched)
    GTEST_SKIP() << "no locale with a decimal comma installed";
}

TEST(String_utils_compare, case_and_length_rules)
{
  const std::string s = "xxHello";
  EXPECT_EQ(0, String_utils::compare(s, 2, 5, "HELLO", true));
  EXPECT_NE(0, String_utils::compare(s, 2, 5, "HELLO", false));
  EXPECT_EQ(0, String_utils::compare(s, 2, 5, "Hello", false));
  // Without ignoring case the lengths count; with it, at most length characters.
  EXPECT_LT(String_utils::compare(s, 2, 3, "Hello", false), 0);
  EXPECT_EQ(0, String_utils::compare(s, 2, 3, "HELxx", true));
  EXPECT_EQ(0, String_utils::compare("abcX", "ABCY", 3, true));
  EXPECT_LT(String_utils::compare("abcX", "abcY", 4, false), 0);

  EXPECT_TRUE(No_case_less()('a', 'B'));
  EXPECT_FALSE(No_case_less()('b', 'A'));
  EXPECT_TRUE(No_case_equals()('q', 'Q'));
  EXPECT_FALSE(No_case_equals()('q', 'r'));

  std::map<std::string, int, Case_independent_less> map;
  map["Alpha"] = 1;
  // Finds the entry made for "Alpha" and replaces its value; the map keeps the first spelling of
  // the key.
  map["ALPHA"] = 2;
  map["alp"] = 3;
  EXPECT_EQ(2u, map.size());
  EXPECT_EQ(2, map["alpha"]);
  EXPECT_EQ("alp", map.begin()->first); // a proper prefix is less
}

// The key order is that of the upper-case forms as unsigned bytes: '_'
// sorts after letters of either case, bytes above 0x7F after all ASCII.
TEST(String_utils_compare, case_independent_order_of_upper_forms)
{
  // Many pairs appear in both directions: false both ways, as for "sic" and "SIC", means one key.
  // Folding to lower case would break the first row, since '_' (0x5F) lies below 'a' (0x61) but
  // above 'A' (0x41).
  const struct {
    std::string a, b;
    bool less;
  } cases[] = {
      {"_ID", "a", false},    {"a", "_ID", true},    {"_id", "Z", false},    {"Z", "_id", true},
      {"x\xC3", "xz", false}, {"xz", "x\xC3", true}, {"\x7F", "\x80", true}, {"ab", "ABC", true},
      {"ABC", "ab", false},   {"sic", "SIC", false}, {"SIC", "sic", false},  {"", "", false},
      {"", "a", true},        {"[", "a", false},     {"a", "[", true},       {"a`", "A_", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.less, Case_independent_less()(c.a, c.b)) << c.a << " < " << c.b;
}

TEST(Highest_bit, binary_search_over_masks)
{
  EXPECT_EQ(-1, highest_bit(0));
  EXPECT_EQ(0, highest_bit(1));
  EXPECT_EQ(1, highest_bit(2));
  EXPECT_EQ(1, highest_bit(3));
  EXPECT_EQ(30, highest_bit(0x40000000));
  // The argument counts as a bit pattern, so a negative value has its highest bit at 31; -1 is the
  // answer for zero alone.
  EXPECT_EQ(31, highest_bit(static_cast<std::int32_t>(0x80000000u)));
  EXPECT_EQ(31, highest_bit(-1));
  // The extra low bit makes sure the highest set bit is found, not just any. The loop ends at 30
  // because 1 << 31 does not fit a signed int.
  for (int bit = 0; bit < 31; ++bit)
    EXPECT_EQ(bit, highest_bit((1 << bit) | 1)) << bit;
}
