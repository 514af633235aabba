// Small plane geometry the zone grids need: where two segments cross,
// whether a point lies in a cell's ring, cutting a segment to a ring, and
// cutting one to the visible extent (two parts across the antimeridian).
//
// Threads: pure functions.
#pragma once

#include <vector>

#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Map_renderer {

struct Normalized_extent_2D;

namespace Geom_util {

// Whether the segments a1-a2 and b1-b2 cross (ends included); t is the
// crossing's parameter along a1-a2. Parallel and coincident lines never cross.
bool intersect(const Geometry::Point_2D& a1, const Geometry::Point_2D& a2,
               const Geometry::Point_2D& b1, const Geometry::Point_2D& b2, double& t);
// The same for the infinite lines; the flags say whether the crossing lies
// on the first and on the second segment.
bool intersect_infinite(const Geometry::Point_2D& a1, const Geometry::Point_2D& a2,
                        const Geometry::Point_2D& b1, const Geometry::Point_2D& b2, double& t,
                        bool& on_first, bool& on_second);
// Even-odd rule; horizontal edges never count.
bool point_in_polygon(const std::vector<Geometry::Point_2D>& ring, const Geometry::Point_2D& p);
// Cuts p1-p2 to the ring's first two crossings; false when nothing of it
// lies inside.
bool clip(const std::vector<Geometry::Point_2D>& ring, Geometry::Point_2D& p1,
          Geometry::Point_2D& p2);

} // namespace Geom_util

// Cuts p1-p2 to the visible extent; false when none of it is visible.
bool in_view(const Normalized_extent_2D& extent, Geometry::Point_2D& p1, Geometry::Point_2D& p2);

} // namespace Map_renderer
} // namespace Wexo_ostrel
