// Curves put into a multipath at given vertices after its vertices were
// added as straight paths: the way out for stores that keep a curve per
// vertex (the edit shape, the clipper's ring copy) and for readers of
// records, where the closing segment of a ring can be a curve too, which
// appending segments one by one cannot express.
#pragma once

#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path;
class Segment;

struct Vertex_curve {
  int vertex;           // the vertex of the target the curve starts at
  const Segment* curve; // an elliptic arc or a cubic Bezier
};

// The end points of each curve are the target's vertices; only the curve's
// shape is taken. Replaces any curves the target had.
void install_vertex_curves(Multi_path& target, const std::vector<Vertex_curve>& curves);

} // namespace Geometry
} // namespace Wexo_ostrel
