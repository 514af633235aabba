// The projection operator (type 10300): geometries, cursors and point arrays
// move from the input spatial reference of a projection transformation to
// its output, clipped to valid areas, folded across the 180th meridian and
// repaired at the poles. Three further operations fold and normalise
// geometries within one pannable (world-wrapping) spatial reference.
#pragma once

#include "geometry/geodetic_curve.h"
#include "geometry/geometry_cursor.h"
#include "geometry/operator.h"
#include "geometry/point_2d.h"
#include "geometry/projection_transformation.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

class Operator_project : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_project; }

  // An identity transformation returns the input cursor itself. Null
  // arguments raise Invalid_argument_exception.
  virtual std::shared_ptr<Geometry_cursor>
  execute(const std::shared_ptr<Geometry_cursor>& geoms,
          const std::shared_ptr<Projection_transformation>& transformation,
          Progress_tracker* progress) const = 0;
  // The projected geometry, never null for a geometry; an identity
  // transformation or an empty geometry returns the very object given.
  virtual std::shared_ptr<Geometry>
  execute(const std::shared_ptr<Geometry>& geom,
          const std::shared_ptr<Projection_transformation>& transformation,
          Progress_tracker* progress) const = 0;
  // The number of points written to dst; points that a valid area drops are
  // left out, the survivors keep their order. dst is untouched when none
  // survives.
  virtual int transform(const std::shared_ptr<Projection_transformation>& transformation,
                        const Point_2D* src, unsigned n, Point_2D* dst) const = 0;
  virtual int transform(const std::shared_ptr<Projection_transformation>& transformation,
                        const Point_3D* src, unsigned n, Point_3D* dst) const = 0;
  // Invalid_argument_exception for a null geometry or spatial reference, or
  // one that is not pannable.
  virtual std::shared_ptr<Geometry>
  fold_into_360_range(const std::shared_ptr<Geometry>& geom,
                      const std::shared_ptr<Spatial_reference>& sr) const = 0;
  virtual std::shared_ptr<Geometry>
  fold_into_360_range_geodetic(const std::shared_ptr<Geometry>& geom,
                               const std::shared_ptr<Spatial_reference>& sr,
                               Geodetic_curve::Type curve_type) const = 0;
  // Moves the geometry next to x (NaN: makes its x continuous instead).
  virtual std::shared_ptr<Geometry> normalize_geometry(const std::shared_ptr<Geometry>& geom,
                                                       const std::shared_ptr<Spatial_reference>& sr,
                                                       double x) const = 0;

  static std::shared_ptr<Operator_project> local();
  static std::shared_ptr<Operator_project> from_engine(Operator_factory& factory);

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
