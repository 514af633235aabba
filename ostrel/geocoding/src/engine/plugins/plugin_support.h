// Small pieces every plugin of this folder shares: the two failures a
// plugin reports (an internal inconsistency, a bad locator setting), both
// with an empty message and the geocoding component, and the engine's
// upper-casing of a whole text.
#pragma once

#include "common/exception.h"
#include "geocoding/character_tables.h"
#include "geocoding/geocode_exceptions.h"

#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

[[noreturn]] inline void throw_plugin_internal_error() {
  throw Common::Internal_error_exception("", Common::component_geocoding);
}

[[noreturn]] inline void throw_invalid_locator_properties() {
  throw Invalid_locator_properties_exception("", Common::component_geocoding);
}

inline void upper_case_in_place(std::wstring& text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(upper_case(static_cast<std::uint32_t>(c)));
}

} // namespace Geocoding
} // namespace Wexo_ostrel
