// The fixed locale behind the engine's locale-independent case mapping.
#include "engine/fixed_case.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// C.UTF-8 carries the full Unicode case tables; the plain C locale is the
// fallback where it is missing (it maps at least ASCII). Made once, never
// freed: it lives as long as the process.
locale_t fixed_locale() {
  static const locale_t locale = [] {
    locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr)) l = ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    return l;
  }();
  return locale;
}

} // namespace

std::uint32_t fixed_upper_case_wide(std::uint32_t c) {
  return static_cast<std::uint32_t>(::towupper_l(static_cast<wint_t>(c), fixed_locale()));
}

std::uint32_t fixed_lower_case_wide(std::uint32_t c) {
  return static_cast<std::uint32_t>(::towlower_l(static_cast<wint_t>(c), fixed_locale()));
}

} // namespace Geocoding
} // namespace Wexo_ostrel
