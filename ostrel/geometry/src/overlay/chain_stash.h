// Most of a raw buffer ring is round joins and offset lines that meet
// nothing, and most of the boundary of two areas merged by a union runs
// far from the other's: the winding simplify would crack, cluster and link
// each of their vertices for nothing. The stash first cuts off the small
// loops that need no simplify (see the loop cutter), then stands each such
// stretch in by its chord while the rings are simplified and puts the
// stretch back wherever the chord comes out.
//
// Why the result is the same point set: a stretch that runs monotonically
// along its chord and stays on one side of it bounds, with the chord, a
// simple region D. Swapping the stretch for the chord changes the winding
// number by one inside D and nowhere else, so when no other edge comes
// near D the two sides of the chord carry the same pair of winding numbers
// as the two sides of the stretch did: the chord is an edge of the
// simplified stand-in exactly when the stretch is one of the true result,
// and the two results differ by nothing outside D.
//
// A stretch that winds across its chord, as a noisy boundary does, splits
// D into pieces on both sides of the chord; the winding number changes by
// one in each piece (up on one side, down on the other) and the same holds,
// so long as the stretch and its chord are graphs over one axis, nothing
// else comes near the band of that axis they span, and the stretch's own
// vertices keep the margin from its other segments, which each segment
// advancing more than the margin along the axis ensures. The neighbouring
// edges then leave behind the stretch's first end and beyond its last.
#ifndef WEXO_OSTREL_GEOMETRY_CHAIN_STASH_H
#define WEXO_OSTREL_GEOMETRY_CHAIN_STASH_H

#include "geometry/point_2d.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path;

class Chain_stash {
public:
  // The rings (a polygon's) or paths (a polyline's) with every stretch that
  // keeps margin away from all other edges replaced by its chord, or null
  // when nothing changed. The margin must exceed every distance at which
  // the simplify snaps or cracks. The same argument holds for a polyline's
  // simplify: an edge that nothing comes near is kept as it is.
  // With across, stretches may wind across their chords (each segment
  // advancing more than the margin along one axis), and no loops are cut:
  // the rings are areas' boundaries rather than raw offsets.
  std::shared_ptr<Multi_path> stash(const Multi_path& rings, double margin, bool across = false);

  // The simplified stand-in with each stashed stretch back in place of its
  // chord, in whichever direction the chord was walked.
  std::shared_ptr<Multi_path> restore(const Multi_path& simplified) const;

  // The number of vertices the last stash kept out of the simplify, and
  // whether it cut loops off the rings first.
  int stashed_vertex_count() const { return static_cast<int>(m_inner.size()); }
  bool cut_loops() const { return m_cut_loops; }

private:
  // One end of a stashed stretch, sorted by coordinates for lookup.
  struct End {
    Point_2D at;
    Point_2D other;
    int chain;
    bool first;
  };
  std::vector<End> m_ends;
  // The inner vertices of the stashed stretches, one after another.
  std::vector<Point_2D> m_inner;
  std::vector<int> m_inner_start;
  bool m_cut_loops = false;
};

} // namespace Geometry
} // namespace Wexo_ostrel

#endif
