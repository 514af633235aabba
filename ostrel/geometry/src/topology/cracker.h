// Splits the segments of an edit shape where they cross or touch within a
// tolerance, so that afterwards segments meet only at shared vertices, and
// answers the cheaper question whether any such split is needed.
//
// Candidate pairs come from the envelope intersector (all pairs for small
// shapes); each pair is cut by the segment intersector, which agrees one
// position for every contact, and every segment is then split once at all
// the positions gathered for it. A crossing thus becomes one exactly shared
// vertex of both segments. End points that the intersector would move are
// left to the clusterer, which runs between crackings.
//
// The question is answered by a bottom-up sweep of the edges in a treap
// ordered by the sweep comparator, which stops at the first contact; when
// it finds none, a second sweep runs with x and y exchanged (and exchanged
// back however it ends). The sweeps take only the suspect edges: those with
// a neighbour whose envelope meets theirs and that is not proved to keep
// clear of them (or, between rounds of crack and cluster, such neighbours
// of the edges the last round changed). Pairs proved clear are skipped by
// the cutting too.
#pragma once

#include "topology/non_simple_result.h"

#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Crack_history;
class Edit_shape;
class Progress_tracker;

class Cracker {
public:
  // True when the shape holds a polyline or polygon.
  static bool can_be_cracked(const Edit_shape& shape);
  // True when a segment was split or a point moved onto a segment. With a
  // history, only pairs with a segment or point changed since the pass it
  // recorded are cut (all pairs when it recorded none), and the history
  // then records this pass.
  static bool execute(Edit_shape& shape, double tolerance, Progress_tracker* tracker,
                      Crack_history* history = nullptr);
  // True when two segments cross or touch within the tolerance away from
  // their shared vertices, or (unless test_only) coincide; result, when
  // given, receives the reason (4 contact, 5 coincidence) and the vertices.
  // That simplicity form sweeps every edge, so that it reports the first
  // pair in sweep order; the test-only form sweeps the suspects.
  static bool needs_cracking(bool test_only, Edit_shape& shape, double tolerance,
                             Non_simple_result* result, Progress_tracker* tracker);
  // What a sweep found. A vertex with a NaN coordinate equals no position,
  // so the sweep cannot pass it; a simplicity test counts it as a contact.
  enum class Test { clear, needed, unordered };
  // The test-only question asked of the edges changed since the pass the
  // history recorded and of the edges near them; two edges that both kept
  // their ends since that pass cut nothing in each other then. The full
  // test when the history recorded no pass.
  static Test needs_cracking_since(Edit_shape& shape, double tolerance,
                                   const Crack_history& history, Progress_tracker* tracker);

  // Shapes with at most this many points are paired by brute force.
  static constexpr int brute_force_limit = 14;

private:
  // Both sweeps; member -1 for every edge, else a column that marks the
  // start vertices of the edges taking part, whose ends member_vertices
  // lists once each.
  static Test needs_cracking_impl_(bool test_only, Edit_shape& shape, double tolerance,
                                   Non_simple_result* result, Progress_tracker* tracker, int member,
                                   const std::vector<int>& member_vertices);
  static Test needs_cracking_test_(bool test_only, Edit_shape& shape, double tolerance,
                                   Non_simple_result* result, Progress_tracker* tracker);
};

} // namespace Geometry
} // namespace Wexo_ostrel
