// The engine's character tables, built at compile time from the ASCII
// ranges so that no entry is typed by hand, and the fixed locale behind the
// case mapping above ASCII.
#include "geocoding/character_tables.h"

#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

constexpr std::array<std::uint32_t, 128> case_map(bool upper)
{
  std::array<std::uint32_t, 128> map{};
  for (std::uint32_t c = 0; c < 128; ++c) {
    std::uint32_t mapped = c;
    if (upper && c >= 'a' && c <= 'z')
      mapped = c - 'a' + 'A';
    if (!upper && c >= 'A' && c <= 'Z')
      mapped = c - 'A' + 'a';
    map[c] = mapped;
  }
  return map;
}

constexpr std::array<std::uint8_t, 256> class_map()
{
  std::array<std::uint8_t, 256> map{};
  for (unsigned c = 0; c < 256; ++c) {
    std::uint8_t bits = 0;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
      bits |= char_class_letter;
    if (c >= '0' && c <= '9')
      bits |= char_class_digit;
    if (c == '.' || c == ':')
      bits |= char_class_dot;
    if ((c >= '\t' && c <= '\r') || c == ' ')
      bits |= char_class_space;
    map[c] = bits;
  }
  return map;
}

// C.UTF-8 carries the full Unicode case tables; the plain C locale is the
// fallback where it is missing (it maps at least ASCII). Made once, never
// freed: it lives as long as the process.
locale_t fixed_locale()
{
  static const locale_t locale = [] {
    locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr))
      l = ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    return l;
  }();
  return locale;
}

} // namespace

std::uint32_t upper_case_wide(std::uint32_t c)
{
  return static_cast<std::uint32_t>(::towupper_l(static_cast<wint_t>(c), fixed_locale()));
}

std::uint32_t lower_case_wide(std::uint32_t c)
{
  return static_cast<std::uint32_t>(::towlower_l(static_cast<wint_t>(c), fixed_locale()));
}

const std::array<std::uint32_t, 128> ascii_upper = case_map(true);
const std::array<std::uint32_t, 128> ascii_lower = case_map(false);
const std::array<std::uint8_t, 256> g_alphanumdot = class_map();

} // namespace Geocoding
} // namespace Wexo_ostrel
