// Makes the ring structure of a polygon in an edit shape canonical once its
// rings no longer cross: exterior rings clockwise and flagged exterior, holes
// counterclockwise right after the exterior ring that holds them. Which ring
// is a hole follows from the even-odd rule, found by one upward sweep.
#pragma once

#include "topology/edit_shape.h"
#include "index/index_multi_dc_list.h"
#include "index/treap.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Ring_orientation_fixer {
public:
  // sorted_vertices holds one list: the geometry's vertices by y, then x.
  // Returns whether any ring was split or reversed.
  static bool execute(Edit_shape& shape, int geometry, Index_multi_dc_list* sorted_vertices,
                      bool fix_self_tangency);

private:
  class Ring_orientation_test_comparator;

  // Edge pool: an edge is the segment from vertex to the vertex that followed
  // it when the edge was made.
  struct Edges {
    std::vector<int> vertex;
    std::vector<int> next;
    int free_head = -1;
    int new_edge(int v, int next_vertex);
    void free_edge(int edge);
  };

  Ring_orientation_fixer(Edit_shape& shape, int geometry, Index_multi_dc_list* sorted,
                         bool fix_self_tangency);

  bool fix_ring_orientation_();
  bool fix_ring_self_tangency_();
  bool process_bunch_for_ring_orientation_test_(std::vector<int>& bunch);
  bool process_bunch_for_ring_orientation_test_odd_even_(std::vector<int>& bunch);
  void process_bunch_for_ring_orientation_remove_edges_(std::vector<int>& bunch);
  bool insert_edge_(int vertex, int reused_node);
  void record_upper_node_(int upper_vertex, int node);

  int edge_path_(int edge) const
  {
    return shape_.get_path_from_vertex(edges_.vertex[static_cast<std::size_t>(edge)]);
  }
  // Whether the edge runs upwards in the ring's present order.
  bool edge_runs_upward_(int edge) const;
  double edge_x_at_(int edge, double y) const;
  double edge_upper_y_(int edge) const;
  void reverse_ring_(int path);
  // Cuts the stretch after u up to v out as a ring of its own.
  void split_loop_(int u, int v);

  Edit_shape& shape_;
  int geometry_;
  Index_multi_dc_list* sorted_;
  bool fix_self_tangency_;
  Edges edges_;
  Treap treap_;
  std::shared_ptr<Ring_orientation_test_comparator> comparator_;
  std::vector<int> new_nodes_;
  double sweep_y_;
  int unknown_rings_ = 0;
  int node_index1_ = -1;
  int node_index2_ = -1;
  int state_index_ = -1;
  int hole_link_index_ = -1;
};

} // namespace Geometry
} // namespace Wexo_ostrel
