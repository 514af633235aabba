// Switch codes from zone names. A network's time-zone table names its zones
// in its own vocabulary, the compiled-in rules know zones by a small number;
// these two lookups are the only way from one to the other.
//
// A switch code is 1 to 407 for the zones of the compiled-in list, in its
// order ("Africa/Algiers" 1, "America/New_York" 263, "America/Caracas" 407),
// and 0 for a name that leads nowhere. The table lookup also yields codes
// from 1001 on for the fixed-offset zones a table may name.
//
// Both functions compare whole strings byte by byte (no trimming, no case
// folding), keep no state and may be called from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

// The code of a tz database zone name of the list, or 0.
std::int32_t tz_name_to_switch_code(const std::string& name);

// The code of a name a network's time-zone table stores ("Eastern Standard
// Time" is 263), or 0 for a name the table does not hold. The table is
// walked in its fixed order and the first equal name wins.
std::int32_t zone_table_name_to_switch_code(const std::string& name);

} // namespace Geodatabase
} // namespace Wexo_ostrel
