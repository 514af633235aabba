// Six significant digits by scaling the number by a power of ten that a
// double holds exactly: one rounding, which leaves the scaled number within
// a relative 2^-53 of the exact product. Unless that product lies next to a
// half, its nearest whole number is the exact six-digit rounding. Numbers
// next to a half (ties among them), scales beyond the exact powers, zeros
// and non-finite numbers take the library's exact rounding instead.
#include "engine/six_digit_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

constexpr int precision = 6;

// Powers of ten a double holds exactly.
constexpr int max_exact_power = 22;
constexpr double powers_of_ten[max_exact_power + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

std::string exactly_rounded(double value)
{
  char buffer[32];
  const auto written =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, precision);
  return std::string(buffer, written.ptr);
}

} // namespace

std::string six_digit_text(double value)
{
  if (!std::isfinite(value) || value == 0.0)
    return exactly_rounded(value);
  const double magnitude_of_value = std::fabs(value);
  // The decimal exponent from the binary one: at most one too small,
  // which the scaled number's range below shows.
  int binary_exponent = 0;
  std::frexp(magnitude_of_value, &binary_exponent);
  int exponent = static_cast<int>(std::floor((binary_exponent - 1) * 0.30102999566398120));
  double scaled = 0.0;
  for (int attempt = 0;; ++attempt) {
    const int shift = precision - 1 - exponent;
    if (shift > max_exact_power || shift < -max_exact_power || attempt == 2)
      return exactly_rounded(value);
    // One rounding: the power of ten is exact.
    scaled = shift >= 0 ? magnitude_of_value * powers_of_ten[shift]
                        : magnitude_of_value / powers_of_ten[-shift];
    // Next to the ends of the range, the rounding may have crossed one.
    if (std::fabs(scaled - 99999.5) < 1e-3 || std::fabs(scaled - 999999.5) < 1e-3)
      return exactly_rounded(value);
    if (scaled < 99999.5)
      --exponent;
    else if (scaled >= 999999.5)
      ++exponent;
    else
      break;
  }
  // The scaled number is within a relative 2^-53 of the exact product,
  // under 1.2e-10 here: far from a half, it rounds as the exact one would.
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < 1e-9)
    return exactly_rounded(value);
  std::int64_t six = static_cast<std::int64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  if (six == 1000000) {
    six = 100000;
    ++exponent;
  }
  char digits[precision];
  for (int i = precision - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + six % 10);
    six /= 10;
  }
  int count = precision;
  while (count > 1 && digits[count - 1] == '0')
    --count;
  const bool negative = value < 0;

  // Written into a buffer and made a text once: appending character by
  // character would cost more than finding the digits.
  char text[32];
  char* o = text;
  if (negative)
    *o++ = '-';
  const auto put = [&o](const char* from, int size) {
    std::memcpy(o, from, static_cast<std::size_t>(size));
    o += size;
  };
  if (exponent < -4 || exponent >= precision) {
    *o++ = digits[0];
    if (count > 1) {
      *o++ = '.';
      put(digits + 1, count - 1);
    }
    *o++ = 'e';
    *o++ = exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(exponent);
    if (magnitude >= 100)
      *o++ = static_cast<char>('0' + magnitude / 100);
    *o++ = static_cast<char>('0' + magnitude / 10 % 10);
    *o++ = static_cast<char>('0' + magnitude % 10);
  } else if (exponent >= 0) {
    const int whole = exponent + 1;
    if (count <= whole) {
      put(digits, count);
      std::memset(o, '0', static_cast<std::size_t>(whole - count));
      o += whole - count;
    } else {
      put(digits, whole);
      *o++ = '.';
      put(digits + whole, count - whole);
    }
  } else {
    *o++ = '0';
    *o++ = '.';
    std::memset(o, '0', static_cast<std::size_t>(-exponent - 1));
    o += -exponent - 1;
    put(digits, count);
  }
  return std::string(text, o);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
