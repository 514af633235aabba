// The geodetic length operator (type 10311): the length on the spheroid of a
// polyline or a polygon's boundary, every segment measured as the chosen
// kind of curve between its end points.
#pragma once

#include "geometry/geodetic_curve.h"
#include "geometry/operators/operator_accessors.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

class Operator_geodetic_length
    : public Operator_with_accessors<Operator_geodetic_length, Operator::Type_geodetic_length> {
public:
  // In the unit of the spheroid's semi-major axis (metres); shape_preserving
  // is the shape-preserving length. Empty and point-like geometries measure
  // 0; a missing or local spatial reference raises Invalid_argument_exception
  // with an empty message. Curves are measured along their chords within the
  // reference's xy tolerance. The geometry is never changed.
  virtual double execute(const Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                         Geodetic_curve::Type curve_type, Progress_tracker* progress) const = 0;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

} // namespace Geometry
} // namespace Wexo_ostrel
