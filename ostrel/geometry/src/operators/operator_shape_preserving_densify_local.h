// The local shape-preserving densify operator (type 10317).
#pragma once

#include "geometry/operators/operator_geodetic_densify.h"

namespace Wexo_ostrel {
namespace Geometry {

// Declares densifying that follows the shape of edges, for a stream of geometries or for one. The
// single form wraps its geometry in a cursor and calls the other, so both obey the same checks.
class Operator_shape_preserving_densify_local final : public Operator_shape_preserving_densify {
public:
  explicit Operator_shape_preserving_densify_local(Operator_factory* factory)
      : Operator_shape_preserving_densify(factory)
  {
  }
  // One positive limit out of length and deviation is enough: length 0 with deviation 5 is
  // accepted, both at 0 is refused.
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                           const std::shared_ptr<Spatial_reference>& sr,
                                           double max_segment_length, double max_deviation,
                                           double third_limit,
                                           Progress_tracker* progress) const override;
  // Takes its limits in the same units and order as the cursor form.
  std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                    const std::shared_ptr<Spatial_reference>& sr,
                                    double max_segment_length, double max_deviation,
                                    double third_limit, Progress_tracker* progress) const override;
};

} // namespace Geometry
} // namespace Wexo_ostrel
