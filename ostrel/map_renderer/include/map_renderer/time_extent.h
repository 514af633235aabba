// The time window that time-aware content is drawn for; the default window
// is unbounded at both ends.
#pragma once

#include <cstdint>
#include <limits>

namespace Wexo_ostrel {
namespace Map_renderer {

struct Time_extent {
  std::int64_t start = std::numeric_limits<std::int64_t>::min();
  std::int64_t end = std::numeric_limits<std::int64_t>::max();

  bool operator==(const Time_extent& o) const { return start == o.start && end == o.end; }
  bool operator!=(const Time_extent& o) const { return !(*this == o); }
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
