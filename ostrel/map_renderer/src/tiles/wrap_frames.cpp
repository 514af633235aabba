// World-copy arithmetic of the tiled layers. Counts of worlds and tiles
// come from floors of map coordinates, which can be anything: they are
// clamped to the int range rather than converted unchecked.
#include "map_renderer/tiles/wrap_frames.h"

#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Map_renderer {

int floor_to_int(double value, int nan_value)
{
  if (std::isnan(value))
    return nan_value;
  const double f = std::floor(value);
  if (f <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  if (f >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  return static_cast<int>(f);
}

int frame_offset_for_x(double x, double target_x, double world_width)
{
  if (std::fabs(x - target_x) < std::fabs(x * 2.220446049250313e-16))
    return 0;
  if (!(world_width > 0.0))
    return 0;
  return floor_to_int((target_x - x) / world_width);
}

int normalize_envelope_with_target(Geometry::Envelope_2D& envelope, double target_x,
                                   double world_width)
{
  const int k = frame_offset_for_x(envelope.xmin, target_x, world_width);
  if (!envelope.is_empty())
    envelope.move(k * world_width, 0.0);
  return k;
}

void normalize_to_envelope(const Geometry::Envelope_2D& target, double world_width,
                           Geometry::Envelope_2D& envelope)
{
  if (envelope.is_empty())
    return;
  normalize_envelope_with_target(envelope, target.xmin, world_width);
  if (envelope.is_intersecting(target))
    return;
  envelope.move(world_width, 0.0);
  if (envelope.is_intersecting(target))
    return;
  envelope.move(-world_width, 0.0);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
