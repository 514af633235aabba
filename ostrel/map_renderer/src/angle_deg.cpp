// Reduction of rotation angles into one turn.
#include "map_renderer/angle_deg.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

double normalize_angle_deg(double degrees)
{
  if (degrees > 180.0) {
    const double r = degrees - 360.0 * std::floor((degrees + 180.0) / 360.0);
    return r == -180.0 ? 180.0 : r;
  }
  if (degrees <= -180.0)
    return degrees + 360.0 * std::floor((degrees - 180.0) / -360.0);
  return degrees;
}

void Angle_deg::set_angle(double degrees)
{
  value_ = normalize_angle_deg(degrees);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
