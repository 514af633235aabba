// Numbers read from values for the expression plugins.
#include "engine/plugins/numeric_value.h"

#include "common/string_utils.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// The blanks of the "C" classification: tab, line feed, vertical tab, form
// feed, carriage return and space.
bool blank(char c)
{
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// A whole text of an optional sign and decimal digits, saturated to 32 bits:
// what strtol in base 10 accepts of a text without leading blanks, without
// the C library's locale lookups.
bool whole_integer(const char* begin, const char* end, std::int32_t& out)
{
  const bool negative = *begin == '-';
  if (*begin == '-' || *begin == '+')
    ++begin;
  if (begin == end)
    return false;
  std::int64_t magnitude = 0;
  for (const char* p = begin; p < end; ++p) {
    if (*p < '0' || *p > '9')
      return false;
    if (magnitude <= std::int64_t{1} << 32)
      magnitude = magnitude * 10 + (*p - '0');
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  out = value > INT32_MAX   ? INT32_MAX
        : value < INT32_MIN ? INT32_MIN
                            : static_cast<std::int32_t>(value);
  return true;
}

bool wide_blank(wchar_t c)
{
  return c == L' ' || (c >= L'\t' && c <= L'\r');
}

constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

enum class Short_form { number, blank, other };

// The digits from p on, as far as they go; p is left at the first other
// character. Only the first digits matter to the callers, which refuse runs
// longer than 15, so the sum may wrap on longer ones.
inline const wchar_t* read_digits(const wchar_t* p, const wchar_t* end, std::uint64_t& digits)
{
  for (; p < end; ++p) {
    const auto d = static_cast<std::uint32_t>(*p) - static_cast<std::uint32_t>(L'0');
    if (d > 9)
      break;
    digits = digits * 10 + d;
  }
  return p;
}

// The common short forms read straight from the wide text: an optional
// sign, at most nine digits, or at most fifteen digits around one decimal
// point. The digits then form an exact double and so does the power of ten,
// so their quotient is the correctly rounded value strtod would give.
// Anything else (exponents, long numbers, other characters) is left to the
// general reader. The answer comes back in registers: the fold reads one
// number per parameter, and this is most of its work.
[[gnu::always_inline]] inline Short_form read_short(const std::wstring& text, Numeric_value& out)
{
  const wchar_t* p = text.data();
  const wchar_t* end = p + text.size();
  while (p < end && wide_blank(*p))
    ++p;
  while (end > p && wide_blank(end[-1]))
    --end;
  if (p == end)
    return Short_form::blank;
  const bool negative = *p == L'-';
  if (*p == L'-' || *p == L'+')
    ++p;
  std::uint64_t digits = 0;
  const wchar_t* whole_end = read_digits(p, end, digits);
  const std::ptrdiff_t whole = whole_end - p;
  if (whole_end == end) {
    if (whole == 0 || whole > 9)
      return Short_form::other;
    const auto magnitude = static_cast<std::int32_t>(digits);
    out = {true, negative ? -magnitude : magnitude, 0.0};
    return Short_form::number;
  }
  if (*whole_end != L'.' || whole > 15)
    return Short_form::other;
  const wchar_t* fraction_end = read_digits(whole_end + 1, end, digits);
  const std::ptrdiff_t fraction = fraction_end - (whole_end + 1);
  if (fraction_end != end || whole + fraction == 0 || whole + fraction > 15)
    return Short_form::other;
  const double magnitude = static_cast<double>(digits) / powers_of_ten[fraction];
  out = {false, 0, negative ? -magnitude : magnitude};
  return Short_form::number;
}

// The number a whole text holds, if any, by the C library's readers.
[[gnu::noinline]] bool text_to_numeric(const std::wstring& text, Variant& v)
{
  // Short ASCII texts, the usual case, are read from the stack.
  char small[64];
  std::string utf8;
  const char* begin;
  const char* end;
  bool ascii = text.size() < sizeof small;
  for (std::size_t i = 0; ascii && i < text.size(); ++i)
    ascii = static_cast<std::uint32_t>(text[i]) < 128;
  if (ascii) {
    for (std::size_t i = 0; i < text.size(); ++i)
      small[i] = static_cast<char>(text[i]);
    begin = small;
    end = small + text.size();
  } else {
    Common::String_utils::wstring_to_string(text, utf8);
    begin = utf8.data();
    end = begin + utf8.size();
  }
  while (begin < end && blank(*begin))
    ++begin;
  while (end > begin && blank(end[-1]))
    --end;
  if (begin == end)
    return false;
  // The readers stop at the first blank or the terminator, so the whole
  // text was a number exactly when they stop at its end.
  if (ascii) {
    small[end - small] = '\0';
  } else {
    utf8 = utf8.substr(static_cast<std::size_t>(begin - utf8.data()),
                       static_cast<std::size_t>(end - begin));
    begin = utf8.c_str();
    end = begin + utf8.size();
  }
  std::int32_t integer = 0;
  if (whole_integer(begin, end, integer)) {
    v.set_integer(integer);
    return true;
  }
  char* read_end = nullptr;
  const double real = std::strtod(begin, &read_end);
  if (read_end != end)
    return false;
  v.set_real(real);
  return true;
}

} // namespace

bool to_numeric(Variant& v, bool strict)
{
  switch (v.type()) {
  case Variant_type::integer:
  case Variant_type::real:
    return true;
  case Variant_type::empty:
    v.set_integer(0);
    return true;
  case Variant_type::text: {
    // The text is read before v is assigned its number.
    const std::wstring& text = v.get_text();
    Numeric_value number;
    const Short_form form = read_short(text, number);
    if (form == Short_form::number) {
      if (number.integer)
        v.set_integer(number.int_value);
      else
        v.set_real(number.real_value);
      return true;
    }
    if (form == Short_form::other && text_to_numeric(text, v))
      return true;
    break;
  }
  default:
    break;
  }
  if (strict)
    return false;
  v.set_integer(0);
  return true;
}

Numeric_value read_numeric(const std::wstring& text)
{
  Numeric_value number;
  const Short_form form = read_short(text, number);
  if (form == Short_form::number)
    return number;
  Variant read;
  if (form == Short_form::other && text_to_numeric(text, read)) {
    if (read.type() == Variant_type::integer)
      return {true, static_cast<std::int32_t>(read), 0.0};
    return {false, 0, static_cast<double>(read)};
  }
  return Numeric_value{};
}

Numeric_value read_numeric(Variant& v)
{
  switch (v.type()) {
  case Variant_type::integer:
    return {true, static_cast<std::int32_t>(v), 0.0};
  case Variant_type::real:
    return {false, 0, static_cast<double>(v)};
  case Variant_type::text: {
    const Numeric_value number = read_numeric(v.get_text());
    if (number.integer)
      v.set_integer(number.int_value);
    else
      v.set_real(number.real_value);
    return number;
  }
  default:
    break;
  }
  v.set_integer(0);
  return {true, 0, 0.0};
}

} // namespace Geocoding
} // namespace Wexo_ostrel
