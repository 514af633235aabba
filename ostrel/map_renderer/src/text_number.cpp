// Number reading for Variant text. The scan mirrors what the standard
// library's formatted extraction accepts (sign, digits, one point, an
// exponent only after a digit) so the fast path gives the stream's answer;
// the conversion is the standard library's exact reader (std::from_chars),
// with strtod in the C locale, as the stream uses, for the forms it leaves.
#include "text_number.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

bool is_blank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(char c)
{
  return c >= '0' && c <= '9';
}

locale_t c_locale()
{
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Digits with an optional sign, surrounded only by blanks; sets the sign and
// the digit range.
bool integer_literal(const std::string& text, bool& negative, const char*& first, const char*& last)
{
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end && is_blank(*p))
    ++p;
  negative = false;
  if (p != end && (*p == '+' || *p == '-'))
    negative = *p++ == '-';
  first = p;
  while (p != end && is_digit(*p))
    ++p;
  last = p;
  if (first == last)
    return false;
  while (p != end && is_blank(*p))
    ++p;
  return p == end;
}

// The magnitude of a digit run, saturated at the largest 64-bit value.
unsigned long long magnitude(const char* first, const char* last)
{
  unsigned long long m = 0;
  const auto r = std::from_chars(first, last, m);
  if (r.ec == std::errc::result_out_of_range)
    return std::numeric_limits<unsigned long long>::max();
  return m;
}

} // namespace

bool parse_leading_double(const std::string& text, double& out)
{
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end && is_blank(*p))
    ++p;
  const char* start = p;
  if (p != end && (*p == '+' || *p == '-'))
    ++p;
  bool mantissa = false, point = false;
  while (p != end) {
    if (is_digit(*p)) {
      mantissa = true;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      break;
    }
    ++p;
  }
  if (p != end && (*p == 'e' || *p == 'E') && mantissa) {
    ++p;
    if (p != end && (*p == '+' || *p == '-'))
      ++p;
    while (p != end && is_digit(*p))
      ++p;
  }
  const std::size_t length = static_cast<std::size_t>(p - start);
  if (length == 0)
    return false;

  // The standard library's exact reader takes the usual forms directly; it
  // knows no leading plus, and for results past the double range (which the
  // stream reads as zero below and refuses above) strtod decides below.
  {
    const char* digits = *start == '+' ? start + 1 : start;
    double v;
    const auto read = std::from_chars(digits, p, v, std::chars_format::general);
    if (read.ec == std::errc() && read.ptr == p && digits != p && *digits != '+' &&
        *digits != '-') {
      out = v;
      return true;
    }
  }

  // strtod needs a terminated copy: the text may go on with characters it
  // would read further than the stream does ("0x10", "1e5e3").
  char small[64];
  std::string large;
  const char* number;
  if (length < sizeof small) {
    std::copy(start, p, small);
    small[length] = '\0';
    number = small;
  } else {
    large.assign(start, p);
    number = large.c_str();
  }
  char* stop = nullptr;
  const double v = strtod_l(number, &stop, c_locale());
  // A cut exponent ("1e", "2e+") or a lone sign or point fails, and so does
  // overflow, as in the stream.
  if (stop != number + length || std::isinf(v))
    return false;
  out = v;
  return true;
}

bool parse_int64_literal(const std::string& text, long long& out)
{
  bool negative;
  const char *first, *last;
  if (!integer_literal(text, negative, first, last))
    return false;
  const unsigned long long m = magnitude(first, last);
  constexpr unsigned long long max = std::numeric_limits<long long>::max();
  if (negative)
    out = m > max ? std::numeric_limits<long long>::min() : -static_cast<long long>(m);
  else
    out = m > max ? std::numeric_limits<long long>::max() : static_cast<long long>(m);
  return true;
}

bool parse_uint64_literal(const std::string& text, unsigned long long& out)
{
  bool negative;
  const char *first, *last;
  if (!integer_literal(text, negative, first, last))
    return false;
  const unsigned long long m = magnitude(first, last);
  out = negative ? 0 : m;
  return true;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
