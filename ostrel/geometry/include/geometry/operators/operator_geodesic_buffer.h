// The geodesic buffer operator (type 10110): each geometry of a cursor
// buffered on the spheroid of its coordinate system, by its own distance in
// metres or the last one given, optionally merged into one polygon.
#pragma once

#include "geometry/geodetic_curve.h"
#include "geometry/geometry_cursor.h"
#include "geometry/operators/operator_accessors.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

class Operator_geodesic_buffer
    : public Operator_with_accessors<Operator_geodesic_buffer, Operator::Type_geodesic_buffer> {
public:
  // Geometry k is buffered by distances[k], later ones by the last
  // distance. A null or local spatial reference, or no distance at all,
  // raises Invalid_argument_exception here rather than at next(). A maximum
  // deviation that is NaN or below 0.001 lets the engine choose its own.
  // first_only has no effect on the result.
  virtual std::shared_ptr<Geometry_cursor>
  execute(const std::shared_ptr<Geometry_cursor>& geometries,
          const std::shared_ptr<Spatial_reference>& sr, Geodetic_curve::Type curve_type,
          const std::vector<double>& distances, double max_deviation, bool first_only,
          bool union_result, Progress_tracker* progress) const = 0;
  // The buffer of one geometry (null for a null geometry); union_result
  // passes the polygon through the union operator.
  virtual std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                            const std::shared_ptr<Spatial_reference>& sr,
                                            Geodetic_curve::Type curve_type, double distance,
                                            double max_deviation, bool union_result,
                                            Progress_tracker* progress) const;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

} // namespace Geometry
} // namespace Wexo_ostrel
