// A hit test's pick region in map units, to tell from geometry alone that
// a thin line or a round marker surely shows inside it. The pick helper
// decides by drawing; a symbol that reaches well inside the region is
// found by the drawing whatever the drawing's rounding, so it need not be
// drawn at all.
#pragma once

#include <vector>

#include "geometry/envelope_2d.h"
#include "geometry/multi_path.h"
#include "map_renderer/display_properties.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Graphics_canvas_pick_region {
public:
  // The pick shape in screen pixels, y down: each part of three or more
  // vertices is one closed ring, as the pick helper draws it.
  Graphics_canvas_pick_region(const Geometry::Multi_path& screen_shape,
                              const Display_properties& display);

  bool empty() const { return edges_.empty(); }

  // Whether some point of the polyline's parts lies inside the region (by
  // both fill rules) at least `depth` map units from its boundary.
  bool reaches_inside(const Geometry::Multi_path& polyline, double depth) const;
  // Whether some point within `reach` of the point lies inside the region
  // at least `depth` from its boundary.
  bool reaches_inside(const Geometry::Point_2D& point, double reach, double depth) const;

private:
  struct Edge {
    Geometry::Point_2D a, b;
  };
  bool deep_inside_(const Geometry::Point_2D& p, double depth) const;

  std::vector<Edge> edges_;
  Geometry::Envelope_2D envelope_;
  Geometry::Point_2D centre_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
