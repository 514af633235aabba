// What the geodetic measures read from a geographic coordinate system: the
// spheroid of its datum and the size of its angular unit. Read once per
// call, so that the per-segment work touches no engine objects.
#pragma once

namespace Wexo_ostrel {
namespace Geometry {

class Spatial_reference;

struct Gcs_spheroid {
  double a = 0.0;                // semi-major axis, metres
  double e2 = 0.0;               // squared eccentricity f·(2 − f)
  double radians_per_unit = 1.0; // the conversion factor of the angular unit
};

// gcs must be a geographic spatial reference (Spatial_reference::get_GCS).
Gcs_spheroid read_gcs_spheroid(const Spatial_reference& gcs);

} // namespace Geometry
} // namespace Wexo_ostrel
