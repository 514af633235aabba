// The local geodetic length operator.
#pragma once

#include "geometry/operators/operator_geodetic_length.h"

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path;

class Operator_geodetic_length_local final : public Operator_geodetic_length {
public:
  explicit Operator_geodetic_length_local(Operator_factory* factory)
      : Operator_geodetic_length(factory)
  {
  }
  double execute(const Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                 Geodetic_curve::Type curve_type, Progress_tracker* progress) const override;

  // The sum over every segment (closing segments included) of the curve
  // between its end points; the multipath is in the geographic system's
  // units, radians_per_unit of them to the radian.
  static double _ExecuteMultiPathGeodeticLength(const Multi_path& multi_path,
                                                Geodetic_curve::Type curve_type, double a,
                                                double e2, double radians_per_unit);
};

} // namespace Geometry
} // namespace Wexo_ostrel
