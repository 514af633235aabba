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
bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A whole text of an optional sign and decimal digits, saturated to 32 bits:
// what strtol in base 10 accepts of a text without leading blanks, without
// the C library's locale lookups.
bool whole_integer(const char* begin, const char* end, std::int32_t& out) {
  const bool negative = *begin == '-';
  if (*begin == '-' || *begin == '+') ++begin;
  if (begin == end) return false;
  std::int64_t magnitude = 0;
  for (const char* p = begin; p < end; ++p) {
    if (*p < '0' || *p > '9') return false;
    if (magnitude <= std::int64_t{1} << 32) magnitude = magnitude * 10 + (*p - '0');
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  out = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(value);
  return true;
}

bool wide_blank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common short forms read straight from the wide text: an optional
// sign, at most nine digits, or at most fifteen digits around one decimal
// point. The digits then form an exact double and so does the power of ten,
// so their quotient is the correctly rounded value strtod would give.
// Anything else (exponents, long numbers, other characters) is left to the
// general reader: false with done unset.
bool simple_numeric(const std::wstring& text, Variant& v, bool& done, Numeric_value* number = nullptr) {
  done = false;
  const wchar_t* p = text.data();
  const wchar_t* end = p + text.size();
  while (p < end && wide_blank(*p)) ++p;
  while (end > p && wide_blank(end[-1])) --end;
  if (p == end) {
    done = true;
    return false;
  }
  const bool negative = *p == L'-';
  if (*p == L'-' || *p == L'+') ++p;
  std::uint64_t digits = 0;
  int count = 0;
  int fraction = -1;
  for (; p < end; ++p) {
    const wchar_t c = *p;
    if (c >= L'0' && c <= L'9') {
      if (++count > 15) return false;
      digits = digits * 10 + static_cast<std::uint64_t>(c - L'0');
      if (fraction >= 0) ++fraction;
    } else if (c == L'.' && fraction < 0) {
      fraction = 0;
    } else {
      return false;
    }
  }
  if (count == 0) return false;
  if (fraction < 0) {
    if (count > 9) return false;
    const auto magnitude = static_cast<std::int32_t>(digits);
    const std::int32_t value = negative ? -magnitude : magnitude;
    v.set_integer(value);
    if (number) *number = {true, value, 0.0};
  } else {
    const double magnitude = static_cast<double>(digits) / powers_of_ten[fraction];
    const double value = negative ? -magnitude : magnitude;
    v.set_real(value);
    if (number) *number = {false, 0, value};
  }
  done = true;
  return true;
}

// The number a whole text holds, if any, by the C library's readers.
[[gnu::noinline]] bool text_to_numeric(const std::wstring& text, Variant& v) {
  // Short ASCII texts, the usual case, are read from the stack.
  char small[64];
  std::string utf8;
  const char* begin;
  const char* end;
  bool ascii = text.size() < sizeof small;
  for (std::size_t i = 0; ascii && i < text.size(); ++i) ascii = static_cast<std::uint32_t>(text[i]) < 128;
  if (ascii) {
    for (std::size_t i = 0; i < text.size(); ++i) small[i] = static_cast<char>(text[i]);
    begin = small;
    end = small + text.size();
  } else {
    Common::String_utils::wstring_to_string(text, utf8);
    begin = utf8.data();
    end = begin + utf8.size();
  }
  while (begin < end && blank(*begin)) ++begin;
  while (end > begin && blank(end[-1])) --end;
  if (begin == end) return false;
  // The readers stop at the first blank or the terminator, so the whole
  // text was a number exactly when they stop at its end.
  if (ascii) {
    small[end - small] = '\0';
  } else {
    utf8 = utf8.substr(static_cast<std::size_t>(begin - utf8.data()), static_cast<std::size_t>(end - begin));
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
  if (read_end != end) return false;
  v.set_real(real);
  return true;
}

} // namespace

bool to_numeric(Variant& v, bool strict) {
  switch (v.type()) {
  case Variant_type::integer:
  case Variant_type::real: return true;
  case Variant_type::empty: v.set_integer(0); return true;
  case Variant_type::text:
  {
    // The text is read before v is assigned its number.
    const std::wstring& text = v.get_text();
    bool done = false;
    if (simple_numeric(text, v, done)) return true;
    if (!done && text_to_numeric(text, v)) return true;
    break;
  }
  default: break;
  }
  if (strict) return false;
  v.set_integer(0);
  return true;
}

Numeric_value read_numeric(Variant& v) {
  switch (v.type()) {
  case Variant_type::integer: return {true, static_cast<std::int32_t>(v), 0.0};
  case Variant_type::real: return {false, 0, static_cast<double>(v)};
  case Variant_type::text: {
    const std::wstring& text = v.get_text();
    bool done = false;
    Numeric_value number;
    if (simple_numeric(text, v, done, &number)) return number;
    if (!done && text_to_numeric(text, v)) {
      if (v.type() == Variant_type::integer) return {true, static_cast<std::int32_t>(v), 0.0};
      return {false, 0, static_cast<double>(v)};
    }
    break;
  }
  default: break;
  }
  v.set_integer(0);
  return {true, 0, 0.0};
}

} // namespace Geocoding
} // namespace Wexo_ostrel
