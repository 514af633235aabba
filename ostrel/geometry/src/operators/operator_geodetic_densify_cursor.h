// The cursor of both geodetic densify operators: each next() densifies one
// input geometry with the operator's limits.
#pragma once

#include "geometry/geodetic_curve.h"
#include "geometry/operators/operator_cursor.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Spatial_reference;

class Operator_geodetic_densify_cursor final : public Operator_geometry_cursor {
public:
  // max_deviation and third_limit are -1 for densify by length.
  Operator_geodetic_densify_cursor(std::shared_ptr<Geometry_cursor> input,
                                   std::shared_ptr<Spatial_reference> sr,
                                   Geodetic_curve::Type curve, double max_length,
                                   double max_deviation, double third_limit,
                                   const Progress_tracker* progress);

  std::shared_ptr<Geometry> geodetic_densify(const std::shared_ptr<Geometry>& geometry);

protected:
  std::shared_ptr<Geometry> process_geometry(const std::shared_ptr<Geometry>& geometry) override;

private:
  std::shared_ptr<Spatial_reference> m_spatial_reference;
  Geodetic_curve::Type m_curve_type;
  double m_max_length;
  double m_max_deviation;
  double m_third_limit;
};

} // namespace Geometry
} // namespace Wexo_ostrel
