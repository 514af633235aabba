// Places along a path by distance from either end, for the placements that
// put markers at fixed places of a line. Walking from the end reads the
// path backwards instead of reversing it, so the caller's geometry is never
// written (other threads may be reading it).
#pragma once

#include "geometry/multi_path.h"
#include "geometry/transformation_2d.h"

#include <cstdint>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

// The point at distance d from the path's first vertex (from_end false) or
// from its last vertex, and the direction of travel there in radians (for
// from_end, the segment's direction turned by π). A negative d lies on the
// extension of the first segment walked; d at or beyond the path's length
// has no position.
bool position_at_distance(const Geometry::Multi_path& geometry, std::int32_t path_index, double d,
                          bool from_end, Geometry::Point_2D& point, double& angle);

// The marker scale a geometry carries in TEXTURE1D of its vertex 1, or 0
// when it carries none.
double marker_scale_of(const Geometry::Multi_path& geometry);

// Sets t to the marker transform: the scale s (1 when s is not above 0),
// turned by the angle when asked, moved to the point.
void set_marker_transform(Geometry::Transformation_2D& t, double s, bool turn, double angle,
                          const Geometry::Point_2D& point);

// Sets t to the transform of a marker at the point, turned to the unit
// direction (c, s) and moved o to its left (to its right for negative o).
void set_sideways_marker_transform(Geometry::Transformation_2D& t, const Geometry::Point_2D& point,
                                   double c, double s, double o);

// Beyond this many markers on one path a placement places none: templates
// of near-zero values would otherwise make millions of them.
constexpr double max_markers_per_path = 1e6;

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
