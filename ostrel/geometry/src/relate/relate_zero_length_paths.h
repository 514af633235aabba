// Polylines that mix paths of zero length with others. A path of zero length
// is a point: it has no one-dimensional part and no boundary, so such a
// polyline relates as the union of the line of its other paths and those
// of its points the line does not cover (which the line's interior or
// boundary absorbs).
#pragma once

namespace Wexo_ostrel {
namespace Geometry {

class Geometry;
class Polyline;
class Progress_tracker;

// Whether a path of a polyline without curves has all its vertices at its
// first: the walk ends at the first vertex elsewhere, so a path of some
// length costs a vertex or two.
bool is_zero_length_path(const Polyline& line, int path);
// A polyline without curves with at least one path of zero length and one
// of some length. (A curve may leave its ends and come back.)
bool mixes_zero_length_paths(const Geometry& g);

// All nine cells (-1 empty, else the dimension) of a and b, at least one of
// them a polyline that mixes zero-length paths, interior of a against
// interior of b first.
void mixed_line_cells(const Geometry& a, const Geometry& b, double tolerance,
                      Progress_tracker* progress, int cells[9]);

} // namespace Geometry
} // namespace Wexo_ostrel
