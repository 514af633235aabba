// Projected coordinate systems built on the fly for area measures: an
// equal-area projection on a given geographic system, in metres, with the
// few parameters the measures choose from a polygon's extent.
#pragma once

#include <memory>

namespace WEXO_Torvik_PE {
class PeGeogcs;
}

namespace Wexo_ostrel {
namespace Geometry {

class Spatial_reference_impl;

struct Equal_area_parameters {
  int projection; // 43007 Albers, 43033 Lambert azimuthal, 43034 cylindrical
  // Angles in radians; NaN leaves a parameter out.
  double central_meridian;
  double latitude_of_origin;
  double standard_parallel_1;
  double standard_parallel_2;
};

// A system named "EqualAreaPCS" on a copy of gcs. The engine objects made
// on the way are freed; a system the engine refuses raises
// Internal_error_exception (empty message).
std::shared_ptr<Spatial_reference_impl>
create_equal_area_pcs(WEXO_Torvik_PE::PeGeogcs& gcs, const Equal_area_parameters& parameters);

} // namespace Geometry
} // namespace Wexo_ostrel
