// String_utils: fixed-position number parsing and formatting that never
// depends on the C locale, because files and services always use a decimal
// point.
#include "common/string_utils.h"

#include "double_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <strings.h>

namespace Wexo_ostrel {
namespace Common {

namespace {

// Formats into a local buffer and appends only a plausible result, as a
// 100-byte buffer would hold it.
template <class Format>
int append_formatted(std::string& out, Format format)
{
  char buffer[100];
  const char* end = format(buffer, buffer + sizeof buffer - 1);
  const int count = static_cast<int>(end - buffer);
  if (count > 0 && count < 100)
    out.append(buffer, static_cast<std::size_t>(count));
  return count;
}

// Length of a field of at most `length` characters that stops at a NUL.
std::size_t field_length(const char* text, std::size_t length)
{
  if (text == nullptr)
    return 0;
  const void* nul = std::memchr(text, '\0', length);
  return nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : length;
}

bool is_space(char c)
{
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Decimal integer with leading blanks and a sign, saturating at the limits
// of T as the C library's conversions do.
template <class T>
std::size_t parse_integer(const char* text, std::size_t length, T& value)
{
  value = 0;
  std::size_t i = 0;
  while (i < length && is_space(text[i]))
    ++i;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t digits_start = i;
  using U = std::make_unsigned_t<T>;
  const U limit =
      negative ? U(std::numeric_limits<T>::max()) + 1u : U(std::numeric_limits<T>::max());
  U magnitude = 0;
  bool overflow = false;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    if (!overflow && (magnitude > (limit - digit) / 10u))
      overflow = true;
    if (!overflow)
      magnitude = static_cast<U>(magnitude * 10u + digit);
  }
  if (i == digits_start)
    return 0;
  if (overflow)
    magnitude = limit;
  value = negative ? static_cast<T>(U(0) - magnitude) : static_cast<T>(magnitude);
  return i;
}

std::size_t parse_hex(const char* text, std::size_t length, std::int32_t& value)
{
  value = 0;
  std::size_t i = 0;
  while (i < length && is_space(text[i]))
    ++i;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::size_t first = i;
  if (i + 1 < length && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    const char c = i + 2 < length ? text[i + 2] : '\0';
    if (std::isxdigit(static_cast<unsigned char>(c)))
      first = i + 2;
  }
  std::uint64_t bits = 0;
  const auto result = std::from_chars(text + first, text + length, bits, 16);
  if (result.ptr == text + first)
    return 0;
  if (result.ec == std::errc::result_out_of_range)
    bits = std::numeric_limits<std::uint64_t>::max();
  std::uint32_t low = static_cast<std::uint32_t>(bits);
  if (bits > 0xFFFFFFFFu)
    low = 0xFFFFFFFFu;
  if (negative)
    low = 0u - low;
  value = static_cast<std::int32_t>(low);
  return static_cast<std::size_t>(result.ptr - text);
}

// The C library's reading under the "C" locale, for the rare forms that
// the in-place reader leaves to it (hexadecimal, overflow and underflow).
std::size_t parse_double_c_locale(const char* text, std::size_t length, double& value)
{
  static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  const std::string copy(text, length);
  char* end = nullptr;
  value = ::strtod_l(copy.c_str(), &end, c_locale);
  return static_cast<std::size_t>(end - copy.c_str());
}

// The exact fast path for the decimals that JSON mostly holds: at most 18
// digits and a decimal exponent within +-22, where the significand and the
// power of ten are both exact doubles and one correctly rounded division or
// multiplication gives the correctly rounded result. Returns the characters
// consumed, or 0 when the text needs the general reader.
std::size_t parse_decimal_exactly(const char* text, std::size_t length, double& value)
{
  static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  auto digit = [&](std::size_t i) { return i < length && text[i] >= '0' && text[i] <= '9'; };
  std::size_t i = 0;
  std::uint64_t significand = 0;
  int digits = 0;
  int exponent = 0;
  for (; digit(i); ++i) {
    if (significand != 0 || text[i] != '0')
      ++digits;
    significand = significand * 10 + static_cast<unsigned>(text[i] - '0');
    if (digits > 18)
      return 0;
  }
  const std::size_t integer_digits = i;
  if (i < length && text[i] == '.') {
    ++i;
    const std::size_t fraction_start = i;
    for (; digit(i); ++i) {
      if (significand != 0 || text[i] != '0')
        ++digits;
      significand = significand * 10 + static_cast<unsigned>(text[i] - '0');
      if (digits > 18)
        return 0;
    }
    if (i == fraction_start)
      return 0; // "1." and "." are left to the general reader
    exponent = -static_cast<int>(i - fraction_start);
  } else if (integer_digits == 0) {
    return 0;
  }
  if (i < length && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool negative = false;
    if (j < length && (text[j] == '+' || text[j] == '-')) {
      negative = text[j] == '-';
      ++j;
    }
    if (!digit(j))
      return 0;
    int written = 0;
    for (; digit(j); ++j) {
      written = written * 10 + (text[j] - '0');
      if (written > 1000)
        return 0;
    }
    exponent += negative ? -written : written;
    i = j;
  }
  if (significand > (std::uint64_t(1) << 53) || exponent < -22 || exponent > 22)
    return 0;
  const double d = static_cast<double>(significand);
  value = exponent < 0 ? d / powers[-exponent] : d * powers[exponent];
  return i;
}

// Reads a floating-point number as strtod does (blanks, sign, decimal and
// hexadecimal forms, inf and nan), in place and independently of the
// process locale, so a host application that sets a locale with a decimal
// comma cannot change what the numbers of a JSON text mean.
std::size_t parse_double(const char* text, std::size_t length, double& value)
{
  value = 0.0;
  std::size_t i = 0;
  while (i < length && is_space(text[i]))
    ++i;
  bool negative = false;
  std::size_t body = i;
  if (body < length && (text[body] == '+' || text[body] == '-')) {
    negative = text[body] == '-';
    ++body;
  }
  if (body < length && (text[body] == '+' || text[body] == '-'))
    return 0;
  if (body + 1 < length && text[body] == '0' && (text[body + 1] == 'x' || text[body + 1] == 'X'))
    return parse_double_c_locale(text, length, value);
  double parsed = 0.0;
  if (const std::size_t fast = parse_decimal_exactly(text + body, length - body, parsed)) {
    value = negative ? -parsed : parsed;
    return body + fast;
  }
  const auto result = std::from_chars(text + body, text + length, parsed);
  if (result.ptr == text + body)
    return 0;
  if (result.ec == std::errc::result_out_of_range)
    return parse_double_c_locale(text, static_cast<std::size_t>(result.ptr - text), value);
  value = negative ? -parsed : parsed;
  return static_cast<std::size_t>(result.ptr - text);
}

const char* substring(const std::string& s, std::size_t offset, std::size_t& length)
{
  if (offset >= s.size()) {
    length = 0;
    return s.data() + s.size();
  }
  length = std::min(length, s.size() - offset);
  return s.data() + offset;
}

unsigned char upper(char c)
{
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

} // namespace

int String_utils::compare(const std::string& s, std::size_t offset, std::size_t length,
                          const char* text, bool ignore_case)
{
  if (text == nullptr)
    text = "";
  const std::size_t start = std::min(offset, s.size());
  if (ignore_case)
    return ::strncasecmp(s.c_str() + start, text, length);
  return s.compare(start, length, text);
}

int String_utils::compare(const char* a, const char* b, std::size_t n, bool ignore_case)
{
  if (a == nullptr)
    a = "";
  if (b == nullptr)
    b = "";
  return ignore_case ? ::strncasecmp(a, b, n) : std::strncmp(a, b, n);
}

int String_utils::append_int32(std::int32_t value, std::string& out)
{
  return append_formatted(
      out, [value](char* first, char* last) { return std::to_chars(first, last, value).ptr; });
}

int String_utils::append_size_t(std::size_t value, std::string& out)
{
  return append_formatted(
      out, [value](char* first, char* last) { return std::to_chars(first, last, value).ptr; });
}

int String_utils::append_int64(std::int64_t value, std::string& out)
{
  return append_formatted(
      out, [value](char* first, char* last) { return std::to_chars(first, last, value).ptr; });
}

int String_utils::append_int_as_hex(std::int32_t value, int width, std::string& out)
{
  if (width < 0)
    width = 0;
  return append_formatted(out, [value, width](char* first, char* last) {
    char digits[8];
    char* end = std::to_chars(digits, digits + 8, static_cast<std::uint32_t>(value), 16).ptr;
    const int count = static_cast<int>(end - digits);
    const int padding =
        std::min<int>(std::max(width - count, 0), static_cast<int>(last - first) - count);
    std::fill(first, first + padding, '0');
    return std::copy(digits, end, first + padding);
  });
}

int String_utils::append_double(double value, int digits, std::string& out)
{
  digits = std::clamp(digits, 0, 17);
  return append_formatted(out, [value, digits](char* first, char*) {
    return format_double_general(value, digits == 0 ? 1 : digits, first);
  });
}

int String_utils::append_double(double value, std::string& out)
{
  return append_double(value, 17, out);
}

std::size_t String_utils::str_to_int32(const char* text, std::size_t length, std::int32_t& value)
{
  return parse_integer(text, field_length(text, length), value);
}

std::size_t String_utils::str_to_int32(const std::string& s, std::size_t offset, std::size_t length,
                                       std::int32_t& value)
{
  const char* text = substring(s, offset, length);
  return parse_integer(text, field_length(text, length), value);
}

std::size_t String_utils::str_to_int64(const char* text, std::size_t length, std::int64_t& value)
{
  return parse_integer(text, field_length(text, length), value);
}

std::size_t String_utils::str_to_int64(const std::string& s, std::size_t offset, std::size_t length,
                                       std::int64_t& value)
{
  const char* text = substring(s, offset, length);
  return parse_integer(text, field_length(text, length), value);
}

std::size_t String_utils::hex_str_to_int(const char* text, std::size_t length, std::int32_t& value)
{
  return parse_hex(text, field_length(text, length), value);
}

std::size_t String_utils::hex_str_to_int(const std::string& s, std::size_t offset,
                                         std::size_t length, std::int32_t& value)
{
  const char* text = substring(s, offset, length);
  return parse_hex(text, field_length(text, length), value);
}

std::size_t String_utils::str_to_double(const char* text, std::size_t length, double& value)
{
  return parse_double(text, field_length(text, length), value);
}

std::size_t String_utils::str_to_double(const std::string& s, std::size_t offset,
                                        std::size_t length, double& value)
{
  const char* text = substring(s, offset, length);
  return parse_double(text, field_length(text, length), value);
}

bool String_utils::UTF8_is_ASCII(const char* bytes, std::size_t length)
{
  if (bytes == nullptr)
    return true;
  for (std::size_t i = 0; i < length && bytes[i] != '\0'; ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80)
      return false;
  }
  return true;
}

bool String_utils::UTF8_is_ASCII(const char* text)
{
  return UTF8_is_ASCII(text, std::numeric_limits<std::size_t>::max());
}

bool No_case_less::operator()(char a, char b) const
{
  return upper(a) < upper(b);
}

bool No_case_equals::operator()(char a, char b) const
{
  return upper(a) == upper(b);
}

// Written out rather than through lexicographical_compare: every look-up
// in a case-blind map runs this a few times, and the per-character functor
// call was most of its cost.
bool Case_independent_less::operator()(const std::string& a, const std::string& b) const
{
  const std::size_t common = std::min(a.size(), b.size());
  const char* x = a.data();
  const char* y = b.data();
  for (std::size_t i = 0; i < common; ++i) {
    if (x[i] == y[i])
      continue;
    const unsigned char ux = upper(x[i]);
    const unsigned char uy = upper(y[i]);
    if (ux != uy)
      return ux < uy;
  }
  return a.size() < b.size();
}

} // namespace Common
} // namespace Wexo_ostrel
