// The geodetic distance operator (type 10316): the shortest distance on the
// spheroid, along the chosen kind of curve, between two points or
// multipoints.
#pragma once

#include "geometry/geodetic_curve.h"
#include "geometry/operators/operator_accessors.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

class Operator_geodetic_distance
    : public Operator_with_accessors<Operator_geodetic_distance, Operator::Type_geodetic_distance> {
public:
  // In the unit of the spheroid's semi-major axis (metres); shape_preserving
  // measures as geodesic. NaN when either geometry is empty or has no point
  // left on the spheroid. A missing or local spatial reference raises
  // Invalid_argument_exception with an empty message, any geometry other
  // than a point or multipoint "geodetic_distance: Only point and
  // multipoints are presently supported.". The tracker is not used.
  virtual double execute(const Geometry& first, const Geometry& second,
                         const std::shared_ptr<Spatial_reference>& sr,
                         Geodetic_curve::Type curve_type, Progress_tracker* progress) const = 0;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

} // namespace Geometry
} // namespace Wexo_ostrel
