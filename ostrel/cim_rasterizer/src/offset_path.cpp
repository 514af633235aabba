// Effects give no output rather than an exception for input they cannot
// use, so a refusal of the offset operator counts as a collapsed offset.
#include "offset_path.h"

#include <exception>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

std::shared_ptr<Geometry::Multi_path>
offset_path(const std::shared_ptr<Geometry::Multi_path>& geometry, double distance,
            Geometry::Operator_offset::Join_type join)
{
  static const auto offset = Geometry::Operator_offset::local();
  if (!offset || !geometry)
    return nullptr;
  std::shared_ptr<Geometry::Geometry> result;
  try {
    result = offset->execute(geometry, nullptr, distance, join, 4.0, 0.03, nullptr);
  } catch (const std::exception&) {
    return nullptr;
  }
  if (!result || result->is_empty() ||
      (result->get_geometry_type() != Geometry::Geometry::enum_polyline &&
       result->get_geometry_type() != Geometry::Geometry::enum_polygon))
    return nullptr;
  return std::static_pointer_cast<Geometry::Multi_path>(result);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
