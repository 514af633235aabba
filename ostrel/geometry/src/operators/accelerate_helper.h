// What the relational operators build on a geometry that is to be related
// many times: its raster and, where they pay, quad trees of its segments and
// paths.
#pragma once

#include "geometry/geometry_acceleration_degree.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Geometry;
class Spatial_reference;

class Accelerate_helper {
public:
  static bool can_accelerate_geometry(const Geometry& geometry);
  // True when anything was built (or a sufficient raster was in place).
  static bool accelerate_geometry(Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                                  Geometry_acceleration_degree degree);
};

} // namespace Geometry
} // namespace Wexo_ostrel
