// Numbers read from values for the expression plugins.
#include "engine/plugins/numeric_value.h"

#include "common/string_utils.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The number a whole text holds, if any.
bool text_to_numeric(const std::wstring& text, Variant& v) {
  std::string utf8;
  Common::String_utils::wstring_to_string(text, utf8);
  std::size_t begin = 0;
  std::size_t end = utf8.size();
  while (begin < end && blank(utf8[begin])) ++begin;
  while (end > begin && blank(utf8[end - 1])) --end;
  if (begin == end) return false;
  const std::string trimmed = utf8.substr(begin, end - begin);
  const char* start = trimmed.c_str();
  const char* stop = start + trimmed.size();
  char* read_end = nullptr;
  errno = 0;
  const long long integer = std::strtoll(start, &read_end, 10);
  if (read_end == stop) {
    std::int32_t clamped;
    if (integer > INT32_MAX) clamped = INT32_MAX;
    else if (integer < INT32_MIN) clamped = INT32_MIN;
    else clamped = static_cast<std::int32_t>(integer);
    v = Variant(clamped);
    return true;
  }
  const double real = std::strtod(start, &read_end);
  if (read_end == stop) {
    v = Variant(real);
    return true;
  }
  return false;
}

} // namespace

bool to_numeric(Variant& v, bool strict) {
  switch (v.type()) {
  case Variant_type::integer:
  case Variant_type::real: return true;
  case Variant_type::empty: v = Variant(std::int32_t{0}); return true;
  case Variant_type::text:
    if (text_to_numeric(static_cast<std::wstring>(v), v)) return true;
    break;
  default: break;
  }
  if (strict) return false;
  v = Variant(std::int32_t{0});
  return true;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
