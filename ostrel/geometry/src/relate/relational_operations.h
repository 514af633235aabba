// Whether one named relation (contains, within, equals, disjoint, touches,
// crosses, overlaps) holds between two geometries within a tolerance.
// Points, envelopes and multipoints are answered by tolerance tests on their
// coordinates. Lines and areas have algorithms per pair of types: rasters of
// accelerated operands first, then point-in-polygon tests, the overlap
// sweeps of linear paths and one walk over the close boundary segments; only
// what those leave open (and inputs with curves) goes to the DE-9IM cells of
// the relation matrix.
#pragma once

#include "geometry/dynamic_array.h"
#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Envelope;
class Geometry;
class Multi_path;
class Multi_point;
class Multi_vertex_geometry;
class Point;
class Polygon;
class Polyline;
class Progress_tracker;
class Spatial_reference;

class Relational_operations {
public:
  enum Relation : int {
    enumRelation_Contains = 1,
    enumRelation_Within = 2,
    enumRelation_Equals = 3,
    enumRelation_Disjoint = 4,
    enumRelation_Touches = 8,
    enumRelation_Crosses = 16,
    enumRelation_Overlaps = 32
  };

  // Dimensions of the nine intersections of interior (0), boundary (1) and
  // exterior (2) of a first geometry with those of a second; -1 where the
  // intersection is empty.
  struct Dimension_matrix {
    int d[3][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
    void raise(int a, int b, int dimension)
    {
      if (d[a][b] < dimension)
        d[a][b] = dimension;
    }
    // The matrix in the usual nine-character form ("F" for empty).
    void to_text(char out[10]) const;
  };

  // Any two geometries; segments count as one-segment polylines. An empty
  // operand is disjoint from everything and in no other relation.
  static bool relate(const Geometry& a, const Geometry& b,
                     const std::shared_ptr<Spatial_reference>& sr, int relation,
                     Progress_tracker* tracker);
  static bool relate(const Point& a, const Point& b, const std::shared_ptr<Spatial_reference>& sr,
                     int relation, Progress_tracker* tracker);
  static bool relate(const Point& a, const Envelope& b,
                     const std::shared_ptr<Spatial_reference>& sr, int relation,
                     Progress_tracker* tracker);
  static bool relate(const Envelope& a, const Envelope& b,
                     const std::shared_ptr<Spatial_reference>& sr, int relation,
                     Progress_tracker* tracker);

  // Contains and within exchanged, other bits unchanged.
  static int reverse_relation(int relation);
  // A polyline every path of which has zero length as the multipoint of its
  // paths' points, one per path; null for anything else. Such a line is
  // only points: it has no one-dimensional part and no boundary, and the
  // relations take it as that multipoint.
  static std::shared_ptr<Multi_point> points_of_zero_length_polyline(const Geometry& g);
  // Whether the relation holds for a matrix of operands of the given
  // dimensions.
  static bool matrix_holds(const Dimension_matrix& m, int dimension_a, int dimension_b,
                           int relation);
  // The matrix of two non-empty geometries, any types; the tolerance as
  // relate would take it.
  static Dimension_matrix compute_matrix(const Geometry& a, const Geometry& b,
                                         const std::shared_ptr<Spatial_reference>& sr,
                                         Progress_tracker* tracker);

  // Points and envelopes.
  static bool point_equals_point_(const Point_2D& a, const Point_2D& b, double tolerance);
  static bool point_disjoint_point_(const Point_2D& a, const Point_2D& b, double tolerance);
  static bool point_contains_point_(const Point_2D& a, const Point_2D& b, double tolerance);
  static bool point_disjoint_envelope_(const Point_2D& p, const Envelope_2D& e, double tolerance);
  static bool point_touches_envelope_(const Point_2D& p, const Envelope_2D& e, double tolerance);
  static bool point_within_envelope_(const Point_2D& p, const Envelope_2D& e, double tolerance);
  static bool point_equals_envelope_(const Point_2D& p, const Envelope_2D& e, double tolerance);
  static bool point_contains_envelope_(const Point_2D& p, const Envelope_2D& e, double tolerance);
  static bool envelope_inf_contains_envelope_(const Envelope_2D& a, const Envelope_2D& b,
                                              double tolerance);
  static bool envelope_contains_envelope_(const Envelope_2D& a, const Envelope_2D& b,
                                          double tolerance);
  static bool envelope_equals_envelope_(const Envelope_2D& a, const Envelope_2D& b,
                                        double tolerance);
  static bool envelope_disjoint_envelope_(const Envelope_2D& a, const Envelope_2D& b,
                                          double tolerance);
  static bool envelope_touches_envelope_(const Envelope_2D& a, const Envelope_2D& b,
                                         double tolerance);
  static bool envelope_overlaps_envelope_(const Envelope_2D& a, const Envelope_2D& b,
                                          double tolerance);
  static bool envelope_crosses_envelope_(const Envelope_2D& a, const Envelope_2D& b,
                                         double tolerance);
  static bool interior_env_exterior_env_(const Envelope_2D& a, const Envelope_2D& b,
                                         double tolerance);

  // Multipoints against points, envelopes and multipoints.
  static bool multi_point_relate_point_(const Multi_point& m, const Point& p, double tolerance,
                                        int relation, Progress_tracker* tracker);
  static bool multi_point_relate_envelope_(const Multi_point& m, const Envelope& e,
                                           double tolerance, int relation,
                                           Progress_tracker* tracker);
  static bool multi_point_relate_multi_point_(const Multi_point& a, const Multi_point& b,
                                              double tolerance, int relation,
                                              Progress_tracker* tracker);
  static bool multi_point_disjoint_point_impl_(const Multi_point& m, const Point_2D& p,
                                               double tolerance);
  static bool multi_point_equals_envelope_(const Multi_point& m, const Envelope_2D& e,
                                           double tolerance);
  static bool multi_point_disjoint_envelope_(const Multi_point& m, const Envelope_2D& e,
                                             double tolerance);
  static bool multi_point_within_envelope_(const Multi_point& m, const Envelope_2D& e,
                                           double tolerance);
  static bool multi_point_contains_envelope_(const Multi_point& m, const Envelope_2D& e,
                                             double tolerance);
  static bool multi_point_touches_envelope_(const Multi_point& m, const Envelope_2D& e,
                                            double tolerance);
  static bool multi_point_crosses_envelope_(const Multi_point& m, const Envelope_2D& e,
                                            double tolerance);
  // Every point of b within the tolerance of some point of a, by all pairs.
  static bool multi_point_contains_multi_point_brute_(const Multi_point& a, const Multi_point& b,
                                                      double tolerance);
  static bool multi_point_exactly_equals_multi_point_(const Multi_point& a, const Multi_point& b,
                                                      double tolerance);
  static bool multi_point_intersects_multi_point_(const Multi_point& a, const Multi_point& b,
                                                  double tolerance);
  static bool multi_point_coverage_multi_point_(const Multi_point& first, const Multi_point& second,
                                                double tolerance, bool contains, bool equals,
                                                bool overlaps);

  // Lines and areas against everything; the first argument has the higher
  // dimension.
  static bool polyline_relate_point_(const Polyline& l, const Point& p, double tolerance,
                                     int relation, Progress_tracker* tracker);
  static bool polyline_relate_envelope_(const Polyline& l, const Envelope& e, double tolerance,
                                        int relation, Progress_tracker* tracker);
  static bool polyline_relate_multi_point_(const Polyline& l, const Multi_point& m,
                                           double tolerance, int relation,
                                           Progress_tracker* tracker);
  static bool polyline_relate_polyline_(const Polyline& a, const Polyline& b, double tolerance,
                                        int relation, Progress_tracker* tracker);
  static bool polygon_relate_point_(const Polygon& a, const Point& p, double tolerance,
                                    int relation, Progress_tracker* tracker);
  static bool polygon_relate_envelope_(const Polygon& a, const Envelope& e, double tolerance,
                                       int relation, Progress_tracker* tracker);
  static bool polygon_relate_multi_point_(const Polygon& a, const Multi_point& m, double tolerance,
                                          int relation, Progress_tracker* tracker);
  static bool polygon_relate_polyline_(const Polygon& a, const Polyline& b, double tolerance,
                                       int relation, Progress_tracker* tracker);
  static bool polygon_relate_polygon_(const Polygon& a, const Polygon& b, double tolerance,
                                      int relation, Progress_tracker* tracker);

  static double tolerance_of_(const std::shared_ptr<Spatial_reference>& sr,
                              const Envelope_2D& merged);

  // ---- the per-pair algorithms of lines and areas ----

  // Pairs of paths or segments of two multipaths whose envelopes come within
  // the tolerance (relational_operations_pair_wise_intersector.h).
  class Pair_wise_intersector;

  // One overlap of a segment of the walked path with a segment of the other;
  // t_b_from above t_b_to means the other segment runs the opposite way.
  struct Overlap_event {
    std::int32_t vertex_a;
    std::int32_t path_a;
    double t_a_from;
    double t_a_to;
    std::int32_t vertex_b;
    std::int32_t path_b;
    double t_b_from;
    double t_b_to;
  };
  // Orders event indices of one object by compare_overlap_events_.
  struct Overlap_comparer {
    const Relational_operations* ops;
    bool operator()(int i, int j) const { return ops->compare_overlap_events_(i, j) < 0; }
  };
  // By path, start vertex and parameters on the walked segment, then the
  // other segment's vertex; -1 when i sorts first, 1 otherwise (never 0).
  int compare_overlap_events_(int i, int j) const;

  // Linear paths: the paths of a polyline or the rings of a polygon read as
  // lines. Only straight segments; callers send curves to the matrix.
  static bool linear_path_intersects_point_(const Multi_path& m, const Point_2D& p,
                                            double tolerance);
  static bool linear_path_touches_point_impl_(const Multi_path& m, const Point_2D& p,
                                              double tolerance);
  static bool linear_path_contains_point_(const Multi_path& m, const Point_2D& p, double tolerance);
  static bool linear_path_intersects_envelope_(const Multi_path& m, const Envelope_2D& e,
                                               double tolerance, Progress_tracker* tracker);
  // With all false: some point lies within the tolerance of m; with all
  // true: every point does.
  static bool linear_path_intersects_multi_point_(const Multi_path& m, const Multi_point& points,
                                                  double tolerance, bool all);
  static bool linear_path_intersects_linear_path_(const Multi_path& a, const Multi_path& b,
                                                  double tolerance);
  // The same vertices in the same order within the tolerance, path by path.
  static bool multi_path_exactly_equals_multi_path_(const Multi_path& a, const Multi_path& b,
                                                    double tolerance, Progress_tracker* tracker);
  // 0 undecided, 1 a contains b, 2 a within b, 4 disjoint, 0x40000000 they
  // intersect: read from the rasters of accelerated operands.
  static int try_rasterized_contains_or_disjoint_(const Geometry& a, const Geometry& b,
                                                  double tolerance, bool extended);

  // Overlap sweeps: every segment of a lies on segments of b (same
  // direction: only stretches that b runs the same way count).
  static bool linear_path_within_linear_path_(const Multi_path& a, const Multi_path& b,
                                              double tolerance, bool same_direction);
  static bool linear_path_equals_linear_path_(const Multi_path& a, const Multi_path& b,
                                              double tolerance, bool same_direction);
  static bool linear_path_overlaps_linear_path_(const Multi_path& a, const Multi_path& b,
                                                double tolerance);
  // -1 apart, 0 meeting in points (or stretches no longer than the
  // tolerance), 1 sharing a longer stretch; appends x, y of each meeting
  // found to points when given.
  static int linear_path_intersects_linear_path_max_dim_(const Multi_path& a, const Multi_path& b,
                                                         double tolerance,
                                                         std::vector<double>* points);

  // Polylines (first) against points, multipoints, envelopes, polylines.
  static bool polyline_disjoint_point_(const Polyline& l, const Point& p, double tolerance,
                                       Progress_tracker* tracker);
  static bool polyline_contains_point_(const Polyline& l, const Point& p, double tolerance,
                                       Progress_tracker* tracker);
  static bool polyline_touches_point_(const Polyline& l, const Point& p, double tolerance,
                                      Progress_tracker* tracker);
  static bool polyline_disjoint_multi_point_(const Polyline& l, const Multi_point& m,
                                             double tolerance, Progress_tracker* tracker);
  static bool polyline_contains_multi_point_(const Polyline& l, const Multi_point& m,
                                             double tolerance, Progress_tracker* tracker);
  static bool polyline_touches_multi_point_(const Polyline& l, const Multi_point& m,
                                            double tolerance, Progress_tracker* tracker);
  static bool polyline_crosses_multi_point_(const Polyline& l, const Multi_point& m,
                                            double tolerance, Progress_tracker* tracker);
  static bool polyline_disjoint_envelope_(const Polyline& l, const Envelope& e, double tolerance,
                                          Progress_tracker* tracker);
  static bool polyline_equals_envelope_(const Polyline& l, const Envelope& e, double tolerance,
                                        Progress_tracker* tracker);
  static bool polyline_within_envelope_(const Polyline& l, const Envelope& e, double tolerance,
                                        Progress_tracker* tracker);
  static bool polyline_contains_envelope_(const Polyline& l, const Envelope& e, double tolerance,
                                          Progress_tracker* tracker);
  static bool polyline_overlaps_envelope_(const Polyline& l, const Envelope& e, double tolerance,
                                          Progress_tracker* tracker);
  static bool polyline_touches_envelope_(const Polyline& l, const Envelope& e, double tolerance,
                                         Progress_tracker* tracker);
  static bool polyline_crosses_envelope_(const Polyline& l, const Envelope& e, double tolerance,
                                         Progress_tracker* tracker);
  static bool polyline_contains_polyline_(const Polyline& a, const Polyline& b, double tolerance,
                                          Progress_tracker* tracker);
  static bool polyline_equals_polyline_(const Polyline& a, const Polyline& b, double tolerance,
                                        Progress_tracker* tracker);
  static bool polyline_disjoint_polyline_(const Polyline& a, const Polyline& b, double tolerance,
                                          Progress_tracker* tracker);
  static bool polyline_overlaps_polyline_(const Polyline& a, const Polyline& b, double tolerance,
                                          Progress_tracker* tracker);
  static bool polyline_touches_polyline_(const Polyline& a, const Polyline& b, double tolerance,
                                         Progress_tracker* tracker);
  static bool polyline_crosses_polyline_(const Polyline& a, const Polyline& b, double tolerance,
                                         Progress_tracker* tracker);

  // Polygons (first) against everything.
  static bool polygon_contains_point_(const Polygon& a, const Point& p, double tolerance,
                                      Progress_tracker* tracker);
  static bool polygon_disjoint_point_(const Polygon& a, const Point& p, double tolerance,
                                      Progress_tracker* tracker);
  static bool polygon_touches_point_(const Polygon& a, const Point& p, double tolerance,
                                     Progress_tracker* tracker);
  static bool polygon_contains_point_impl_(const Polygon& a, const Point_2D& p, double tolerance);
  static bool polygon_touches_point_impl_(const Polygon& a, const Point_2D& p, double tolerance);
  static bool polygon_disjoint_envelope_(const Polygon& a, const Envelope& e, double tolerance,
                                         Progress_tracker* tracker);
  static bool polygon_within_envelope_(const Polygon& a, const Envelope& e, double tolerance,
                                       Progress_tracker* tracker);
  static bool polygon_equals_envelope_(const Polygon& a, const Envelope& e, double tolerance,
                                       Progress_tracker* tracker);
  static bool polygon_contains_envelope_(const Polygon& a, const Envelope& e, double tolerance,
                                         Progress_tracker* tracker);
  static bool polygon_touches_envelope_(const Polygon& a, const Envelope& e, double tolerance,
                                        Progress_tracker* tracker);
  static bool polygon_crosses_envelope_(const Polygon& a, const Envelope& e, double tolerance,
                                        Progress_tracker* tracker);
  static bool polygon_overlaps_envelope_(const Polygon& a, const Envelope& e, double tolerance,
                                         Progress_tracker* tracker);
  // Boundary contact counts as meeting when boundary is set.
  static bool polygon_disjoint_multi_point_(const Polygon& a, const Multi_point& m,
                                            double tolerance, bool boundary,
                                            Progress_tracker* tracker);
  static bool polygon_contains_multi_point_(const Polygon& a, const Multi_point& m,
                                            double tolerance, Progress_tracker* tracker);
  static bool polygon_touches_multi_point_(const Polygon& a, const Multi_point& m, double tolerance,
                                           Progress_tracker* tracker);
  static bool polygon_crosses_multi_point_(const Polygon& a, const Multi_point& m, double tolerance,
                                           Progress_tracker* tracker);
  static bool polygon_contains_polyline_(const Polygon& a, const Polyline& l, double tolerance,
                                         Progress_tracker* tracker);
  static bool polygon_disjoint_polyline_(const Polygon& a, const Polyline& l, double tolerance,
                                         Progress_tracker* tracker);
  static bool polygon_touches_polyline_(const Polygon& a, const Polyline& l, double tolerance,
                                        Progress_tracker* tracker);
  static bool polygon_crosses_polyline_(const Polygon& a, const Polyline& l, double tolerance,
                                        Progress_tracker* tracker);
  static bool polygon_contains_polyline_impl_(const Polygon& a, const Polyline& l, double tolerance,
                                              Progress_tracker* tracker);
  static bool polygon_touches_polyline_impl_(const Polygon& a, const Polyline& l, double tolerance,
                                             Progress_tracker* tracker);
  static bool polygon_crosses_polyline_impl_(const Polygon& a, const Polyline& l, double tolerance,
                                             Progress_tracker* tracker);
  static bool polygon_contains_polygon_(const Polygon& a, const Polygon& b, double tolerance,
                                        Progress_tracker* tracker);
  static bool polygon_equals_polygon_(const Polygon& a, const Polygon& b, double tolerance,
                                      Progress_tracker* tracker);
  static bool polygon_disjoint_polygon_(const Polygon& a, const Polygon& b, double tolerance,
                                        Progress_tracker* tracker);
  static bool polygon_touches_polygon_(const Polygon& a, const Polygon& b, double tolerance,
                                       Progress_tracker* tracker);
  static bool polygon_overlaps_polygon_(const Polygon& a, const Polygon& b, double tolerance,
                                        Progress_tracker* tracker);
  static bool polygon_contains_polygon_impl_(const Polygon& a, const Polygon& b, double tolerance,
                                             Progress_tracker* tracker);
  static bool polygon_touches_polygon_impl_(const Polygon& a, const Polygon& b, double tolerance,
                                            Progress_tracker* tracker);
  static bool polygon_overlaps_polygon_impl_(const Polygon& a, const Polygon& b, double tolerance,
                                             Progress_tracker* tracker);
  // M a polyline or a polygon.
  static bool polygon_disjoint_multi_path_(const Polygon& a, const Multi_path& m, double tolerance,
                                           Progress_tracker* tracker);

  // The relation read off the DE-9IM cells of the relation matrix: the
  // answer for inputs with curves, which the per-pair algorithms leave out.
  static bool relate_by_matrix_(const Multi_vertex_geometry& first, const Geometry& second,
                                double tolerance, int relation, Progress_tracker* tracker);

private:
  // The events of the overlap sweep that owns this object.
  Dynamic_array<Overlap_event, 10> m_overlap_events;
};

} // namespace Geometry
} // namespace Wexo_ostrel
