// Small utilities shared across the geometry engine's operators.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"

namespace Wexo_ostrel {
namespace Geometry {

class Spatial_reference;

class Internal_utils {
public:
  // The larger of the spatial reference's position tolerance (0 without
  // one) and the extent's own tolerance; conservative multiplies the first
  // by 1.1 and the second by 4.
  static double calculate_tolerance_from_geometry(const Spatial_reference* sr, const Envelope_2D& extent,
                                                  bool conservative);
  static double calculate_tolerance_from_geometry(const Spatial_reference* sr, const Geometry& geometry,
                                                  bool conservative);
};

}  // namespace Geometry
}  // namespace Wexo_ostrel
