// The view numbers each stored edge twice, 2b - 1 along its digitized
// direction and 2b against it; these turn a directed edge into the stored
// edge and its direction and back. null_eid maps to stored edge 0, which
// the index reads as no edge.
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Network_view_ids {

inline std::int32_t index_edge(std::int64_t eid)
{
  return static_cast<std::int32_t>(((eid - 1) >> 1) + 1);
}
inline bool is_along(std::int64_t eid)
{
  return (eid & 1) != 0;
}
inline std::int64_t directed_eid(std::int32_t edge, bool against)
{
  return 2 * static_cast<std::int64_t>(edge) - 1 + (against ? 1 : 0);
}

} // namespace Network_view_ids
} // namespace Geodatabase
} // namespace Wexo_ostrel
