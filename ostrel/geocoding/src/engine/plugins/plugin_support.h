// Small pieces every plugin of this folder shares: the two failures a
// plugin reports (an internal inconsistency, a bad locator setting), both
// with an empty message and the geocoding component, reading a parameter
// as text or number, and the engine's upper-casing of a whole text.
#pragma once

#include "common/exception.h"
#include "geocoding/character_tables.h"
#include "engine/plugins/plugin_method.h"
#include "geocoding/geocode_exceptions.h"

#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

[[noreturn]] inline void throw_plugin_internal_error()
{
  throw Common::Internal_error_exception("", Common::component_geocoding);
}

[[noreturn]] inline void throw_invalid_locator_properties()
{
  throw Invalid_locator_properties_exception("", Common::component_geocoding);
}

// Parameter index evaluated and converted by the Variant rules.
inline std::wstring text_parameter(Value_buffer& values, std::uint32_t index)
{
  Variant v;
  values.get_value(index, v);
  return static_cast<std::wstring>(v);
}

inline double double_parameter(Value_buffer& values, std::uint32_t index)
{
  Variant v;
  values.get_value(index, v);
  return static_cast<double>(v);
}

inline void upper_case_in_place(std::wstring& text)
{
  for (wchar_t& c : text)
    c = static_cast<wchar_t>(upper_case(static_cast<std::uint32_t>(c)));
}

} // namespace Geocoding
} // namespace Wexo_ostrel
