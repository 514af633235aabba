// How the segments of two multipaths meet, found by one red-blue sweep over
// their segment envelopes: whether they meet at all within the tolerance,
// whether two of them share a stretch, and whether a pair crosses properly
// at a point no other segment of either comes near. The relation matrix
// reads many of its cells from these facts and so skips the topology graph,
// which costs far more than the sweep.
#pragma once

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path;

struct Relate_boundary_contacts {
  // Some segment of a comes within the tolerance of some segment of b.
  bool contact = false;
  // Some pair of segments runs together (they meet in two points).
  bool overlap = false;
  // Some pair crosses, each one's ends farther than the tolerance from the
  // other's line, and neither segment meets any other of the other input.
  bool clean_crossing = false;

  // False when the sweep cannot answer (curves in either input): the facts
  // are then unset.
  static bool find(const Multi_path& a, const Multi_path& b, double tolerance,
                   Relate_boundary_contacts& out);
};

} // namespace Geometry
} // namespace Wexo_ostrel
