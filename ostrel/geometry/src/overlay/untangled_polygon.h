// The OGC simplify of a small polygon that is simple already, without the
// topology graph. Cracking, clustering, the graph and the ring settling
// leave such a polygon vertex for vertex as it was, so a copy with the
// marks the graph puts on its results is the same answer at a fraction of
// the cost; the storage layer simplifies every polygon it writes, and most
// of them are of this kind.
#pragma once

#include "geometry/polygon.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

// Rings of straight segments with at most this many vertices in all are
// checked pair by pair; larger polygons go through the graph.
constexpr int untangled_polygon_vertex_limit = 32;

// The polygon as the OGC simplify at this tolerance answers it, or null
// when only the graph can tell: a vertex within reach of clustering or
// cracking of another vertex or segment, crossing segments, a ring of fewer
// than three vertices, curves, a ring oriented against its nesting (an
// exterior ring must run clockwise, a hole counterclockwise), or anything
// doubtful. Exterior rings keep their order, each followed by its holes in
// their order, as the graph's ring settling leaves them.
std::shared_ptr<Polygon> untangled_polygon_copy(const Polygon& polygon, double tolerance);

} // namespace Geometry
} // namespace Wexo_ostrel
