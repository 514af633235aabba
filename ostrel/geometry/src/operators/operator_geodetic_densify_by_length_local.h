// The local geodetic densify-by-length operator (type 10310).
#pragma once

#include "geometry/operators/operator_geodetic_densify.h"

namespace Wexo_ostrel {
namespace Geometry {

class Operator_geodetic_densify_by_length_local final : public Operator_geodetic_densify_by_length {
public:
  explicit Operator_geodetic_densify_by_length_local(Operator_factory* factory)
      : Operator_geodetic_densify_by_length(factory)
  {
  }
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                           double max_segment_length,
                                           const std::shared_ptr<Spatial_reference>& sr,
                                           Geodetic_curve::Type curve,
                                           Progress_tracker* progress) const override;
  std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                    double max_segment_length,
                                    const std::shared_ptr<Spatial_reference>& sr,
                                    Geodetic_curve::Type curve,
                                    Progress_tracker* progress) const override;
};

} // namespace Geometry
} // namespace Wexo_ostrel
