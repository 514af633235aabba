// The local geodetic distance operator.
#pragma once

#include "geometry/operators/operator_geodetic_distance.h"

namespace Wexo_ostrel {
namespace Geometry {

// Declares the final class behind the geodetic distance operator: it hands its factory to the base
// class and overrides execute, which takes both geometries by const reference and returns one
// double.
class Operator_geodetic_distance_local final : public Operator_geodetic_distance {
public:
  explicit Operator_geodetic_distance_local(Operator_factory* factory)
      : Operator_geodetic_distance(factory)
  {
  }
  double execute(const Geometry& first, const Geometry& second,
                 const std::shared_ptr<Spatial_reference>& sr, Geodetic_curve::Type curve_type,
                 Progress_tracker* progress) const override;
};

} // namespace Geometry
} // namespace Wexo_ostrel
