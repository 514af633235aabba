// Tolerance of an extent: coordinates far from the origin carry less
// absolute precision, so the tolerance grows with the extent's magnitude and
// never falls below the spatial reference's own.
#include "internal_utils.h"

#include "geometry/spatial_reference.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geometry {

double Internal_utils::calculate_tolerance_from_geometry(const Spatial_reference* sr, const Envelope_2D& extent,
                                                         bool conservative) {
  double own = extent.calculate_tolerance_from_envelope();
  double of_sr = sr ? sr->get_tolerance(Vertex_description::enum_xy) : 0.0;
  if (conservative) {
    of_sr *= 1.1;
    own *= 4.0;
  }
  return std::max(of_sr, own);
}

double Internal_utils::calculate_tolerance_from_geometry(const Spatial_reference* sr, const Geometry& geometry,
                                                         bool conservative) {
  Envelope_2D extent;
  geometry.query_envelope(extent);
  return calculate_tolerance_from_geometry(sr, extent, conservative);
}

}  // namespace Geometry
}  // namespace Wexo_ostrel
