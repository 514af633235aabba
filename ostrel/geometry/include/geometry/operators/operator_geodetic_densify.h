// The geodetic densify operators: densify by length (type 10310) adds
// vertices so that no edge is longer than a length in metres along a curve
// of the spheroid (geodesic, loxodrome, great ellipse or normal section);
// shape-preserving densify (type 10317) adds vertices so that the edges,
// taken to the globe, keep the geometry's shape within a deviation or a
// length. Both keep the geometries in their own spatial reference.
#pragma once

#include "geometry/geodetic_curve.h"
#include "geometry/geometry_cursor.h"
#include "geometry/operators/operator_accessors.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

class Operator_geodetic_densify_by_length
    : public Operator_with_accessors<Operator_geodetic_densify_by_length,
                                     Operator::Type_geodetic_densify_by_length> {
public:
  // Before any geometry is read, Invalid_argument_exception (empty
  // message) for a null or local spatial reference or a max length that is
  // not positive. Points and empty geometries pass through; envelopes come
  // back as polygons, segments as polylines.
  virtual std::shared_ptr<Geometry_cursor>
  execute(const std::shared_ptr<Geometry_cursor>& geometries, double max_segment_length,
          const std::shared_ptr<Spatial_reference>& sr, Geodetic_curve::Type curve,
          Progress_tracker* progress) const = 0;
  virtual std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                            double max_segment_length,
                                            const std::shared_ptr<Spatial_reference>& sr,
                                            Geodetic_curve::Type curve,
                                            Progress_tracker* progress) const = 0;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_shape_preserving_densify
    : public Operator_with_accessors<Operator_shape_preserving_densify,
                                     Operator::Type_shape_preserving_densify> {
public:
  // Before any geometry is read: a positive third limit raises
  // Not_implemented_exception; a null or local spatial reference, or
  // neither a positive max length nor a positive max deviation,
  // Invalid_argument_exception (empty messages).
  virtual std::shared_ptr<Geometry_cursor>
  execute(const std::shared_ptr<Geometry_cursor>& geometries,
          const std::shared_ptr<Spatial_reference>& sr, double max_segment_length,
          double max_deviation, double third_limit, Progress_tracker* progress) const = 0;
  virtual std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                            const std::shared_ptr<Spatial_reference>& sr,
                                            double max_segment_length, double max_deviation,
                                            double third_limit,
                                            Progress_tracker* progress) const = 0;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

} // namespace Geometry
} // namespace Wexo_ostrel
