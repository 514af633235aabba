// The engine's own helpers of the geodesic constructions, beside the
// public Geodetic_utils.
#pragma once

#include "geometry/geodetic_utils.h"

namespace Wexo_ostrel {
namespace Geometry {

class Geodetic_utils_helper {
public:
  // An azimuthal equidistant system in metres on a copy of gcs, centred on
  // center (in gcs units).
  static std::shared_ptr<Spatial_reference>
  get_equidistant_PCS_instance_(const Spatial_reference& gcs, const Point_2D& center);
};

// The geodesic distance from p (radians) to its antipode.
double distance_to_antipode_(double a, double e2, const Point_2D& p);

} // namespace Geometry
} // namespace Wexo_ostrel
