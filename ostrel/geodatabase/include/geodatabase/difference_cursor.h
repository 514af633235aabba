// The rows a change query looks for in a tracked table. The data-access
// layer's cursor over those rows grows here; the storage layer needs only
// the kinds, whose numbers callers pass around.
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace Geodatabase {

class Difference_cursor {
public:
  enum class Difference_type : std::int32_t { inserts = 0, updates = 1, deletes = 2 };
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
