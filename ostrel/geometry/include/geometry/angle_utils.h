// Degree and radian conversions.
#pragma once

namespace Wexo_ostrel {
namespace Geometry {

class Angle_utils {
public:
  static constexpr double radian_to_degree_factor = 57.29577951308232;
  static constexpr double degree_to_radian_factor = 0.017453292519943295;

  // The angle reduced into [0, 360); NaN stays NaN.
  static double convert_to_360_range(double degrees);
};

} // namespace Geometry
} // namespace Wexo_ostrel
