// The shape-preserving length operator (type 10315): the length on the
// spheroid of the line a polyline or a polygon's boundary draws on the map,
// each segment taken as drawn in its own spatial reference's coordinates.
#pragma once

#include "geometry/operators/operator_accessors.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

class Operator_shape_preserving_length
    : public Operator_with_accessors<Operator_shape_preserving_length,
                                     Operator::Type_shape_preserving_length> {
public:
  // In the unit of the spheroid's semi-major axis (metres). Empty and
  // point-like geometries measure 0; a missing or local spatial reference,
  // or a point the projection cannot bring back to the spheroid, raises
  // Invalid_argument_exception with an empty message.
  virtual double execute(const Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                         Progress_tracker* progress) const = 0;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

} // namespace Geometry
} // namespace Wexo_ostrel
