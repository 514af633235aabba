// Hit-test shapes cut to the window: the geometry clip of the map core,
// applied in screen pixels.
#include "map_renderer/hit_test_area.h"

#include <algorithm>
#include <cmath>

#include "geometry/envelope_2d.h"
#include "geometry/multi_path.h"
#include "map_renderer/clip_to_envelope.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// Gives null when no part of the shape is left to hit, the caller's own object when it already
// fits, and a clipped shape otherwise.
std::shared_ptr<Geometry::Multi_path>
clip_hit_test_shape(const std::shared_ptr<Geometry::Multi_path>& shape, double width, double height,
                    double margin)
{
  // Negated comparisons also catch NaN: such a size gives null, such a margin becomes 0 below.
  if (!shape || shape->is_empty() || !(width > 0) || !(height > 0))
    return nullptr;
  if (!(margin >= 0))
    margin = 0;
  // For an 800 by 600 window a margin of 5000 becomes 800, so x runs from -800 to 1600.
  margin = std::min(margin, std::max(width, height));
  const Geometry::Envelope_2D window(-margin, -margin, width + margin, height + margin);
  Geometry::Envelope_2D bounds;
  shape->query_envelope(bounds);
  if (bounds.is_empty() || !bounds.is_intersecting(window))
    return nullptr;
  // Touching the edge counts as inside; the result is then shared, not copied.
  if (bounds.xmin >= window.xmin && bounds.ymin >= window.ymin && bounds.xmax <= window.xmax &&
      bounds.ymax <= window.ymax)
    return shape;
  auto clipped =
      std::dynamic_pointer_cast<Geometry::Multi_path>(clip_to_envelope_or_throw(shape, window));
  // Null here also covers a clip result that is not a Multi_path.
  if (!clipped || clipped->is_empty())
    return nullptr;
  return clipped;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
