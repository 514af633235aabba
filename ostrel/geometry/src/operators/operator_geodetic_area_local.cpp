// Geodetic area: the map's own edges go to the shape-preserving measure,
// every geodetic curve type to the calculator.
#include "operator_geodetic_area_local.h"

#include "geodesy/geodetic_area_calculator.h"
#include "geometry/operators/operator_shape_preserving_area.h"

namespace Wexo_ostrel {
namespace Geometry {

double Operator_geodetic_area_local::execute(const Geometry& geometry,
                                             const std::shared_ptr<Spatial_reference>& sr,
                                             Geodetic_curve::Type curve_type,
                                             Progress_tracker* progress) const
{
  if (curve_type == Geodetic_curve::shape_preserving)
    return Operator_shape_preserving_area::local()->execute(geometry, sr, progress);
  Geodetic_area_calculator calculator(sr, curve_type, progress);
  return calculator.calculate(geometry);
}

} // namespace Geometry
} // namespace Wexo_ostrel
