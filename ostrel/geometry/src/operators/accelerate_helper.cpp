// Acceleration of geometries for repeated relations.
#include "accelerate_helper.h"

#include "geometry/geometry.h"
#include "model/geometry_accelerators.h"
#include "model/internal_utils.h"
#include "model/multi_path_impl.h"

namespace Wexo_ostrel {
namespace Geometry {

// Decides whether a geometry can carry search structures and builds those that apply to it.
// accelerate_geometry asks this check first, then tries the raster, and goes on to the two quad
// trees only for multi-paths above the low degree. Its result is true as soon as one of the builds
// reports success.
bool Accelerate_helper::can_accelerate_geometry(const Geometry& geometry)
{
  return Geometry_accelerators::can_use_rasterized_geometry(geometry) ||
         Geometry_accelerators::can_use_quad_tree(geometry) ||
         Geometry_accelerators::can_use_quad_tree_for_paths(geometry);
}

bool Accelerate_helper::accelerate_geometry(Geometry& geometry,
                                            const std::shared_ptr<Spatial_reference>& sr,
                                            Geometry_acceleration_degree degree)
{
  if (!can_accelerate_geometry(geometry))
    return false;
  const double tolerance = Internal_utils::calculate_tolerance_from_geometry(sr, geometry, false);
  // The check above is all that guards this cast, so it has to come first.
  auto* impl = static_cast<Multi_vertex_geometry_impl*>(geometry.get_impl_());
  bool result = false;
  if (Geometry_accelerators::can_use_rasterized_geometry(geometry))
    result = impl->build_rasterized_geometry_accelerator_(tolerance, degree);
  if (!Geometry::is_multi_path(geometry.get_geometry_type()))
    return result;
  // Below degree 1 the trees cost more than they save.
  if (degree == Acceleration_low)
    return result;
  // The build call stands left of the || so that it runs even when the raster has already
  // succeeded.
  if (Geometry_accelerators::can_use_quad_tree(geometry))
    result = impl->build_quad_tree_accelerator_(degree) || result;
  if (Geometry_accelerators::can_use_quad_tree_for_paths(geometry))
    result = static_cast<Multi_path_impl*>(impl)->build_quad_tree_for_paths_accelerator_(degree) ||
             result;
  return result;
}

} // namespace Geometry
} // namespace Wexo_ostrel
