// Cracks an edit shape with one plane sweep instead of testing all pairs of
// segments: only edges that become neighbours along the sweep line are cut
// against each other, and a cut edge re-enters the sweep as its pieces, so
// crossings further up are found between the pieces. Isolated points are
// looked up among the edges at their position and snapped into the edge
// they touch.
//
// Identical segments (of one path or several) are one edge: the first to
// reach the sweep line stands in it and carries the others, which are cut
// wherever it is cut, at exactly the same points.
//
// What one sweep cannot settle in the same pass (a cut point that lands
// behind the sweep line, a vertex within the tolerance of an edge that the
// sweep never holds against it) raises the recheck flag; the caller then
// runs the full crack-and-cluster loop, which repeats until nothing is left
// to cut. With the flag down the shape needs no cracking and no two distinct
// vertices lie within the tolerance. That holds because the comparator
// judges closeness across an edge, not along the sweep line: a vertex close
// to an edge it is not compared with is cut off from it by an edge that the
// sweep does hold against one of them, or by a cut the band checks behind
// the sweep line see.
#pragma once

#include "index/index_multi_list.h"
#include "index/segment_intersector.h"
#include "topology/sweep_comparator.h"
#include "index/treap.h"

#include "geometry/line.h"
#include "geometry/point.h"

#include <memory>
#include <utility>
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
  // A shape with a vertex at a NaN position is not swept but emptied.
  bool is_recheck_needed() const { return m_b_recheck; }

  // Bytes in use: the attached shape (during a sweep), the sweep and event
  // structures, the lists of carried segments and the work lists.
  int estimate_memory_size() const;

  // Checking sweeps verify, at every event, the records they rely on and
  // throw the internal-error exception at the first broken one.
  void set_checking(bool on) { m_b_checking = on; }
  // An edge of the sweep structure: long enough, known at its upper vertex.
  void dbg_check_edge_(int node) const;
  // A vertex of the current event: at the sweep point, no edge left ending
  // at it.
  void dbg_check_cluster_(int vertex) const;
  // Edges waiting to enter: long enough, not in the structure, spanning or
  // starting at the sweep point.
  void dbg_check_new_edges_array_() const;

private:
  bool pass_(Edit_shape& shape, double tolerance, Progress_tracker* tracker);
  bool empty_unordered_(Edit_shape& shape);
  bool sweep_impl_();
  void queue_edge_(int edge);
  void process_point_(int vertex);
  // Cut two neighbours (when the comparator finds them in contact); true
  // when the right one was cut and left the sweep structure.
  bool check_and_fix_(int left, int right);
  // Cuts two edges in contact: bit 0 set when the first was cut, bit 1
  // when the second was; a cut edge has left the sweep structure.
  int fix_pair_(int node_a, int node_b);
  void fix_point_(int node, int vertex);
  // A cut point a rounding error below the sweep line, put back on it.
  Point_2D onto_sweep_line_(const Point_2D& p) const;
  // The intersector put an end of the input somewhere else.
  bool end_moved_(int input, const Line& line) const;
  // Splits the edge at the intersector's inner piece ends of the input and
  // queues the new vertices; the piece at the sweep line is put on the
  // pending list. False when nothing was split.
  bool split_edge_(int node, int input);
  // Inserts the accepted cut points into the segment that starts at vertex
  // (the edge itself or one it carries) and queues its pieces that span the
  // sweep line.
  void split_segment_at_cuts_(int vertex);
  // An edge found equal to one in the sweep structure rides along with it.
  void add_rider_(int kept, int rider);
  void drop_riders_(int kept);
  // The sweep holds an edge only while the line crosses it, so a vertex
  // within the tolerance of an edge just below (one that ended less than
  // the tolerance ago), or an edge that starts within the tolerance above a
  // vertex, would pass unseen: these look back over that band.
  void check_recent_edges_(const Point_2D& p);
  void check_recent_points_(int edge);
  void check_point_against_(const Point_2D& p, int node);
  void forget_behind_band_();
  void remove_edge_(int node);
  // Compares a node that has just taken its place with both neighbours.
  void check_neighbours_(int node);
  void set_upper_node_(int edge, int node);
  // The edge that rises from vertex when it is the only one and long
  // enough for the sweep; -1 otherwise.
  int single_rising_edge_(int vertex) const;
  // The edge in node ended at the sweep point; edge, starting there, takes
  // its node.
  void replace_edge_(int node, int edge);
  // The position of the next event; false when none is left.
  bool peek_event_(Point_2D& p) const;
  static bool later_event_(const std::pair<Point_2D, int>& a, const std::pair<Point_2D, int>& b)
  {
    return compare_xy_(a.first, b.first) > 0;
  }
  void insert_pending_();
  int upper_vertex_(int edge) const;
  bool is_long_edge_(int edge) const;
  // Orders positions along the sweep, y first, then x.
  static int compare_xy_(const Point_2D& a, const Point_2D& b);

  Edit_shape* m_shape = nullptr;
  Progress_tracker* m_tracker = nullptr;
  std::shared_ptr<Sweep_comparator> m_comparator;
  std::unique_ptr<Sweep_moniker_comparator> m_moniker;
  Treap m_sweep; // edges, known by their start vertex in path order
  // Events by position, y first, then x: the shape's vertices, sorted once,
  // and a heap of the cut points added above the sweep line on the way.
  std::vector<int> m_queue;
  std::size_t m_queue_head = 0;
  std::vector<std::pair<Point_2D, int>> m_added;
  Segment_intersector m_intersector;
  Line m_line_a;
  Line m_line_b;
  Point m_point;
  std::vector<int> m_pending;            // edges waiting to enter the sweep structure
  Index_multi_list m_riders{false};      // segments equal to an edge of the structure
  std::vector<int> m_recent_edges;       // left the structure, by the order they left
  std::vector<Point_2D> m_recent_points; // past event positions, in sweep order
  std::size_t m_recent_edges_head = 0;
  std::size_t m_recent_points_head = 0;
  std::vector<std::pair<double, int>> m_order; // cuts by their place along a segment
  std::vector<Point_2D> m_cuts;
  int m_upper[2] = {-1, -1}; // user indices: sweep nodes of the edges ending at a vertex
  int m_rider_index = -1;    // user index: the list of segments an edge carries
  Point_2D m_sweep_point;
  double m_tolerance = 0;
  bool m_b_modified = false;
  bool m_b_recheck = false;
  bool m_b_unordered = false; // the last pass met an event at a NaN position
  bool m_b_checking = false;
};

} // namespace Geometry
} // namespace Wexo_ostrel
