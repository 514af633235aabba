// The on-device solver and network number their units and directions
// string types as the public enumerations do; these take such a number
// and give the public value, or the unknown one outside the range.
#pragma once

#include "qt_api/attribute_units.h"
#include "qt_api/directions_string.h"

namespace Gavlin {

// 1 to 8 as they are, anything else Unknown.
AttributeUnits attribute_units_from_core(int core_units);
// 0 to 17 as they are, anything else General.
DirectionsStringType to_directions_string_type(int core_type);

} // namespace Gavlin
