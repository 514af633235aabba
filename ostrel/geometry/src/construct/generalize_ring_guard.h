// Keeps the rings of a polygon apart while generalize drops their vertices.
// Farthest-point splitting looks at one ring at a time, so a chord it
// accepts can cut through a hole, pass another ring's vertex, fold back
// over the ring's own edges, or leave a hole outside its shell. The guard
// indexes every edge of the input rings and every chord accepted so far;
// generalize asks it before replacing a run of vertices by a chord, and
// splits the run further when the chord would bring rings into contact.
//
// A chord is refused when its open interior meets an input edge outside
// the run it replaces or an accepted chord, or when a vertex of another
// ring lies inside the area between the chord and the run (or on the run,
// other than at its two ends). Contact at the chord's own end vertices was
// there before and stays allowed. Since every chord is checked against
// every edge and chord before it, no two edges of the result cross.
//
// The index is built in one pass, as most polygons lose vertices without
// conflict: edges in runs of 16 consecutive ones, each run with its box,
// and runs of 16 runs with theirs. A chord's box lies within the boxes of
// the edges it replaces, so it is kept with the run of its first vertex,
// whose boxes grow to take it in.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path;

class Generalize_ring_guard {
public:
  // Indexes the edges of every ring of rings (closed paths). xy holds the
  // coordinates of all its vertices, indexed as the multipath indexes them;
  // it must outlive the guard's use.
  void reset(const Multi_path& rings, const Point_2D* xy);

  // Whether the chord from vertex a to vertex b of the path, replacing the
  // vertices after a up to before b (wrapping round to the first vertex
  // when b < a), keeps the rings apart.
  bool keeps_apart(int path, int a, int b);
  // Records the chord as part of the result; an input edge needs no entry.
  void accept(int path, int a, int b);

private:
  struct Chord {
    int path, a, b;
  };

  // Calls hit with every edge (its first vertex) and every chord (the
  // number of vertices plus its rank) whose box may meet box, until hit
  // answers true; answers whether it did.
  template <class Hit>
  bool any_near_(const Envelope_2D& box, Hit&& hit) const;

  int next_(int v) const { return v == m_last[m_path_of[v]] ? m_first[m_path_of[v]] : v + 1; }
  bool in_run_(int path, int a, int b, int edge) const;
  bool vertex_in_removed_area_(const Point_2D& p, int a, int b) const;

  const Point_2D* m_xy = nullptr;
  std::vector<int> m_path_of, m_first, m_last;
  std::vector<Chord> m_chords;
  std::vector<int> m_chord_next;
  std::vector<Envelope_2D> m_edge_box, m_run_box, m_group_box;
  std::vector<int> m_run_chords;
};

} // namespace Geometry
} // namespace Wexo_ostrel
