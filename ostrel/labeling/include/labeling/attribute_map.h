// The attribute values of one feature as label expressions and where
// clauses read them: attribute name (exact, byte-wise order) to value.
#pragma once

#include "map_renderer/variant.h"

#include <map>
#include <string>

namespace Wexo_ostrel {
namespace Labeling {

using Attribute_map = std::map<const std::string, Map_renderer::Variant>;

} // namespace Labeling
} // namespace Wexo_ostrel
