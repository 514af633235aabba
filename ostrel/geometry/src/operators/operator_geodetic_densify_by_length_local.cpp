// Geodetic densify by length: the arguments are checked when the cursor is
// made, so that a bad call fails before any geometry is read.
#include "operator_geodetic_densify_by_length_local.h"

#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_cursor.h"
#include "geometry/spatial_reference.h"
#include "operator_geodetic_densify_cursor.h"

namespace Wexo_ostrel {
namespace Geometry {

std::shared_ptr<Geometry_cursor> Operator_geodetic_densify_by_length_local::execute(
    const std::shared_ptr<Geometry_cursor>& geometries, double max_segment_length,
    const std::shared_ptr<Spatial_reference>& sr, Geodetic_curve::Type curve,
    Progress_tracker* progress) const
{
  if (!sr || sr->get_coordinate_system_type() == Spatial_reference::local)
    throw_invalid_argument_exception("");
  if (!(max_segment_length > 0.0))
    throw_invalid_argument_exception("");
  return std::make_shared<Operator_geodetic_densify_cursor>(
      geometries, sr, curve, max_segment_length, -1.0, -1.0, progress);
}

std::shared_ptr<Geometry> Operator_geodetic_densify_by_length_local::execute(
    const std::shared_ptr<Geometry>& geometry, double max_segment_length,
    const std::shared_ptr<Spatial_reference>& sr, Geodetic_curve::Type curve,
    Progress_tracker* progress) const
{
  return execute_on_one_geometry(geometry, [&](const std::shared_ptr<Geometry_cursor>& input) {
    return execute(input, max_segment_length, sr, curve, progress);
  });
}

} // namespace Geometry
} // namespace Wexo_ostrel
