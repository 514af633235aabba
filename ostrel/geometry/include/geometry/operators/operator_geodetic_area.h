// The geodetic area operator (type 10312): the area on the ellipsoid of a
// polygon or envelope whose vertices are joined by curves of a chosen
// geodetic kind, in square metres whatever the units of its spatial
// reference.
#pragma once

#include "geometry/geodetic_curve.h"
#include "geometry/operators/operator_accessors.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Geometry;
class Progress_tracker;
class Spatial_reference;

class Operator_geodetic_area
    : public Operator_with_accessors<Operator_geodetic_area, Operator::Type_geodetic_area> {
public:
  // Points, multipoints, polylines and empty geometries have area 0. A null
  // or local spatial reference raises Invalid_argument_exception (empty
  // message). The loxodrome area is signed (clockwise rings positive); the
  // other curve types give the magnitude. shape_preserving measures the
  // map's straight edges through the shape-preserving area operator.
  virtual double execute(const Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                         Geodetic_curve::Type curve_type, Progress_tracker* progress) const = 0;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

} // namespace Geometry
} // namespace Wexo_ostrel
