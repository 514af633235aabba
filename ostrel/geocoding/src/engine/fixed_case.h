// Case mapping that does not depend on the caller's locale: ASCII through
// the engine's tables, every other code through the wide-character mapping
// of one fixed UTF-8 locale. The fuzzy cost model and the grammar
// dictionaries fold with it, so a parse reads the same whatever the host
// application passed to setlocale.
#pragma once

#include "geocoding/character_tables.h"

#include <cstdint>

namespace Wexo_ostrel {
namespace Geocoding {

// The mappings above 127 (out of line: they need the fixed locale).
std::uint32_t fixed_upper_case_wide(std::uint32_t c);
std::uint32_t fixed_lower_case_wide(std::uint32_t c);

inline std::uint32_t fixed_upper_case(std::uint32_t c) { return c < 128 ? ascii_upper[c] : fixed_upper_case_wide(c); }
inline std::uint32_t fixed_lower_case(std::uint32_t c) { return c < 128 ? ascii_lower[c] : fixed_lower_case_wide(c); }

} // namespace Geocoding
} // namespace Wexo_ostrel
