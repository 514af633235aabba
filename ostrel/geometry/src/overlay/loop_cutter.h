// Where the offset lines on either side of a short edge at a concave
// corner miss each other, the raw buffer ring keeps a small loop through
// the corner that the winding simplify has to crack and sort out. Such a
// loop is cut off here, where that provably leaves the simplify's result
// as it is.
//
// Why: take a ring crossing itself at X, a segment s1 crossed a few
// segments later by s2, and the loop L from X along s1 and back to X along
// s2. Dropping L changes the winding number by L's winding w_L inside L and
// nowhere else. When no other edge comes near L, the inside of L then has
// the winding w of the sector at X between the parts of s1 and s2 that
// leave the loop, while it had w + w_L. The simplify keeps the faces of
// nonzero winding, so nothing changes when neither w nor w + w_L is zero.
#ifndef WEXO_OSTREL_GEOMETRY_LOOP_CUTTER_H
#define WEXO_OSTREL_GEOMETRY_LOOP_CUTTER_H

#include "geometry/point_2d.h"

#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Segment_grid;

// The rings after cutting, and where their segments came from; when no
// loop was cut (any false), xy, starts and origin are left empty, the rings
// being the input's with each vertex its own origin.
struct Cut_rings {
  std::vector<Point_2D> xy;
  std::vector<int> starts;
  // For each vertex, the original segment that its outgoing segment lies
  // on; along a ring these only increase.
  std::vector<int> origin;
  // The original segments that lay wholly on a loop cut off.
  std::vector<char> gone;
  bool any = false;
  // Working storage of the cutting: bounds on the turning along each ring.
  std::vector<double> turning;
};

// The rings are xy[starts[k]] .. xy[starts[k + 1] - 1], each closed, segment
// i running from xy[i] to ends[i]; grid holds those segments. Cuts the
// loops that pass the test above, margin clear of everything else, into
// result, whose arrays are reused.
void cut_isolated_loops(const std::vector<Point_2D>& xy, const std::vector<Point_2D>& ends,
                        const std::vector<int>& starts, const Segment_grid& grid, double margin,
                        Cut_rings& result);

} // namespace Geometry
} // namespace Wexo_ostrel

#endif
