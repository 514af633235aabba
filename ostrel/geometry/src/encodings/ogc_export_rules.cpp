// The rules the OGC writers share.
#include "encodings/ogc_export_rules.h"

#include "geometry/geometry_exception.h"
#include "model/multi_path_impl.h"
#include "model/multi_vertex_geometry_impl.h"

namespace Wexo_ostrel {
namespace Geometry {

void reject(int flags, int rejected)
{
  if ((flags & rejected) != 0)
    throw_invalid_argument_exception("");
}

void check_strong_simple(int flags, const Polygon& polygon)
{
  if ((flags & export_require_strong_simple) == 0)
    return;
  double stored = 0;
  if (static_cast<const Multi_vertex_geometry_impl*>(polygon.get_impl_())
          ->get_is_simple(0.0, stored) != 2)
    throw_Corrupted_geometry_exception("");
}

std::vector<int> ogc_polygon_starts(const Polygon& polygon)
{
  std::vector<int> starts;
  const int rings = polygon.is_empty() ? 0 : polygon.get_path_count();
  // The rings the engine takes for exterior ones, told from holes by the
  // exact orientation test: the sign of a nearly flat ring's area is at the
  // mercy of rounding, and a hole written as a polygon changes the geometry.
  const auto& storage = static_cast<const Multi_path_impl&>(*polygon.get_impl_());
  for (int r = 0; r < rings; ++r) {
    if (polygon.get_path_size(r) == 0)
      continue;
    if (starts.empty() || storage.is_exterior_ring(r))
      starts.push_back(r);
  }
  return starts;
}

int ogc_ring_count(const Polygon& polygon, int from, int to)
{
  int count = 0;
  for (int r = from; r < to; ++r)
    count += polygon.get_path_size(r) > 0 ? 1 : 0;
  return count;
}

} // namespace Geometry
} // namespace Wexo_ostrel
