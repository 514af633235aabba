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

// The number a whole text holds, if any.
bool text_to_numeric(const std::wstring& text, Variant& v) {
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
    v = Variant(integer);
    return true;
  }
  char* read_end = nullptr;
  const double real = std::strtod(begin, &read_end);
  if (read_end != end) return false;
  v = Variant(real);
  return true;
}

} // namespace

bool to_numeric(Variant& v, bool strict) {
  switch (v.type()) {
  case Variant_type::integer:
  case Variant_type::real: return true;
  case Variant_type::empty: v = Variant(std::int32_t{0}); return true;
  case Variant_type::text:
    // The text is read before v is assigned its number.
    if (text_to_numeric(v.get_text(), v)) return true;
    break;
  default: break;
  }
  if (strict) return false;
  v = Variant(std::int32_t{0});
  return true;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
