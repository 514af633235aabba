#include "double_format.h"

#include "decimal_powers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Wexo_ostrel {
namespace Common {

namespace {

using U128 = unsigned __int128;

// 1e-30 .. 1e30, each the double nearest to the power.
constexpr double powers_of_ten[61] = {
    1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18,
    1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,
    1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,
    1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,
    1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30};

constexpr int max_scale = 22; // 2^53 * 10^22 < 2^127

U128 pow10_128(int n)
{
  U128 p = 1;
  for (int i = 0; i < n; ++i)
    p *= 10;
  return p;
}

const U128* scale_table()
{
  static const auto table = [] {
    struct Table {
      U128 values[max_scale + 1];
    } t{};
    for (int i = 0; i <= max_scale; ++i)
      t.values[i] = pow10_128(i);
    return t;
  }();
  return table.values;
}

char* fallback(double value, int precision, char* out)
{
  return std::to_chars(out, out + 32, value, std::chars_format::general, precision).ptr;
}

// The significant digits, rounded to nearest with ties to even, of
// m * 2^e (e < 0) scaled so that exactly `precision` digits remain, and
// the decimal exponent of the first digit. False when the scale falls
// outside the exact 128-bit range.
bool significant_digits(double value, std::uint64_t m, int e, int precision, std::uint64_t& digits,
                        int& exponent)
{
  // Estimate floor(log10(value)) from the binary exponent (78913 / 2^18 is
  // log10(2) closely enough over the range of exponents; the arithmetic
  // shift floors negative products), which can be one too low; a look at
  // the next power of ten mostly settles it, and the loop below corrects
  // what is left.
  int k = ((e + 52) * 78913) >> 18;
  if (k >= -30 && k < 30 && value >= powers_of_ten[k + 1 + 30])
    ++k;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int scale = precision - 1 - k;
    const int shift = -e;
    if (scale < 0 || scale > max_scale || shift >= 128)
      return false;
    const U128 scaled = static_cast<U128>(m) * scale_table()[scale];
    const U128 quotient = scaled >> shift;
    if (quotient >= decimal_powers[precision]) {
      ++k;
      continue;
    }
    if (quotient < decimal_powers[precision - 1]) {
      --k;
      continue;
    }
    const U128 remainder = scaled - (quotient << shift);
    const U128 half = static_cast<U128>(1) << (shift - 1);
    std::uint64_t q = static_cast<std::uint64_t>(quotient);
    if (remainder > half || (remainder == half && (q & 1) != 0))
      ++q;
    if (q == decimal_powers[precision]) {
      q = decimal_powers[precision - 1];
      ++k;
    }
    digits = q;
    exponent = k;
    return true;
  }
  return false;
}

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The n (at most 8) digits of v, leading zeros included, ending at end,
// written backwards in pairs so that each step is one 32-bit multiply.
inline void write_short_digits(std::uint32_t v, int n, char* end)
{
  for (; n >= 2; n -= 2) {
    const std::uint32_t pair = (v % 100) * 2;
    v /= 100;
    end -= 2;
    std::memcpy(end, digit_pairs + pair, 2);
  }
  if (n == 1)
    end[-1] = static_cast<char>('0' + v);
}

// Eight digits of v (v < 10^8) ending at end, from two independent halves.
inline void write_eight_digits(std::uint32_t v, char* end)
{
  const std::uint32_t high = v / 10000;
  const std::uint32_t low = v % 10000;
  const std::uint32_t pairs[4] = {high / 100, high % 100, low / 100, low % 100};
  for (int i = 0; i < 4; ++i)
    std::memcpy(end + 2 * i - 8, digit_pairs + 2 * pairs[i], 2);
}

// Exactly n digits of v (v < 10^n, n at most 19) from out on, leading
// zeros included: eight at a time from the end, each group in 32 bits.
inline void write_digits(std::uint64_t v, int n, char* out)
{
  char* end = out + n;
  while (n > 8) {
    write_eight_digits(static_cast<std::uint32_t>(v % 100000000u), end);
    v /= 100000000u;
    end -= 8;
    n -= 8;
  }
  write_short_digits(static_cast<std::uint32_t>(v), n, end);
}

} // namespace

char* format_double_general(double value, int precision, char* out)
{
  if (precision < 1)
    precision = 1;
  if (precision > 17)
    precision = 17;
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0 || biased == 0x7FF)
    return fallback(value, precision, out); // zero, subnormal, infinite, NaN
  const std::uint64_t m = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
  const int e = biased - 1075;
  std::uint64_t q = 0;
  int x = 0;
  if (e >= 0 || !significant_digits(std::fabs(value), m, e, precision, q, x))
    return fallback(value, precision, out);

  // %g drops trailing zeros of the fraction. Short values have many, so
  // they go in steps of eight, four, two and one rather than one by one.
  int count = precision;
  while (count > 8 && q % 100000000u == 0) {
    q /= 100000000u;
    count -= 8;
  }
  if (count > 4 && q % 10000u == 0) {
    q /= 10000u;
    count -= 4;
  }
  if (count > 2 && q % 100u == 0) {
    q /= 100u;
    count -= 2;
  }
  if (count > 1 && q % 10u == 0) {
    q /= 10u;
    count -= 1;
  }

  char* p = out;
  if (bits >> 63)
    *p++ = '-';
  if (x < -4 || x >= precision) {
    // The digits one place on, then the first moved in front of the point.
    write_digits(q, count, p + 1);
    p[0] = p[1];
    if (count > 1) {
      p[1] = '.';
      p += count + 1;
    } else {
      p += 1;
    }
    *p++ = 'e';
    *p++ = x < 0 ? '-' : '+';
    const int magnitude = x < 0 ? -x : x;
    if (magnitude >= 100)
      *p++ = static_cast<char>('0' + magnitude / 100);
    *p++ = static_cast<char>('0' + magnitude / 10 % 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
  } else if (x >= 0) {
    const int whole = x + 1;
    if (count <= whole) {
      write_digits(q, count, p);
      p += count;
      for (int i = count; i < whole; ++i)
        *p++ = '0';
    } else {
      // The whole part is moved one place back to make room for the point.
      write_digits(q, count, p + 1);
      for (int i = 0; i < whole; ++i)
        p[i] = p[i + 1];
      p[whole] = '.';
      p += count + 1;
    }
  } else {
    *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < -x - 1; ++i)
      *p++ = '0';
    write_digits(q, count, p);
    p += count;
  }
  return p;
}

} // namespace Common
} // namespace Wexo_ostrel
