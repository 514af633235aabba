// Byte scanners and number readers shared by the pull tokenizer and the
// tree builder's own reader of in-memory text: both find tokens sixteen
// bytes at a time and read numbers the same way, so that a value reads the
// same whichever of them met it.
#pragma once

#include "common/json_iterator.h"
#include "decimal_powers.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The token path and the number reader are inlined into their callers, so
// that positions and partial values stay in registers; the error paths stay
// out of line. Sanitizer builds (which run the tests, not the benchmarks)
// leave inlining to the compiler, which keeps them quick to compile.
#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_TOKEN_PATH
#else
#define OSTREL_TOKEN_PATH __attribute__((always_inline))
#endif

namespace Wexo_ostrel {
namespace Common {
namespace JSON_scan {

inline bool is_digit(int c)
{
  return static_cast<unsigned>(c - '0') < 10u;
}

inline bool is_blank(int c)
{
  return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool is_hex_digit(int c)
{
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of the escape whose backslash is at q: 2 for a one-letter
// escape, 6 for \uXXXX, 0 when it is none. q[1] may be the text's
// terminating NUL; end bounds the four hex digits.
inline std::size_t escape_length(const char* q, const char* end)
{
  switch (q[1]) {
  case '"':
  case '\\':
  case '/':
  case 'b':
  case 'f':
  case 'n':
  case 'r':
  case 't':
    return 2;
  case 'u':
    return end - q >= 6 && is_hex_digit(q[2]) && is_hex_digit(q[3]) && is_hex_digit(q[4]) &&
                   is_hex_digit(q[5])
               ? 6
               : 0;
  default:
    return 0;
  }
}

inline int hex_value(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return c - 'A' + 10;
}

// Sixteen-byte scanning of string bodies, digit runs and indentation:
// names, coordinates and attribute values make up most of a map service's
// JSON, and indented answers a line break and blanks before each token.
// The first_ functions return the offset of the first byte in p[0, 16) that
// ends the run, or 16 when none does; the _mask16 ones a bit for each byte.
#if defined(__SSE2__)

OSTREL_TOKEN_PATH inline std::size_t first_quote_or_backslash16(const char* p)
{
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
  const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
  return static_cast<std::size_t>(__builtin_ctz(mask | 0x10000u));
}

OSTREL_TOKEN_PATH inline std::size_t first_non_digit16(const char* p)
{
  // Adding 0x50 maps '0'..'9' to -128..-119, the smallest signed bytes; no
  // other byte lands there.
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i moved = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - '0')));
  const __m128i digits = _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + 10)));
  const auto mask = ~static_cast<unsigned>(_mm_movemask_epi8(digits));
  return static_cast<std::size_t>(__builtin_ctz(mask | 0x10000u));
}

// Bit i is set where p[i] is a blank.
OSTREL_TOKEN_PATH inline unsigned blank_mask16(const char* p)
{
  // Adding 0x80 - '\t' maps '\t'..'\r' to -128..-124, as for the digits.
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i moved = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - '\t')));
  const __m128i controls = _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + 5)));
  const __m128i blanks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), controls);
  return static_cast<unsigned>(_mm_movemask_epi8(blanks));
}

// Bit i of digits is set where p[i] is a digit, of dots where it is a '.':
// a number's integer and fraction runs from one load.
OSTREL_TOKEN_PATH inline void digit_and_dot_masks16(const char* p, unsigned& digits, unsigned& dots)
{
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i moved = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - '0')));
  digits = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + 10)))));
  dots = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
}

#else

// Eight bytes at a time in a general register. Bytes are numbered from the
// lowest address, which on a little-endian machine is the lowest byte of
// the loaded word.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the scanners assume little-endian");

constexpr std::uint64_t every_byte(std::uint8_t b)
{
  return 0x0101010101010101ULL * b;
}

inline std::uint64_t load8(const char* p)
{
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// Non-zero bits in the upper nibble of each byte that is not '0'..'9'.
inline std::uint64_t non_digit_bytes(std::uint64_t word)
{
  const std::uint64_t high = (word & every_byte(0xF0)) ^ every_byte(0x30);
  const std::uint64_t low_above_nine =
      ((word & every_byte(0x0F)) + every_byte(0x06)) & every_byte(0x10);
  return high | low_above_nine;
}

// The high bit of the first byte equal to b is set (bits above the first
// match may be set spuriously, so only the first match is meaningful).
inline std::uint64_t bytes_equal_to(std::uint64_t word, std::uint8_t b)
{
  const std::uint64_t x = word ^ every_byte(b);
  return (x - every_byte(0x01)) & ~x & every_byte(0x80);
}

template <class Marks>
inline std::size_t first_marked16(const char* p, Marks marks)
{
  if (const std::uint64_t low = marks(load8(p)))
    return static_cast<std::size_t>(__builtin_ctzll(low)) >> 3;
  if (const std::uint64_t high = marks(load8(p + 8)))
    return 8 + (static_cast<std::size_t>(__builtin_ctzll(high)) >> 3);
  return 16;
}

OSTREL_TOKEN_PATH inline std::size_t first_quote_or_backslash16(const char* p)
{
  return first_marked16(
      p, [](std::uint64_t w) { return bytes_equal_to(w, '"') | bytes_equal_to(w, '\\'); });
}

OSTREL_TOKEN_PATH inline std::size_t first_non_digit16(const char* p)
{
  return first_marked16(p, non_digit_bytes);
}

OSTREL_TOKEN_PATH inline unsigned blank_mask16(const char* p)
{
  unsigned mask = 0;
  for (unsigned i = 0; i < 16; ++i)
    mask |= static_cast<unsigned>(is_blank(static_cast<unsigned char>(p[i]))) << i;
  return mask;
}

OSTREL_TOKEN_PATH inline void digit_and_dot_masks16(const char* p, unsigned& digits, unsigned& dots)
{
  digits = 0;
  dots = 0;
  for (unsigned i = 0; i < 16; ++i) {
    digits |= static_cast<unsigned>(is_digit(static_cast<unsigned char>(p[i]))) << i;
    dots |= static_cast<unsigned>(p[i] == '.') << i;
  }
}

#endif

// Equal-length digit strings without leading zeros compare like their
// magnitudes.
inline JSON_iterator::JSON_token classify_integer(const char* digit_chars, std::size_t count,
                                                  bool negative)
{
  if (count <= 9)
    return JSON_iterator::value_int32;
  if (count == 10)
    return std::memcmp(digit_chars, negative ? "2147483648" : "2147483647", 10) > 0
               ? JSON_iterator::value_int64
               : JSON_iterator::value_int32;
  if (count <= 18)
    return JSON_iterator::value_int64;
  if (count == 19)
    return std::memcmp(digit_chars, negative ? "9223372036854775808" : "9223372036854775807", 19) >
                   0
               ? JSON_iterator::value_double
               : JSON_iterator::value_int64;
  return JSON_iterator::value_double;
}

// Number tokens are read without the general reader's checks: the
// tokenizer accepted them as -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
// with maximal digit runs, so the byte after a run is never a digit (but
// after a leading zero, which stands alone) and a run needs no end test.
// Digit runs are measured sixteen bytes at a time, which may read up to 15
// bytes past the token; the caller provides that many.
constexpr std::size_t number_read_ahead = 15;

OSTREL_TOKEN_PATH inline std::uint64_t load_word(const char* p)
{
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the number reader assumes little-endian");

// The value of the first count (1..8) bytes at p, which are digits. Bytes
// are numbered from the lowest address, which on a little-endian machine is
// the lowest byte of the loaded word.
OSTREL_TOKEN_PATH inline std::uint64_t digits_value(const char* p, std::size_t count)
{
  // Subtracting '0' from every byte leaves the digits' values in the first
  // count bytes; what the borrows do to the bytes after them is shifted
  // out, and the digits move up behind leading zeros.
  std::uint64_t v = (load_word(p) - 0x3030303030303030ULL) << (8 * (8 - count));
  // Even bytes: ten times each digit plus the next, two digits each.
  v = v * 10 + (v >> 8);
  // Pairs 0 and 2 times 10^6 and 10^2, pairs 1 and 3 times 10^4 and 1,
  // summed in the upper half.
  const std::uint64_t pairs_0_2 = v & 0x000000FF000000FFULL;
  const std::uint64_t pairs_1_3 = (v >> 16) & 0x000000FF000000FFULL;
  return (pairs_0_2 * (100 + (1000000ULL << 32)) + pairs_1_3 * (1 + (10000ULL << 32))) >> 32;
}

// A run of 1..15 digits.
OSTREL_TOKEN_PATH inline std::uint64_t run_value(const char* p, std::size_t count)
{
  if (count <= 8)
    return digits_value(p, count);
  return digits_value(p, 8) * decimal_powers[count - 8] + digits_value(p + 8, count - 8);
}

// The powers of ten that are exact doubles.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// When the significand and the power of ten are both exact doubles
// (significand at most 2^53, scale within 10^+-22) one correctly rounded
// division or multiplication is the correctly rounded value, the one the
// general reader gives too. False leaves the token to the general reader:
// NaN, digit runs of 16 digits or more, more than 19 digits in all, larger
// significands or scales.
OSTREL_TOKEN_PATH inline bool read_decimal_token(const char* p, double& value)
{
  const bool negative = *p == '-';
  p += negative;
  const std::size_t integer_digits =
      *p == '0' ? 1 : first_non_digit16(p); // a leading zero stands alone
  if (integer_digits - 1 >= 15)
    return false;
  std::uint64_t significand = run_value(p, integer_digits);
  p += integer_digits;
  int scale = 0;
  if (*p == '.') {
    const std::size_t fraction_digits = first_non_digit16(p + 1);
    if (fraction_digits == 16 || integer_digits + fraction_digits > 19)
      return false;
    significand = significand * decimal_powers[fraction_digits] + run_value(p + 1, fraction_digits);
    scale = -static_cast<int>(fraction_digits);
    p += 1 + fraction_digits;
  }
  if ((*p | 0x20) == 'e') {
    ++p;
    const bool negative_exponent = *p == '-';
    p += (*p == '-' || *p == '+');
    int exponent = 0;
    for (; is_digit(static_cast<unsigned char>(*p)); ++p) {
      if (exponent < 100000)
        exponent = exponent * 10 + (*p - '0');
    }
    scale += negative_exponent ? -exponent : exponent;
  }
  if (significand == 0) {
    value = negative ? -0.0 : 0.0;
    return true;
  }
  if (significand > (std::uint64_t(1) << 53) || scale < -22 || scale > 22)
    return false;
  const double d = static_cast<double>(significand);
  const double magnitude =
      scale < 0 ? d / exact_powers_of_ten[-scale] : d * exact_powers_of_ten[scale];
  value = negative ? -magnitude : magnitude;
  return true;
}

// A number whose digit runs the tokenizer has measured: the integer digits
// in the low byte of digit_counts and the fraction digits in the high byte,
// each 1..15 (no fraction: 0). The quotient of the digits and the power of
// ten, both exact, is correctly rounded; zero comes out as +0 or -0.

// Such a number from the integer of its digits and the count of its
// fraction digits: the last step of reading it, which a value tree also
// takes apart from the text.
inline double short_number_from_significand(std::uint64_t significand, bool negative,
                                            std::size_t fraction_digits)
{
  const double magnitude = static_cast<double>(significand) / exact_powers_of_ten[fraction_digits];
  return negative ? -magnitude : magnitude;
}

#if defined(__SSE2__)

// The digits of a number of up to sixteen bytes as one integer, from the
// sixteen bytes that end with it less '0' each, all digits at once: they
// are combined in pairs, fours and eights in parallel. Only the number's
// digits are looked at; there are at most 15, so the integer is exact as a
// double too.
OSTREL_TOKEN_PATH inline std::uint64_t short_number_significand(__m128i bytes,
                                                                std::uint16_t digit_counts)
{
  // Loaded from offset k, the last k bytes are all ones.
  alignas(16) static constexpr unsigned char last_bytes[32] = {
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
      0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  auto last = [](std::size_t k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(last_bytes + k));
  };
  const std::size_t integer_digits = digit_counts & 0xFF;
  const std::size_t fraction_digits = digit_counts >> 8;
  __m128i digits;
  if (fraction_digits == 0) {
    digits = _mm_and_si128(bytes, last(integer_digits));
  } else {
    // The integer digits move up one byte, over the point, to meet the
    // fraction digits.
    const __m128i fraction = last(fraction_digits);
    const __m128i integer = _mm_andnot_si128(fraction, last(integer_digits + fraction_digits));
    digits = _mm_or_si128(_mm_and_si128(_mm_slli_si128(bytes, 1), integer),
                          _mm_and_si128(bytes, fraction));
  }
  // The lower byte of each 16-bit lane is the earlier, more significant
  // digit; so is the lower half of each 32-bit lane, which the weight in the
  // lower half of the multiplier scales.
  const __m128i earlier = _mm_and_si128(digits, _mm_set1_epi16(0xFF));
  const __m128i pairs =
      _mm_add_epi16(_mm_mullo_epi16(earlier, _mm_set1_epi16(10)), _mm_srli_epi16(digits, 8));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(100 | 1 << 16));
  const __m128i eights =
      _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(10000 | 1 << 16));
  const auto halves = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
  return (halves & 0xFFFFFFFFu) * 100000000u + (halves >> 32);
}

// A number of up to sixteen bytes from the text, where the sixteen bytes
// that end with it must be there.
OSTREL_TOKEN_PATH inline std::uint64_t read_short_significand(const char* end,
                                                              std::uint16_t digit_counts)
{
  return short_number_significand(
      _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16)), _mm_set1_epi8('0')),
      digit_counts);
}

OSTREL_TOKEN_PATH inline double read_short_recorded_number(const char* end, bool negative,
                                                           std::uint16_t digit_counts)
{
  return short_number_from_significand(read_short_significand(end, digit_counts), negative,
                                       digit_counts >> 8);
}

#endif

// Any other: the runs are read eight digits at a time, which may read up to
// seven bytes past the token, or six past the text's last character, whose
// terminating NUL is the seventh.
constexpr std::size_t recorded_number_read_ahead = 6;

inline bool read_recorded_number(const char* p, std::uint16_t digit_counts, double& value)
{
  const bool negative = *p == '-';
  p += negative;
  const std::size_t integer_digits = digit_counts & 0xFF;
  const std::size_t fraction_digits = digit_counts >> 8;
  if (integer_digits + fraction_digits > 19)
    return false;
  std::uint64_t significand = run_value(p, integer_digits) * decimal_powers[fraction_digits];
  if (fraction_digits != 0)
    significand += run_value(p + integer_digits + 1, fraction_digits);
  if (significand > (std::uint64_t(1) << 53))
    return false;
  const double magnitude = static_cast<double>(significand) / exact_powers_of_ten[fraction_digits];
  value = negative ? -magnitude : magnitude;
  return true;
}

// An integer token: a sign and at most 19 digits whose magnitude the
// tokenizer has checked against the limits of its class.
inline std::int64_t integer_token_value(const char* p, const char* const end)
{
  const bool negative = *p == '-';
  p += negative;
  std::uint64_t magnitude = 0;
  for (; p != end; ++p)
    magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
  return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

// Decodes the escapes of a string body [p, end), which the tokenizer has
// checked: every backslash starts a known escape, and \u has four hex
// digits. False when a \u escape is no valid UTF-16 (a lone surrogate);
// bad_unit is then the offset from p of that escape's four digits.
bool decode_string_body(const char* p, const char* end, std::string& out, std::size_t& bad_unit);

} // namespace JSON_scan
} // namespace Common
} // namespace Wexo_ostrel
