// The shape-preserving area operator (type 10314): the area on the ellipsoid
// of a polygon or envelope as it is drawn on the map, its edges being the
// straight lines between vertices in its own spatial reference; square
// metres.
#pragma once

#include "geometry/operators/operator_accessors.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Geometry;
class Progress_tracker;
class Spatial_reference;

class Operator_shape_preserving_area
    : public Operator_with_accessors<Operator_shape_preserving_area,
                                     Operator::Type_shape_preserving_area> {
public:
  // Points, polylines and empty geometries have area 0; the caller's
  // geometry is never changed. A null or local spatial reference raises
  // Invalid_argument_exception (empty message).
  virtual double execute(const Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                         Progress_tracker* progress) const = 0;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

} // namespace Geometry
} // namespace Wexo_ostrel
