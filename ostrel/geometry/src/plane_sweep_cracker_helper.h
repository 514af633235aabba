// Cracks an edit shape with one plane sweep instead of testing all pairs of
// segments: only edges that become neighbours along the sweep line are cut
// against each other, and a cut edge re-enters the sweep as its pieces, so
// crossings further up are found between the pieces. Isolated points are
// looked up among the edges at their position and snapped into the edge
// they touch.
//
// What one sweep cannot settle in the same pass (a cut point that lands
// behind the sweep line) raises the recheck flag; the caller then runs the
// full crack-and-cluster loop, which repeats until nothing is left to cut.
#pragma once

#include "segment_intersector.h"
#include "sweep_comparator.h"
#include "treap.h"

#include "geometry/line.h"
#include "geometry/point.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Edit_shape;
class Progress_tracker;

class Plane_sweep_cracker_helper {
public:
  Plane_sweep_cracker_helper() = default;
  Plane_sweep_cracker_helper(const Plane_sweep_cracker_helper&) = delete;
  Plane_sweep_cracker_helper& operator=(const Plane_sweep_cracker_helper&) = delete;

  // Sweeps with x and y exchanged and, when that changed nothing, again in
  // the shape's own orientation; the exchange is undone however it ends.
  // True when the shape changed.
  bool sweep(Edit_shape& shape, double tolerance, Progress_tracker* tracker = nullptr);
  // One upward sweep. True when the shape changed.
  bool sweep_vertical(Edit_shape& shape, double tolerance, Progress_tracker* tracker = nullptr);
  // The last sweep left work that only the full crack and cluster can do.
  bool is_recheck_needed() const { return m_b_recheck; }

  int estimate_memory_size() const;

private:
  bool pass_(Edit_shape& shape, double tolerance, Progress_tracker* tracker);
  bool sweep_impl_();
  void queue_edge_(int edge);
  void process_point_(int vertex);
  // Cut two neighbours (when the comparator finds them in contact); true
  // when the right one was cut and left the sweep structure.
  bool check_and_fix_(int left, int right);
  bool fix_pair_(int node_a, int node_b);
  void fix_point_(int node, int vertex);
  // A cut point a rounding error below the sweep line, put back on it.
  Point_2D onto_sweep_line_(const Point_2D& p) const;
  // The intersector put an end of the input somewhere else.
  bool end_moved_(int input, const Line& line) const;
  // Splits the edge at the intersector's inner piece ends of the input and
  // queues the new vertices; the piece at the sweep line is put on the
  // pending list. False when nothing was split.
  bool split_edge_(int node, int input);
  void remove_edge_(int node);
  void insert_pending_();
  int upper_vertex_(int edge) const;
  bool is_long_edge_(int edge) const;
  // Orders positions along the sweep, y first, then x.
  static int compare_xy_(const Point_2D& a, const Point_2D& b);

  Edit_shape* m_shape = nullptr;
  Progress_tracker* m_tracker = nullptr;
  std::shared_ptr<Sweep_comparator> m_comparator;
  std::unique_ptr<Sweep_moniker_comparator> m_moniker;
  Treap m_sweep;   // edges, known by their start vertex in path order
  Treap m_events;  // vertices by y, then x
  Segment_intersector m_intersector;
  Line m_line_a;
  Line m_line_b;
  Point m_point;
  std::vector<int> m_pending;  // edges waiting to enter the sweep structure
  std::vector<double> m_params;
  std::vector<Point_2D> m_cuts;
  int m_upper[2] = {-1, -1};  // user indices: sweep nodes of the edges ending at a vertex
  Point_2D m_sweep_point;
  double m_tolerance = 0;
  bool m_b_modified = false;
  bool m_b_recheck = false;
};

}  // namespace Geometry
}  // namespace Wexo_ostrel
