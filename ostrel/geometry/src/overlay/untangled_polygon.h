// The OGC simplify of a small polygon that is simple already, without the
// topology graph. Cracking, clustering, the graph and the ring settling
// leave such a polygon vertex for vertex as it was, so a copy with the
// marks the graph puts on its results is the same answer at a fraction of
// the cost; the storage layer simplifies every polygon it writes, and most
// of them are of this kind. Writers that want only the answer's record take
// the layout and leave the copy unmade.
#pragma once

#include "geometry/point_2d.h"
#include "geometry/polygon.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

// Polygons of straight segments with at most this many vertices and rings
// are checked; larger ones go through the graph. Each side is checked
// against the vertices and sides its box reaches, found by x: for ordinary
// rings the check grows little faster than the count, and at the limit it
// takes about a tenth of the graph's time (a polygon it refuses late pays
// that on top); rings whose sides all span the same x would cost the
// square of the count.
constexpr int untangled_polygon_vertex_limit = 128;
constexpr int untangled_polygon_ring_limit = 32;

// Where the rings of such a polygon go in the simplify's answer: the
// answer's k-th ring is the polygon's ring ring[k] walked the same way
// from vertex first[k]; an exterior ring opens each group of the answer,
// its holes follow. The x and y of the polygon's vertices are kept, in the
// polygon's order, so that writers need not read them again.
struct Untangled_layout {
  int vertex_count = 0;
  int ring_count = 0;
  int exterior_count = 0;
  int start[untangled_polygon_ring_limit + 1];
  int ring[untangled_polygon_ring_limit];
  int first[untangled_polygon_ring_limit];
  bool exterior[untangled_polygon_ring_limit];
  Point_2D xy[untangled_polygon_vertex_limit];

  int size(int r) const { return start[r + 1] - start[r]; }
};

// Whether the OGC simplify at this tolerance answers the polygon with its
// own vertices rearranged (see untangled_polygon_copy), and how; false when
// only the graph can tell, the layout then holding nothing of use.
bool untangled_polygon_layout(const Polygon& polygon, double tolerance, Untangled_layout& layout);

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
