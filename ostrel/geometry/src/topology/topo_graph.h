// The planar graph the overlays and relate work on, built from a cracked and
// clustered edit shape: clusters (distinct points), half-edges (each segment
// as two opposite directed edges) and chains (the cycles that bound faces,
// plus one universe chain for the outside). Every face lies on the right of
// its half-edges, so bounded faces are walked clockwise.
//
// Every record carries a parentage: the bits of the input geometries it
// belongs to. Input geometry i has the bit 1 << i; the bit after the last is
// the universe's. A plane sweep gives every face the geometries whose
// interior holds it: by geometry ids (overlay of several inputs), by the
// even-odd rule or by the winding rule (one self-intersecting polygon).
// Coordinates are compared exactly, never with a tolerance.
#pragma once

#include "topology/edit_shape.h"
#include "index/strided_index_type_collection.h"
#include "topology/user_index_columns.h"

#include "geometry/dynamic_array.h"
#include "geometry/point_2d.h"
#include "geometry/polygon.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Segment_buffer;
class Treap;

class Topo_graph {
public:
  enum Enum_input_mode : int {
    enum_input_mode_build_graph = 0,
    enum_input_mode_simplify_alternate = 1,
    enum_input_mode_simplify_winding = 2
  };

  Topo_graph() = default;
  ~Topo_graph();
  Topo_graph(const Topo_graph&) = delete;
  Topo_graph& operator=(const Topo_graph&) = delete;

  // Mode 0 over every geometry of the shape; with sweep, faces get their
  // parentage.
  void set_edit_shape(std::shared_ptr<Edit_shape> shape, Progress_tracker* tracker,
                      bool sweep = true);
  // One geometry under the even-odd rule (the sweep runs for a polygon).
  void set_and_simplify_edit_shape_alternate(std::shared_ptr<Edit_shape> shape, int geometry,
                                             Progress_tracker* tracker);
  // One geometry under the winding rule: a face is inside exactly when its
  // winding number is not zero.
  void set_and_simplify_edit_shape_winding(std::shared_ptr<Edit_shape> shape, int geometry,
                                           Progress_tracker* tracker);
  // Detaches the shape, removes the graph's columns from it and empties the
  // graph.
  void remove_shape();

  Edit_shape* get_shape() const { return m_shape.get(); }
  int get_geometry_id(int geometry) const;
  int get_universe_geometry_id() const { return m_universe_id; }

  // Clusters, in order of increasing y, then x.
  int get_first_cluster() const { return m_first_cluster; }
  int get_next_cluster(int c) const { return m_clusters.get_field(c, c_next); }
  int get_prev_cluster(int c) const { return m_clusters.get_field(c, c_prev); }
  int get_cluster_count() const { return m_clusters.size(); }
  int get_cluster_half_edge(int c) const { return m_clusters.get_field(c, c_half_edge); }
  int get_cluster_parentage(int c) const { return m_clusters.get_field(c, c_parentage); }
  int get_cluster_chain(int c) const { return m_clusters.get_field(c, c_chain); }
  // The cluster's edit-shape vertices: walk with get_next_cluster_vertex_iterator.
  int get_cluster_vertex_iterator(int c) const { return m_clusters.get_field(c, c_vertices); }
  int get_next_cluster_vertex_iterator(int it) const { return m_vertex_nodes.get_field(it, 1); }
  int get_vertex_from_vertex_iterator(int it) const { return m_vertex_nodes.get_field(it, 0); }
  int get_cluster_from_vertex(int vertex) const
  {
    return m_shape->get_user_index(vertex, m_cluster_index);
  }
  // -1 unless the vertex's segment was merged with a coincident one.
  int get_half_edge_from_vertex(int vertex) const
  {
    return m_shape->get_user_index(vertex, m_half_edge_index);
  }
  void get_xy(int c, Point_2D& out) const { out = xy_(c); }
  Point_2D get_xy(int c) const { return xy_(c); }

  // Half-edges.
  int get_half_edge_origin(int e) const { return m_half_edges.get_field(e, h_origin); }
  int get_half_edge_to(int e) const { return get_half_edge_origin(get_half_edge_twin(e)); }
  int get_half_edge_twin(int e) const { return m_half_edges.get_field(e, h_twin); }
  int get_half_edge_next(int e) const { return m_half_edges.get_field(e, h_next); }
  int get_half_edge_prev(int e) const { return m_half_edges.get_field(e, h_prev); }
  int get_half_edge_chain(int e) const { return m_half_edges.get_field(e, h_chain); }
  int get_half_edge_parentage(int e) const
  {
    return m_half_edges.get_field(e, h_parentage) & 0x7FFFFFFF;
  }
  bool is_half_edge_from_polygon(int e) const
  {
    return (static_cast<unsigned>(m_half_edges.get_field(e, h_parentage)) & 0x80000000u) != 0;
  }
  int get_half_edge_vertex_iterator(int e) const { return m_half_edges.get_field(e, h_vertices); }
  Point_2D get_half_edge_from_xy(int e) const { return xy_(get_half_edge_origin(e)); }
  Point_2D get_half_edge_to_xy(int e) const { return xy_(get_half_edge_to(e)); }
  void query_segment_xy(int e, Segment_buffer& buffer) const;
  int get_half_edge_connector(int from, int to) const;
  int get_half_edge_count() const { return m_half_edges.size(); }

  // Chains.
  int get_first_chain() const { return m_first_chain; }
  int get_next_chain(int chain) const { return m_chains.get_field(chain, ch_next); }
  int get_universe_chain() const { return m_universe_chain; }
  int get_chain_half_edge(int chain) const { return m_chains.get_field(chain, ch_half_edge); }
  int get_chain_parentage(int chain) const { return m_chains.get_field(chain, ch_parentage); }
  int get_chain_parent(int chain) const { return m_chains.get_field(chain, ch_parent); }
  int get_chain_first_island(int chain) const { return m_chains.get_field(chain, ch_first_island); }
  int get_chain_next_island(int chain) const { return m_chains.get_field(chain, ch_next_island); }
  double get_chain_area(int chain);
  double get_chain_perimeter(int chain);
  // The chain's half-edge whose origin is highest (largest y, then largest
  // x); the first such one along the chain when the chain passes a cluster
  // twice, -1 for a chain without half-edges.
  int get_chain_topmost_edge_(int chain) const;

  // Membership questions of the overlays, for a mask of geometry ids.
  bool does_half_edge_belong_to_a_polygon_interioir(int e, int mask) const;
  bool does_half_edge_belong_to_a_polygon_exterior(int e, int mask) const;
  bool does_half_edge_belong_to_a_polygon_boundary(int e, int mask) const;
  bool does_half_edge_belong_to_a_polyline_interioir(int e, int mask) const;
  bool does_half_edge_belong_to_a_polyline_exterior(int e, int mask) const;
  bool does_cluster_belong_to_a_polygon_boundary(int c, int mask) const;
  bool does_cluster_belong_to_a_polygon_interioir(int c, int mask) const;
  bool does_cluster_belong_to_a_polygon_exterior(int c, int mask) const;

  // Appends the chain's ring (vertices of the given geometry where a cluster
  // holds one, -1: any) to the polygon.
  void extract_polygon_path_from_chain(Polygon& polygon, int chain, int geometry) const;
  // The chain's ring followed by the ring of each of its islands.
  std::shared_ptr<Polygon> extract_polygon_from_chain_and_islands(int chain, int geometry) const;

  // User-index columns (default -1) of clusters, half-edges and chains.
  int create_user_index_for_clusters() { return m_cluster_indices.create(); }
  int create_user_index_for_half_edges() { return m_edge_indices.create(); }
  int create_user_index_for_chains() { return m_chain_indices.create(); }
  void delete_user_index_for_clusters(int i) { m_cluster_indices.remove(i); }
  void delete_user_index_for_half_edges(int i) { m_edge_indices.remove(i); }
  void delete_user_index_for_chains(int i) { m_chain_indices.remove(i); }
  int get_cluster_user_index(int c, int i) const
  {
    return m_cluster_indices.get(i, m_clusters.element_to_index(c));
  }
  int get_half_edge_user_index(int e, int i) const
  {
    return m_edge_indices.get(i, m_half_edges.element_to_index(e));
  }
  int get_chain_user_index(int ch, int i) const
  {
    return m_chain_indices.get(i, m_chains.element_to_index(ch));
  }
  void set_cluster_user_index(int c, int i, int v)
  {
    m_cluster_indices.set(i, m_clusters.element_to_index(c), v, m_clusters.index_bound());
  }
  void set_half_edge_user_index(int e, int i, int v)
  {
    m_edge_indices.set(i, m_half_edges.element_to_index(e), v, m_half_edges.index_bound());
  }
  void set_chain_user_index(int ch, int i, int v)
  {
    m_chain_indices.set(i, m_chains.element_to_index(ch), v, m_chains.index_bound());
  }

  // Deletes each listed edge pair; the chains on both sides lose their
  // half-edge (the caller rebuilds faces).
  void delete_edges_break_faces_(const Dynamic_array<int, 10>& half_edges);
  // Deletes dangling edges; true when any was deleted.
  bool remove_spikes_();
  // The half-edge that replaces e in its chain; deletes the pair.
  int delete_edge_internal_(int e);

private:
  friend class Topo_graph_sweep;

  enum {
    c_parentage = 0,
    c_half_edge = 1,
    c_prev = 2,
    c_next = 3,
    c_vertex = 4,
    c_chain = 5,
    c_vertices = 6
  };
  enum {
    h_origin = 0,
    h_chain = 1,
    h_parentage = 2,
    h_twin = 3,
    h_prev = 4,
    h_next = 5,
    h_vertices = 6
  };
  enum {
    ch_half_edge = 0,
    ch_parentage = 1,
    ch_parent = 2,
    ch_first_island = 3,
    ch_next_island = 4,
    ch_next = 5,
    ch_prev = 6
  };

  void set_edit_shape_impl_(std::shared_ptr<Edit_shape> shape, Enum_input_mode mode, int geometry,
                            Progress_tracker* tracker, bool sweep);
  void create_clusters_(Dynamic_array<int, 10>& vertices, Progress_tracker* tracker);
  void create_half_edges_(const Dynamic_array<int, 10>& vertices, Enum_input_mode mode);
  void sort_half_edges_by_angle_();
  void build_chains_(Enum_input_mode mode);
  // A chain appended to the chain list.
  int new_chain_();
  // False when some face could not be nested; the parents are then
  // incomplete.
  bool plane_sweep_parentage_(Enum_input_mode mode, Progress_tracker* tracker);
  int compare_edge_angles_(int a, int b) const;
  void update_chain_area_(int chain);
  void update_chain_perimeter_(int chain);
  void set_chain_parent_(int chain, int parent);
  void delete_edge_impl_(int e);
  void clear_vertex_to_half_edge_(int e);

  void set_(Strided_index_type_collection& s, int r, int f, int v) { s.set_field(r, f, v); }
  // Every comparison of the construction and the sweep reads cluster
  // coordinates: they are kept by cluster index rather than fetched through
  // the cluster's vertex each time.
  const Point_2D& xy_(int cluster) const
  {
    return m_cluster_xy[static_cast<std::size_t>(m_clusters.element_to_index(cluster))];
  }
  int he_index_(int e) const { return m_half_edges.element_to_index(e); }
  int chain_index_(int ch) const { return m_chains.element_to_index(ch); }
  // -1, 0 or 1 by y, then x.
  static int compare_points_yx_(const Point_2D& a, const Point_2D& b)
  {
    if (a.y != b.y)
      return a.y < b.y ? -1 : 1;
    if (a.x != b.x)
      return a.x < b.x ? -1 : 1;
    return 0;
  }

  std::shared_ptr<Edit_shape> m_shape;
  Strided_index_type_collection m_clusters{7};
  Strided_index_type_collection m_vertex_nodes{2};
  Strided_index_type_collection m_half_edges{7};
  Strided_index_type_collection m_chains{7};
  int m_first_cluster = -1;
  int m_last_cluster = -1;
  int m_first_chain = -1;
  int m_last_chain = -1;
  int m_universe_chain = -1;
  std::vector<Point_2D> m_cluster_xy;     // by cluster index
  std::vector<double> m_chain_areas;      // by chain index; NaN until computed
  std::vector<double> m_chain_perimeters; // by chain index; NaN until computed
  // Construction data by half-edge index.
  std::vector<int> m_candidate_parentage;
  std::vector<int> m_winding;
  std::vector<int> m_even_odd;
  User_index_columns m_edge_indices;
  User_index_columns m_cluster_indices;
  User_index_columns m_chain_indices;
  int m_geometry_id_index = -1;
  int m_cluster_index = -1;
  int m_half_edge_index = -1;
  int m_universe_id = 0;
  int m_simplified_geometry_id = 0;
};

} // namespace Geometry
} // namespace Wexo_ostrel
