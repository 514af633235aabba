// The local geodetic area operator.
#pragma once

#include "geometry/operators/operator_geodetic_area.h"

namespace Wexo_ostrel {
namespace Geometry {

class Operator_geodetic_area_local final : public Operator_geodetic_area {
public:
  explicit Operator_geodetic_area_local(Operator_factory* factory) : Operator_geodetic_area(factory)
  {
  }
  double execute(const Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                 Geodetic_curve::Type curve_type, Progress_tracker* progress) const override;
};

} // namespace Geometry
} // namespace Wexo_ostrel
