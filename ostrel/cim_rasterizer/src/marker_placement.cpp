// The placement kinds' own knowledge: how far each can move a marker off
// its geometry, which a symbol's envelope must allow for.
#include "cim_rasterizer/marker_placement.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

std::unique_ptr<Property_set> Marker_placement::create_instance() const
{
  return std::make_unique<Marker_placement>();
}

double Marker_placement::get_inflate_size() const
{
  switch (get_type()) {
  case marker_placement_along_line:
    return get_as_double(Along_line_key::offset);
  case marker_placement_decorations:
    return get_as_double(Decorations_key::offset);
  case marker_placement_on_point:
    return std::max(std::fabs(get_as_double(On_point_key::offset_x)),
                    std::fabs(get_as_double(On_point_key::offset_y)));
  case marker_placement_110:
    return get_as_double(Placement_110_key::inflate);
  default:
    return 0;
  }
}

std::shared_ptr<Marker_placement> copy_referenced(const Marker_placement& placement)
{
  std::unique_ptr<Property_set> copy = placement.clone();
  // clone keeps the dynamic class, so the copy is a marker placement.
  return std::shared_ptr<Marker_placement>(static_cast<Marker_placement*>(copy.release()));
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
