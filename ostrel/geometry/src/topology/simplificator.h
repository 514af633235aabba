// Makes one polygon of a cracked and clustered edit shape simple under the
// even-odd rule by working on its vertex links directly: at every point where
// vertices coincide it removes spikes, cancels coincident segment pairs and
// turns crossing paths into touching ones; the ring orientation fixer then
// orients the rings and puts holes after their shells.
#pragma once

#include "topology/edit_shape.h"
#include "index/index_multi_dc_list.h"

#include <unordered_set>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Simplificator {
public:
  // Returns whether the geometry changed. The third argument is not used.
  static bool execute(Edit_shape& shape, int geometry, int known_simple_result,
                      bool fix_self_tangency);
  // Every polygon of the shape, in shape order: how the overlay and the
  // relation matrix settle their input areas once cracking has put every
  // crossing on a vertex.
  static void execute_on_polygons(Edit_shape& shape, int known_simple_result,
                                  bool fix_self_tangency);

private:
  Simplificator(Edit_shape& shape, int geometry, bool fix_self_tangency);

  bool simplify_();
  // Settles a geometry whose vertices all lie at distinct points without
  // sorting them: false when it cannot, and nothing has changed then.
  bool settle_distinct_rings_(bool& changed);
  enum class Bunch { unchanged, changed, unordered };
  // Unordered: the edges at the bunch point cannot be ordered by angle and
  // their crossings cannot be settled; the geometry is to be emptied.
  Bunch process_bunch_();
  // True when it relinked; stops early, with unsettled_ set, at a merge it
  // cannot make.
  bool process_cross_overs_();
  int compare_angles_(int edge1, int edge2) const;
  int detect_and_resolve_cross_over_(bool d1, bool d2, int b1, int a1, int c1, int b2, int a2,
                                     int c2);
  bool resolve_overlap_(bool d1, bool d2, int a1, int b1, int a2, int b2);
  // True, with unsettled_ set, when the vertex is a removed one whose
  // record no longer gives a row of the shape.
  bool row_gone_(int vertex);
  bool remove_spike_(int vertex);
  bool cleanup_spikes_();
  void fix_orphan_vertices_();
  // Removes every path of the geometry.
  void clear_geometry_();
  // Frees the vertices still in the sorted list that are not among those
  // already removed, without relinking any, then every path record.
  void clear_sorted_vertices_(const std::unordered_set<int>& removed);
  bool get_direction_(int centre, int far) const { return shape_.get_prev_vertex(centre) != far; }
  int get_next_edge_index_(int i) const;
  int get_prev_edge_index_(int i) const;
  void remove_angle_sort_info_(int far_vertex);
  void before_remove_vertex_(int vertex);
  void remove_vertex_(int vertex);
  // An edge at the bunch point as the cross-over steps see it: its centre
  // vertex, far vertex, the centre's other neighbour, and whether the edge
  // leaves the centre.
  struct Bunch_edge {
    int centre;
    int far;
    int other;
    bool leaves;
  };
  Bunch_edge edge_at_(int position) const;
  // The neighbour of a far vertex that lies at the bunch point.
  int centre_of_(int far_vertex) const;
  // Relinking vertices (next(x) = y, prev(y) = x); the edit shape has no
  // such operation yet.
  void link_(int x, int y);
  // u takes its data to the coincident w and leaves the shape.
  void merge_vertex_(int u, int w);

  static constexpr int collecting_marker = static_cast<int>(0xDEADBEEF);

  Edit_shape& shape_;
  int geometry_;
  bool fix_self_tangency_;
  Index_multi_dc_list sorted_;
  int list_ = -1;
  int node_index_ = -1;
  int angle_index_ = -1;
  int bunch_first_ = -1;
  int bunch_end_ = -1;
  Point_2D bunch_point_;
  bool unsettled_ = false; // a merge into a vertex with no row was refused
  std::vector<int> far_;
  std::vector<int> centre_;
  std::vector<int> order_;
};

} // namespace Geometry
} // namespace Wexo_ostrel
