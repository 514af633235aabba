/*
 * Compares String_utils' own conversions between double and text with the standard library's,
 * character for character and value for value. Printing is checked at precisions 1 to 17 on
 * hand-picked edges, random bit patterns, neighbours of powers of ten and short decimals. Reading
 * is checked on random text, part of it malformed, for both the value and the number of characters
 * used. The generators have fixed seeds, so a failure comes back on the next run of the same
 * build.
 */
#include "common/string_utils.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace Wexo_ostrel::Common;

namespace {

std::string reference(double value, int precision)
{
  char buffer[64];
  // to_chars writes no terminating zero, so the string is built from the buffer's start and the
  // returned end.
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value,
                                           std::chars_format::general, precision)
                                 .ptr);
}

std::string formatted(double value, int precision)
{
  std::string text;
  // append_double adds to what the string holds, so it starts from an empty one.
  String_utils::append_double(value, precision, text);
  return text;
}

} // namespace

// The fast path must give exactly the standard library's "%.*g" text.
TEST(Double_format, matches_the_general_format_of_the_standard_library)
{
  // General format is fixed while the decimal exponent is at least -4 and below the precision, and
  // the exponent is taken after rounding. So 9.9999999999999995e-5 prints as 0.0001 at precision 1
  // but needs an exponent at 17.
  const double special[] = {0.0,
                            -0.0,
                            0.1,
                            1.0,
                            -1.5,
                            2.5,
                            0.5,
                            1e-5,
                            1e-4,
                            9.9999999999999995e-5,
                            123456789012345678.0,
                            1e16,
                            1e17,
                            99999999999999999.0,
                            9.999999999999999e16,
                            4503599627370496.0,
                            0.30000000000000004,
                            -117.123456789,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::epsilon()};
  for (const double value : special) {
    for (int precision = 1; precision <= 17; ++precision)
      ASSERT_EQ(reference(value, precision), formatted(value, precision))
          << value << " precision " << precision;
  }

  std::mt19937_64 random(2024);
  std::uniform_int_distribution<std::uint64_t> any_bits;
  std::uniform_real_distribution<double> exponent(-30.0, 30.0);
  std::uniform_int_distribution<int> precision(1, 17);
  for (int i = 0; i < 200000; ++i) {
    double value;
    // Even rounds take any bit pattern, which covers subnormals and extreme exponents; infinities
    // and NaNs are passed over. Odd rounds stay between 1e-30 and 1e30, where fixed notation also
    // turns up, with the sign alternating.
    if (i % 2 == 0) {
      const std::uint64_t bits = any_bits(random);
      std::memcpy(&value, &bits, sizeof value);
      if (!std::isfinite(value))
        continue;
    } else {
      value = std::pow(10.0, exponent(random)) * (i % 4 == 1 ? 1 : -1);
    }
    // One round in three uses 17 digits, enough to tell any two doubles apart.
    const int p = i % 3 == 0 ? 17 : precision(random);
    ASSERT_EQ(reference(value, p), formatted(value, p)) << value << " precision " << p;
  }
  // Values that round up to the next power of ten.
  for (int p = 1; p <= 17; ++p) {
    for (int x = -8; x <= 20; ++x) {
      // The carry can also change the notation: just below 1000 at precision 3 rounds to 1e+03,
      // not 1000.
      const double below = std::nextafter(std::pow(10.0, x), 0.0);
      ASSERT_EQ(reference(below, p), formatted(below, p)) << below << " precision " << p;
    }
  }
}

// Values written with few decimals carry long runs of zeros at 17 digits,
// which are dropped in steps: every run length from 0 to 16, in fixed and
// exponent notation, must still match.
TEST(Double_format, short_decimals_drop_every_run_of_trailing_zeros)
{
  std::mt19937_64 random(7);
  for (int digits = 1; digits <= 17; ++digits) {
    std::uniform_int_distribution<std::uint64_t> significand(1, 99999999999999999ull);
    for (int i = 0; i < 200; ++i) {
      // At most the given number of digits, the last one not zero.
      std::string text =
          std::to_string(significand(random)).substr(0, static_cast<std::size_t>(digits));
      // A last digit of 0 would lengthen the run of zeros being tested. With one digit such as 7,
      // printing at 17 digits leaves 16 zeros to drop.
      if (text.back() == '0')
        text.back() = '7';
      for (const char* exponent : {"e-9", "e-5", "e-3", "e0", "e2", "e5", "e12", "e20"}) {
        const double value = std::stod(text + exponent);
        for (int p = 1; p <= 17; ++p)
          ASSERT_EQ(reference(value, p), formatted(value, p))
              << text << exponent << " precision " << p;
        ASSERT_EQ(reference(-value, 17), formatted(-value, 17)) << text << exponent;
      }
    }
  }
}

// Decimal reading takes a shortcut for short significands; it must agree
// with the general reader on the value and on the characters consumed.
TEST(Double_format, decimal_reading_agrees_with_the_general_reader)
{
  std::mt19937_64 random(99);
  std::uniform_int_distribution<int> digit_count(0, 20);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::uniform_int_distribution<int> shape(0, 7);
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    if (shape(random) == 0)
      text += '-';
    // The count may be 0 here and after the point, so text such as "-," or ".," with no number in
    // it occurs too.
    for (int n = digit_count(random); n > 0; --n)
      text += static_cast<char>('0' + digit(random));
    if (shape(random) < 5) {
      text += '.';
      for (int n = digit_count(random); n > 0; --n)
        text += static_cast<char>('0' + digit(random));
    }
    // A negative exponent after "E+" gives text such as 12E+-5, where the number ends before the
    // E.
    if (shape(random) < 3)
      text += (shape(random) < 4 ? "e" : "E+") + std::to_string(exponent(random));
    if (shape(random) == 0)
      text += "e"; // an exponent without digits is not part of the number
    // The comma ends the number, so the reader has to stop before the end of the text.
    text += ",";
    // The sign is skipped here and put back below, while the expected length is counted from the
    // start of the text and includes it. A lone sign gives length 0.
    const char* body = text.c_str() + (text[0] == '-' ? 1 : 0);
    double expected = 0;
    const auto result = std::from_chars(body, text.c_str() + text.size(), expected);
    const std::size_t expected_length =
        result.ptr == body ? 0 : static_cast<std::size_t>(result.ptr - text.c_str());
    if (expected_length != 0 && text[0] == '-')
      expected = -expected;
    if (expected_length == 0)
      expected = 0;
    // Starts at a value the text cannot yield by failing, so a reader that finds no number must
    // still store 0.
    double value = -1;
    const std::size_t length = String_utils::str_to_double(text, 0, text.size(), value);
    ASSERT_EQ(expected_length, length) << text;
    ASSERT_EQ(expected, value) << text;
    // 0.0 and -0.0 compare equal, so the sign of "-0" needs a check of its own.
    ASSERT_EQ(std::signbit(expected), std::signbit(value)) << text;
  }
}
