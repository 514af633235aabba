// The overlay engine: two geometries in one edit shape, cracked and
// clustered, with the topology graph over them. A set operation selects the
// faces, edges and clusters of the graph by which inputs they come from and
// writes them back into the shape as a new polygon, polyline or multipoint.
// The static forms take whole geometries, settle the cases that need no
// graph and hand back finished geometries; points and multipoints against
// lines and areas are answered by point tests alone.
#pragma once

#include "topology/edit_shape.h"
#include "topology/topo_graph.h"

#include "geometry/dynamic_array.h"
#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Geometry;
class Geometry_cursor;
class Multi_point;
class Multi_vertex_geometry;
class Point;
class Polygon;
class Progress_tracker;
class Spatial_reference;

class Topological_operations {
public:
  Topological_operations();
  ~Topological_operations();
  Topological_operations(const Topological_operations&) = delete;
  Topological_operations& operator=(const Topological_operations&) = delete;

  // The graph layer: a and b are geometries of the shape the graph was
  // built over; each returns the result's geometry handle in that shape.
  int dissolve(int a, int b);
  int intersection(int a, int b);
  // Handles by dimension: {points, lines, areas}, {points, lines} or
  // {points}.
  std::vector<int> intersection_ex(int a, int b);
  int difference(int a, int b);
  int symmetric_difference(int a, int b);
  int extract_shape(int geometry);
  void set_edit_shape(std::shared_ptr<Edit_shape> shape, Progress_tracker* progress);
  void set_edit_shape_crack_and_cluster(std::shared_ptr<Edit_shape> shape, double tolerance,
                                        Progress_tracker* progress);

  // The geometry layer. Results may be one of the inputs itself.
  static std::shared_ptr<Geometry> dissolve(const std::shared_ptr<Geometry>& a,
                                            const std::shared_ptr<Geometry>& b,
                                            const std::shared_ptr<Spatial_reference>& sr,
                                            Progress_tracker* progress);
  static std::shared_ptr<Geometry> intersection(const std::shared_ptr<Geometry>& a,
                                                const std::shared_ptr<Geometry>& b,
                                                const std::shared_ptr<Spatial_reference>& sr,
                                                Progress_tracker* progress);
  // Three entries indexed by dimension; an entry with nothing is null.
  static std::vector<std::shared_ptr<Geometry>>
  intersection_ex(const std::shared_ptr<Geometry>& a, const std::shared_ptr<Geometry>& b,
                  const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* progress);
  static std::shared_ptr<Geometry> difference(const std::shared_ptr<Geometry>& a,
                                              const std::shared_ptr<Geometry>& b,
                                              const std::shared_ptr<Spatial_reference>& sr,
                                              Progress_tracker* progress);
  static std::shared_ptr<Geometry>
  symmetric_difference(const std::shared_ptr<Geometry>& a, const std::shared_ptr<Geometry>& b,
                       const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* progress);

  // Points and multipoints, with the caller's tolerance.
  static std::shared_ptr<Geometry> intersection(const std::shared_ptr<Point>& a,
                                                const std::shared_ptr<Point>& b, double tolerance);
  static std::shared_ptr<Geometry> difference(const std::shared_ptr<Point>& a,
                                              const std::shared_ptr<Point>& b, double tolerance);
  static std::shared_ptr<Geometry> intersection(const std::shared_ptr<Point>& a,
                                                const std::shared_ptr<Geometry>& b,
                                                double tolerance);
  static std::shared_ptr<Geometry> difference(const std::shared_ptr<Point>& a,
                                              const std::shared_ptr<Geometry>& b, double tolerance);
  static std::shared_ptr<Geometry> intersection(const std::shared_ptr<Multi_point>& a,
                                                const std::shared_ptr<Geometry>& b,
                                                double tolerance);
  static std::shared_ptr<Geometry> difference(const std::shared_ptr<Multi_point>& a,
                                              const std::shared_ptr<Geometry>& b, double tolerance);

  // One geometry made planar through the graph: cracked and clustered
  // within the tolerance, overlaps resolved by the winding rule (winding)
  // or even-odd, and extracted again. sweep uses the cheaper vertical
  // sweep and marks the result only weakly simple. An empty input comes
  // back as a clone.
  static std::shared_ptr<Geometry>
  planar_simplify(const std::shared_ptr<const Multi_vertex_geometry>& g, double tolerance,
                  bool winding, bool sweep, Progress_tracker* progress);
  static std::shared_ptr<Geometry>
  simplify_OGC(const std::shared_ptr<const Multi_vertex_geometry>& g, double tolerance, bool sweep,
               Progress_tracker* progress);
  // Merges count geometries into one by a single planar simplification.
  // Only those of the highest dimension count; polygons are merged under
  // the winding rule with a tolerance from their extent alone, points with
  // the spatial reference's. Fewer than two: Invalid_argument_exception.
  static std::shared_ptr<Geometry> dissolve_dirty(const std::shared_ptr<Geometry>* geometries,
                                                  int count,
                                                  const std::shared_ptr<Spatial_reference>& sr,
                                                  Progress_tracker* progress);
  // The new polygons that the polylines (geometry handle polylines of the
  // shape) close off outside the shape's other geometries, the polygons.
  static std::shared_ptr<Geometry_cursor> auto_complete(const std::shared_ptr<Edit_shape>& shape,
                                                        int polylines, double tolerance,
                                                        Progress_tracker* progress);
  // The graph form of planar_simplify over one geometry of a shape.
  std::shared_ptr<Geometry> planar_simplify(const std::shared_ptr<Edit_shape>& shape, int geometry,
                                            double tolerance, bool winding, bool sweep,
                                            Progress_tracker* progress);

  // Where a whole envelope lies against a polygon when no boundary segment
  // of the polygon comes within the tolerance of it: 1 inside, 0 outside;
  // -1 when the boundary comes that near (or curves make the test loose).
  // Costs one pass over the polygon's vertices, far less than a graph.
  static int envelope_side_of_area_(const Polygon& area, const Envelope_2D& env, double tolerance);

  // An envelope as a polygon, a point as a multipoint, a line as a
  // polyline; anything else itself.
  static std::shared_ptr<Geometry> normalize_input_geometry_(const std::shared_ptr<Geometry>& g);
  // op: '|' union, '&' intersection, '-' difference, '^' symmetric difference.
  static std::shared_ptr<Geometry> normalize_result_(const std::shared_ptr<Geometry>& result,
                                                     const std::shared_ptr<Geometry>& a,
                                                     const std::shared_ptr<Geometry>& b, char op);

  // The extraction of selected parts; the caller sets the mask first.
  // vertex_geometry is -1 or an input whose vertices (with their attributes)
  // are preferred in the output.
  void reset_parentage_mask_(int size);
  void set_good_parentage_(int parentage);
  bool is_good_parentage(int parentage) const
  {
    return parentage >= 0 && parentage < static_cast<int>(m_parentage_mask.size()) &&
           m_parentage_mask[static_cast<std::size_t>(parentage)];
  }
  int topo_operation_polygon_polygon_(int geometry_a, int geometry_b, int vertex_geometry);
  std::vector<int> topo_operation_polygon_polygon_ex_(int geometry_a, int geometry_b,
                                                      int vertex_geometry);
  int topo_operation_polyline_polyline_or_polygon_(int vertex_geometry);
  std::vector<int> topo_operation_polyline_polyline_or_polygon_ex_(int vertex_geometry);
  int topo_operation_multi_point_();

  Topo_graph* get_topo_graph() const { return m_topo_graph.get(); }

private:
  enum Graph_operation { op_dissolve, op_intersection, op_difference, op_symmetric_difference };

  // f (cluster, half-edge) for every half-edge leaving every cluster, in the
  // graph's cluster order, going round each cluster.
  template <class F>
  void for_each_half_edge_(F&& f)
  {
    Topo_graph& g = *m_topo_graph;
    for (int c = g.get_first_cluster(); c != -1; c = g.get_next_cluster(c)) {
      const int first = g.get_cluster_half_edge(c);
      if (first == -1)
        continue;
      int e = first;
      do {
        f(c, e);
        e = g.get_half_edge_next(g.get_half_edge_twin(e));
      } while (e != first);
    }
  }
  void dissolve_common_edges_();
  // The last step of every area extraction, on the new polygon.
  void simplify_output_polygon_(int polygon);
  void topo_operation_polygon_polygon_helper_(int geometry_a, int geometry_b, int output,
                                              int vertex_geometry, int half_edge_index,
                                              int cluster_index);
  void collect_polygon_paths_preserving_from_(int geometry, int output, int half_edge_index,
                                              int cluster_index, int vertex_geometry);
  // Every run of selected edges not taken yet, one path each.
  void extract_lines_(int output, int half_edge_index, int cluster_index, int vertex_geometry);
  void restore_polyline_parts_(int half_edge, int output, int half_edge_index, int cluster_index,
                               int vertex_geometry);
  // The half-edge's length, positive where the selected geometries' paths
  // run along it, negative where they run against it; notes in
  // m_from_edge_for_polylines the edge that leaves a path's first vertex,
  // where a closed run is to start.
  double prevailing_direction_(const Edit_shape& shape, int half_edge);
  // The half-edge that continues a run of selected edges after this one,
  // through a crossroad if need be; -1 when no single one does.
  int next_on_run_(int half_edge) const;
  int get_combined_half_edge_parentage_(int half_edge) const;
  int try_move_through_crossroad_forward_(int half_edge) const;
  int try_move_through_crossroad_backwards_(int half_edge) const;
  int select_vertex_(int cluster, const Edit_shape& shape) const;
  int get_vertex_by_id_(int vertex, int vertex_geometry) const;
  int get_vertex_by_id_impl_(int vertex, int vertex_geometry) const;
  int face_parentage_(int half_edge) const;
  void add_unmarked_clusters_(int multi_point, int cluster_index, int vertex_geometry);
  void set_mask_(int a, int b, const std::vector<int>& parentages);

  // The input that answers a union or symmetric difference by itself (the
  // higher dimension, or the other of an empty one); null when both count.
  static std::shared_ptr<Geometry> one_operand_result_(const std::shared_ptr<Geometry>& a,
                                                       const std::shared_ptr<Geometry>& b, char op);
  // The empty result when the envelopes stay apart by more than 2√2
  // tolerances; null when they come closer.
  static std::shared_ptr<Geometry> apart_for_intersection_(const std::shared_ptr<Geometry>& a,
                                                           const std::shared_ptr<Geometry>& b,
                                                           double tolerance);
  // The dissolve of areas with the stretches of their boundaries that meet
  // nothing stood in by chords, or null when nothing was stood in.
  static std::shared_ptr<Geometry>
  dissolve_areas_by_chords_(const std::shared_ptr<Geometry>* geometries, int count,
                            double tolerance, Progress_tracker* progress);
  std::shared_ptr<Geometry>
  planar_simplify_impl_(const std::shared_ptr<const Multi_vertex_geometry>& g, double tolerance,
                        bool winding, bool sweep, Progress_tracker* progress);
  std::shared_ptr<Geometry_cursor> auto_complete_impl_(const std::shared_ptr<Edit_shape>& shape,
                                                       int polylines, double tolerance,
                                                       Progress_tracker* progress);
  std::shared_ptr<Edit_shape> build_graph_(const std::shared_ptr<Geometry>& a,
                                           const std::shared_ptr<Geometry>& b, double tolerance,
                                           Progress_tracker* progress, int& handle_a,
                                           int& handle_b);
  static std::shared_ptr<Geometry> graph_operation_(const std::shared_ptr<Geometry>& a,
                                                    const std::shared_ptr<Geometry>& b,
                                                    double tolerance, Progress_tracker* progress,
                                                    Graph_operation op, char op_char);
  static std::shared_ptr<Geometry> finish_(const Edit_shape& shape, int handle,
                                           const std::shared_ptr<Geometry>& a,
                                           const std::shared_ptr<Geometry>& b, char op,
                                           double tolerance);
  static std::shared_ptr<Geometry>
  process_point_intersect_or_diff_(const std::shared_ptr<Point>& a,
                                   const std::shared_ptr<Geometry>& b, double tolerance,
                                   bool intersect);
  static std::shared_ptr<Geometry>
  process_multi_point_intersect_or_diff_(const std::shared_ptr<Multi_point>& a,
                                         const std::shared_ptr<Geometry>& b, double tolerance,
                                         bool intersect);

  std::unique_ptr<Topo_graph> m_topo_graph;
  std::shared_ptr<Edit_shape> m_shape;
  std::vector<bool> m_parentage_mask;
  Point_2D m_dummy_pt_1;
  Point_2D m_dummy_pt_2;
  int m_from_edge_for_polylines = -1;
  bool m_ogc_mode = false;

public:
  // Polygon cut: every face inside polygon that the cutter bounds becomes a
  // new polygon of the shape (its outer cycle only), listed in cuts by
  // increasing signed area. With side_index (a geometry user index of the
  // shape, or -1) each cut records 1 when the cutter edges on its boundary
  // all run with the cutter (the cut lies on their right), 2 when all run
  // against it, 3 when both occur.
  void cut(int side_index, int polygon, int cutter, Dynamic_array<int, 10>& cuts);

private:
  void cut_polygon_polyline_(int side_index, int polygon, int cutter, Dynamic_array<int, 10>& cuts);
  // 1 on the half-edges along the cutter in its direction, 2 on their twins.
  void set_half_edge_orientations_(int orientation_index, int cutter);
  void process_polygon_cuts_(int orientation_index, int side_index, int polygon, int cutter);
  void flush_vertices_(int geometry, const Dynamic_array<int, 10>& vertices);
};

} // namespace Geometry
} // namespace Wexo_ostrel
