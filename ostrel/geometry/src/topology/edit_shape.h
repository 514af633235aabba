// An editable store of several geometries for the planar topology code.
// Cracking, clustering, the topology graph and the overlays move, split,
// insert and remove vertices by int handle here instead of rebuilding
// multipaths, attach their own per-record data in user-index columns, and
// finally read geometries back.
//
// Vertices, paths and geometries are records of three int pools linked by
// handles (-1: none). The vertices of an open path form a list ended by -1 at
// both ends, those of a closed path a circular list. Each vertex designates a
// storage row holding its coordinates, attributes, weight and user indices;
// coordinates are read by row, so storage growth never invalidates a vertex.
//
// Curves (elliptic arcs, Beziers) are kept per storage row: the entry of a
// row is the curve from that vertex to the next, null for a straight line.
// The curve store only exists once a curve has been stored, so shapes of
// straight segments pay one null test per edit and nothing per vertex.
#pragma once

#include "index/bucket_sort.h"
#include "index/strided_index_type_collection.h"
#include "topology/user_index_columns.h"

#include "geometry/dynamic_array.h"
#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"
#include "geometry/line.h"
#include "geometry/point.h"
#include "geometry/point_2d.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path;
class Multi_point;
class Segment;
class Segment_intersector;
class Transformation_2D;

class Edit_shape {
public:
  class Vertex_iterator {
  public:
    // An iterator that resumes at vertex of path in geometry: the first call
    // of next returns vertex, and the path counts as gone round when the walk
    // comes back to first_vertex. count is how many of the path's vertices
    // were returned before vertex.
    static Vertex_iterator create(const Edit_shape* shape, int geometry, int path, int vertex,
                                  int first_vertex, int count, bool only_multipaths);
    // A copy stands at the same vertex and returns it again first.
    Vertex_iterator(const Vertex_iterator& other);
    Vertex_iterator& operator=(const Vertex_iterator& other);

    // The first call returns the starting vertex; -1 when all are visited.
    int next();
    int current_geometry() const { return m_geometry; }
    int current_path() const { return m_path; }
    // The vertices of the current path returned so far.
    int current_count() const { return m_count; }

  private:
    friend class Edit_shape;
    Vertex_iterator(const Edit_shape* shape, bool only_multipaths);
    bool move_to_next_path_();
    void rearm_from_(const Vertex_iterator& other);

    const Edit_shape* m_shape;
    int m_geometry = -1;
    int m_path = -1;
    int m_vertex = -1;
    int m_first_vertex = -1;
    int m_count = 0;
    bool m_b_first = true;
    bool m_b_only_multipaths;
  };

  Edit_shape();
  ~Edit_shape();
  Edit_shape(const Edit_shape&) = delete;
  Edit_shape& operator=(const Edit_shape&) = delete;

  // Construction and filling.
  int create_geometry(Geometry::Geometry_type type, const Vertex_description* d = nullptr);
  // Polylines, polygons, multipoints and envelopes (as one ring); anything
  // else is an invalid argument.
  int add_geometry(const Geometry& geometry);
  void append_geometry(int geometry, const Geometry& source);
  // Only the points of a multipoint inside the closed envelope are taken;
  // multipaths are taken whole (the envelope only lets a caller skip far
  // parts, which needs the source's quad tree).
  int add_geometry(const Geometry& geometry, const Envelope_2D& envelope);
  int add_path_from_multi_path(const Multi_path& source, int path, bool as_polygon);
  int add_point(int path, const Point& point);
  int add_vertex(int path, int vertex);

  // Reading back: a new geometry of the record's type.
  std::shared_ptr<Geometry> get_geometry(int geometry) const;
  Envelope_2D get_envelope_2D() const;

  // Navigation.
  int get_first_geometry() const { return m_first_geometry; }
  int get_last_geometry() const { return m_last_geometry; }
  int get_next_geometry(int g) const { return m_geometries.get_field(g, g_next); }
  int get_prev_geometry(int g) const { return m_geometries.get_field(g, g_prev); }
  int get_geometry_type(int g) const { return m_geometries.get_field(g, g_type); }
  int get_first_path(int g) const { return m_geometries.get_field(g, g_first_path); }
  int get_last_path(int g) const { return m_geometries.get_field(g, g_last_path); }
  int get_path_count(int g) const { return m_geometries.get_field(g, g_path_count); }
  int get_point_count(int g) const { return m_geometries.get_field(g, g_vertex_count); }
  int get_geometry_count() const { return m_geometries.size(); }
  int get_total_point_count() const { return m_vertices.size(); }
  int get_total_path_count() const { return m_paths.size(); }
  int get_next_path(int p) const { return m_paths.get_field(p, p_next); }
  int get_prev_path(int p) const { return m_paths.get_field(p, p_prev); }
  int get_first_vertex(int p) const { return m_paths.get_field(p, p_first); }
  int get_last_vertex(int p) const { return m_paths.get_field(p, p_last); }
  int get_path_size(int p) const { return m_paths.get_field(p, p_count); }
  int get_geometry_from_path(int p) const { return m_paths.get_field(p, p_geometry); }
  bool is_closed_path(int p) const { return (m_paths.get_field(p, p_flags) & path_closed) != 0; }
  bool is_exterior_path(int p) const
  {
    return (m_paths.get_field(p, p_flags) & path_exterior) != 0;
  }
  void set_exterior_path(int p, bool exterior);
  int get_next_vertex(int v) const { return m_vertices.get_field(v, v_next); }
  int get_prev_vertex(int v) const { return m_vertices.get_field(v, v_prev); }
  int get_path_from_vertex(int v) const { return m_vertices.get_field(v, v_path); }
  int get_geometry_from_vertex(int v) const
  {
    return get_geometry_from_path(get_path_from_vertex(v));
  }
  int get_vertex_index(int v) const { return m_vertices.get_field(v, v_row); }
  int get_path_index(int p) const { return m_paths.element_to_index(p); }
  int get_geometry_index(int g) const { return m_geometries.element_to_index(g); }

  const Point_2D& get_xy(int v) const
  {
    return m_xy[static_cast<std::size_t>(get_vertex_index(v))];
  }
  void get_xy(int v, Point_2D& out) const { out = get_xy(v); }
  double get_y(int v) const { return get_xy(v).y; }
  void query_point(int v, Point& out) const;
  double get_attribute_as_dbl(Vertex_description::Semantics s, int v, int ordinate) const;
  void set_attribute(Vertex_description::Semantics s, int v, int ordinate, double value);
  const Vertex_description* get_vertex_description() const { return m_description; }
  bool has_attributes() const { return m_attributes != nullptr; }
  // The curve from the vertex to its next vertex; null for a straight line.
  std::shared_ptr<Segment> get_segment(int v) const
  {
    return m_curves == nullptr ? nullptr
                               : (*m_curves)[static_cast<std::size_t>(get_vertex_index(v))];
  }
  // True when some vertex has a curve. The code that handles straight
  // segments only (cracking, clustering, the topology graph, the sweeps)
  // raises the not-implemented exception for such shapes through
  // check_no_curves_ instead of taking the curves for their chords.
  bool has_curves() const;
  void check_no_curves_() const;
  bool has_point_features() const;
  Vertex_iterator query_vertex_iterator(bool only_multipaths = false) const
  {
    return Vertex_iterator(this, only_multipaths);
  }

  // User-index columns (default -1) and weights (default 1).
  int create_user_index();
  void remove_user_index(int index);
  int get_user_index(int v, int index) const;
  void set_user_index(int v, int index, int value);
  int create_path_user_index();
  void remove_path_user_index(int index);
  int get_path_user_index(int p, int index) const;
  void set_path_user_index(int p, int index, int value);
  int create_geometry_user_index();
  void remove_geometry_user_index(int index);
  int get_geometry_user_index(int g, int index) const;
  void set_geometry_user_index(int g, int index, int value);
  double get_weight(int v) const;
  void set_weight(int v, double w);

  // Paths and geometries.
  int insert_path(int geometry, int before_path);
  int insert_closed_path_(int geometry, int first_vertex, int preferred_first, bool& found);
  void move_path(int geometry, int before_path, int path);
  int remove_path(int path);
  void clear_path(int path);
  void remove_path_only_(int path);
  // Every path record of the geometry, without walking vertices: for a
  // caller that removed the vertices itself and whose records may no longer
  // agree with the vertices' cycles.
  void remove_path_records_(int geometry);
  // A vertex of the geometry freed without relinking its neighbours or
  // touching its path record: for a caller that empties the geometry and
  // whose links may lead to vertices already gone.
  void drop_vertex_record_(int vertex, int geometry);
  int remove_geometry(int geometry);
  // Every path of every geometry; the geometries stay, empty.
  void remove_all_paths();
  void set_closed_path(int path, bool closed);
  void close_all_paths(int geometry);
  void reverse_ring_internal_(int vertex);
  // Relinking, for the steps that cut and join rings: next(from) = to and
  // prev(to) = from. The path records (first and last vertex, size, the
  // vertices' path) are the caller's to bring up to date with the setters
  // below, or all at once with recount_paths_.
  void link_vertices_(int from, int to);
  void set_first_vertex_(int path, int vertex);
  void set_last_vertex_(int path, int vertex);
  void set_path_size_(int path, int count);
  // Gives every vertex of the cycle through first the path, and the path
  // that cycle (first, last, size); returns the size.
  int assign_cycle_to_path_(int path, int first);
  // The geometry's path and vertex counts from its path records.
  void recount_paths_(int geometry);
  bool ring_parentage_check_internal_(int v1, int v2) const;

  // Vertices. Each inserted vertex gets a fresh row (at the origin without
  // a point).
  int insert_vertex_(int path, int before_vertex, const Point* point);
  int remove_vertex(int vertex, bool keep_predecessor_curve);
  int remove_vertex_internal_(int vertex, bool keep_predecessor_curve);
  void set_xy(int vertex, double x, double y);
  void set_xy(int vertex, const Point_2D& p) { set_xy(vertex, p.x, p.y); }
  void set_point(int vertex, const Point& p);
  void transfer_all_data_to_the_vertex(int from, int to);
  // Inserts a vertex at each t strictly between 0 and 1 (ascending).
  int split_segment(int vertex, const double* t, int count);
  // Inserts a vertex at xy between vertex and its successor, attributes
  // interpolated at t along the segment.
  int insert_vertex_on_segment_(int vertex, double t, const Point_2D& xy);
  // Splits the segment at vertex into the intersector's result pieces of the
  // input index; forward when the pieces run along the path.
  void split_segment(int vertex, Segment_intersector& intersector, int input, bool forward);

  // Queries.
  bool is_equal_xy(int v1, int v2) const { return get_xy(v1) == get_xy(v2); }
  bool is_equal_xy(int v, const Point_2D& p) const { return get_xy(v) == p; }
  int compare_vertices_simple_x_(int v1, int v2) const;
  int get_min_path_vertex_y(int path) const;
  // The segment from the vertex to the next; false at the end of an open
  // path. Inline: the crackers' sweeps load a segment per comparison.
  bool query_line_connector(int vertex, Line& line) const
  {
    const int next = get_next_vertex(vertex);
    if (next == -1)
      return false;
    line.set_start_xy(get_xy(vertex));
    line.set_end_xy(get_xy(next));
    return true;
  }
  // Clockwise rings are positive; cached until the path's vertices change.
  double get_ring_area(int path);
  double calculate_sub_length_2D(int path, int from_vertex, int to_vertex) const;
  void interpolate_attributes_for_closed_path(int path, int from_vertex, int to_vertex);
  bool has_degenerate_segments(double tolerance) const;
  // 0 nothing met, 1 a close pair at a non-zero distance or a degenerate
  // path with vertices removed, -1 only coincident pairs or empty leftovers.
  int filter_close_points(double tolerance, bool remove_degenerate_paths);
  void apply_transformation(const Transformation_2D& t);

  // Sorting vertex handles by y, then x (then the path handle).
  void sort_vertices_simple_by_y_(Dynamic_array<int, 10>& vertices, int begin, int end);
  void sort_vertices_simple_by_y_helper_(Dynamic_array<int, 10>& vertices, int begin,
                                         int end) const;
  void sort_vertices_simple_by_x_(Dynamic_array<int, 10>& vertices, int begin, int end) const;
  // Every vertex of the listed geometries (all when null), by y, then x.
  void sort_vertices_simple_by_y_heap_merge(Dynamic_array<int, 10>& out,
                                            const Dynamic_array<int, 10>* geometries);

  // Stores the curve of a storage row (null: a straight line). The store is
  // made by the first curve; a null segment without a store changes nothing.
  void set_segment_to_index_(int row, const std::shared_ptr<Segment>& segment);

  int estimate_memory_size() const;
  // Checks the list invariants; throws the internal error when broken.
  void dbg_verify_integrity() const;

private:
  enum { v_row = 0, v_prev = 1, v_next = 2, v_path = 3 };
  enum {
    p_index = 0,
    p_prev = 1,
    p_next = 2,
    p_count = 3,
    p_first = 4,
    p_last = 5,
    p_flags = 6,
    p_geometry = 7
  };
  enum {
    g_prev = 0,
    g_next = 1,
    g_type = 2,
    g_first_path = 3,
    g_last_path = 4,
    g_vertex_count = 5,
    g_path_count = 6,
    g_index = 7
  };
  enum { path_closed = 1, path_exterior = 2, path_area_cached = 4 };

  void append_multi_path_(int geometry, const Multi_path& source, int only_path);
  void append_multi_point_(int geometry, const Multi_point& source);
  void append_multi_point_(int geometry, const Multi_point& source, const Envelope_2D& envelope);
  void merge_description_(const Vertex_description* d);
  // Appends the rows of source vertices from..to; returns the first row.
  int append_rows_(const Geometry& source, int from, int to);
  int new_row_();
  int new_vertex_(int row);
  int insert_vertex_row_(int path, int before_vertex, int row);
  int new_path_(int geometry);
  void link_path_(int geometry, int before_path, int path);
  void unlink_path_(int path);
  void invalidate_area_(int path)
  {
    m_paths.set_field(path, p_flags, m_paths.get_field(path, p_flags) & ~path_area_cached);
  }
  void set_path_field_(int p, int f, int v) { m_paths.set_field(p, f, v); }
  void set_geometry_field_(int g, int f, int v) { m_geometries.set_field(g, f, v); }
  void add_geometry_counts_(int g, int paths, int vertices);
  void interpolate_row_(int row, int row_a, int row_b, double t);
  void write_point_to_row_(int row, const Point& p);
  double segment_length_(int vertex) const;
  // The curve of a vertex, or null; without a store always null.
  Segment* curve_(int vertex) const
  {
    return m_curves == nullptr
               ? nullptr
               : (*m_curves)[static_cast<std::size_t>(get_vertex_index(vertex))].get();
  }
  void set_curve_(int vertex, const std::shared_ptr<Segment>& curve)
  {
    set_segment_to_index_(get_vertex_index(vertex), curve);
  }
  // Copies the curves of the source's vertices from..to to the rows
  // base + from .. base + to (straight entries stay null).
  void copy_source_curves_(const Multi_path& source, int from, int to, int base);
  // Writes the stored curves of the geometry's paths into the multipath
  // read back from it, vertex for vertex.
  void write_curves_(int geometry, Multi_path& out) const;
  // Cuts the curve of vertex at the ascending parameters of the inserted
  // vertices (first .. the vertex before next), moving them onto it.
  int split_curve_(int vertex, const Segment& curve, const double* t, int count, int next);
  // After a vertex moved: its curve starts and its predecessor's ends there.
  void move_curve_ends_(int vertex);

  Strided_index_type_collection m_vertices{4};
  Strided_index_type_collection m_paths{8};
  Strided_index_type_collection m_geometries{8};
  int m_first_geometry = -1;
  int m_last_geometry = -1;

  // Storage rows: x and y here; other attributes, when the description has
  // any, at the same row in m_attributes.
  std::vector<Point_2D> m_xy;
  std::unique_ptr<Multi_point> m_attributes;
  const Vertex_description* m_description;
  std::vector<double> m_weights;    // empty until a weight above 1 is set
  std::vector<double> m_ring_areas; // by path index
  // The curves by storage row, absent until the first curve; sized with the
  // rows. (The block array moves its elements as raw bytes, which shared
  // pointers do not allow.)
  std::unique_ptr<std::vector<std::shared_ptr<Segment>>> m_curves;

  User_index_columns m_vertex_indices;
  User_index_columns m_path_indices;
  User_index_columns m_geometry_indices;
  Bucket_sort m_bucket_sort;
};

} // namespace Geometry
} // namespace Wexo_ostrel
