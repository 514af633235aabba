// Projected coordinate systems built on the fly for measures and figures:
// a projection on a given geographic system, in metres, with the few
// parameters the caller chooses (an equal-area system for area measures,
// an azimuthal equidistant one about a centre for geodesic figures).
#pragma once

#include "geometry/spatial_reference_precision_descriptor.h"

#include <memory>

namespace WEXO_Torvik_PE {
class PeGeogcs;
}

namespace Wexo_ostrel {
namespace Geometry {

class Spatial_reference_impl;

// Angles in radians; NaN leaves a parameter out. False easting and
// northing are 0.
struct Metre_pcs_parameters {
  int projection; // e.g. 43007 Albers, 43033 Lambert azimuthal, 43034 cylindrical equal area, 43032
                  // azimuthal equidistant
  double central_meridian;
  double latitude_of_origin;
  double standard_parallel_1;
  double standard_parallel_2;
};
using Equal_area_parameters = Metre_pcs_parameters;

// A system of that name on a copy of gcs. The engine objects made on the
// way are freed; a system the engine refuses raises
// Internal_error_exception (empty message).
std::shared_ptr<Spatial_reference_impl>
create_metre_pcs(WEXO_Torvik_PE::PeGeogcs& gcs, const char* name,
                 const Metre_pcs_parameters& parameters,
                 Spatial_reference_precision_descriptor::Precision precision);

// The equal-area systems of the area measures, named "EqualAreaPCS".
std::shared_ptr<Spatial_reference_impl>
create_equal_area_pcs(WEXO_Torvik_PE::PeGeogcs& gcs, const Equal_area_parameters& parameters);

} // namespace Geometry
} // namespace Wexo_ostrel
