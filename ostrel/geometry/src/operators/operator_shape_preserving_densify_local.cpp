// Shape-preserving densify: the arguments are checked when the cursor is
// made, before any geometry is read. The third limit has no meaning yet, so
// any positive value is refused rather than ignored.
#include "operator_shape_preserving_densify_local.h"

#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_cursor.h"
#include "geometry/spatial_reference.h"
#include "operator_geodetic_densify_cursor.h"

namespace Wexo_ostrel {
namespace Geometry {

std::shared_ptr<Geometry_cursor> Operator_shape_preserving_densify_local::execute(
    const std::shared_ptr<Geometry_cursor>& geometries,
    const std::shared_ptr<Spatial_reference>& sr, double max_segment_length, double max_deviation,
    double third_limit, Progress_tracker* progress) const
{
  if (third_limit > 0.0)
    throw_not_implemented_exception("");
  if (!sr || sr->get_coordinate_system_type() == Spatial_reference::local)
    throw_invalid_argument_exception("");
  if (!(max_segment_length > 0.0) && !(max_deviation > 0.0))
    throw_invalid_argument_exception("");
  return std::make_shared<Operator_geodetic_densify_cursor>(
      geometries, sr, Geodetic_curve::shape_preserving, max_segment_length, max_deviation,
      third_limit, progress);
}

std::shared_ptr<Geometry> Operator_shape_preserving_densify_local::execute(
    const std::shared_ptr<Geometry>& geometry, const std::shared_ptr<Spatial_reference>& sr,
    double max_segment_length, double max_deviation, double third_limit,
    Progress_tracker* progress) const
{
  return execute_on_one_geometry(geometry, [&](const std::shared_ptr<Geometry_cursor>& input) {
    return execute(input, sr, max_segment_length, max_deviation, third_limit, progress);
  });
}

} // namespace Geometry
} // namespace Wexo_ostrel
