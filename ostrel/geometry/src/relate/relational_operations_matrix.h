// Whether two geometries stand in a DE-9IM relation given as a nine-character
// string (cells II, IB, IE, BI, BB, BE, EI, EB, EE; characters "*", "T",
// "F", "0", "1", "2"). Pairs with lines or areas, and two multipoints, are
// decided by one walk over the topology graph of both inputs that stops as
// soon as every requested cell is settled, unless an accelerated input's
// raster or one sweep over the two boundaries (apart, or crossing cleanly)
// settles them first; a single point is decided by point tests alone. Cells the dimensions decide
// are never walked for, and
// "*" cells are never computed. Relate gets only the truth of the string;
// the named predicates read the cells they asked for.
#pragma once

#include "topology/topo_graph.h"

#include "geometry/point_2d.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geometry {

class Geometry;
class Multi_path;
class Multi_point;
class Point;
class Polygon;
class Polyline;
class Progress_tracker;
class Spatial_reference;

class Relational_operations_matrix {
public:
  // Answers one of the named relations (values below) for the unconverted
  // inputs; the relate operator passes the named predicates here.
  using Predefined_relation_fn = bool (*)(const Geometry& a, const Geometry& b,
                                          const std::shared_ptr<Spatial_reference>& sr,
                                          int relation, Progress_tracker* progress);
  enum Relation : int {
    relation_none = 0,
    relation_contains = 1,
    relation_within = 2,
    relation_equals = 3,
    relation_disjoint = 4,
    relation_touches = 8,
    relation_crosses = 16,
    relation_overlaps = 32
  };

  // Invalid_call_exception (empty message) for a string of a length other
  // than 9 or with another character. A string that names a relation goes to
  // predefined when one is given; everything else is computed here. Type
  // pairs outside points, multipoints, lines and areas give false.
  static bool relate(const Geometry& a, const Geometry& b,
                     const std::shared_ptr<Spatial_reference>& sr, const std::string& scl,
                     Progress_tracker* progress, Predefined_relation_fn predefined = nullptr);

  // The cells of two geometries of the table above (either order), each -1
  // (the parts do not meet) or the dimension of their meeting, as relate
  // settles them for the string `wanted`: a "T" or "F" cell only tells empty
  // (-1) from met (0 or more, not always the full dimension), a digit cell
  // holds the full dimension, a "*" cell is not asked for (-2, or what a
  // fill wrote). The work ends early once an "F" cell is met, leaving the
  // unsettled cells at -2. An empty operand has F rows (or columns).
  // False (every cell -2) for types outside the table.
  static bool compute_cells(const Geometry& a, const Geometry& b, double tolerance,
                            const std::string& wanted, Progress_tracker* progress, int cells[9]);

  // All nine cells of a polygon and a point from one point-in-polygon test:
  // the form the named predicates use against many single points.
  static void polygon_point_cells(const Polygon& a, const Point_2D& p, double tolerance,
                                  int cells[9]);

  // The pair functions, with the tolerance already derived; the first
  // geometry is the one of higher type.
  static bool polygon_relate_polygon_(const Polygon& a, const Polygon& b, double tolerance,
                                      const std::string& scl, Progress_tracker* progress);
  static bool polygon_relate_polyline_(const Polygon& a, const Polyline& b, double tolerance,
                                       const std::string& scl, Progress_tracker* progress);
  static bool polygon_relate_multi_point_(const Polygon& a, const Multi_point& b, double tolerance,
                                          const std::string& scl, Progress_tracker* progress);
  static bool polygon_relate_point_(const Polygon& a, const Point& b, double tolerance,
                                    const std::string& scl, Progress_tracker* progress);
  static bool polyline_relate_polyline_(const Polyline& a, const Polyline& b, double tolerance,
                                        const std::string& scl, Progress_tracker* progress);
  static bool polyline_relate_multi_point_(const Polyline& a, const Multi_point& b,
                                           double tolerance, const std::string& scl,
                                           Progress_tracker* progress);
  static bool polyline_relate_point_(const Polyline& a, const Point& b, double tolerance,
                                     const std::string& scl, Progress_tracker* progress);
  static bool multi_point_relate_multi_point_(const Multi_point& a, const Multi_point& b,
                                              double tolerance, const std::string& scl,
                                              Progress_tracker* progress);
  static bool multi_point_relate_point_(const Multi_point& a, const Point& b, double tolerance,
                                        const std::string& scl, Progress_tracker* progress);
  static bool point_relate_point_(const Point& a, const Point& b, double tolerance,
                                  const std::string& scl, Progress_tracker* progress);

  // The named relation that the string is for these dimensions (0: none).
  static int get_predefined_relation_(const std::string& scl, int dim_a, int dim_b);
  // The string with A and B exchanged.
  static std::string get_transpose_matrix_(const std::string& scl);
  // A segment as a one-path polyline; an envelope as a point, its diagonal
  // line or a polygon, by how its sides compare with the tolerance; anything
  // else itself.
  static std::shared_ptr<Geometry> convert_geometry_(const std::shared_ptr<Geometry>& geometry,
                                                     double tolerance);
  // Counts in cluster_index, for each cluster of the line, the path ends
  // that fall on it (0 for its other clusters): odd means boundary.
  static void mark_cluster_end_points_(int geometry, Topo_graph& graph, int cluster_index);

private:
  enum Cell { ii = 0, ib, ie, bi, bb, be, ei, eb, ee };
  enum Pair_kind { area_area, area_line, line_line, area_point, line_point, point_point };
  using Rule_set = bool (Relational_operations_matrix::*)(int element, int id_a, int id_b);

  Relational_operations_matrix() = default;

  // Fills the cells of the string for a pair in table order (the first of
  // the higher type); the string is set.
  void evaluate_(const Geometry& a, const Geometry& b, double tolerance,
                 Progress_tracker* progress);
  // compute_cells, and with holds whether the string matches the cells.
  static bool run_(const Geometry& a, const Geometry& b, double tolerance,
                   const std::string& wanted, Progress_tracker* progress, int cells[9],
                   bool* holds);
  // A fresh matrix for the string, evaluate_ and the comparison.
  static bool decide_(const Geometry& a, const Geometry& b, double tolerance,
                      const std::string& scl, Progress_tracker* progress);
  void polygon_point_cells_(const Polygon& a, const Point& b, double tolerance);
  void polyline_point_cells_(const Polyline& a, const Point& b, double tolerance,
                             Progress_tracker* progress);
  void multi_point_point_cells_(const Multi_point& a, const Point& b, double tolerance);
  void point_point_cells_(const Point& a, const Point& b, double tolerance);
  // Empty operands: the rows (columns) of the empty one are all F.
  void empty_cells_(const Geometry& a, const Geometry& b, Progress_tracker* progress);

  void reset_matrix_();
  void set_predicates_(const std::string& scl);
  void set_pair_predicates_(Pair_kind kind);
  void pre_settle_(Cell cell, int value);
  void transpose_matrix_();
  bool is_predicate_known_(int cell, int max_dim);
  bool relation_compare_() const;

  // The fills that answer without a graph; they write whether performed or
  // not.
  void disjoint_fill_(Pair_kind kind, const Geometry& a, const Geometry& b);
  void contains_fill_(Pair_kind kind, const Geometry& b);

  // Settles the pair's cells, then builds the graph of a and b (cracked,
  // clustered, polygons simplified) and walks it, unless the envelopes are
  // apart (the disjoint fill then stands).
  void graph_pair_(Pair_kind kind, const Geometry& a, const Geometry& b, double tolerance,
                   Progress_tracker* progress);
  // Cells from how the two boundaries meet (one segment sweep): apart, each
  // path lies inside or outside the other input; crossing cleanly, all but
  // BB are at their highest. True when the graph is no longer needed.
  bool settle_from_boundaries_(Pair_kind kind, const Geometry& a, const Geometry& b,
                               double tolerance);
  bool apart_boundaries_fill_(Pair_kind kind, const Multi_path& a, const Multi_path& b,
                              double tolerance);
  // Settles what can be settled; true when every performed cell is, or an
  // "F" cell has met.
  bool all_settled_();
  void compute_matrix_topo_graph_half_edges_(int geometry_a, int geometry_b);
  void compute_matrix_topo_graph_clusters_(int geometry_a, int geometry_b);
  void set_remaining_predicates_to_false_();

  bool area_area_predicates_(int half_edge, int id_a, int id_b);
  bool area_line_predicates_(int half_edge, int id_a, int id_b);
  bool line_line_predicates_(int half_edge, int id_a, int id_b);
  bool area_point_predicates_(int cluster, int id_a, int id_b);
  bool line_point_predicates_(int cluster, int id_a, int id_b);
  bool point_point_predicates_(int cluster, int id_a, int id_b);

  // Raises the cell to value (never lowers it).
  void raise_(int cell, int value)
  {
    if (m_matrix[cell] < value)
      m_matrix[cell] = value;
  }
  int face_parentage_(int half_edge) const;
  // The other half-edge that ends where half_edge ends has not been walked.
  bool is_end_fresh_(int half_edge) const;
  int end_count_(int cluster, int index) const;

  Rule_set m_rules = nullptr;
  // Made only for the pairs that need a graph; the point pairs never do.
  std::unique_ptr<Topo_graph> m_topo_graph;
  int m_matrix[9] = {-2, -2, -2, -2, -2, -2, -2, -2, -2};
  bool m_perform[9] = {};
  std::string m_scl;
  int m_cluster_index_a = -1;
  int m_cluster_index_b = -1;
  int m_visited_index = -1;
  // An "F" cell has met: the string can no longer hold.
  bool m_failed = false;
};

} // namespace Geometry
} // namespace Wexo_ostrel
